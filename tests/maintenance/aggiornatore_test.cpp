/*
 * Runs the updater executable as a child process against an installation laid out under one
 * temporary folder, and checks what it swaps, keeps and reports. SetUp builds the installed
 * program at version 1.0.0, a newer copy to package, the updater in its per-user temporary folder,
 * a signing key, and the registry values the updater reads. Each test may call creaPacchetto, then
 * runs the child with esegui or avvia, whose environment points its temporary and configuration
 * folders into the same temporary folder. The restarted program writes its version to the marker
 * file, read back by attendiMarcatore; ProssimeVerificheSenzaAvvio then replays two in-process
 * update checks to prove a refused package is reported once and never launched again.
 */
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "core/sistema.h"
#include "maintenance/versioni.h"
#include "platform/updater/aggiornatore.h"
#include "shell/mainmodulo.h"
#include "platform/zip/qozip.h"
#include "tests/maintenance/aggiornamento_prova.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

using prova::leggi;
using prova::scrivi;

namespace {

// The installation of the program as the updater finds it: the program folder with the stand-in
// program, version 1.0.0, a data root with the package, the private temporary folder with
// RIDEVOR.EXE, and the registry, all below one temporary folder the updater is pointed at.
class AggiornatoreTest : public ::testing::Test
{
protected:
    // Declared first, so it is built before the paths below that use it and removed after the
    // registry member is gone.
    QTemporaryDir temp;
    // The updater's files land next to this folder: the kept previous copy and the staging copy
    // are hidden siblings under opt.
    QString programma = temp.filePath("opt/pelvora");
    QString eseguibile = programma + "/programma";
    QString radice = temp.filePath("dati/");
    QString pacchetto = radice + "Update/Pelvora.MSI";
    QString nuovo = temp.filePath("nuovo");
    QString pem = temp.filePath("chiave.pem");
    // The per-user folder under the TMPDIR that avvia gives the child, named with this user's uid,
    // so the child finds the updater there.
    QString temporanea = temp.filePath("tmp/pelvora-" + QString::number(::getuid()) + "/");
    QString marcatore = temp.filePath("marcatore.txt");
    // Lives as long as the fixture, so the registry of both the test and the child is this one
    // file for the whole test.
    prova::RegistroProva registro{temp.filePath("config/Tavolent/Pelvora.ini")};

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(temporanea));
        ASSERT_TRUE(QFile::copy(RIDEVOR, temporanea + "RIDEVOR.EXE"));
        // Both the installed folder and the folder to be packaged get the test program, so the
        // restarted program can write its version either way.
        for (const QString& cartella : {programma, nuovo}) {
            ASSERT_TRUE(QDir().mkpath(cartella));
            ASSERT_TRUE(QFile::copy(PROGRAMMA_PROVA, cartella + "/programma"));
        }
        scrivi(programma + "/versione.txt", "1.0.0");
        scrivi(programma + "/dati.txt", "kept");
        scrivi(nuovo + "/versione.txt", "1.1.0");
        scrivi(nuovo + "/bin/strumento", "tool");
        // The owner-execute bit lets the first test check that the install keeps file permissions.
        QFile(nuovo + "/bin/strumento").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QORegistry record = prova::RegistroProva::programma();
        record.ScriviValore("ProgrammaPath", programma + "/");
        record.ScriviValore("ProgrammaExe", eseguibile);
        record.ScriviValore("ProgrammaVersione", "000100000000");
        record.ScriviValore("ArchiviPath", radice);
        // The private key is written to pem for signing; the registry receives the base64 public
        // key the updater verifies against.
        record.ScriviValore("ChiaveAggiornamenti", prova::creaChiave(pem));
    }

    void creaPacchetto()
    {
        ASSERT_TRUE(QDir().mkpath(radice + "Update"));
        // An empty string means the package and its .sig were written.
        ASSERT_EQ(pacchetto::CreaPacchetto(nuovo, "1.1.0", pem, pacchetto), "");
    }

    void avvia(QProcess& aggiornatore)
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // Same layout as temporanea, so the child's per-user temporary folder is the one holding
        // the updater.
        ambiente.insert("TMPDIR", temp.filePath("tmp"));
        // The registry file lives under config, so the child reads and writes the same values as
        // RegistroProva.
        ambiente.insert("XDG_CONFIG_HOME", temp.filePath("config"));
        ambiente.insert("PROVA_MARCATORE", marcatore);
        aggiornatore.setProcessEnvironment(ambiente);
        // The child's output appears in the test's output.
        aggiornatore.setProcessChannelMode(QProcess::ForwardedChannels);
        aggiornatore.start(temporanea + "RIDEVOR.EXE", {"/UPDATE:Pelvora;"});
        ASSERT_TRUE(aggiornatore.waitForStarted());
    }

    int esegui()
    {
        QProcess aggiornatore;
        avvia(aggiornatore);
        // Up to 60 seconds; a child that hangs fails here and its exit code is read anyway.
        EXPECT_TRUE(aggiornatore.waitForFinished(60000));
        return aggiornatore.exitCode();
    }

    // What the restarted program wrote, once it has written it.
    QByteArray attendiMarcatore()
    {
        // Polls every 50 ms for up to 20 seconds until the file has content; leggi gives <assente>
        // if it never appears.
        const QDeadlineTimer limite(20000);
        while (!QFileInfo(marcatore).size() && !limite.hasExpired())
            QThread::msleep(50);
        return leggi(marcatore);
    }

    QString impostazione(const char* nome) const { return prova::RegistroProva::programma().Valore(nome); }

    // The program's next two checks: the outcome told once, and the package never handed over again.
    void ProssimeVerificheSenzaAvvio(const QString& esito)
    {
        // A file named like the updater in the program folder, so the check sees an updater to
        // hand the package to.
        scrivi(programma + "/RIDEVOR.EXE", "updater");
        MainModulo::ImpostaCartellaProgramma(programma + "/");
        qoSistema::Percorso(2, radice);
        qoSistema::Percorso(3, radice + "Update/");
        qoVersioni::Azzera();
        qoVersioni::ImpostaRigaComando({eseguibile}, eseguibile);
        int avvii = 0;
        // Counts every launch and reports it as started; the test expects none.
        qoVersioni::ImpostaAvviatore([&avvii](const QString&, const QStringList&) { return ++avvii > 0; });
        qoVersioni::ImpostaCartellaScrivibile([](const QString&) { return true; });
        qoSistema::RisposteMessaggio risposte;
        // Two checks in a row: the first tells the outcome, the second must neither tell it again
        // nor launch anything.
        for (int volta = 0; volta < 2; ++volta) {
            QString percorso;
            EXPECT_FALSE(qoVersioni::VerificaAggiornamento("Pelvora", percorso, "ZW", false));
        }
        EXPECT_EQ(avvii, 0);
        EXPECT_EQ(risposte.mostrati().size(), 1);
        if (!risposte.mostrati().isEmpty()) {
            EXPECT_EQ(risposte.mostrati()[0].testo, "L'aggiornamento non è stato installato: " + esito);
            EXPECT_EQ(risposte.mostrati()[0].codice, 48);
            EXPECT_EQ(risposte.mostrati()[0].titolo, "Aggiornamento programma");
        }
        // Puts the update module and the program folder back, so later tests start from a clean
        // state.
        qoVersioni::Azzera();
        MainModulo::ImpostaCartellaProgramma({});
    }
};

TEST_F(AggiornatoreTest, WaitsForTheProgramToEndThenSwapsInTheNewVersionAndRestartsIt)
{
    creaPacchetto();
    // A lock held on this file makes the updater treat the program as still running; it must not
    // finish within 1.5 seconds nor touch the installed version.
    QLockFile blocco(temporanea + "QO-Pelvora.EXEC");
    ASSERT_TRUE(blocco.tryLock(0));
    QProcess aggiornatore;
    avvia(aggiornatore);
    EXPECT_FALSE(aggiornatore.waitForFinished(1500));
    EXPECT_EQ(leggi(programma + "/versione.txt"), "1.0.0");
    blocco.unlock();

    ASSERT_TRUE(aggiornatore.waitForFinished(60000));
    EXPECT_EQ(aggiornatore.exitCode(), 0);
    EXPECT_EQ(leggi(programma + "/versione.txt"), "1.1.0");
    // dati.txt is not in the package, yet it must survive the swap.
    EXPECT_EQ(leggi(programma + "/dati.txt"), "kept");
    EXPECT_TRUE(QFileInfo(programma + "/bin/strumento").isExecutable());
    // The previous version is kept in a hidden sibling folder, and the staging folder is gone once
    // the swap is done.
    EXPECT_EQ(leggi(temp.filePath("opt/.pelvora.precedente/versione.txt")), "1.0.0");
    EXPECT_FALSE(QFileInfo::exists(temp.filePath("opt/.pelvora.nuova")));
    EXPECT_EQ(attendiMarcatore(), "1.1.0\n");
    // Empty means no failure was recorded for the program to report.
    EXPECT_EQ(impostazione("EsitoAggiornamento"), "");
}

TEST_F(AggiornatoreTest, APackageChangedAfterTheCheckIsRefusedOnceAndTheOldProgramRestarted)
{
    creaPacchetto();
    QFile file(pacchetto);
    // One byte appended after signing: the signature covers the original bytes, so the updater
    // must refuse the package.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("x");
    file.close();

    EXPECT_EQ(esegui(), 1);
    EXPECT_EQ(leggi(programma + "/versione.txt"), "1.0.0");
    EXPECT_FALSE(QFileInfo::exists(temp.filePath("opt/.pelvora.nuova")));
    EXPECT_EQ(attendiMarcatore(), "1.0.0\n");
    EXPECT_EQ(impostazione("EsitoAggiornamento"), "firma del pacchetto non valida");
    // The refused package's signature is stored, which is how the same package is recognised and
    // not handed over again.
    EXPECT_EQ(impostazione("AggiornamentoScartato").toLatin1(), leggi(pacchetto + ".sig"));
}

// A zip whose one entry leaves the folder, signed and newer: it passes the program's check.
void scriviPacchettoOstile(const QString& percorso, const QString& pem)
{
    int codice = 0;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(percorso).absolutePath()));
    // libzip writes the archive directly, so the entry name ../x is stored as it is.
    zip_t* archivio = zip_open(QFile::encodeName(percorso).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codice);
    ASSERT_NE(archivio, nullptr);
    // Static, because zip_source_buffer with freep 0 keeps pointing at the bytes until zip_close
    // reads them; sizeof dati - 1 leaves out the terminator.
    static const char dati[] = "planted";
    zip_file_add(archivio, "../x", zip_source_buffer(archivio, dati, sizeof dati - 1, 0), 0);
    const QByteArray coda = prova::coda("1.1.0");
    // The package's trailer goes into the zip comment, giving a newer version, 1.1.0, so the
    // program's check accepts it.
    zip_set_archive_comment(archivio, coda.constData(), static_cast<zip_uint16_t>(coda.size()));
    ASSERT_EQ(zip_close(archivio), 0);
    scrivi(percorso + ".sig", pacchetto::Firma(leggi(percorso), pem));
}

TEST_F(AggiornatoreTest, AnEntryOutsideTheFolderChangesNothingAndTheNextCheckStartsNothing)
{
    scriviPacchettoOstile(pacchetto, pem);
    EXPECT_EQ(esegui(), 1);
    EXPECT_EQ(leggi(programma + "/versione.txt"), "1.0.0");
    // The entry resolved from the program folder would land at opt/x; it must not exist.
    EXPECT_FALSE(QFileInfo::exists(temp.filePath("opt/x")));
    EXPECT_TRUE(impostazione("EsitoAggiornamento").startsWith("pacchetto non valido"));
    EXPECT_EQ(attendiMarcatore(), "1.0.0\n");

    ProssimeVerificheSenzaAvvio("pacchetto non valido (../x: nome di voce non ammesso)");
}

TEST_F(AggiornatoreTest, APackageMadeFromARelativeFolderNamesItsEntriesFromThatFolderAndInstalls)
{
    ASSERT_TRUE(QDir().mkpath(radice + "Update"));
    const QString prima = QDir::currentPath();
    // The current folder is put back before the ASSERT, so a failed package build does not leave
    // the process in another folder.
    ASSERT_TRUE(QDir::setCurrent(temp.path()));
    const QString errore = pacchetto::CreaPacchetto("nuovo", "1.1.0", pem, pacchetto);
    QDir::setCurrent(prima);
    ASSERT_EQ(errore, "");
    QOZip zip;
    zip.Archivio = pacchetto;
    ASSERT_TRUE(zip.Apri());
    QStringList voci;
    // Entries are numbered from 1 to NumeroVoci.
    for (int voce = 1; voce <= zip.NumeroVoci(); ++voce)
        voci << zip.NomeVoce(voce);
    voci.sort();
    // Names are relative to the packaged folder, with no nuovo/ prefix.
    EXPECT_EQ(voci, QStringList({"bin/strumento", "programma", "versione.txt"}));

    EXPECT_EQ(esegui(), 0);
    EXPECT_EQ(leggi(programma + "/versione.txt"), "1.1.0");
    EXPECT_EQ(attendiMarcatore(), "1.1.0\n");
}

TEST_F(AggiornatoreTest, AnInstallThatDoesNotTakeIsToldOnceAndTheProgramIsNeverHandedTheSamePackageAgain)
{
    {
        SCOPED_TRACE("entries below a folder of the package: the updater finds no program");
        const QString involucro = temp.filePath("involucro");
        ASSERT_TRUE(QDir().mkpath(involucro));
        // The package is made from the wrapping folder, so every entry sits under nuovo/ and no
        // program is found at the top.
        ASSERT_TRUE(QDir().rename(nuovo, involucro + "/nuovo"));
        ASSERT_TRUE(QDir().mkpath(radice + "Update"));
        ASSERT_EQ(pacchetto::CreaPacchetto(involucro, "1.1.0", pem, pacchetto), "");
        EXPECT_EQ(esegui(), 1);
        EXPECT_EQ(leggi(programma + "/versione.txt"), "1.0.0");
        EXPECT_FALSE(QFileInfo::exists(temp.filePath("opt/.pelvora.precedente")));
        EXPECT_EQ(attendiMarcatore(), "1.0.0\n");
        ProssimeVerificheSenzaAvvio("il pacchetto non contiene il programma programma");
    }
    {
        SCOPED_TRACE("installed, yet the program still reports the older version");
        // The refusal is cleared and the package recorded as tried, while the registry still
        // reports the old version: the case of an install that did not take.
        prova::RegistroProva::programma().ScriviValore("AggiornamentoScartato", "");
        prova::RegistroProva::programma().ScriviValore("AggiornamentoTentato", QString::fromLatin1(leggi(pacchetto + ".sig")));
        ProssimeVerificheSenzaAvvio("dopo l'installazione il programma riporta ancora la versione precedente");
    }
}

TEST_F(AggiornatoreTest, RefusesAnyOtherCommandLine)
{
    // Empty, a name leaving its folder, a lowercase switch, an extra argument and a switch without
    // the closing semicolon each end with code 1.
    for (const QStringList& argomenti : {QStringList{}, QStringList{"/UPDATE:../x;"}, QStringList{"/update:Pelvora;"},
             QStringList{"/UPDATE:Pelvora;", "altro"}, QStringList{"/UPDATE:Pelvora"}})
        EXPECT_EQ(aggiornamento::EseguiAggiornatore(argomenti, 0), 1) << argomenti.join(' ').toStdString();
}

} // namespace
