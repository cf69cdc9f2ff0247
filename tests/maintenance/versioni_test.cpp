/*
 * Exercises qoVersioni's update check against a throwaway folder tree. The fixture builds program,
 * data and update folders, stores a signing key and a log folder in the program settings, and
 * replaces the process launcher and the writability test with lambdas that record calls or answer
 * from fields. Each test writes a package with prova::scriviPacchetto and runs
 * VerificaAggiornamento through verifica(). It then inspects the recorded launches, the files
 * copied to the temporary folder, the settings and the trace log. qoVersioni::Azzera runs in both
 * SetUp and TearDown, so state the module keeps between calls does not cross from one test to the
 * next.
 */
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/sistema.h"
#include "maintenance/manutenzione.h"
#include "maintenance/versioni.h"
#include "platform/dialogs/filedialogs.h"
#include "platform/settings/inifile.h"
#include "platform/text/ansi.h"
#include "shell/mainmodulo.h"
#include "tests/maintenance/aggiornamento_prova.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gmock/gmock.h>

using prova::coda;
using prova::leggi;
using prova::scrivi;

namespace {

class VersioniTest : public ::testing::Test
{
protected:
    // Declared first because every path below is built from it, and members are initialised in
    // declaration order; moved lower, the paths would read an unconstructed directory.
    QTemporaryDir temp;
    // Folder paths keep their trailing slash because file names are appended by plain
    // concatenation, as in programma + "RIDEVOR.EXE".
    QString programma = temp.filePath("opt/pelvora/");
    QString eseguibile = programma + "pelvora";
    QString radice = temp.filePath("dati/");
    QString aggiornamenti = radice + "Update/";
    QString pacchetto = aggiornamenti + "Pelvora.MSI";
    QString pem = temp.filePath("chiave.pem");
    QString cartellaLog = temp.filePath("log/");
    // The folder the updater and UPDATE.INF are copied into, as qoVersioni reports it; it is not
    // built from temp, so SetUp deletes what an earlier check left there.
    QString temporanea = qoVersioni::CartellaTemp();
    prova::RegistroProva registro{temp.filePath("Pelvora.ini")};

    // One call of the launcher installed in SetUp, recorded in place of starting a process.
    struct Avvio {
        QString programma;
        QStringList argomenti;
    };
    QList<Avvio> avvii;
    // Answer the writability hook gives for the program folder; a case sets it false to see the
    // check decline to start the updater.
    bool scrivibile = true;

    // Also called again between the cases of the launch table, to restore the updater file, the
    // key and the hooks a previous case changed.
    void SetUp() override
    {
        qoVersioni::Azzera();
        QFile::remove(temporanea + "UPDATE.INF");
        QFile::remove(temporanea + "RIDEVOR.EXE");
        QDir().mkpath(aggiornamenti);
        // The updater beside the executable; the check copies it to the temporary folder, and its
        // content lets the tests recognise the copy.
        scrivi(programma + "RIDEVOR.EXE", "updater");
        scrivi(eseguibile, "program");
        QORegistry impostazioni = prova::RegistroProva::programma();
        // A key matching pem, so packages signed with it pass verification; tests that want no key
        // overwrite this value.
        impostazioni.ScriviValore("ChiaveAggiornamenti", prova::creaChiave(pem));
        // The trace log is written in this folder, which is where righeLog reads it.
        impostazioni.ScriviValore("CartellaWindows", cartellaLog);
        MainModulo::ImpostaCartellaProgramma(programma);
        // Development mode off by default; in it the check neither fetches from the source nor
        // writes UPDATE.INI.
        MainModulo::lSviluppo = false;
        // Slots 2 and 3 hold the data root and the update folder; verifica expects the check to
        // hand back slot 2's path.
        qoSistema::Percorso(2, radice);
        qoSistema::Percorso(3, aggiornamenti);
        // The program path alone, so the trace switch is off.
        riga({eseguibile});
        // Every launch is recorded and reported as successful, so no real updater runs.
        qoVersioni::ImpostaAvviatore([this](const QString& p, const QStringList& a) {
            avvii.append({p, a});
            return true;
        });
        qoVersioni::ImpostaCartellaScrivibile([this](const QString&) { return scrivibile; });
    }

    // Clears the clock and program folder that tests set, so a fixed date or path does not leak
    // into the next test.
    void TearDown() override
    {
        qoVersioni::Azzera();
        manutenzione::ImpostaOrologio({});
        MainModulo::ImpostaCartellaProgramma({});
        MainModulo::lSviluppo = false;
    }

    // Replaces the command line the check reads its trace switch from; the running executable
    // stays the fixture's.
    void riga(const QStringList& argv) { qoVersioni::ImpostaRigaComando(argv, eseguibile); }

    // Runs a check for the program name with the suffix ZW, which the online step joins to the
    // source package's file name. Returns whether the updater was started, and also checks that
    // the data root came back in the out parameter.
    bool verifica()
    {
        QString percorso;
        const bool avviato = qoVersioni::VerificaAggiornamento("Pelvora", percorso, "ZW", false);
        EXPECT_EQ(percorso, radice);
        return avviato;
    }

    QStringList righeLog() const
    {
        // The log is ANSI-encoded with CR LF endings; every line ends with one, so the split
        // leaves an empty last element, which is checked and dropped.
        QStringList righe = ansi::decodifica(leggi(cartellaLog + "Pelvora.LOG")).split("\r\n");
        EXPECT_EQ(righe.takeLast(), "");
        return righe;
    }
};

// The trailer is searched near the end of the package. One running 20001 characters from its
// marker to the end is found, but one of 20002 is not. With two markers, the one nearer the end
// wins.
TEST_F(VersioniTest, TrailerIsFoundWithinItsLimitNearestTheEndAndCopiedToUpdateInf)
{
    const QByteArray lunga = "[Informazioni]\r\nVersione=1.1.0\r\n";
    struct Caso {
        const char* nome;
        QByteArray contenuto;
        QByteArray atteso; // UPDATE.INF without its final CR LF; empty: not found
    } casi[] = {
        {"20001 characters", "PK" + lunga + QByteArray(20001 - lunga.size(), 'x'), lunga + QByteArray(20001 - lunga.size(), 'x')},
        {"20002 characters", "PK" + lunga + QByteArray(20002 - lunga.size(), 'x'), ""},
        {"two markers", "PK" + coda("1.0.0") + "zip" + coda("1.1.0"), coda("1.1.0")},
        {"short file without marker", "short", ""},
        {"empty file", "", ""},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // A stale UPDATE.INF shows whether a failed search leaves it alone.
        scrivi(temporanea + "UPDATE.INF", "old");
        scrivi(pacchetto, caso.contenuto);
        QString file = pacchetto;
        // On success the path argument is redirected to the written UPDATE.INF; on failure it
        // stays the package path.
        EXPECT_EQ(qoVersioni::EstraiInfoAggiornamento(file), !caso.atteso.isEmpty());
        if (caso.atteso.isEmpty()) {
            EXPECT_EQ(file, pacchetto);
            EXPECT_EQ(leggi(temporanea + "UPDATE.INF"), "old");
        } else {
            EXPECT_EQ(file, temporanea + "UPDATE.INF");
            // The copy is the trailer text with CR LF appended.
            EXPECT_EQ(leggi(file), caso.atteso + "\r\n");
        }
    }
    // A package that does not exist is reported as not found.
    QFile::remove(pacchetto);
    QString file = pacchetto;
    EXPECT_FALSE(qoVersioni::EstraiInfoAggiornamento(file));
}

// Only a newer, validly signed, not discarded package starts the updater, and only when the
// updater exists and the program folder is writable. The fields after coda default to a refused
// check: updater present, folder writable, nothing started, UPDATE.INF written.
TEST_F(VersioniTest, StartsTheUpdaterOnlyForANewerTrustedPackageItMayInstall)
{
    struct Caso {
        const char* nome;
        QByteArray coda;
        bool firmaValida = true;
        bool scartato = false;
        bool aggiornatore = true;
        bool scrivibile = true;
        bool sviluppo = false;
        bool avviato = false;
        bool infoScritta = true;
    } casi[] = {
        {"newer", coda("1.1.0"), true, false, true, true, false, true},
        {"equal", coda("1.0.0")},
        {"older", coda("0.9.99")},
        {"two parts", coda("1.2")},
        {"no version", "[Informazioni]\r\nData=01/12/2026\r\n"},
        {"bad signature", coda("1.1.0"), false},
        {"discarded by the updater", coda("1.1.0"), true, true},
        {"no updater in the program folder", coda("1.1.0"), true, false, false, true, false, false, false},
        {"program folder not writable", coda("1.1.0"), true, false, true, false},
        {"development marker", coda("1.1.0"), true, false, true, true, true, true},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        avvii.clear();
        qoVersioni::Azzera();
        // SetUp again, because a previous case may have removed the updater or changed the answers
        // of the hooks.
        SetUp();
        // Removed so the last expectation sees whether this check wrote it.
        QFile::remove(aggiornamenti + "UPDATE.INI");
        prova::scriviPacchetto(pacchetto, "PK-body", caso.coda, pem, caso.firmaValida);
        // Storing the package's own signature text as the discarded update makes the check pass
        // over this package; an empty value discards nothing.
        prova::RegistroProva::programma().ScriviValore("AggiornamentoScartato",
            caso.scartato ? QString::fromLatin1(leggi(pacchetto + ".sig")) : QString());
        if (!caso.aggiornatore)
            QFile::remove(programma + "RIDEVOR.EXE");
        scrivibile = caso.scrivibile;
        MainModulo::lSviluppo = caso.sviluppo;

        EXPECT_EQ(verifica(), caso.avviato);
        EXPECT_EQ(qoVersioni::AggiornatoreAvviato(), caso.avviato);
        ASSERT_EQ(avvii.size(), caso.avviato ? 1 : 0);
        if (caso.avviato) {
            EXPECT_EQ(avvii[0].programma, temporanea + "RIDEVOR.EXE");
            EXPECT_EQ(avvii[0].argomenti, QStringList{"/UPDATE:Pelvora;"});
        }
        // The updater is copied to the temporary folder whenever it exists, even when nothing is
        // started; leggi gives "<assente>" for a missing file.
        EXPECT_EQ(leggi(temporanea + "RIDEVOR.EXE"), caso.aggiornatore ? "updater" : "<assente>");
        EXPECT_EQ(QFileInfo::exists(temporanea + "UPDATE.INF"), caso.infoScritta);
        // UPDATE.INI is written on every check outside development mode.
        EXPECT_EQ(QFileInfo::exists(aggiornamenti + "UPDATE.INI"), !caso.sviluppo);
    }
}

TEST_F(VersioniTest, WritesTheProgramRecordAndTheUpdateSettings)
{
    // The clock is injected so the date that ForzaVerifica writes is fixed.
    manutenzione::ImpostaOrologio([] { return QDateTime(QDate(2026, 3, 1), QTime(9, 0)); });
    verifica();
    const QORegistry record = prova::RegistroProva::programma();
    EXPECT_EQ(record.Valore("ProgrammaPath"), programma);
    EXPECT_EQ(record.Valore("ProgrammaExe"), eseguibile);
    EXPECT_EQ(record.Valore("ProgrammaNome"), "Pelvora");
    EXPECT_EQ(record.Valore("ProgrammaDescrizione"), "Archiviazione Documenti");
    // Versions become fixed-width strings of four digits per part: 1.0.0 gives 000100000000, and
    // the trace test shows 1.1.0 as 000100010000.
    EXPECT_EQ(record.Valore("ProgrammaVersione"), "000100000000");
    EXPECT_EQ(record.Valore("ArchiviPath"), radice);

    const QOIniFile ini(aggiornamenti + "UPDATE.INI");
    EXPECT_EQ(ini.Valore("Configurazione", "FrequenzaVerifica"), "1");
    EXPECT_EQ(ini.Valore("Configurazione", "RichiediConferma"), "False");
    EXPECT_EQ(ini.Valore("Configurazione", "Server"), "0");
    EXPECT_EQ(ini.Valore("Configurazione", "TipoAggiornamento"), "0");
    // Empty until a check is forced.
    EXPECT_EQ(ini.Valore("Configurazione", "UltimaVerifica"), "");
    qoVersioni::ForzaVerifica();
    // The forced check writes the day before the clock's date, as day/month/year.
    EXPECT_EQ(ini.Valore("Configurazione", "UltimaVerifica"), "28/02/2026");
}

// The source is a local folder named by OrigineAggiornamenti; in development mode the check
// neither copies from it nor starts anything.
TEST_F(VersioniTest, OnlineStepPlacesTheSourcePackageOutsideDevelopmentMode)
{
    const QString fonte = temp.filePath("fonte/");
    prova::scriviPacchetto(fonte + "PelvoraZW.MSI", "PK-body", coda("1.1.0"), pem);
    prova::RegistroProva::programma().ScriviValore("OrigineAggiornamenti", fonte);

    MainModulo::lSviluppo = true;
    EXPECT_FALSE(verifica());
    EXPECT_FALSE(QFileInfo::exists(pacchetto));

    MainModulo::lSviluppo = false;
    prova::UtenteVerifica utente;
    // The offer window appears once the newer source package is found. Pressing cmdProsegui
    // accepts it, after which the package is copied into the update folder and the updater is
    // started.
    utente.allOfferta = [](QWidget& finestra) { prova::UtenteVerifica::Premi(finestra, "cmdProsegui"); };
    EXPECT_TRUE(verifica());
    EXPECT_EQ(leggi(pacchetto), leggi(fonte + "PelvoraZW.MSI"));
    EXPECT_EQ(avvii.size(), 1);
}

TEST_F(VersioniTest, ACheckWhoseWindowTheUserTicksOrCancelsInstallsNothing)
{
    const QString fonte = temp.filePath("fonte/");
    const QString scelta = temp.filePath("scaricati");
    QDir().mkpath(scelta);
    prova::RegistroProva::programma().ScriviValore("OrigineAggiornamenti", fonte);
    // A newer package of an earlier check waits in the update folder; the source has a newer one still.
    prova::scriviPacchetto(pacchetto, "PK-earlier", coda("1.1.0"), pem);
    // The source holds a package newer than the waiting one, so the check offers it.
    prova::scriviPacchetto(fonte + "PelvoraZW.MSI", "PK-body", coda("1.2.0"), pem);
    // Kept to show that neither choice replaces or installs the waiting package, even though it is
    // newer than the running version.
    const QByteArray prima = leggi(pacchetto);
    using Utente = prova::UtenteVerifica;
    struct Caso {
        const char* nome;
        std::function<void(QWidget&)> allaComparsa, allOfferta;
        QStringList messaggi;
    } casi[] = {
        {"box ticked as the window shows", &Utente::Spunta, {},
         {"Il file di aggiornamento è stato scaricato in:\r\n" + scelta + "/Pelvora.MSI"}},
        {"Annulla on the offer", {}, [](QWidget& f) { Utente::Premi(f, "cmdAnnulla"); }, {}},
    };
    // Ticking the box as the window shows makes the check ask for a folder (answered with scelta),
    // save the source package there and say where; Annulla on the offer ends with no message.
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        avvii.clear();
        QFile::remove(aggiornamenti + "UPDATE.INI");
        Utente utente;
        utente.allaComparsa = caso.allaComparsa;
        utente.allOfferta = caso.allOfferta;
        // The folder picker answers scelta once; message boxes are recorded, not shown.
        dialoghi::RisposteProgrammate cartelle({scelta});
        qoSistema::RisposteMessaggio risposte;
        EXPECT_FALSE(verifica());
        EXPECT_TRUE(avvii.isEmpty());
        EXPECT_EQ(leggi(pacchetto), prima);
        QStringList messaggi;
        for (const auto& messaggio : risposte.mostrati())
            messaggi << messaggio.testo;
        EXPECT_EQ(messaggi, caso.messaggi);
    }
}

// With a missing source or key, the start-up check is silent and a forced check reports what is
// missing, once, under the title. The check after that is silent again, so forcing lasts one
// check. An empty source is reported before the key is looked at.
TEST_F(VersioniTest, ACheckAskedForWithoutASourceOrAKeyNamesWhatIsMissingAndTheStartUpCheckSaysNothing)
{
    const struct {
        const char* origine;
        const char* chiave; // nullptr: the key the fixture set
        QString messaggio;
    } casi[] = {
        {"", nullptr,
         "Impossibile verificare la presenza di aggiornamenti: l'origine degli aggiornamenti non è impostata."},
        {"", "", "Impossibile verificare la presenza di aggiornamenti: l'origine degli aggiornamenti non è impostata."},
        {"ftp://127.0.0.1:1/", "",
         "Impossibile verificare la presenza di aggiornamenti: la chiave di verifica degli aggiornamenti "
         "(ChiaveAggiornamenti) non è impostata."},
    };
    for (const auto& caso : casi) {
        // A non-null chiave means the case overwrote the key.
        SCOPED_TRACE(std::string(caso.origine) + (caso.chiave ? " without a key" : " with a key"));
        QORegistry impostazioni = prova::RegistroProva::programma();
        impostazioni.ScriviValore("OrigineAggiornamenti", caso.origine);
        if (caso.chiave)
            impostazioni.ScriviValore("ChiaveAggiornamenti", caso.chiave);
        qoSistema::RisposteMessaggio risposte;
        EXPECT_FALSE(verifica());
        EXPECT_TRUE(risposte.mostrati().isEmpty());

        qoVersioni::ForzaVerifica();
        EXPECT_FALSE(verifica());
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati()[0].testo, caso.messaggio);
        EXPECT_EQ(risposte.mostrati()[0].titolo, "Aggiornamento programma");
        EXPECT_FALSE(verifica());
        EXPECT_EQ(risposte.mostrati().size(), 1) << "only the check asked for";
    }
}

// With /log, the check writes each step to the log, and a second check in the same run appends a
// complete trace after the first.
TEST_F(VersioniTest, TraceFollowsTheStepsAndGrowsWithEveryCheckOfTheRun)
{
    prova::scriviPacchetto(pacchetto, "PK-body", coda("1.1.0"), pem);
    prova::RegistroProva::programma().ScriviValore("OrigineAggiornamenti", "ftp://127.0.0.1:1/");
    // Set so the last expectation shows the source password never reaches the log.
    prova::RegistroProva::programma().ScriviValore("PasswordAggiornamenti", "s3greta-della-fonte");
    riga({eseguibile, "/log"});
    ASSERT_TRUE(verifica());

    // The separator the trace writes between its sections.
    const QString trattini(26, u'-');
    const QStringList attese{
        "LOG Verifica nuovo aggiornamento Pelvora", trattini,
        "Scrittura chiavi di registro: HKEY_CURRENT_USER\\Software\\Tavolent\\Pelvora",
        "ProgrammaPath=" + programma,
        "ProgrammaExe=" + eseguibile,
        "ProgrammaNome=Pelvora",
        "ProgrammaDescrizione=Archiviazione Documenti",
        "ProgrammaVersione=000100000000",
        "ArchiviPath=" + radice, trattini,
        "Eliminazione (se possibile) di " + temporanea + "RIDEVOR.EXE",
        "Errore 2 No such file or directory",
        "Copia file " + programma + "RIDEVOR.EXE in " + temporanea + "RIDEVOR.EXE",
        "Verifica esistenza " + programma + "RIDEVOR.EXE",
        "", trattini,
        "Verifica esistenza aggiornamento " + pacchetto,
        "Lettura file " + pacchetto,
        "[Informazioni]", "Versione=1.1.0", "", trattini,
        "Creazione file " + temporanea + "UPDATE.INF", trattini,
        "A) Versione " + temporanea + "UPDATE.INF: 000100010000",
        "B) Versione programma in esecuzione: 000100000000",
        "Risultato confronto versione A > B: True",
        "Esecuzione " + temporanea + "RIDevor /UPDATE:Pelvora;",
    };
    EXPECT_EQ(righeLog(), attese);

    ASSERT_TRUE(verifica());
    QStringList seconda = attese;
    // The first check's deletion fails with error 2 because no copy exists yet; the second finds
    // the copy the first left.
    seconda.removeOne("Errore 2 No such file or directory"); // the first check left a copy to delete
    EXPECT_EQ(righeLog(), attese + seconda);
    EXPECT_FALSE(leggi(cartellaLog + "Pelvora.LOG").contains("s3greta"));
}

// The switch is matched case-insensitively inside any argument after the first, even glued to
// another switch or within a word. The program path is never searched, even when it contains /log.
TEST_F(VersioniTest, TheSwitchCountsWhereverItStandsInTheArgumentsButNotInTheProgramPath)
{
    prova::scriviPacchetto(pacchetto, "PK-body", coda("1.1.0"), pem);
    const struct
    {
        QStringList argv;
        bool traccia;
    } casi[] = {
        {{eseguibile}, false},
        {{"/srv/log/pelvora"}, false},
        {{eseguibile, "/nosplash"}, false},
        {{eseguibile, "/nosplash/Log"}, true},
        {{eseguibile, "a", "x/LOGX"}, true},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.argv.join(u' ').toStdString());
        QFile::remove(cartellaLog + "Pelvora.LOG");
        riga(caso.argv);
        EXPECT_TRUE(verifica());
        EXPECT_EQ(QFileInfo::exists(cartellaLog + "Pelvora.LOG"), caso.traccia);
    }
}

TEST_F(VersioniTest, WarnsAboutTheOutdatedClassLibraryUntilItsCutOffDate)
{
    const QString comuni = temp.filePath("comuni/");
    // Points the common files folder, as the registry archive records it, into the temporary
    // folder, so the library is looked for there.
    QSettings(QORegistry::Archivio(), QSettings::IniFormat)
        .setValue("HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Windows/CurrentVersion/CommonFilesDir", comuni);
    const QString libreria = comuni + "QO/RERevid.dll";
    struct Caso {
        QDate data; // invalid: no library
        bool avviso;
    } casi[] = {{QDate(2014, 9, 18), true}, {QDate(2014, 9, 19), false}, {QDate(2020, 1, 1), false}, {QDate(), false}};
    // A library dated on the first case's day warns, while later days do not and a missing library
    // says nothing; the late time of day is kept within that first day.
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.data.toString().toStdString());
        QFile::remove(libreria);
        if (caso.data.isValid()) {
            scrivi(libreria, "dll");
            QFile file(libreria);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime(caso.data, QTime(23, 30)), QFileDevice::FileModificationTime));
        }
        qoSistema::RisposteMessaggio risposte;
        qoVersioni::VerificaLibreriaObsoleta();
        ASSERT_EQ(risposte.mostrati().size(), caso.avviso ? 1 : 0);
        if (caso.avviso) {
            // The warning uses code 64 and no title, and its text holds seven CR LF breaks.
            EXPECT_EQ(risposte.mostrati()[0].codice, 64);
            EXPECT_EQ(risposte.mostrati()[0].titolo, "");
            EXPECT_TRUE(risposte.mostrati()[0].testo.startsWith("È stata rilevata una versione obsoleta di una libreria"));
            EXPECT_EQ(risposte.mostrati()[0].testo.count("\r\n"), 7);
        }
    }
}

TEST_F(VersioniTest, RegistrationFillsTheUpdateHooks)
{
    // Hooks are cleared before and after, so only Registra fills them and no other test sees them
    // set.
    MainModulo::Agganci() = {};
    manutenzione::Registra();
    EXPECT_TRUE(MainModulo::Agganci().VerificaAggiornamento);
    EXPECT_TRUE(MainModulo::Agganci().ForzaVerifica);
    EXPECT_TRUE(MainModulo::Agganci().VerificaLibreriaObsoleta);
    MainModulo::Agganci() = {};
}

} // namespace
