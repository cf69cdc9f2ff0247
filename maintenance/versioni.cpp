/*
 * Checks for a newer version of the program and, when one may be installed, starts a copy of the
 * updater. VerificaAggiornamento runs the steps in a fixed order: it writes the program's registry
 * record, runs the online component, refreshes the updater copy in the temporary folder, then
 * reads the package trailer into UPDATE.INF and compares versions. The refusal checks run only
 * after that comparison. Tracing, the command-line and process seams and the run's flags share one
 * function-local Stato plus three namespace globals, and Azzera resets all of them. Folder paths
 * are joined to file names directly, so they must end with a separator.
 */
#include "maintenance/versioni.h"

#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/sistema.h"
#include "core/stringhe.h"
#include "core/versione.h"
#include "maintenance/manutenzione.h"
#include "platform/settings/inifile.h"
#include "platform/settings/registry.h"
#include "platform/text/ansi.h"
#include "platform/updater/coda.h"
#include "platform/updater/firma.h"
#include "platform/updater/qoupdater.h"
#include "shell/mainmodulo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <unistd.h>
#include <utility>

namespace qoVersioni {

// Set again from the arguments at the start of every VerificaAggiornamento; traccia writes nothing
// while it is false.
bool lLog = false;
// The whole trace of the run; ScriviLog appends to it and rewrites the file from it each time.
QString cTestoLog;
QString cCartellaLog;

namespace {

const QString kNomeProdotto = QStringLiteral("Pelvora");
const QString kDescrizione = QStringLiteral("Archiviazione Documenti");
const QString kAggiornatore = QStringLiteral("RIDEVOR.EXE");
const QString kSezioneIni = QStringLiteral("Configurazione");
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
const QString kTitoloAggiornamento = QStringLiteral("Aggiornamento programma");

// The seams and the run's flags, kept in one static so that Azzera can replace them all with a
// single assignment.
struct Stato {
    // Unset until ImpostaRigaComando; once set, both the arguments and the executable path come
    // from the seam instead of QCoreApplication.
    std::optional<QStringList> argv;
    QString eseguibile;
    Avviatore avviatore;
    std::function<bool(const QString&)> scrivibile;
    // Set only by confrontaEAvvia after the updater has started; AggiornatoreAvviato reports it.
    bool avviato = false;
    bool richiesta = false; // the next check was asked for from the menu
    // The default name until VerificaAggiornamento stores cProgramma; AvviaControlloOnLine and the
    // signing key lookup read it.
    QString programma = kNomeProdotto;
    // The data root stored by VerificaAggiornamento; while it is empty the update folder falls
    // back to the relative "Update/".
    QString radice;
};

// Built on first use, so every helper sees the same instance.
Stato& stato()
{
    static Stato s;
    return s;
}

QStringList argomenti()
{
    // The arguments and the executable path switch source together, so a test that sets argv also
    // replaces the path.
    return stato().argv ? *stato().argv : QCoreApplication::arguments();
}

QString eseguibile()
{
    return stato().argv ? stato().eseguibile : QCoreApplication::applicationFilePath();
}

bool avvia(const QString& programma, const QStringList& parametri)
{
    if (stato().avviatore)
        return stato().avviatore(programma, parametri);
    return QProcess::startDetached(programma, parametri);
}

bool scrivibile(const QString& cartella)
{
    if (stato().scrivibile)
        return stato().scrivibile(cartella);
    // Any failure of access(2), including a missing folder, counts as not writable.
    return ::access(QFile::encodeName(cartella).constData(), W_OK) == 0;
}

QString testoBooleano(bool valore)
{
    return valore ? QStringLiteral("True") : QStringLiteral("False");
}

QString cartellaAggiornamenti()
{
    // Entry 3 of the folder table wins; the "Update/" subfolder of the data root is used only when
    // that entry is empty.
    const QString cartella = qoSistema::Percorso(3);
    return cartella.isEmpty() ? stato().radice + QStringLiteral("Update/") : cartella;
}

// Every trace goes through here, so without /LOG nothing reaches the log file.
void traccia(const QString& cTesto, bool bSeparatore = false)
{
    if (lLog)
        ScriviLog(cTesto, bSeparatore);
}

void tracciaErrore(int numero, const QString& descrizione)
{
    traccia(QStringLiteral("Errore %1 %2").arg(numero).arg(descrizione));
}

// The switch counts wherever it stands in the arguments, in any letter case; the program's own path
// is not part of them.
bool argomentoLog(const QStringList& argv)
{
    // This is a substring test on the joined arguments: {"prog", "/log"} and {"prog", "x/Logfile"}
    // both match, while {"C:/LOG/prog"} alone does not, because argv[0] is dropped.
    return argv.mid(1).join(u' ').toUpper().contains(QLatin1String("/LOG"));
}

// ProgrammaExe goes through the seam-aware eseguibile(), so tests see their own path in the
// record.
void scriviRecordProgramma(QORegistry& registro, const QString& cartellaProgramma, const QString& cPercorso)
{
    QString versione;
    registro.ScriviValore(QStringLiteral("ProgrammaPath"), cartellaProgramma);
    registro.ScriviValore(QStringLiteral("ProgrammaExe"), eseguibile());
    registro.ScriviValore(QStringLiteral("ProgrammaNome"), kNomeProdotto);
    registro.ScriviValore(QStringLiteral("ProgrammaDescrizione"), kDescrizione);
    registro.ScriviValore(QStringLiteral("ProgrammaVersione"), MainModulo::VersioneConfrontabile(versione));
    registro.ScriviValore(QStringLiteral("ArchiviPath"), cPercorso);
}

// The outcome of an install the updater could not finish, shown once.
void mostraEsitoAggiornamento(QORegistry& registro)
{
    const QString esito = registro.Valore(QStringLiteral("EsitoAggiornamento"));
    if (esito.isEmpty())
        return;
    // The value is cleared before the message is shown, so the next run does not repeat the
    // message even if this one is interrupted.
    registro.ScriviValore(QStringLiteral("EsitoAggiornamento"), QString());
    qoSistema::Messaggio(QStringLiteral("L'aggiornamento non è stato installato: ") + esito, 48, kTitoloAggiornamento);
}

// Replaces the temporary copy of the updater with the program folder's own. False when there is
// none to start.
bool copiaAggiornatore(const QString& cartellaProgramma, const QString& temporanea)
{
    const QString copia = temporanea + kAggiornatore;
    const QString originale = cartellaProgramma + kAggiornatore;
    traccia(QStringLiteral("Eliminazione (se possibile) di ") + copia);
    // A failure here is only traced; on a first run, for example, there is no copy and unlink
    // reports ENOENT.
    if (::unlink(QFile::encodeName(copia).constData()) != 0)
        tracciaErrore(errno, QString::fromLocal8Bit(std::strerror(errno)));
    traccia(QStringLiteral("Copia file ") + originale + QStringLiteral(" in ") + copia);
    // Only the program folder's own updater: the update folder is shared and others write it.
    traccia(QStringLiteral("Verifica esistenza ") + originale);
    QFile file(originale);
    // When the program folder has no updater, the old copy has already been removed, so no stale
    // updater stays in the temporary folder.
    if (!QFileInfo(originale).isFile())
        return false;
    // QFile::copy does not overwrite an existing file, which is why the copy is removed first; a
    // failed copy is traced and the result is still true.
    if (!file.copy(copia))
        tracciaErrore(static_cast<int>(file.error()), file.errorString());
    return true;
}

// The checks between a newer package and the start of the updater; each refusal is traced.
bool aggiornatoreAvviabile(const QString& pacchetto, const QString& cartellaProgramma, QORegistry& registro)
{
    // Returns false, so each refusal can be written as a one-line return.
    const auto rifiuta = [](const QString& motivo) {
        traccia(QStringLiteral("Aggiornamento non avviato: ") + motivo);
        return false;
    };
    const QString firma = pacchetto + QStringLiteral(".sig");
    // The signature lies next to the package as "<package>.sig" and is checked against the key
    // held for the current program name.
    if (!aggiornamento::PacchettoFirmato(pacchetto, firma, aggiornamento::ChiaveAggiornamenti(stato().programma)))
        return rifiuta(QStringLiteral("firma del pacchetto assente o non valida"));
    // The signature bytes identify the package; they are compared with the registry values as
    // Latin-1 text.
    const QString firmaPacchetto = QString::fromLatin1(aggiornamento::LeggiFirma(firma));
    if (firmaPacchetto == registro.Valore(QStringLiteral("AggiornamentoScartato")))
        return rifiuta(QStringLiteral("pacchetto già scartato dal programma di aggiornamento"));
    // The package has been installed once and this program still reports an older version: the
    // install did not take, and the package is not tried again.
    if (firmaPacchetto == registro.Valore(QStringLiteral("AggiornamentoTentato"))) {
        // After this the package is refused at the AggiornamentoScartato check above, and the
        // outcome has already been shown and cleared.
        registro.ScriviValore(QStringLiteral("AggiornamentoScartato"), firmaPacchetto);
        // Any outcome the updater wrote itself is kept; the default text is written only when
        // there is none.
        if (registro.Valore(QStringLiteral("EsitoAggiornamento")).isEmpty())
            registro.ScriviValore(QStringLiteral("EsitoAggiornamento"),
                QStringLiteral("dopo l'installazione il programma riporta ancora la versione precedente"));
        mostraEsitoAggiornamento(registro);
        return rifiuta(QStringLiteral("pacchetto già installato senza effetto"));
    }
    const QString cartella = QDir(cartellaProgramma).canonicalPath();
    // The trailing '/' stops "/opt/prog2/x" from passing as a file inside "/opt/prog"; an empty
    // canonical path means the folder does not exist.
    if (cartella.isEmpty() || !QFileInfo(eseguibile()).canonicalFilePath().startsWith(cartella + QLatin1Char('/')))
        return rifiuta(QStringLiteral("il programma non si trova nella sua cartella"));
    // Both the folder and its parent must be writable.
    if (!scrivibile(cartella) || !scrivibile(QFileInfo(cartella).absolutePath()))
        return rifiuta(QStringLiteral("cartella del programma non scrivibile (installazione di sistema: aggiornare con il gestore dei pacchetti)"));
    return true;
}

// Reads the package's version and starts the updater when the package is newer and may be installed.
bool confrontaEAvvia(const QString& cProgramma, const QString& cartellaProgramma, const QString& temporanea, QORegistry& registro)
{
    // Writes only a separator line into the trace.
    traccia(QString(), true);
    const QString pacchetto = cartellaAggiornamenti() + cProgramma + QStringLiteral(".MSI");
    // A copy is passed because EstraiInfoAggiornamento rewrites its argument to the UPDATE.INF
    // path, while `pacchetto` must keep the package path for the signature check.
    QString cFile = pacchetto;
    if (!EstraiInfoAggiornamento(cFile))
        return false;
    QString versionePacchetto = QOIniFile(temporanea + QStringLiteral("UPDATE.INF")).Valore(QStringLiteral("Informazioni"), QStringLiteral("Versione"));
    QString versioneProgramma;
    const QString a = MainModulo::VersioneConfrontabile(versionePacchetto);
    const QString b = MainModulo::VersioneConfrontabile(versioneProgramma);
    traccia(QStringLiteral("A) Versione ") + temporanea + QStringLiteral("UPDATE.INF: ") + a);
    traccia(QStringLiteral("B) Versione programma in esecuzione: ") + b);
    // The comparable forms are compared as strings with QString's operator>, so the order is
    // lexicographic.
    const bool nuova = a > b;
    traccia(QStringLiteral("Risultato confronto versione A > B: ") + testoBooleano(nuova));
    if (!nuova || !aggiornatoreAvviabile(pacchetto, cartellaProgramma, registro))
        return false;
    traccia(QStringLiteral("Esecuzione ") + temporanea + QStringLiteral("RIDevor /UPDATE:") + cProgramma + QStringLiteral(";"));
    // The updater is started from the temporary copy, not from the program folder, with the single
    // argument "/UPDATE:<program>;".
    if (!avvia(temporanea + kAggiornatore, {QStringLiteral("/UPDATE:") + cProgramma + QStringLiteral(";")})) {
        traccia(QStringLiteral("Errore avvio ") + temporanea + kAggiornatore);
        return false;
    }
    stato().avviato = true;
    return true;
}

} // namespace

bool VerificaAggiornamento(const QString& cProgramma, QString& cPercorso, const QString& cSuffisso, bool bBeta)
{
    try {
        // Recomputed on each call, so a later check without /LOG stops tracing.
        lLog = argomentoLog(argomenti());
        if (cPercorso.isEmpty())
            cPercorso = qoSistema::Percorso(2);
        if (cPercorso.isEmpty())
            return false;
        stato().programma = cProgramma;
        // Stored before AvviaControlloOnLine runs, because it reads both fields.
        stato().radice = cPercorso;

        const QString cartellaProgramma = MainModulo::CartellaProgramma();
        // One key per program, so several programs keep separate records.
        QORegistry registro(QStringLiteral("Software\\Tavolent\\") + cProgramma);
        // Written with the trace switch too: the updater reads the record.
        scriviRecordProgramma(registro, cartellaProgramma, cPercorso);
        mostraEsitoAggiornamento(registro);

        bool sceltaUtente = false;
        // The online check is skipped when MainModulo::lSviluppo is set.
        if (ControlloOnLineAttivo() && !MainModulo::lSviluppo) {
            // Rewrites the default UPDATE.INI keys before each online check.
            ScriviImpostazioniAggiornamento();
            sceltaUtente = AvviaControlloOnLine(cSuffisso, bBeta);
        }

        traccia(QStringLiteral("LOG Verifica nuovo aggiornamento ") + kNomeProdotto, true);
        traccia(QStringLiteral("Scrittura chiavi di registro: HKEY_CURRENT_USER\\Software\\Tavolent\\") + cProgramma);
        traccia(QStringLiteral("ProgrammaPath=") + cartellaProgramma);
        // Each value is traced as read back from the registry, not as it was meant to be written.
        for (const char* nome : {"ProgrammaExe", "ProgrammaNome", "ProgrammaDescrizione", "ProgrammaVersione"})
            traccia(QString::fromLatin1(nome) + u'=' + registro.Valore(QString::fromLatin1(nome)));
        traccia(QStringLiteral("ArchiviPath=") + cPercorso, true);

        const QString temporanea = CartellaTemp();
        // The updater copy is refreshed even when the user then cancels, and a missing original
        // ends the check here.
        if (!copiaAggiornatore(cartellaProgramma, temporanea))
            return false;
        if (sceltaUtente) {
            traccia(QStringLiteral("Aggiornamento non avviato: annullato o scaricato per l'aggiornamento manuale"));
            return false;
        }
        return confrontaEAvvia(cProgramma, cartellaProgramma, temporanea, registro);
    } catch (const std::exception& errore) {
        traccia(QStringLiteral("Errore ") + QString::fromLocal8Bit(errore.what()));
        return false;
    }
}

bool EstraiInfoAggiornamento(QString& cFile)
{
    traccia(QStringLiteral("Verifica esistenza aggiornamento ") + cFile);
    // An empty result from DirProtetta stands for a package that is not there.
    if (qoGestioneStringhe::DirProtetta(cFile, 0).isEmpty())
        return false;
    traccia(QStringLiteral("Lettura file ") + cFile);
    const std::optional<aggiornamento::Coda> coda = aggiornamento::LeggiCoda(cFile);
    if (!coda)
        return false;
    // The trailer text is traced, decoded from the ANSI code page, even when no trailer was found.
    traccia(ansi::decodifica(coda->testo), true);
    if (!coda->trovata)
        return false;
    const QString info = CartellaTemp() + QStringLiteral("UPDATE.INF");
    traccia(QStringLiteral("Creazione file ") + info, true);
    QFile file(info);
    // The byte count must equal the trailer plus the two bytes of CR LF: a 100-byte trailer must
    // write 102 bytes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(coda->testo + "\r\n") != coda->testo.size() + 2)
        return false;
    // cFile changes only on success, so on failure the caller still holds the package path.
    cFile = info;
    return true;
}

void ScriviLog(const QString& cTesto, bool bSeparatore)
{
    if (cCartellaLog.isEmpty())
        cCartellaLog = CartellaWindows();
    cTestoLog += cTesto + QStringLiteral("\r\n");
    if (bSeparatore)
        cTestoLog += QString(26, u'-') + QStringLiteral("\r\n");
    QDir().mkpath(cCartellaLog);
    QFile file(cCartellaLog + QStringLiteral("Pelvora.LOG"));
    // Truncating and rewriting the whole text keeps the file equal to this run's complete trace,
    // encoded in the ANSI code page.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(ansi::codifica(cTestoLog));
}

bool AvviaControlloOnLine(const QString& cSuffisso, bool bBeta)
{
    QString versione;
    QOUpdater updater;
    updater.NomeProgramma = stato().programma;
    updater.CodiceProdotto = stato().programma + cSuffisso;
    updater.CartellaAggiornamenti = cartellaAggiornamenti();
    updater.CartellaArchivi = stato().radice;
    updater.VersioneProgramma = MainModulo::VersioneConfrontabile(versione);
    updater.Beta = bBeta;
    // The date comes from manutenzione::Adesso rather than the system clock directly.
    updater.Oggi = manutenzione::Adesso().date();
    updater.Verifica();
    using Risultato = QOUpdater::Risultato;
    const Risultato esito = updater.Esito();
    // A check the user asked for says why it could not look for updates; the one at start-up does not.
    const bool richiesta = std::exchange(stato().richiesta, false) || bBeta;
    if (richiesta && (esito == Risultato::NessunaOrigine || esito == Risultato::NessunaChiave))
        qoSistema::Messaggio(QStringLiteral("Impossibile verificare la presenza di aggiornamenti: ")
                                 + (esito == Risultato::NessunaOrigine
                                         ? QStringLiteral("l'origine degli aggiornamenti non è impostata.")
                                         : QStringLiteral("la chiave di verifica degli aggiornamenti "
                                                          "(ChiaveAggiornamenti) non è impostata.")),
            48, kTitoloAggiornamento);
    else if (esito == Risultato::Scaricato)
        qoSistema::Messaggio(QStringLiteral("Il file di aggiornamento è stato scaricato in:\r\n")
                                 + QDir::toNativeSeparators(updater.FileScaricato()),
            64, kTitoloAggiornamento);
    // Only a saved or cancelled result returns true; errors and "nothing new" let the local
    // package comparison go on.
    return esito == Risultato::Scaricato || esito == Risultato::Annullato;
}

void ScriviImpostazioniAggiornamento()
{
    // The folder is created first so that the ini file can be written.
    QDir().mkpath(cartellaAggiornamenti());
    QOIniFile ini(cartellaAggiornamenti() + QStringLiteral("UPDATE.INI"));
    ini.ScriviValore(kSezioneIni, QStringLiteral("FrequenzaVerifica"), QStringLiteral("1"));
    ini.ScriviValore(kSezioneIni, QStringLiteral("RichiediConferma"), testoBooleano(false));
    ini.ScriviValore(kSezioneIni, QStringLiteral("Server"), QStringLiteral("0"));
    ini.ScriviValore(kSezioneIni, QStringLiteral("TipoAggiornamento"), QStringLiteral("0"));
}

void ForzaVerifica()
{
    // Marks the next online check as asked for, so its errors are shown to the user.
    stato().richiesta = true;
    QDir().mkpath(cartellaAggiornamenti());
    // Yesterday's date in kFormatoData.
    QOIniFile(cartellaAggiornamenti() + QStringLiteral("UPDATE.INI"))
        .ScriviValore(kSezioneIni, QStringLiteral("UltimaVerifica"), manutenzione::Adesso().date().addDays(-1).toString(kFormatoData));
}

bool ControlloOnLineAttivo()
{
    // Always true, so only MainModulo::lSviluppo turns the online check off.
    return true;
}

void VerificaLibreriaObsoleta()
{
    const QString cartella = qoSistema::CartellaFileComuni();
    // Without a common-files folder there is nothing to check.
    if (cartella.isEmpty())
        return;
    const QFileInfo libreria(cartella + QStringLiteral("QO/RERevid.dll"));
    // Warns only when the library exists and its last-modified date is earlier than the cut-off in
    // the code.
    if (!libreria.isFile() || libreria.lastModified().date() >= QDate(2014, 9, 19))
        return;
    qoSistema::Messaggio(QStringList{
        QStringLiteral("È stata rilevata una versione obsoleta di una libreria che può generare conflitti con sistemi operativi Windows 7, 8 e 10"),
        QStringLiteral("Si consiglia di:"),
        QStringLiteral("- chiudere tutti i programmi Tavolent"),
        QStringLiteral("- disinstallare il programma"),
        QStringLiteral("- scaricare la versione completa dal nostro sito"),
        QStringLiteral("- reinstallare il programma"),
        QStringLiteral("l 'aggiornamento riguarda solo il programma, lasciando inalterati i vostri dati."),
        QStringLiteral("Lo staff tecnico è a disposizione per ogni motivo"),
    }.join(QStringLiteral("\r\n")), 64, QString());
}

bool AggiornatoreAvviato()
{
    return stato().avviato;
}

void ImpostaRigaComando(const QStringList& argv, const QString& eseguibile)
{
    stato().argv = argv;
    stato().eseguibile = eseguibile;
}

void ImpostaAvviatore(Avviatore avviatore)
{
    stato().avviatore = std::move(avviatore);
}

void ImpostaCartellaScrivibile(std::function<bool(const QString& cartella)> funzione)
{
    stato().scrivibile = std::move(funzione);
}

void Azzera()
{
    lLog = false;
    cTestoLog.clear();
    cCartellaLog.clear();
    // Puts programma back to its default, empties radice and clears the seams, so the defaults
    // apply again.
    stato() = Stato{};
}

} // namespace qoVersioni
