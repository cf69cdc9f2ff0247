#pragma once

#include "maintenance/backuprestore.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

// The backup wizard of "CopiaDiSicurezza": introduction, archives (the catalogue, the archive in
// line ticked), destination folder, comment (at most 256 characters, composed from the ticked
// archives while empty), summary; "&Fine" saves the destination under "Backup", closes the
// archive in line, writes the package and opens the archive again. Modal; "Annulla" (Esc) closes
// it without writing anything.
class frmWizardBackup : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kCaratteriCommento = 256;

    explicit frmWizardBackup(QWidget* parent = nullptr);

    int Passaggio() const { return m_passo; }
    QTreeWidget* lswElenco() const { return m_lswElenco; }
    QLineEdit* txtTarget() const { return m_txtTarget; }
    QPlainTextEdit* txtNote() const { return m_txtNote; }
    QLabel* etcCaratteri() const { return m_etcCaratteri; }
    // The summary: data, medium and destination (0 to 2), and the comment, read-only, whole.
    QLabel* etcInfo(int indice) const { return m_etcInfo.at(indice); }
    QPlainTextEdit* etcInfoCommento() const { return m_etcInfoCommento; }
    // 1 "Annulla", 2 "< &Indietro", 3 "&Avanti >", 4 "&Fine".
    QPushButton* cmdNav(int indice) const { return m_cmdNav.at(indice - 1); }

    // The comment as the package gets it (line ends CR LF).
    QString Commento() const;
    // The ticked archives, in list order.
    QList<mBackupRestore::ArchivioDaCopiare> ArchiviSelezionati() const;

private:
    QWidget* CreaPassaggio(int passo);
    void Naviga(int indice);
    void VaiAlPassaggio(int passo);
    void AggiornaPulsanti(int passo);
    void ImpostaPassaggio(int passo);
    void CaricaElencoArchivi();
    // True when the current step is not valid and the wizard stays.
    bool ControllaPassaggio();
    bool DestinazioneValida();
    void Sfoglia();
    void CommentoCambiato();
    void Fine();

    int m_passo = 0;
    bool m_fine = false;
    bool m_caricaElenco = true;
    QStackedWidget* m_passi = nullptr;
    QLabel* m_etcTitle = nullptr;
    QLabel* m_etcInformazioni = nullptr;
    QWidget* m_intestazione = nullptr;
    QTreeWidget* m_lswElenco = nullptr;
    QListWidget* m_lstSupporto = nullptr;
    QLineEdit* m_txtTarget = nullptr;
    QPushButton* m_cmdSfoglia = nullptr;
    QPlainTextEdit* m_txtNote = nullptr;
    QLabel* m_etcCaratteri = nullptr;
    QLabel* m_etcComp = nullptr;
    QLabel* m_etcIstruzioni = nullptr;
    std::array<QLabel*, 3> m_etcInfo{};
    QPlainTextEdit* m_etcInfoCommento = nullptr;
    std::array<QPushButton*, 4> m_cmdNav{};
    QPushButton* m_predefinito = nullptr; // the button Enter presses when no button has the focus
};
