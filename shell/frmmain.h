#pragma once

#include "core/servizishell.h"
#include "platform/settings/mrulist.h"
#include "shell/dittainlinea.h"

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>

#include <array>

class BarraMenu;
class CasellaRicerca;
class QLabel;
class QLineEdit;
class QMenuBar;
class QToolBar;

// The program's main window, loaded first and kept for the whole run: menu bar ("ToolbarMenu")
// and search strip ("picRicerca") on the first row of the top area, the main toolbar ("Toolbar")
// and the logo ("picTest" with "imgLogo") on the second, the desktop with its pictures, the
// archive label "etcSpazioInfo" and the program's title block "imgDesktop2", and the status bar
// "barStatus". Every command of its menu, toolbar, search box and archive label goes to the
// command dispatcher (shell::servizi().EseguiOpzione). Its close handler belongs to the exit.
class frmMain : public QMainWindow, public mDittaInLinea::FinestraMain
{
    Q_OBJECT
public:
    static inline const QString kTitolo = QStringLiteral("Pelvora - Archiviazione Documenti");
    static inline const QString kNessunArchivio = QStringLiteral("** NESSUN ARCHIVIO IN LINEA **");

    // The one main window, made (and loaded) when missing.
    static frmMain* Istanza();
    // The main window when it is loaded, else nullptr (nothing is made).
    static frmMain* Caricata();

    // Loads the window: development mode from "BETA4.QO" in the program folder, the pictures of
    // "Pelvora.dll" unpacked into the temporary folder (a missing archive or picture leaves its
    // place empty), the recently-used list of Software/Tavolent/Pelvora, the menu, toolbar and
    // status bar; registers the window first among the loaded windows and its pick-list launchers.
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    BarraMenu& barMenu() const { return *m_barMenu; }
    QOMruList& MRUList() override { return m_MRUList; }

    // Option 0: the archive-dependent commands, from whether an archive is in line (`Abilita`),
    // whether user accounts are in use and the user's access rights. Other options do nothing.
    void AttivaOpzione(int nOpzione, bool Abilita) override;
    // The recently-used entries into the File menu; items of positions the list does not hold are
    // emptied, disabled and hidden. A first entry gets the mark.
    void DisplayMRUList() override;
    // The mark (bold) of the first recently-used item.
    void SegnaPrimaVoceMRU(bool segno);

    // Pick-list launchers, called by name by the fields' data objects (shell::ApriElenco).
    void ElencoIndirizzi(QWidget* objCodice, QWidget* objDescrizione);
    void ElencoClassificazioni(QWidget* objCodice, QWidget* objDescrizione);
    void ElencoChiavi(QWidget* objCodice, QWidget* objDescrizione);
    void ElencoDestinatari(QWidget* objCodice, QWidget* objDescrizione);
    void ElencoDescrizioniFrequenti(QWidget* objCodice, QWidget* objDescrizione);
    void ElencoProtocolliF4(QWidget* objCodice, QWidget* objDescrizione);
    void ElencoApriArchivio(QWidget* objCodice, QWidget* objDescrizione);

    CasellaRicerca* picRicerca() const { return m_picRicerca; }
    QLineEdit* txtRicerca() const;
    QToolBar* Toolbar() const { return m_Toolbar; }
    // The main toolbar's button of the command key; nullptr when none.
    QAction* PulsanteToolbar(const QString& chiave) const { return m_pulsanti.value(chiave); }

    // The archive label: its caption as set ("&&" shows one "&") and the label itself (tool tip).
    void ImpostaSpazioInfo(const QString& cCaption);
    QString SpazioInfo() const { return m_cSpazioInfo; }
    QLabel* etcSpazioInfo() const { return m_etcSpazioInfo; }
    // A status-bar panel by key: "DITTA", "USER", "ACCESSO".
    QLabel* Pannello(const QString& chiave) const;

    // What the archive in line shows here (mDittaInLinea::FinestraMain; the window installs
    // itself as the module's main window while it lives).
    QWidget* Finestra() override { return this; }
    void TogliSegnoMRU() override { SegnaPrimaVoceMRU(false); }
    void PannelloDitta(const QString& cTesto) override;
    void EtichettaArchivio(const QString& cCaption, const QString& cToolTip) override;

    // The picture of the register's attachment grid.
    QIcon imgGrdInput1() const;

    // The maker's web site and a new mail to its support address, from the settings
    // "IndirizzoInternet" and "IndirizzoEMail"; a missing or refused address is reported.
    void ApriSitoInternet();
    void ScriviEMail();

protected:
    void resizeEvent(QResizeEvent* evento) override;
    // Every close of the main window is the program's exit (MainModulo::ChiudiProgramma), which
    // closes this window first. A close asked while the window is disabled (a working window is
    // over it) is ignored.
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void CreaBarre();
    void CreaDesktop();
    void CreaBarraStato();
    void Disponi();
    void ApriCollegamento(const QString& cIndirizzo);

    BarraMenu* m_barMenu = nullptr;
    QOMruList m_MRUList;
    QMenuBar* m_ToolbarMenu = nullptr;
    QToolBar* m_Toolbar = nullptr;
    QHash<QString, QAction*> m_pulsanti;
    CasellaRicerca* m_picRicerca = nullptr;
    QLabel* m_imgLogo = nullptr;
    QLabel* m_LogoDesktop = nullptr;
    QLabel* m_imgDesktop = nullptr;
    QWidget* m_imgDesktop2 = nullptr;
    QLabel* m_etcSpazioInfo = nullptr;
    QString m_cSpazioInfo;
    std::array<QLabel*, 4> m_etcDesktop2{}; // etcPelvora(0), (1), etcTavolent(2), (3)
    QHash<QString, QLabel*> m_pannelli;
    std::array<shell::LanciatoreElenco, 7> m_elenchi;
};
