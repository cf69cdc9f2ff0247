// The reply side of the support window: the start-up check, "Messaggi in arrivo" and the history.
#include "maintenance/frmservizioassistenza.h"

#include "core/attesa.h"
#include "core/messaggio.h"
#include "core/sistema.h"
#include "maintenance/assistenza.h"
#include "maintenance/barraavanzamento.h"
#include "maintenance/cronologiaassistenza.h"
#include "maintenance/informazioni.h"
#include "maintenance/sessioneassistenza.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/ftp/qoftp.h"
#include "platform/text/ansi.h"
#include "platform/zip/qozip.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <memory>
#include <optional>

using namespace manutenzione::assistenza;

namespace {

// The connection names are used in two ways: code lookup and reply storage open kSupporto, while
// loading the history opens kLettura.
const QString kSupporto = QStringLiteral("dbSupporto");
const QString kLettura = QStringLiteral("dbReadSupporto");
// Each reply package contains this file with the reply text. It is deleted once read, so the files
// left beside it count as attachments.
const QString kRichiesta = QStringLiteral("RICHIESTA.TMP");
const QString kMarcaDescrizione = QStringLiteral("\r\nDESCRIZIONE:\r\n");
// Upper bound for VerificaRisposteMsg's wait for the window to be set up (m_impostata).
constexpr int kAttesaImpostazioneMs = 30000;
const QString kElencoFallito = QStringLiteral("Impossibile leggere l'elenco dei messaggi: ");

// The request codes of the program's rows; none when the support database cannot be read.
QSet<QString> CodiciRegistrati()
{
    const Supporto supporto(kSupporto);
    if (!supporto.Aperto())
        return {};
    // A database error gives the same empty set as an unopened database, so callers treat both as
    // "no request to ask about".
    try {
        return CodiciProgramma(supporto.Connessione());
    } catch (const db::Error&) {
        return {};
    }
}

// The start-up splash goes before anything else is shown.
void ChiudiSplash()
{
    // Matches by object name, so any visible top-level widget named frmAbout is closed.
    for (QWidget* finestra : QApplication::topLevelWidgets())
        if (finestra->objectName() == QLatin1String("frmAbout") && finestra->isVisible())
            finestra->close();
}

// The text after the line "DESCRIZIONE:"; the whole text when it has no such line.
QString DescrizioneRisposta(const QString& testo)
{
    // Example: for "A\r\nDESCRIZIONE:\r\nB", inizio is 1 and the marker is 16 characters long, so
    // mid(17) returns "B". When the marker is absent, indexOf returns -1 and the whole text is
    // kept.
    const qsizetype inizio = testo.indexOf(kMarcaDescrizione);
    return inizio < 0 ? testo : testo.mid(inizio + kMarcaDescrizione.size());
}

void SvuotaCartella(const QString& cartella)
{
    const QDir dir(cartella);
    // Removes files, hidden ones included, but not subfolders. This runs before each extraction,
    // so leftovers of an earlier package are not taken as attachments of the next one.
    for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(file));
}

} // namespace

bool frmServizioAssistenza::RisposteVerificabili()
{
    // The settings are read first, so the database is opened only when a server is configured.
    return !LeggiImpostazioni().server.isEmpty() && !CodiciRegistrati().isEmpty();
}

void frmServizioAssistenza::VerificaRisposteMsg()
{
    // The loops below run the event loop, during which the window can be destroyed. Every later
    // step checks this pointer, and the members are not touched once it is null.
    QPointer<frmServizioAssistenza> vivo(this);
    QPointer<QWidget> principale = manutenzione::FinestraPrincipale();
    // The window is closed at the end: its task panel must have set it up first.
    const QDeadlineTimer limite(kAttesaImpostazioneMs);
    // Polls events in 50 ms slices until the window is set up, destroyed, or the 30 s bound runs
    // out.
    while (vivo && !m_impostata && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!vivo)
        return;
    const QSet<QString> codici = CodiciRegistrati();
    // Without a request of the program or a server to ask nothing could be announced.
    if (codici.isEmpty() || LeggiImpostazioni().server.isEmpty()) {
        // On this path the main window is re-enabled and the hidden window closes without telling
        // the user anything.
        if (principale)
            principale->setEnabled(true);
        close();
        return;
    }

    ChiudiSplash();
    // The main window stays disabled while the server is contacted. It is re-enabled below on
    // every path, including when this window is gone, before the `!vivo` return.
    if (principale)
        principale->setEnabled(false);
    // Held by unique_ptr so the wait window is destroyed by reset() before any message box
    // appears.
    auto attesa = std::make_unique<frmAttesa>(principale);
    attesa->show();
    attesa->Msg(QStringLiteral("Attendere prego, connessione internet in corso..."), false, 2);

    m_lavoroInCorso = true;
    int risposte = 0;
    QString elencoFallito;
    // "RICEZIONE" is the server folder holding the replies.
    m_sessione->ConnessioneServer(QStringLiteral("RICEZIONE"));
    if (vivo && !m_sessione->lErrore) {
        // nullopt means the listing failed, and its reason is kept for the message. A count of
        // zero is not an error and only leads to closing.
        if (std::optional<int> trovate = ElencaRisposte(codici))
            risposte = *trovate;
        else if (vivo)
            elencoFallito = m_sessione->Motivo();
    }
    // m_sessione is a member, so the session is shut down only while the window still exists.
    if (vivo) {
        m_sessione->DisconnessioneServer();
        m_sessione->ChiudiSessione();
        m_lavoroInCorso = false;
    }
    attesa.reset();
    if (principale)
        principale->setEnabled(true);
    if (!vivo)
        return;

    // The failure is reported, but risposte is still 0, so the window is then closed.
    if (!elencoFallito.isEmpty()) {
        ChiudiSplash();
        qoSistema::Messaggio(kElencoFallito + elencoFallito, 48, kTitolo);
    }
    if (risposte == 0) {
        if (vivo)
            close();
        return;
    }
    ChiudiSplash();
    // On a yes the hidden window is shown and brought forward; any other answer closes it.
    if (qoSistema::Messaggio(qoGestioneStringheProgrammi::TestoNuoviMessaggi(risposte), 36, kTitolo)
        == qoSistema::kSI) {
        show();
        raise();
        activateWindow();
    } else if (vivo) {
        close();
    }
}

void frmServizioAssistenza::CercaRisposte()
{
    // Without a server there is nothing to ask for, whatever is awaited.
    if (LeggiImpostazioni().server.isEmpty()) {
        SegnalaServerMancante();
        return;
    }
    // lRisposteAttese comes from CaricaCronologia. The message tells an empty history apart from
    // one where every request was answered.
    if (!lRisposteAttese) {
        qoSistema::Messaggio(QStringLiteral("Non sono attesi messaggi dal Servizio Assistenza: ")
                + (grdCronologia->rowCount() == 0 ? QStringLiteral("non è stata inviata nessuna richiesta!")
                                                   : QStringLiteral("tutte le richieste inviate hanno avuto risposta.")),
            64, kTitolo);
        return;
    }
    if (qoSistema::Messaggio(QStringLiteral("Si stanno per ricercare risposte alle richieste inviate al Servizio "
                                            "Assistenza: accertarsi di essere connessi internet!\r\n\r\nSelezionare "
                                            "OK per continuare, altrimenti ANNULLA per rinunciare."),
            65, kTitolo)
        != qoSistema::kOK)
        return;
    // Returns the task panel to its first input tab before receiving.
    if (qoExplorerBar1->SchedaInput() != 0)
        qoExplorerBar1->setSchedaInput(0);

    QPointer<frmServizioAssistenza> vivo(this);
    // InizioRicezione locks the interface. FineRicezione unlocks it and runs only if the window
    // still exists.
    InizioRicezione();
    {
        const Supporto supporto(kSupporto);
        if (!supporto.Aperto()) {
            qoSistema::Messaggio(QStringLiteral("Ricezione interrotta: impossibile aprire l'archivio del Servizio "
                                                "Assistenza."),
                48, kTitolo);
        } else {
            // The codes are read before connecting, and ElencaRisposte later uses them to pick
            // this program's replies.
            const QSet<QString> codici = CodiciRegistrati();
            m_sessione->ConnessioneServer(QStringLiteral("RICEZIONE"));
            // No message when the session already told the user (lAvvisato) or the user broke off
            // the session (lAnnulla).
            if (vivo && m_sessione->lErrore && !m_sessione->lAvvisato && !m_sessione->lAnnulla)
                qoSistema::Messaggio(QStringLiteral("Impossibile collegarsi al Servizio Assistenza: ")
                        + m_sessione->Motivo(), 48, kTitolo);
            else if (vivo && !m_sessione->lErrore)
                RiceviMessaggi(codici);
            if (vivo) {
                m_sessione->DisconnessioneServer();
                m_sessione->ChiudiSessione();
            }
        }
    }
    if (vivo)
        FineRicezione();
}

void frmServizioAssistenza::RiceviMessaggi(const QSet<QString>& codici)
{
    QPointer<frmServizioAssistenza> vivo(this);
    etcUserInfo->setText(QStringLiteral("Ricerca nuovi messaggi..."));
    const std::optional<int> trovate = ElencaRisposte(codici);
    if (!vivo)
        return;
    // A failed listing is reported here; the caller still disconnects.
    if (!trovate) {
        qoSistema::Messaggio(kElencoFallito + m_sessione->Motivo(), 48, kTitolo);
        return;
    }
    const int risposte = *trovate;
    if (risposte == 0) {
        qoSistema::Messaggio(QStringLiteral("Nessun messaggio nuovo!"), 64, kTitolo);
        return;
    }
    // Picks the singular or plural endings: 1 gives "1 nuovo messaggio ... riceverlo", 3 gives "3
    // nuovi messaggi ... riceverli".
    const bool una = risposte == 1;
    if (qoSistema::Messaggio(QString::number(risposte)
                + (una ? QStringLiteral(" nuovo messaggio") : QStringLiteral(" nuovi messaggi"))
                + QStringLiteral(" dal Servizio Assistenza.\r\nSi desidera riceverl") + (una ? u'o' : u'i')
                + QStringLiteral(" adesso?"),
            68, kTitolo)
        != qoSistema::kSI)
        return;

    // The bar's maximum is the byte total that ElencaRisposte stored. Tag holds the bytes of the
    // downloads already finished and is the offset that Avanzamento adds.
    barProgress->ImpostaMassimo(m_sessione->nTotaleByte);
    barProgress->setProperty("Tag", QStringLiteral("0"));
    barProgress->show();
    m_sessione->nInizioTrasferimento = SessioneAssistenza::Secondi();
    // The transfer start is pushed forward by the time each reply took after its download
    // (extraction, database write, server rename), so the rate shown counts download time only.
    // Example: download 1 ends at 10 s and its processing at 13 s, so the start moves 3 s later.
    double dopoScaricamento = 0; // time the previous reply took after its download
    for (int i = 1; i <= risposte; ++i) {
        etcUserInfo->setText(QStringLiteral("Ricezione %1 di %2 messaggi in corso...").arg(i).arg(risposte));
        m_sessione->nInizioTrasferimento += dopoScaricamento;
        double fineScaricamento = SessioneAssistenza::Secondi();
        // A non-empty reason stops the loop. Replies already received stay stored, and the history
        // below is still reloaded.
        const QString motivo = RiceviRisposta(i, fineScaricamento);
        if (!vivo)
            return;
        if (!motivo.isEmpty()) {
            qoSistema::Messaggio(QStringLiteral("Ricezione interrotta: ") + motivo, 48, kTitolo);
            if (!vivo)
                return;
            break;
        }
        dopoScaricamento = SessioneAssistenza::Secondi() - fineScaricamento;
    }
    barProgress->hide();
    CaricaCronologia();
}

std::optional<int> frmServizioAssistenza::ElencaRisposte(const QSet<QString>& codici)
{
    QPointer<frmServizioAssistenza> vivo(this);
    // A call the client refuses at once gets no completion event, so the error is set here for the
    // caller's checks.
    if (!m_sessione->Ftp()->EnumFiles()) {
        m_sessione->lErrore = true;
        return std::nullopt;
    }
    m_sessione->AttendiEvento();
    // A missing listing is also a failure.
    if (!vivo || m_sessione->lErrore || !m_sessione->Ftp()->Files())
        return std::nullopt;
    QOFtpFiles* elenco = m_sessione->Ftp()->Files();
    // FiltraRisposte receives the listing and the codes and returns the byte total. The count is
    // read from the listing after that call.
    m_sessione->nTotaleByte = FiltraRisposte(elenco, codici);
    return elenco->Count();
}

QString frmServizioAssistenza::RiceviRisposta(int indice, double& fineScaricamento)
{
    QPointer<frmServizioAssistenza> vivo(this);
    QOFtp& ftp = *m_sessione->Ftp();
    // Indices run from 1 to the count, as RiceviMessaggi passes them.
    const QOFtpFile voce = ftp.Files()->Item(indice);
    const QString nome = voce.Name();
    const QString temporanea = qoVersioni::CartellaTemp();
    const QString pacchetto = temporanea + nome;
    const QString cartella = temporanea + kProgramma + u'/';
    // Waits for the operation just started (when it started): `motivo` when it failed.
    const auto esito = [&](bool avviata, const char* motivo) {
        if (avviata)
            m_sessione->AttendiEvento();
        return !avviata || (vivo && m_sessione->lErrore) ? QString::fromUtf8(motivo).arg(nome) : QString();
    };

    if (QString motivo = esito(ftp.DownloadFile(nome, pacchetto, true), "impossibile scaricare il messaggio %1.");
        !vivo || !motivo.isEmpty())
        return motivo;
    fineScaricamento = SessioneAssistenza::Secondi();
    // Adds this download's size to the Tag offset, so the next download's progress starts where
    // this one ended.
    barProgress->setProperty(
        "Tag", QString::number(SommaByte(barProgress->property("Tag").toString().toLongLong(), voce.Size())));

    // Emptied first so the folder holds only this package's files after extraction.
    SvuotaCartella(cartella);
    QOZip estrattore;
    estrattore.Archivio = pacchetto;
    estrattore.CartellaDestinazione = cartella;
    estrattore.OpzioneEstrazione = true;
    // Estrai runs only when Apri succeeds.
    const bool estratto = estrattore.Apri() && estrattore.Estrai();
    QFile richiesta(cartella + kRichiesta);
    if (!estratto)
        return QStringLiteral("il messaggio %1 non è un pacchetto leggibile.").arg(nome);
    if (!richiesta.open(QIODevice::ReadOnly))
        return QStringLiteral("il messaggio %1 non contiene il testo della risposta.").arg(nome);
    // The date comes from the reply's own text file, the time of day from the server's listing.
    const QDateTime dataOra(QFileInfo(richiesta).lastModified().date(), voce.DateTime().time());
    // The listing entry is given the combined date and time.
    ftp.Files()->Item(indice).SetDateTime(dataOra);
    const QString testo = ansi::decodifica(richiesta.readAll());
    richiesta.close();
    // The text file is removed so that any files still in the folder mean the reply has
    // attachments, which is the flag passed below.
    richiesta.remove();

    const QString codice = CodiceFileServer(nome);
    try {
        const Supporto supporto(kSupporto);
        db::Connection& connessione = supporto.Connessione();
        // The message row and the request status are written in one transaction and committed only
        // after both succeed. On a database error the package stays in the temporary folder and
        // the loop stops.
        db::Transaction transazione(connessione);
        AggiungiMessaggio(connessione,
            {QString(), dataOra, codice, QString(), DescrizioneRisposta(testo),
                !QDir(cartella).entryList(QDir::Files | QDir::Hidden).isEmpty(), QStringLiteral("R"),
                QStringLiteral("C")});
        AggiornaStatoRichiesta(connessione, codice, QStringLiteral("C"));
        transazione.commit();
    } catch (const db::Error& errore) {
        return QStringLiteral("impossibile registrare il messaggio %1: %2").arg(nome, QString::fromStdString(errore.what()));
    }
    // The package is deleted only after the database write succeeded.
    QFile::remove(pacchetto);

    // A reply received stays on the server under "__" + its name; a test comes back only once.
    const bool prova = nome.toUpper().contains(kProva);
    return esito(prova ? ftp.DeleteFile(nome) : ftp.RenameFile(nome, QStringLiteral("__") + nome),
        "impossibile archiviare il messaggio %1 sul server.");
}

void frmServizioAssistenza::CaricaCronologia()
{
    // Reset first, so a database that is missing or unreadable leaves it false.
    lRisposteAttese = false;
    const Supporto supporto(kLettura);
    try {
        if (supporto.Aperto())
            lRisposteAttese = manutenzione::assistenza::CaricaCronologia(*grdCronologia, supporto.Connessione());
    } catch (const db::Error&) {
        // An unreadable history shows empty.
    }
    // The second button needs a selected history row.
    cmdButton[1]->setEnabled(!grdCronologia->selectedItems().isEmpty());
}

void frmServizioAssistenza::InizioRicezione()
{
    m_lavoroInCorso = true;
    PosizionaPulsanti();
    etcUserInfo->clear();
    etcFTPInfo->clear();
    // Shortens the history grid to make room for the progress controls that FineRicezione hides
    // again.
    AccorciaCronologia(true);
    corProgress->show();
    corProgress->raise();
    qoExplorerBar1->setEnabled(false);
}

void frmServizioAssistenza::FineRicezione()
{
    qoExplorerBar1->setEnabled(true);
    barProgress->hide();
    corProgress->hide();
    AccorciaCronologia(false);
    m_lavoroInCorso = false;
}
