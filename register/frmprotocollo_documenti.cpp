// The document files of the entry card: importing a file or scanning a page as the pending main
// document or attachment, storing the pending main document after a save, viewing stored files
// through private copies, and the reset of an attachment whose file is missing.
#include "register/frmprotocollo.h"

#include "core/database.h"
#include "core/diritti.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/sistema.h"
#include "core/stringhe.h"
#include "framework/grigliacelle.h"
#include "pdf/pdfcreator.h"
#include "platform/db/recordset.h"
#include "platform/desktop/opener.h"
#include "platform/dialogs/collegamento.h"
#include "platform/dialogs/filedialogs.h"
#include "platform/scanner/qoscanner.h"
#include "platform/settings/registry.h"
#include "register/cartellaallegati.h"
#include "register/salvataggio.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTime>

#include <filesystem>
#include <system_error>

namespace {

const QString kChiaveProgramma = QStringLiteral("Software\\Tavolent\\Pelvora");
const QString kMancante = QStringLiteral("Il documento non esiste o è stato eliminato");
const QString kEliminatoAltrove = QStringLiteral("Il protocollo non esiste più: è stato eliminato da un'altra postazione.");
const QString kNessunProgramma = QStringLiteral("Il documento non può essere aperto: nessun programma del sistema è "
                                                "impostato per aprirlo.");
const QString kNonApribile = QStringLiteral("Il documento non viene aperto: il file è un programma o uno script.");

// An extension the archive can hold: a dot and 1 to 4 letters or digits.
bool EstensioneValida(const QString& cEstensione)
{
    // The pattern is static, so it is compiled once, and anchored at both ends: ".pdf" and ".docx"
    // pass, while ".jpeg2" (five characters), "pdf" (no dot) and an empty string fail.
    static const QRegularExpression valida(QStringLiteral("^\\.[A-Za-z0-9]{1,4}$"));
    return valida.match(cEstensione).hasMatch();
}

} // namespace

// Connects each document link to its handler and lets the pictures beside the links forward their
// clicks. It also caches the delete right that Form_KeyDown checks before removing a stored
// document.
void frmProtocollo::CollegaDocumenti()
{
    lDirittoElimina = qoGestioneAccessoMenu::DirittoOperazione(3);
    const std::pair<const char*, void (frmProtocollo::*)()> clic[] = {
        {"lblDocumento", &frmProtocollo::lblDocumento_Click},     {"lblAcquisisci", &frmProtocollo::lblAcquisisci_Click},
        {"lblImporta2", &frmProtocollo::lblImporta2_Click},       {"lblAcquisisci2", &frmProtocollo::lblAcquisisci2_Click},
        {"etcAllegati", &frmProtocollo::etcAllegati_Click},
    };
    // A link that is not found on the form is skipped.
    for (const auto& [nome, gestore] : clic)
        if (auto* collegamento = Controllo<dialoghi::Collegamento>(nome))
            connect(collegamento, &dialoghi::Collegamento::clicked, this, gestore);
    // A picture beside a link runs it.
    const std::pair<const char*, const char*> immagini[] = {
        {"pctApri", "lblDocumento"}, {"pctImporta", "lblDocumento"}, {"pctAcquisisci", "lblAcquisisci"},
        {"pctApri2", "lblImporta2"}, {"pctImporta2", "lblImporta2"}, {"pctAcquisisci2", "lblAcquisisci2"}};
    for (const auto& [immagine, collegamento] : immagini)
        Controllo<dialoghi::Collegamento>(collegamento)->AggiungiImmagine(Controllo<QWidget>(immagine));
}

// Gives the stem of stored file names. For a new entry it is the first two card fields joined and
// trimmed at the ends, the ones SchedaConferma reads as number and duplicate marker, so "123" and
// "bis" give "123bis". Otherwise it is the stem recorded in the entry's row.
QString frmProtocollo::RadiceNomeFile()
{
    if (lNuovoProtocollo)
        return (qoExplorerBar1->aDati(0)->Valore().toString() + qoExplorerBar1->aDati(1)->Valore().toString()).trimmed();
    const salvataggioProtocollo::FileVoce file = salvataggioProtocollo::LeggiFileVoce(Archivio(), qoExplorerBar1->IDRecord());
    return file.radice;
}

// --- Importing and scanning ----------------------------------------------------------------------

frmProtocollo::FileScelto frmProtocollo::ScegliFile()
{
    // The dialog opens in the folder last saved under "Scanner", or in the home directory the
    // first time.
    QORegistry registro(kChiaveProgramma);
    DialogoApriFile dialogo;
    dialogo.Proprietario = this;
    dialogo.InitDir = registro.Valore(QStringLiteral("Scanner"), QDir::homePath() + QStringLiteral("/"));
    dialogo.Filter = QStringLiteral("Tutti i file (*.*)|*.*");
    dialogo.DialogTitle = QStringLiteral("Sfoglia");
    FileScelto scelto;
    const QString cFile = dialogo.ShowOpen();
    // On cancel an empty FileScelto is returned, and every caller tests file.isEmpty().
    if (cFile.isEmpty())
        return scelto;
    const QFileInfo file(cFile);
    const QString cNome = file.fileName();
    // The extension starts at the last dot of the name: "offerta.finale.pdf" gives ".pdf", and
    // "LEGGIMI" gives an empty string that is then refused.
    const qsizetype punto = cNome.lastIndexOf(QLatin1Char('.'));
    const QString cEstensione = punto < 0 ? QString() : cNome.mid(punto);
    if (!EstensioneValida(cEstensione)) {
        qoSistema::Messaggio(QStringLiteral("Il file scelto non ha un'estensione valida (un punto seguito da 1 a 4 lettere "
                                            "o cifre): impossibile archiviarlo."),
                             48, Titolo());
        return scelto;
    }
    // The folder is remembered only once the extension has been accepted, so a refused file does
    // not move the next dialog.
    registro.ScriviValore(QStringLiteral("Scanner"), file.absolutePath() + QStringLiteral("/"));
    scelto.file = file.absoluteFilePath();
    scelto.estensione = cEstensione;
    // The title keeps the full name with its extension; SfogliaFileAllegato strips the extension
    // off for the description.
    scelto.titolo = cNome;
    return scelto;
}

void frmProtocollo::SfogliaFileAllegato()
{
    // A cancelled or refused choice leaves no pending attachment file.
    cFileAllegato.clear();
    const FileScelto scelto = ScegliFile();
    if (scelto.file.isEmpty()) {
        // Field 13 is the attachment description, cleared along with the pending file.
        qoExplorerBar1->aDati(13)->setValore(QString());
        return;
    }
    cFileAllegato = scelto.file;
    cEstensioneAllegato = scelto.estensione;
    DatoScheda& descrizione = *qoExplorerBar1->aDati(13);
    // The description is the name without its extension, cut to the field's length: "offerta.pdf"
    // with ".pdf" gives "offerta".
    descrizione.setValore(scelto.titolo.left(scelto.titolo.size() - scelto.estensione.size()).left(descrizione.Lunghezza()));
}

// On success the PDF written by ScansioneInPDF in the temporary folder becomes the pending main
// document. The scanned flag keeps MemorizzaDocumento from offering to delete it as an original.
void frmProtocollo::lblAcquisisci_Click()
{
    if (!Acquisisci(cNomeScansione))
        return;
    cFileDocumento = qoVersioni::CartellaTemp() + cNomeScansione;
    cEstensioneDocumento = QStringLiteral(".pdf");
    lDocumentoScansito = true;
}

void frmProtocollo::lblImporta2_Click()
{
    // While an attachment is being edited, the link shows its stored file; otherwise it picks a
    // new file.
    if (lModificaAllegato)
        VisualizzaAllegato();
    else
        SfogliaFileAllegato();
}

void frmProtocollo::lblAcquisisci2_Click()
{
    if (!Acquisisci(cNomeScansioneAllegato))
        return;
    // Each scanned attachment keeps its own copy until the entry is saved: the next scan writes
    // the scan file again.
    const QString cartella = qoVersioni::CartellaTemp();
    // The XXXXXX is replaced by unique characters. Turning auto-removal off keeps the copy after
    // this object goes out of scope, and m_fileTemporanei records it instead.
    QTemporaryFile copia(cartella + cNomeScansioneAllegato + QStringLiteral("-XXXXXX"));
    copia.setAutoRemove(false);
    QFile scansione(cartella + cNomeScansioneAllegato);
    // Any failing step (open, a write shorter than the scan, flush) removes the partial copy, and
    // no attachment is set pending.
    if (!copia.open() || !scansione.open(QIODevice::ReadOnly) || copia.write(scansione.readAll()) != scansione.size() ||
        !copia.flush()) {
        copia.remove();
        qoSistema::Messaggio(QStringLiteral("Impossibile conservare la pagina acquisita nella cartella temporanea."), 16,
                             Titolo());
        return;
    }
    m_fileTemporanei.Aggiungi(copia.fileName());
    cFileAllegato = copia.fileName();
    cEstensioneAllegato = QStringLiteral(".pdf");
    lAllegatoScansito = true;
}

bool frmProtocollo::Acquisisci(const QString& cNome)
{
    // QPointer becomes null if the window is destroyed during the scan, so re-enabling it is
    // skipped rather than touching a dead widget.
    QPointer<QWidget> attiva = QApplication::activeWindow();
    if (attiva)
        attiva->setEnabled(false);
    if (!objScanner)
        objScanner = std::make_unique<QOScanner>();
    // The device name is read from the registry before every scan, so a change takes effect
    // without reopening the card.
    objScanner->Dispositivo = QORegistry(kChiaveProgramma).Valore(QStringLiteral("DispositivoScanner")).trimmed();
    int nErrore = QOScanner::Nessuno;
    // The scanner writes a bitmap named cNome plus ".bmp". Success needs both no error code and a
    // completed PDF conversion.
    objScanner->Acquisisci(this, qoVersioni::CartellaTemp() + cNome + QStringLiteral(".bmp"), nErrore);
    const bool lAcquisito = nErrore == QOScanner::Nessuno && ScansioneInPDF(cNome);
    if (attiva)
        attiva->setEnabled(true);
    // Every failure, whether from the scanner or the conversion, gets this one message.
    if (!lAcquisito)
        qoSistema::Messaggio(QStringLiteral("Si è verificato un errore durante l'acquisizione: verificare che lo scanner "
                                            "sia connesso e acceso !"),
                             16);
    return lAcquisito;
}

bool frmProtocollo::ScansioneInPDF(const QString& cNome)
{
    const QString cartella = qoVersioni::CartellaTemp();
    // Written under a name of its own and put in place only when complete.
    QTemporaryFile provvisorio(cartella + cNome + QStringLiteral("-XXXXXX.tmp"));
    // Opening creates the file and reserves its unique name. Closing it lets the PDF writer write
    // by path. If the rename below never happens, this QTemporaryFile removes the partial file
    // when it goes out of scope.
    if (!provvisorio.open())
        return false;
    provvisorio.close();
    // The early return above happens before the wait cursor is set, so every path that sets the
    // cursor reaches the restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool lScritto = false;
    try {
        clsPDFCreator pdf;
        pdf.Title("");
        pdf.ScaleMode(3);
        pdf.PaperSize(0);
        pdf.Margin(0);
        pdf.Orientation(0);
        pdf.InitPDFFile(provvisorio.fileName().toStdString());
        std::int32_t nLarghezza = 0, nAltezza = 0;
        // If the bitmap cannot be loaded, no page is written, nothing is renamed and the result
        // stays false.
        if (pdf.LoadImgFromBMPFile("Img1", (cartella + cNome + QStringLiteral(".bmp")).toStdString(), nLarghezza, nAltezza,
                                   0)) {
            pdf.BeginPage();
            pdf.DrawImg("Img1", 0, 29, static_cast<float>(nLarghezza) / 56, static_cast<float>(nAltezza) / 56);
            pdf.EndPage();
            pdf.ClosePDFFile();
            std::error_code errore;
            // The rename puts the finished PDF under the plain name cNome, replacing a file left
            // there by an earlier scan.
            std::filesystem::rename(provvisorio.fileName().toStdString(), (cartella + cNome).toStdString(), errore);
            lScritto = !errore;
        }
    } catch (const std::exception&) {
        lScritto = false;
    }
    QApplication::restoreOverrideCursor();
    return lScritto;
}

// --- Storing and viewing ---------------------------------------------------------------------------

void frmProtocollo::MemorizzaDocumento()
{
    // With nothing pending, only a new entry warns the user, since an existing entry may simply
    // keep its stored document.
    if (cFileDocumento.isEmpty()) {
        if (lNuovoProtocollo)
            qoSistema::Messaggio(QStringLiteral("Non sono stati acquisiti documenti!"), 64, Titolo());
        return;
    }
    // An empty cause means the pending file was stored under the entry's record in the archive
    // folder.
    const QString causa = salvataggioProtocollo::ArchiviaDocumento(Archivio(), qoExplorerBar1->IDRecord(), cFileDocumento,
                                                                  cEstensioneDocumento, qoSistema::Percorso(10));
    Controllo<QLabel>("etcLabel", 54)->hide();
    if (!causa.isEmpty()) {
        // The file chosen stays where it is, for the user to decide about.
        qoSistema::Messaggio(QStringLiteral("Il protocollo è stato salvato, ma il documento non è stato archiviato:\r\n") +
                                 causa + QStringLiteral("\r\nIl file scelto non è stato modificato: ") +
                                 QDir::toNativeSeparators(cFileDocumento),
                             48, Titolo());
        return;
    }
    // Only an imported file is offered for deletion; a scanned PDF is already a file of the
    // temporary folder.
    if (!lDocumentoScansito &&
        qoSistema::Messaggio(QStringLiteral("Vuoi eliminare il file originale?"), 292, Titolo()) == qoSistema::kSI)
        QFile::remove(cFileDocumento);
}

void frmProtocollo::lblDocumento_Click()
{
    // With no stored document, the link picks a pending one to be stored on the next save.
    if (!lDocumentoPresente) {
        const FileScelto scelto = ScegliFile();
        if (!scelto.file.isEmpty()) {
            cFileDocumento = scelto.file;
            cEstensioneDocumento = scelto.estensione;
        }
        return;
    }
    const salvataggioProtocollo::FileVoce file = salvataggioProtocollo::LeggiFileVoce(Archivio(), qoExplorerBar1->IDRecord());
    // The row is gone, so the card is stale.
    if (!file.trovata) {
        qoSistema::Messaggio(kEliminatoAltrove, 48, Titolo());
        return;
    }
    const QString cartella = qoSistema::Percorso(10);
    // Risolvi gives the file's name in the folder or an empty string. An empty result is passed on
    // as an empty source, which ApriCopia reports as missing.
    const QString cNome = cartellaAllegati::Risolvi(cartella, file.radice);
    ApriCopia(cNome.isEmpty() ? QString() : cartella + cNome, QStringLiteral("Protocollo"), cEstensioneArchiviata,
              Controllo<QLabel>("etcLabel", 54));
}

void frmProtocollo::VisualizzaAllegato()
{
    // A selected row below 1 means no row is selected.
    const int nRiga = grdInput3->SelectedRow();
    // A pending row (no Id yet) has no stored file: under the card's stem and its sequence another
    // entry's file may stand.
    if (nRiga < 1 || grdInput3->CellText(nRiga, 5).toInt() <= 0)
        return;
    const QString cartella = qoSistema::Percorso(10);
    // The stored name is the stem, a dash and the sequence in column 1, for example "123bis-2".
    const QString cFile = RadiceNomeFile() + QStringLiteral("-") + grdInput3->CellText(nRiga, 1);
    QString cNome = cartellaAllegati::Risolvi(cartella, cFile);
    if (cNome.isEmpty()) {
        // When the file is not found, the attachment's stored extension may be reset before the
        // name is looked up once more.
        AzzeraAllegati();
        cNome = cartellaAllegati::Risolvi(cartella, cFile); // back from where a deletion set it aside
    }
    ApriCopia(cNome.isEmpty() ? QString() : cartella + cNome, QStringLiteral("QOTemp"), grdInput3->CellText(nRiga, 3),
              Controllo<QLabel>("etcLabel", 13));
}

bool frmProtocollo::ApriCopia(const QString& cSorgente, const QString& cPrefisso, const QString& cEstensione,
                              QLabel* attesa)
{
    // A source that is empty or not a regular file is reported as missing, and the wait label is
    // never shown.
    if (cSorgente.isEmpty() || !QFileInfo(cSorgente).isFile()) {
        qoSistema::Messaggio(kMancante, 16);
        return false;
    }
    attesa->show();
    // Lets the wait label paint before the copy work starts.
    QApplication::processEvents();
    // Earlier copies of this kind go, when their program has let them go; nothing else is touched.
    const QString cartella = qoVersioni::CartellaTemp();
    // Matches only the prefix, digits and an optional extension, such as "QOTemp4523112" or
    // "Protocollo4523112.pdf". The prefix goes into the pattern as it is, so it must contain no
    // pattern characters.
    const QRegularExpression copie(QStringLiteral("^%1\\d+(\\.[A-Za-z0-9]{1,4})?$").arg(cPrefisso));
    for (const QString& cNome : QDir(cartella).entryList(QDir::Files))
        if (copie.match(cNome).hasMatch())
            QFile::remove(cartella + cNome);
    QApplication::processEvents();
    // The digits come from the seconds since midnight with two decimals, for example 45231.12,
    // passed through SoloAlfanumerici before they go into the name.
    const QString cifre = qoGestioneStringhe::SoloAlfanumerici(
        QString::number(QTime::currentTime().msecsSinceStartOfDay() / 1000.0, 'f', 2), true);
    const QString cCopia = cartella + cPrefisso + cifre + cEstensione;
    // Either a failed copy or a failed permission change counts as not copied.
    const bool lCopiato = QFile::copy(cSorgente, cCopia) &&
                          QFile::setPermissions(cCopia, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // This default stands for a copy that was never made.
    auto esito = apertura::Esito::FileMancante;
    if (lCopiato) {
        m_fileTemporanei.Aggiungi(cCopia);
        QApplication::processEvents();
        esito = apertura::ApriDocumento(cCopia);
    }
    attesa->hide();
    // A failed copy shows the missing message. A copy that could not be opened shows where the
    // copy lies, so the user can open it by hand.
    if (!lCopiato)
        qoSistema::Messaggio(kMancante, 16);
    else if (esito != apertura::Esito::Aperto)
        qoSistema::Messaggio((esito == apertura::Esito::TipoRifiutato ? kNonApribile : kNessunProgramma) +
                                 QStringLiteral("\r\nUna copia del documento si trova in ") +
                                 QDir::toNativeSeparators(cCopia),
                             48, Titolo());
    // The result tells whether the copy was made, not whether a program opened it.
    return lCopiato;
}

void frmProtocollo::AzzeraAllegati()
{
    const int nRiga = grdInput3->SelectedRow();
    if (nRiga < 1)
        return;
    // An Id of 0 (or empty text) is a pending row, which has no stored extension to reset.
    const auto nId = grdInput3->CellText(nRiga, 5).toInt();
    // Only when the save module resets the row is column 3, the extension VisualizzaAllegato
    // passes to ApriCopia, cleared in the grid.
    if (nId != 0 && salvataggioProtocollo::AzzeraAllegatoMancante(Archivio(), nId, qoSistema::Percorso(10)))
        grdInput3->setCellText(nRiga, 3, QString());
}

void frmProtocollo::etcAllegati_Click()
{
    // Shows input page 3 of the card.
    qoExplorerBar1->setSchedaInput(3);
}
