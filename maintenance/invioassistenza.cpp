// The send of a support request: the request file, the archive copy, the package, the request
// row, the upload and its interruption.
#include "maintenance/frmservizioassistenza.h"

#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/sistema.h"
#include "core/versione.h"
#include "maintenance/archivioinlinea.h"
#include "maintenance/assistenza.h"
#include "maintenance/backuprestore.h"
#include "maintenance/barraavanzamento.h"
#include "maintenance/manutenzione.h"
#include "maintenance/sessioneassistenza.h"
#include "platform/backup/qobackup.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/text/ansi.h"
#include "shell/dittainlinea.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <stdexcept>

using namespace manutenzione::assistenza;

namespace {

const QString kSupporto = QStringLiteral("dbSupporto");
const QString kTitoloMinuscolo = QStringLiteral("Servizio assistenza");
const QString kPacchetto = kProgramma + QStringLiteral(".QOB");

// Holds the routine PreparaArchivi calls to copy the archive. As a function-local static it starts
// as mBackupRestore::EseguiCopiaSicurezza, and ImpostaCopiaSicurezza replaces it for every later
// send.
frmServizioAssistenza::CopiaSicurezza& CopiaInstallata()
{
    static frmServizioAssistenza::CopiaSicurezza copia = &mBackupRestore::EseguiCopiaSicurezza;
    return copia;
}

// The request row is written before the package leaves, so that a reply always finds its request;
// 0 when it cannot be written (already reported).
int RegistraRichiesta(const Messaggio& richiesta)
{
    try {
        const Supporto supporto(kSupporto);
        // An archive that does not open becomes the same reported failure as a thrown error, so
        // the caller only ever sees 0.
        if (!supporto.Aperto())
            throw std::runtime_error("l'archivio del Servizio Assistenza non si può aprire.");
        return AggiungiMessaggio(supporto.Connessione(), richiesta);
    } catch (const std::exception& errore) {
        qoSistema::Messaggio(QStringLiteral("Impossibile registrare la richiesta: ") + QString::fromStdString(errore.what()),
            16, kTitolo);
        return 0;
    }
}

// Removes the row of a send that did not arrive; only db::Error is swallowed.
void EliminaRichiesta(int nId)
{
    try {
        const Supporto supporto(kSupporto);
        supporto.Connessione().execute(QStringLiteral("DELETE FROM ServizioAssistenza WHERE ID=?"), {nId});
    } catch (const db::Error&) {
        // The row stays; the next send has a code of its own.
    }
}

// Marks a delivered request with state "A"; a db::Error is reported but does not undo the send.
void ConfermaRichiesta(const QString& cCodice)
{
    try {
        const Supporto supporto(kSupporto);
        AggiornaStatoRichiesta(supporto.Connessione(), cCodice, QStringLiteral("A"));
    } catch (const db::Error& errore) {
        qoSistema::Messaggio(QStringLiteral("Impossibile registrare la richiesta: ") + QString::fromStdString(errore.what()),
            16, kTitolo);
    }
}

} // namespace

void frmServizioAssistenza::ImpostaCopiaSicurezza(CopiaSicurezza copia)
{
    // An empty callable restores the default routine, so CopiaInstallata never holds an empty one.
    CopiaInstallata() = copia ? std::move(copia) : &mBackupRestore::EseguiCopiaSicurezza;
}

void frmServizioAssistenza::SchedaConferma(DatiScheda& /*aDati*/, std::int32_t& /*IDRecord*/)
{
    // vivo turns null if the dialog is destroyed while the send runs. Member uses after the upload
    // are guarded by it, while the package removal and the row cleanup rely only on locals.
    QPointer<frmServizioAssistenza> vivo(this);
    if (cCodiceRichiesta.isEmpty())
        cCodiceRichiesta = CodiceRichiesta(manutenzione::Adesso());
    // Saved before the test suffix is added, so a failed reply can go back to the plain code.
    const QString codicePrima = cCodiceRichiesta;

    const bool archivi = chkInviaArchivi->isChecked();
    // The archive in line is closed only when archives are sent; otherwise codiceInLinea stays
    // empty, and the reopening at the end never runs.
    const QString codiceInLinea = archivi ? manutenzione::ArchivioInLinea::Codice() : QString();
    const QString descrizioneInLinea = manutenzione::ArchivioInLinea::Descrizione();
    if (archivi)
        manutenzione::ArchivioInLinea::Chiudi();

    m_lavoroInCorso = true;
    PosizionaPulsanti();
    corProgress->show();
    corProgress->raise();
    // The contains check keeps a retry from appending the test suffix twice.
    if (chkProva->isChecked() && !cCodiceRichiesta.contains(kProva))
        cCodiceRichiesta += kProva;
    etcUserInfo->setText(QStringLiteral("Preparazione richiesta assistenza in corso..."));
    AbilitaInput(false);
    qoExplorerBar1->ButtonOK()->hide();
    qoExplorerBar1->ButtonANNULLA()->hide();
    cmdButton[0]->show();
    cmdButton[0]->raise();

    // The code, with any suffix, is copied once, so the row, the upload and the confirmation all
    // use the same text.
    const QString codice = cCodiceRichiesta;
    const QString pacchetto = PreparaPacchetto();
    int idRichiesta = 0;
    // An empty path means the package could not be built (already reported): no row is written and
    // nothing is uploaded.
    if (!pacchetto.isEmpty()) {
        m_sessione->nTotaleByte = QFileInfo(pacchetto).size();
        barProgress->ImpostaMassimo(m_sessione->nTotaleByte + 5000);
        barProgress->setProperty("Tag", QStringLiteral("2000"));
        barProgress->show();
        // chkInviaArchivi is read after PreparaPacchetto, which unticks it when no archive copy
        // was produced, so the row records what the package holds.
        idRichiesta = RegistraRichiesta({txtUtente->text(), manutenzione::Adesso(), codice, txtOggetto->text(),
            txtProblema->toPlainText(), chkInviaArchivi->isChecked(), QStringLiteral("I"), QStringLiteral("A")});
    }
    // The upload runs only once a request row exists, so a delivered package always has its row.
    if (idRichiesta != 0) {
        m_sessione->ConnessioneServer(chkProva->isChecked() ? QStringLiteral("RICEZIONE") : QStringLiteral("INVIO"));
        if (vivo)
            m_sessione->InvioPacchetto(pacchetto, codice);
        if (vivo) {
            m_sessione->DisconnessioneServer();
            m_sessione->ChiudiSessione();
        }
    }
    // The send counts as delivered only if the dialog still exists, the row was written and the
    // session reports lConsegnato.
    const bool inviata = vivo && idRichiesta != 0 && m_sessione->lConsegnato;
    QFile::remove(pacchetto);
    // On delivery the row is confirmed; otherwise it is deleted, so a failed send leaves no
    // pending request behind.
    if (idRichiesta != 0) {
        if (inviata)
            ConfermaRichiesta(codice);
        else
            EliminaRichiesta(idRichiesta);
    }
    if (!vivo)
        return;

    barProgress->hide();
    etcUserInfo->clear();
    etcFTPInfo->clear();
    m_lavoroInCorso = false;
    qoExplorerBar1->ContinuaSuConferma = !inviata;
    if (inviata) {
        QFile::remove(qoVersioni::CartellaTemp() + QStringLiteral("RICHIESTA.TMP"));
        qoSistema::Messaggio(QStringLiteral("La richiesta al Servizio Assistenza è stata inviata con successo!"), 64,
            kTitoloMinuscolo);
    } else {
        // No failure message appears when no row was written (already reported) or when the
        // session's lAnnulla or lAvvisato flag is set.
        if (idRichiesta != 0 && !m_sessione->lAnnulla && !m_sessione->lAvvisato)
            qoSistema::Messaggio(QStringLiteral("Impossibile inviare la richiesta al Servizio Assistenza: ")
                    + m_sessione->Motivo(), 48, kTitoloMinuscolo);
        if (!vivo)
            return;
        // A reply keeps the code of its request; a new request gets a new code at the next try.
        cCodiceRichiesta = m_risposta ? codicePrima : QString();
        qoExplorerBar1->ConfermaFallita = true;
        AbilitaInput(true);
        corProgress->hide();
        qoExplorerBar1->ButtonOK()->show();
        qoExplorerBar1->ButtonANNULLA()->show();
        cmdButton[0]->hide();
    }
    // Runs after success and failure alike, as long as the dialog still exists.
    if (!codiceInLinea.isEmpty())
        manutenzione::ArchivioInLinea::Riapri(codiceInLinea, descrizioneInLinea);
}

QString frmServizioAssistenza::PreparaPacchetto()
{
    const QString temporanea = qoVersioni::CartellaTemp();
    const QString richiesta = temporanea + QStringLiteral("RICHIESTA.TMP");
    // Leftovers of an earlier send are removed first, so the package never picks up an old request
    // or an old package.
    QFile::remove(richiesta);
    QFile::remove(temporanea + kPacchetto);

    const bool prova = chkProva->isChecked();
    QFile file(richiesta);
    // The request file is ANSI-encoded with CR LF line ends; a test send replaces the description
    // with a fixed text.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(ansi::codifica(QStringLiteral("OGGETTO:\r\n") + txtOggetto->text()
            + QStringLiteral("\r\nDESCRIZIONE:\r\n")
            + (prova ? QStringLiteral("Il messaggio di test trasmissione è stato ricevuto correttamente dal Servizio "
                                      "Assistenza!")
                     : txtProblema->toPlainText())));
    file.close();

    if (chkInviaArchivi->isChecked())
        PreparaArchivi();
    const QString copia = qoSistema::Percorso(7) + u'/' + kPacchetto;
    // Without an archive copy (for instance when the code is not valid) the box is unticked, so
    // the package and the request row both leave the archives out.
    if (chkInviaArchivi->isChecked() && !QFile::exists(copia))
        chkInviaArchivi->setChecked(false);

    QOBackup pacchetto;
    pacchetto.Programma = kProgramma;
    pacchetto.DescrizioneProgramma = QStringLiteral("Archiviazione Documenti");
    pacchetto.Titolo = txtMittente->text() + QStringLiteral(" (") + txtUtente->text() + u')';
    pacchetto.Versione = MainModulo::VersioneProgramma();
    pacchetto.Cartella = temporanea;
    pacchetto.Commento = txtOggetto->text();
    pacchetto.Modalita = 0;
    pacchetto.AggiungiFile(richiesta, QStringLiteral("Motivo richiesta"));
    if (chkInviaArchivi->isChecked())
        pacchetto.AggiungiFile(copia, QStringLiteral("Archivi assistenza"));
    etcUserInfo->setText(QStringLiteral("Attendere prego, compressione archivi..."));
    // Only QOBackupError is caught: the message is shown, and the empty result makes
    // SchedaConferma skip the row and the upload.
    try {
        pacchetto.CreaPacchetto();
    } catch (const QOBackupError& errore) {
        qoSistema::Messaggio(QStringLiteral("Impossibile preparare la richiesta: ") + QString::fromUtf8(errore.what()),
            16, kTitoloMinuscolo);
        return {};
    }
    return pacchetto.Pacchetto();
}

void frmServizioAssistenza::PreparaArchivi()
{
    const QString staging = qoVersioni::CartellaTemp() + QStringLiteral("QOtmp");
    // The copy's folder is registered through qoSistema::Percorso(7, ...), and PreparaPacchetto
    // later reads it back with Percorso(7).
    qoSistema::Percorso(7, staging);
    // The staging folder is emptied and recreated, so the package gets only this copy.
    QDir(staging).removeRecursively();
    QDir().mkpath(staging);
    // Only a code that can be an archive's folder name is ever copied.
    const QString codice = txtCodice->text().trimmed().toUpper();
    if (!mDittaInLinea::CodiceValido(codice))
        return;
    // The description is the one the card shows for the code, whichever archive it names.
    CopiaInstallata()(kTitolo, staging, QString(), {{codice, etcDescrizione->text()}}, nullptr);
}

void frmServizioAssistenza::InterrompiInvio()
{
    // Nothing is stopped unless the user answers kSI.
    if (qoSistema::Messaggio(QStringLiteral("Si è sicuri di voler interrompere la richiesta al Servizio Assistenza?"), 52,
            kTitoloMinuscolo)
        != qoSistema::kSI)
        return;
    qoSistema::Messaggio(QStringLiteral("La richiesta al Servizio Assistenza è stata interrotta dall'utente!"), 48,
        kTitoloMinuscolo);
    etcUserInfo->setText(QStringLiteral("Annullamento invio..."));
    m_sessione->Interrompi();
}
