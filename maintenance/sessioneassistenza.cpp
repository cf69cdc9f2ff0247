/*
 * Runs one FTP session with the support server through a QOFtp client, all of whose completion
 * signals go to Completato. Completato sets lEvento, records lErrore and the first failing status,
 * and quits the running wait loop. Each client call is started and then followed by AttendiEvento,
 * which runs a nested QEventLoop until lEvento. That wait is bounded by a deadline that every
 * state change or progress report renews; an expired wait aborts the client and counts as a failed
 * step. Callers run ConnessioneServer, then a listing or InvioPacchetto, then DisconnessioneServer
 * and ChiudiSessione, reading the public flags between steps.
 */
#include "maintenance/sessioneassistenza.h"

#include "core/messaggio.h"
#include "maintenance/assistenza.h"
#include "maintenance/barraavanzamento.h"
#include "platform/ftp/qoftp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <chrono>

using namespace manutenzione::assistenza;

namespace {

// How long a broken-off operation may take to report its end.
constexpr int kFineInterruzioneMs = 2000;

} // namespace

SessioneAssistenza::SessioneAssistenza(Controlli controlli, QObject* parent)
    : QObject(parent)
    , m_controlli(controlli)
{
}

SessioneAssistenza::~SessioneAssistenza()
{
    // Signals are disconnected before Disconnect, so no callback reaches the object while it is
    // being destroyed.
    if (objFtp) {
        disconnect(objFtp, nullptr, this, nullptr);
        objFtp->Disconnect();
    }
}

double SessioneAssistenza::Secondi()
{
    // Built once, on the first call, by the immediately-invoked lambda, so every reading is
    // measured from the same start.
    static QElapsedTimer orologio = [] {
        QElapsedTimer avviato;
        avviato.start();
        return avviato;
    }();
    return double(orologio.nsecsElapsed()) / 1e9;
}

void SessioneAssistenza::ConnessioneServer(const QString& cCartella)
{
    const bool visibile = m_controlli.finestra->isVisible();
    if (visibile)
        InformaUtente(QStringLiteral("Connessione al server del Servizio assistenza..."));
    // The flags are reset so a new session does not inherit an earlier failure or cancel.
    // ChiudiSessione releases any previous client.
    lEvento = lErrore = lAnnulla = lConsegnato = lAvvisato = false;
    nEsito = 0;
    ChiudiSessione();
    objFtp = new QOFtp(this);
    for (auto evento : {&QOFtp::OnConnect, &QOFtp::OnSetCurrentDirectory, &QOFtp::OnEnumFiles, &QOFtp::OnUploadFile,
             &QOFtp::OnDownloadFile, &QOFtp::OnRenameFile, &QOFtp::OnDeleteFile, &QOFtp::OnQuitSession})
        connect(objFtp, evento, this, &SessioneAssistenza::Completato);
    connect(objFtp, &QOFtp::OnStateChange, this, &SessioneAssistenza::StatoCambiato);
    connect(objFtp, &QOFtp::OnDataTransferProgress, this, &SessioneAssistenza::Avanzamento);

    const Impostazioni impostazioni = LeggiImpostazioni();
    m_timeout = impostazioni.timeout;
    Configura(*objFtp, impostazioni);

    QPointer<SessioneAssistenza> vivo(this);
    // SegnalaServerMancante tells the user, so lAvvisato keeps callers from reporting it again.
    if (impostazioni.server.isEmpty()) {
        lErrore = lAvvisato = true;
        SegnalaServerMancante();
        return;
    }
    if (!objFtp->Connect())
        return Rifiutato();
    AttendiEvento();
    if (!vivo || !objFtp)
        return;
    if (visibile)
        Avanza(1000);
    // A failed connection makes the folder change fail too; lErrore then stays set.
    const bool connesso = !lErrore;
    if (!objFtp->SetCurrentDirectory(impostazioni.cartella + QStringLiteral("ASSISTENZA/") + cCartella))
        return Rifiutato();
    AttendiEvento();
    if (!vivo || !objFtp)
        return;
    lErrore = lErrore || !connesso;
    if (visibile)
        Avanza(1000);
}

void SessioneAssistenza::AttendiEvento()
{
    // lEvento is consumed here, so the next wait needs a new completion. If the object was
    // destroyed, it is not touched.
    if (Attendi([this] { return lEvento; }))
        lEvento = false;
}

template <typename Fine>
bool SessioneAssistenza::Attendi(Fine fine)
{
    QPointer<SessioneAssistenza> vivo(this);
    Rinnova();
    bool scaduta = false;
    while (!fine() && !scaduta) {
        QEventLoop ciclo;
        m_ciclo = &ciclo;
        // Each pass sleeps at most the time left before the deadline. StatoCambiato and
        // Avanzamento can renew it meanwhile, so the loop checks `fine` and the deadline again
        // after every wake-up.
        QTimer::singleShot(int(std::max<qint64>(m_scadenza.remainingTime(), 0)), &ciclo, &QEventLoop::quit);
        // -1: the application is ending and runs no more loops.
        const int esito = ciclo.exec();
        if (!vivo)
            return false;
        // Cleared only after the vivo check, because a destroyed object's members must not be
        // written.
        m_ciclo = nullptr;
        scaduta = esito == -1 || m_scadenza.hasExpired();
    }
    if (!fine()) {
        // No answer in time: the step has failed; the operation is broken off and its end taken.
        if (objFtp && objFtp->Busy()) {
            objFtp->Abort();
            const QDeadlineTimer limite(kFineInterruzioneMs);
            while (vivo && objFtp && objFtp->Busy() && !limite.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (!vivo)
                return false;
        }
        lEvento = false;
        lErrore = true;
        // A status already recorded is kept, so Motivo describes the first failure.
        if (nEsito == 0)
            nEsito = QOFtp::TimedOut;
    }
    return true;
}

void SessioneAssistenza::InvioPacchetto(const QString& cFile, const QString& cCodice)
{
    if (!objFtp || lErrore || lAnnulla)
        return;
    QPointer<SessioneAssistenza> vivo(this);
    m_controlli.cmdAnnulla->show();
    m_controlli.cmdAnnulla->raise();
    InformaUtente(QStringLiteral("Invio archivi al Servizio Assistenza in corso..."));
    nInizioTrasferimento = Secondi();
    if (!objFtp->UploadFile(cFile, NomeTemporaneo(cCodice), false)) {
        lErrore = true;
        m_controlli.cmdAnnulla->hide();
        return;
    }
    // Ends on completion or on the user's cancel, since Interrompi quits the loop.
    if (!Attendi([this] { return lEvento || lAnnulla; }))
        return;
    // Records whether the upload really finished before a cancel. When it did not, the aborted
    // upload's own failure report is still awaited below.
    const bool completato = lEvento;
    lEvento = false;
    Avanza(1000);
    m_controlli.cmdAnnulla->hide();

    bool rinominato = false;
    if (!lAnnulla && !lErrore) {
        // The temporary name is turned into the final name only after a successful upload.
        if (!objFtp->RenameFile(NomeTemporaneo(cCodice), NomePacchetto(cCodice))) {
            lErrore = true;
            return;
        }
        AttendiEvento();
        if (!vivo || !objFtp)
            return;
        rinominato = !lErrore;
        lConsegnato = rinominato;
        Avanza(1000);
    }
    if (lAnnulla) {
        // The broken-off upload reports a failure of its own: what reached the server is removed
        // all the same, so that an interrupted request leaves nothing there.
        if (!completato) {
            AttendiEvento();
            if (!vivo || !objFtp)
                return;
        }
        // Deletes whichever name the package has on the server at this point.
        if (objFtp->DeleteFile(rinominato ? NomePacchetto(cCodice) : NomeTemporaneo(cCodice))) {
            AttendiEvento();
            if (!vivo)
                return;
            // lConsegnato stays true only when the deletion failed. For example, a renamed package
            // whose delete reports an error is still on the server.
            lConsegnato = lConsegnato && lErrore;
        }
        m_controlli.barProgress->ImpostaValore(nTotaleByte + 3000);
    }
}

void SessioneAssistenza::DisconnessioneServer()
{
    InformaUtente(QStringLiteral("Disconnessione dal server del Servizio assistenza..."));
    // QuitSession is not sent while an operation runs, and its completion is not waited for.
    if (objFtp && !objFtp->Busy() && !objFtp->QuitSession())
        lErrore = true;
    Avanza(1000);
}

void SessioneAssistenza::ChiudiSessione()
{
    if (!objFtp)
        return;
    disconnect(objFtp, nullptr, this, nullptr);
    objFtp->Disconnect();
    // Deletion is deferred to the event loop, and the pointer is nulled at once so every later
    // check sees no client.
    objFtp->deleteLater();
    objFtp = nullptr;
}

void SessioneAssistenza::Interrompi()
{
    lAnnulla = true;
    if (objFtp && objFtp->Busy())
        objFtp->Abort();
    if (m_ciclo)
        m_ciclo->quit();
}

void SessioneAssistenza::Completato(int AsyncResultStatus)
{
    lEvento = true;
    // Each completion overwrites lErrore, so callers must read it right after the wait of the step
    // they started.
    lErrore = AsyncResultStatus != 0;
    if (lErrore && nEsito == 0)
        nEsito = AsyncResultStatus;
    if (m_ciclo)
        m_ciclo->quit();
}

QString SessioneAssistenza::Motivo() const
{
    // Before any status has been recorded, the generic failure text is used.
    return TestoEsito(nEsito == 0 ? int(QOFtp::Failed) : nEsito);
}

void SessioneAssistenza::Rinnova()
{
    // m_timeout is in seconds, so the default of 30 allows 40 s.
    m_scadenza.setRemainingTime(std::chrono::seconds(m_timeout + 10));
}

void SessioneAssistenza::StatoCambiato(int SessionState)
{
    Rinnova();
    m_controlli.etcFTPInfo->setText(TestoStato(SessionState));
}

void SessioneAssistenza::Avanzamento(qint64 lngBytesTransferred)
{
    Rinnova();
    BarraAvanzamento* barra = m_controlli.barProgress;
    if (!barra->isVisible())
        return;
    const qint64 scostamento = barra->property("Tag").toString().toLongLong();
    barra->ImpostaValore(SommaByte(scostamento, lngBytesTransferred));
    // The offset is left out of the count when it equals 2000.
    const qint64 conteggio = SommaByte(lngBytesTransferred, scostamento != 2000 ? scostamento : 0);
    m_controlli.etcFTPInfo->setText(TestoAvanzamento(conteggio, barra->Massimo(), Secondi() - nInizioTrasferimento));
}

void SessioneAssistenza::Avanza(int passo)
{
    BarraAvanzamento* barra = m_controlli.barProgress;
    // Moves the bar only while both the window and the bar are visible.
    if (m_controlli.finestra->isVisible() && barra->isVisible())
        barra->ImpostaValore(SommaByte(barra->Valore(), passo));
}

void SessioneAssistenza::InformaUtente(const QString& testo)
{
    m_controlli.etcUserInfo->setText(testo);
}

void SessioneAssistenza::Rifiutato()
{
    lErrore = true;
    // lAvvisato is true exactly when the message below is shown.
    lAvvisato = !lAnnulla;
    if (!lAnnulla)
        qoSistema::Messaggio(
            QStringLiteral("Impossibile collegarsi al Servizio Assistenza: accertarsi di essere connessi ad internet, "
                           "quindi ritentare!"),
            48, kTitolo);
}
