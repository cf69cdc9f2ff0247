#pragma once

#include "framework/qoexplorerbar.h"
#include "register/filearchiviato.h"
#include "register/salvataggio.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class GrigliaCelle;
class cDataGrid;
class QOScanner;
namespace db {
class Connection;
class Recordset;
}

// The register-entry window: the list of the archive's entries and the card of one entry with its
// search keys, internal recipients and attachments, in one of two layouts (the full one, or the
// one for screens of 800 x 600 pixels). Both layouts run this one class; they differ only in the
// layout description they are given (register/disposizioneprotocollo.h).
//
// Every row is read and written through the archive connection "dbProtocollo" of the archive in
// line. The window deletes itself once a close has been accepted.
class frmProtocollo : public QWidget, public qoExplorerBarEventi
{
    Q_OBJECT
public:
    // A new window of the layout for small screens (l800) or of the full one, owned by `parent`
    // (nullptr: a top-level window; the task panel makes the main window its transient parent). It loads at once: the session's register filter is reset and
    // the task panel set up as soon as the event loop runs.
    static frmProtocollo* Crea(bool l800, QWidget* parent = nullptr);
    ~frmProtocollo() override;

    // Asks the reserved-documents password, modal over `proprietario`, and leaves the answer in
    // the session value DocRiservati (4 the password is right, 3 otherwise). By default the shell's
    // reserved-documents dialog; tests put their own in its place.
    static std::function<void(QWidget* proprietario)> ChiediPasswordRiservati;

    qoExplorerBar* qoExplorerBar1 = nullptr;

    // --- Task-panel events ---------------------------------------------------------------------
    void CampoRicercaFocus() override;
    void CampoRicercaLostFocus() override;
    void InizializzaForm(QString& cDatabase, std::uint8_t& nInput) override;
    void InizializzaInput(DatiScheda& aDati) override;
    void SchedaAzzera(DatiScheda& aDati, QString& cIntestazione) override;
    void SchedaCarica(DatiScheda& aDati, std::int32_t& IDRecord, QString& cIntestazione, std::uint8_t& nScheda) override;
    void SchedaVisualizza(DatiScheda& aDati, std::int32_t& nTipo, std::uint8_t& nScheda) override;
    void SchedaValidate(DatiScheda& aDati, bool& Annulla, std::uint8_t& nControllo) override;
    void SelezioneValidate(std::int32_t& IDRecord, bool& Annulla, std::int32_t Operazione) override;
    void SchedaInternaVisualizza(DatiScheda& aDati, std::uint8_t& nScheda, std::int32_t& nOperazione,
                                 bool& Annulla) override;
    void SchedaInternaConferma(DatiScheda& aDati, std::uint8_t& nScheda, std::int32_t& nOperazione,
                               bool& Annulla) override;
    void SchedaInternaElimina(DatiScheda& aDati, std::uint8_t& nScheda, bool& Annulla) override;
    void SchedaInternaAnnulla(DatiScheda& aDati, std::uint8_t& nScheda, bool& Annulla) override;
    // The eight filter words of the task page ("Nominativo", "Classificazione", "Chiave",
    // "Oggetto", "Entrata", "Uscita", "Riservati", "Tutti"); other commands go on to the task panel.
    void MenuComando(std::int32_t& nTipo, QString& cComando, std::uint8_t& nScheda, bool& AnnullaComando) override;
    // Print card 0: the receipt of the entry of the list's current row (or of the card).
    void Stampa(std::uint8_t& nScheda) override;
    void SchedaConferma(DatiScheda& aDati, std::int32_t& IDRecord) override;
    void SchedaElimina(DatiScheda& aDati, std::int32_t& IDRecord, bool& Annulla) override;

    // --- Operations shared by the register's handlers ---------------------------------------------
    // Proposes the archive's highest number plus one (1 for an empty archive) in field 0.
    void ProssimoNumero();
    // Records that the entry on the card has no main document (its Estensione emptied), in a
    // transaction of its own, when its file is still missing there; failures roll back silently.
    // True when it was emptied.
    bool AzzeraDocumento();
    // The detail block of the task page (session value HTMLDettaglio): the subject of the current
    // entry and the caption of the active filter; left alone while the search box has the focus.
    void AggiornaDettaglio();
    // Prints the receipt of the entry held in recordset "TabRicevuta".
    void StampaRicevuta();
    // Column widths of the three internal-card grids, fitted to the grid's available width.
    void LarghezzeColonneChiavi();
    void LarghezzeColonneNominativi();
    void LarghezzeColonneAllegati();

    // --- Document files (frmprotocollo_documenti.cpp) -------------------------------------------
    // The stem of the entry on the card: the card's number and mark for a new entry, the stored
    // ones otherwise (empty when the row is gone).
    QString RadiceNomeFile();
    // After a save: stores the pending main document of the entry on the card (its own
    // transaction), then offers to delete an imported source; a new entry without one is told so.
    void MemorizzaDocumento();
    // Records that the attachment selected in grdInput3 has no stored file.
    void AzzeraAllegati();
    // The main document: views the stored one, or imports a pending one from disk.
    void lblDocumento_Click();
    // Scans the main document / the attachment being edited into a pending PDF.
    void lblAcquisisci_Click();
    void lblAcquisisci2_Click();
    // The attachments card's link: views the stored file of the row being edited, or imports one
    // for a new row. (The pictures beside the links deliver their clicks to the links.)
    void lblImporta2_Click();
    // Imports a file for the attachment being edited; its name becomes the proposed description.
    void SfogliaFileAllegato();
    // Opens a private copy of the stored file of the attachment selected in grdInput3; nothing for
    // a pending row, which has none yet.
    void VisualizzaAllegato();
    // Turns the bitmap cNome + ".bmp" of the temporary folder into the one-page PDF cNome; false
    // when the bitmap is refused or the PDF not written (the earlier PDF then stays).
    bool ScansioneInPDF(const QString& cNome);
    void etcAllegati_Click();

    // The window's key handler: F12 (123) on card 0 of a saved entry with a main document, for a
    // user with the delete right, deletes that document.
    void Form_KeyDown(int KeyCode);
    // True while F12 acts: card 0 on screen, a saved entry, with a stored main document.
    bool F12Attivo() const;

    // The control of the layout by name and index (-1: not in an array), or nullptr.
    template <typename T>
    T* Controllo(const char* nome, int indice = -1) const
    {
        return qobject_cast<T*>(m_controlli.value(Chiave(nome, indice)));
    }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    friend struct ProvaProtocollo; // tests read the window state

    explicit frmProtocollo(bool l800, QWidget* parent);
    void CreaControlli(bool l800);
    void Form_Load();
    void ImpostaCampi(DatiScheda& aDati);
    void ImpostaValidatori();
    void chkEntrata_Click();
    void chkUscita_Click();
    void txtDataDoc_GotFocus();
    void CaricaDocumento(const QString& cRadice, const QString& cEstensione);
    void MostraDocumento(bool lPresente);
    // A grid of links (search keys, recipients): the linked row's ID, its description, the link's Id.
    int CaricaCollegamenti(GrigliaCelle* griglia, const QString& sql, const QString& alias, const QString& cDescrizione,
                           const QString& cLink);
    // The links of a key or recipient grid: column 1 the linked id, column 3 the link row's id.
    static std::vector<salvataggioProtocollo::Collegamento> Collegamenti(const GrigliaCelle* griglia);
    void CaricaChiavi(std::int32_t IDRecord);
    void CaricaNominativi(std::int32_t IDRecord);
    void CaricaAllegati(std::int32_t IDRecord);
    // Fills the grid from the query, one row per record (scrivi fills row nRiga); the row count,
    // or -1 when the query does not open (the grid then stays as it was).
    int CaricaGriglia(GrigliaCelle* griglia, const QString& sql, const QString& alias, bool lCrea,
                       const std::function<void(int nRiga, const db::Recordset& dati)>& scrivi);
    bool EsisteNumero(long nNumero, const QString& cDuplicato);
    // The number and mark of a new card are the proposal as it was given, which the save may change
    // when another workstation took it meanwhile; any other number is the user's own.
    bool NumeroProposto(long nNumero, const QString& cDuplicato) const;
    // A session value, or nothing when the session does not hold it.
    static QVariant Sessione(const QString& chiave);
    // The connection to the archive in line.
    static db::Connection& Archivio();
    // The archive has a reserved-documents password: reserved entries are shown only after it.
    static bool RiservatiProtetti();
    // Asks the reserved-documents password (DocRiservati 3 first); false, after the message
    // "Password errata", when it was not given right.
    bool PasswordRiservatiAccettata();

    // Internal cards (register/protocollo_schede.cpp). Keys and recipients change only the grids
    // (the entry's save writes the links); an attachment of a stored entry is stored, or deleted,
    // with its file at once, a new entry's attachments stay pending rows. The pictures beside the
    // links, and a press on the document column of an attachment row, deliver a mouse click
    // (press and release) to the link label (lblDocumento, lblAcquisisci, lblImporta2,
    // lblAcquisisci2): the links' own handlers watch their labels.
    void ImpostaSchedeInterne();
    void VisualizzaCollegamento(int nScheda, bool lModifica);
    void VisualizzaSchedaAllegato(bool lModifica);
    bool ConfermaCollegamento(int nScheda);
    bool ConfermaAllegato();
    bool SalvaAllegato(int nRiga, const QString& cDescrizione);
    void EliminaRiga(int nScheda);
    bool EliminaAllegatoArchiviato(int nRiga);
    bool TastoGriglia(int nScheda, QObject* oggetto, QEvent* evento);
    void PuntatoreAllegati(const QPoint& posizione);
    // Filters (register/protocollo_filtri.cpp).
    void EseguiFiltro(const QString& cComando);
    // Click and caption-change wiring of the document controls.
    void CollegaDocumenti();
    // The open-file dialog of an import, in the remembered folder, which a choice updates. `file`
    // is empty when the user cancelled or chose a file without a usable extension (told).
    struct FileScelto {
        QString file, estensione, titolo;
    };
    FileScelto ScegliFile();
    // One page from the scanner into the PDF cNome of the temporary folder; false (told) on failure.
    bool Acquisisci(const QString& cNome);
    // Opens a private copy of the stored file `cSorgente`, named cPrefisso + digits + cEstensione;
    // false when the file is missing.
    bool ApriCopia(const QString& cSorgente, const QString& cPrefisso, const QString& cEstensione, QLabel* attesa);
    QString Titolo() const;
    // Said when the entry of the list or of the card is no longer in the archive.
    static inline const QString kVoceAssente = QStringLiteral("Il protocollo non è più presente in archivio.");

    static QString Chiave(const char* nome, int indice)
    {
        return indice < 0 ? QString::fromLatin1(nome) : QStringLiteral("%1(%2)").arg(QLatin1String(nome)).arg(indice);
    }

    QHash<QString, QWidget*> m_controlli;
    QLineEdit *txtNumero = nullptr, *txtDuplicato = nullptr, *txtData = nullptr, *txtMittente = nullptr,
              *txtDataDoc = nullptr, *txtClassificazione = nullptr, *txtChiave = nullptr, *txtNominativo = nullptr;
    QPlainTextEdit *txtOggetto = nullptr, *txtNote = nullptr, *txtNomeFile = nullptr;
    QCheckBox *chkEntrata = nullptr, *chkUscita = nullptr, *chkRiservato = nullptr;
    QLabel *etcProtocollo = nullptr, *etcNumero = nullptr, *etcDuplicato = nullptr, *lblAcquisisci = nullptr,
           *pctAcquisisci = nullptr, *pctApri = nullptr, *pctImporta = nullptr, *lblDocumento = nullptr,
           *etcAllegati = nullptr;
    GrigliaCelle *grdInput1 = nullptr, *grdInput2 = nullptr, *grdInput3 = nullptr;
    std::unique_ptr<cDataGrid> objGrdInput1, objGrdInput2, objGrdInput3;

    // Window state shared by the register's handlers.
    bool lNuovoProtocollo = false;
    long nProssimoNumero = 0;
    std::int32_t nIDProtocollo = 0;
    int nRigheChiavi = 0, nRigheNominativi = 0, nRigheAllegati = 0;
    bool lDocumentoPresente = false;
    QString cFileArchiviato, cEstensioneArchiviata;
    QByteArray m_identitaArchiviata; // of the file of the loaded entry's main document
    salvataggioProtocollo::Caricata m_caricata; // the stored entry as the card loaded it, or last saved it
    QString cFileDocumento, cEstensioneDocumento;
    bool lDocumentoScansito = false;
    QString cFileAllegato, cEstensioneAllegato;
    bool lAllegatoScansito = false;
    int nLarghezzaAllegati = 0;
    QString cFiltroHTML;
    bool lCampoRicercaAttivo = false;
    bool lSchedaProtocollo = false;
    QString cNomeScansione, cNomeScansioneAllegato;
    // The row being edited on an internal card.
    bool lNuovaRigaInterna = false;
    long nIDChiaveLink = 0, nIDNominativoLink = 0, nIDAllegato = 0, nSequenzaAllegato = 0;
    bool lModificaAllegato = false; // the attachments card shows a row already in the grid
    bool lPuntatoreDocumento = false; // the pointer over the document column of the attachments
    // Enter in a key or recipient confirmed its row: the next key reaching the grid the confirm gave
    // the focus to, if Enter (the one a user gives OK out of habit), belongs to that confirm and does
    // not reopen the row. A row left without a confirm, or the focus gone elsewhere, ends it.
    bool lInvioRiga = false;
    std::unique_ptr<QOScanner> objScanner;
    bool lDirittoElimina = true;
    // Files of this window in the temporary folder, removed when it closes: the viewing copies and
    // the copies that keep each scanned attachment until the save.
    FileTemporanei m_fileTemporanei;
};
