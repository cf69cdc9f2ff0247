// The real program, started headless with private settings and folders (deeper than a socket's path
// may be long): a seeded start, a second copy, the end of the session while the program runs or
// while start-up asks for the data folder.
#include "core/database.h"
#include "core/dichiarazioni.h"
#include "core/percorsi.h"
#include "platform/accounts/archivio_utenti.h"
#include "platform/accounts/password.h"
#include "platform/settings/registry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <iostream>
#include <unistd.h>

namespace {

// Settings key the program keeps its values under; the tests read ChiusuraRegolare, ArchiviPath,
// MRU1 and the per-user subkeys below it.
const QString kChiave = QStringLiteral("Software/Tavolent/Pelvora");

// Waits for the condition for at most `ms` milliseconds.
bool Attendi(const std::function<bool()>& condizione, int ms)
{
    QElapsedTimer tempo;
    tempo.start();
    while (!condizione() && tempo.elapsed() < ms)
        QThread::msleep(50);
    // Checked once more after the loop, so a condition that turned true during the last 50 ms
    // sleep still counts as met.
    return condizione();
}

class Eseguibile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_radice.isValid());
        // "/profonda" is 9 characters, so twelve of them add 108 characters, which pushes the
        // runtime folder past the length a Unix socket path may have.
        m_cartelle = m_radice.path() + QStringLiteral("/profonda").repeated(12);
        for (const char* cartella : {"home", "config", "data", "cache", "tmp", "runtime"})
            QDir().mkpath(Percorso(cartella));
        // The XDG base directory rules want the runtime folder readable and writable only by its
        // owner (0700).
        QFile::setPermissions(Percorso("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Points the test's own settings at the ini file under the folder that Avvia passes as
        // XDG_CONFIG_HOME, so what the test seeds and checks matches what the program reads and
        // writes.
        QORegistry::ImpostaArchivio(Percorso("config") + QStringLiteral("/Tavolent/Pelvora.ini"));
        // Folder under the TMPDIR given to the program, named with the user id, where the
        // single-instance guard file appears.
        m_temporanea = Percorso("tmp") + QStringLiteral("/pelvora-%1/").arg(::getuid());
    }

    void TearDown() override
    {
        // Clears the paths set by SeminaDati so the next test starts without them.
        qoSistema::AzzeraPercorsi();
        // A program left running by a failed assertion is killed and waited on before its QProcess
        // is deleted.
        for (QProcess* programma : m_programmi) {
            if (programma->state() != QProcess::NotRunning) {
                programma->kill();
                programma->waitForFinished(10000);
            }
            delete programma;
        }
    }

    QString Percorso(const char* nome) const { return m_cartelle + u'/' + QString::fromLatin1(nome); }

    // A data folder with its catalogue, built here under the default database key and stored as
    // "ArchiviPath".
    QString SeminaDati()
    {
        const QString dati = Percorso("home") + QStringLiteral("/ARCHIVI.QO/Pelvora/");
        QDir().mkpath(dati);
        qoSistema::Percorso(2, dati);
        mStruttureMDB::StrutturaCatalogo();
        // With the folder stored, start-up finds its data without asking for it.
        QORegistry(kChiave).ScriviValore(QStringLiteral("ArchiviPath"), dati);
        return dati;
    }

    QProcess* Avvia()
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ambiente.insert(QStringLiteral("HOME"), Percorso("home"));
        ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), Percorso("config"));
        ambiente.insert(QStringLiteral("XDG_DATA_HOME"), Percorso("data"));
        ambiente.insert(QStringLiteral("XDG_CACHE_HOME"), Percorso("cache"));
        ambiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), Percorso("runtime"));
        ambiente.insert(QStringLiteral("TMPDIR"), Percorso("tmp"));
        // Turns on the debug output that prints the "finestra mostrata: " lines Mostrata looks
        // for.
        ambiente.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("pelvora.finestre.debug=true"));
        auto* programma = new QProcess;
        // Recorded before starting, so TearDown cleans it up even if the start fails.
        m_programmi << programma;
        programma->setProcessEnvironment(ambiente);
        // Standard output goes straight to the test's output, while standard error stays in the
        // pipe for Mostrata and Termina to read.
        programma->setProcessChannelMode(QProcess::ForwardedOutputChannel);
        programma->setReadChannel(QProcess::StandardError);
        programma->start(QStringLiteral(PELVORA_ESEGUIBILE), {});
        EXPECT_TRUE(programma->waitForStarted(10000));
        return programma;
    }

    // Ends the program as the desktop does at the end of a session and checks that it ended in order.
    static void Termina(QProcess& programma)
    {
        // On Unix this sends SIGTERM, the signal a desktop sends when the session ends.
        programma.terminate();
        const bool finito = programma.waitForFinished(60000);
        // Printed before the assertion, so the program's output is shown even when it did not end
        // in time.
        std::cerr << programma.readAllStandardError().toStdString();
        ASSERT_TRUE(finito);
        EXPECT_EQ(programma.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(programma.exitCode(), 0);
    }

    // Waits until the program shows the window whose title ends with `titolo` (it names each window
    // it shows on its error output, passed on here); false when it ends first.
    static bool Mostrata(QProcess& programma, const QString& titolo)
    {
        for (const QDeadlineTimer scadenza(240000); !scadenza.hasExpired();) {
            while (programma.canReadLine()) {
                const QByteArray riga = programma.readLine();
                std::cerr << riga.toStdString();
                if (riga.trimmed().endsWith(titolo.toUtf8()) && riga.contains("finestra mostrata: "))
                    return true;
            }
            // Checked only after the buffered lines are drained, so a title printed just before
            // the exit still counts.
            if (programma.state() == QProcess::NotRunning)
                return false;
            // Blocks for at most one second, then loops to check the deadline and the process
            // state again.
            programma.waitForReadyRead(1000);
        }
        return false;
    }

    // The program has passed its single-instance guard.
    bool InAttesa() const
    {
        return Attendi([this] { return QFile::exists(m_temporanea + QStringLiteral("QO-Pelvora.EXEC")); }, 60000);
    }

    QTemporaryDir m_radice;
    QString m_cartelle;
    QString m_temporanea;
    QList<QProcess*> m_programmi;
};

} // namespace

TEST_F(Eseguibile, StartsOnASeededDataFolderLetsNoSecondCopyRunAndEndsInOrder)
{
    const QString dati = SeminaDati();
    QProcess* primo = Avvia();
    ASSERT_TRUE(InAttesa());
    // dati ends in "/", so "../" leads to its parent: home/ARCHIVI.QO/Supporto/Supporto.mdb
    // appears once start-up has got that far.
    const QString supporto = QDir::cleanPath(dati + QStringLiteral("../Supporto/Supporto.mdb"));
    ASSERT_TRUE(Attendi([&] { return QFile::exists(supporto); }, 60000));

    QProcess* secondo = Avvia();
    // The second copy must end by itself with code 0 while the first keeps running.
    ASSERT_TRUE(secondo->waitForFinished(20000));
    EXPECT_EQ(secondo->exitCode(), 0);
    EXPECT_EQ(primo->state(), QProcess::Running);

    Termina(*primo);
    EXPECT_FALSE(QFile::exists(m_temporanea + QStringLiteral("QO-Pelvora.EXEC")));
    const QORegistry programma(kChiave);
    EXPECT_EQ(programma.Valore(QStringLiteral("ChiusuraRegolare")), QStringLiteral("True"));
    // The fallback "assente" would come back if MRU1 were missing, so the entry must exist and be
    // empty.
    EXPECT_EQ(programma.Valore(QStringLiteral("MRU1"), QStringLiteral("assente")), QString());
    EXPECT_TRUE(QORegistry(kChiave + QStringLiteral("/00000")).Valore(QStringLiteral("UltimoAccesso")).startsWith(
        QStringLiteral("Utente - ")));
}

TEST_F(Eseguibile, EndsInOrderWhileTheLoginIsAsked)
{
    const QString dati = SeminaDati();
    {
        // Turns on login with one user, so start-up stops at the login window; the block closes
        // the archive before the program starts.
        utenti::ArchivioUtenti archivio(dati + QStringLiteral("CatalogoProtocolli.mdb"), qoGestioneTabelle::PasswordDatabase());
        archivio.predisponi();
        archivio.impostaAbilitato(true);
        utenti::Utente utente;
        utente.nome = QStringLiteral("Rossi");
        utente.impronta = utenti::ImprontaPassword(QStringLiteral("Rossi-Segreta1"));
        archivio.aggiungi(utente);
    }
    QProcess* programma = Avvia();
    ASSERT_TRUE(Mostrata(*programma, QStringLiteral("Accesso utente")));
    Termina(*programma);

    EXPECT_EQ(QORegistry(kChiave).Valore(QStringLiteral("ChiusuraRegolare")), QStringLiteral("True"));
    // No one logged in, so no user subkey may record a last access.
    for (const QString& utente : QORegistry(kChiave).ElencaSottochiavi().value_or(QStringList()))
        EXPECT_TRUE(QORegistry(kChiave + u'/' + utente).Valore(QStringLiteral("UltimoAccesso")).isEmpty()) << utente.toStdString();
}

TEST_F(Eseguibile, EndsInOrderWhileStartUpAsksForTheDataFolder)
{
    // No data folder is seeded here, so no ArchiviPath is stored and start-up has to ask for it.
    QProcess* programma = Avvia();
    ASSERT_TRUE(Mostrata(*programma, QStringLiteral("Localizzazione Archivi")));
    Termina(*programma);

    EXPECT_TRUE(QORegistry(kChiave).Valore(QStringLiteral("ArchiviPath")).isEmpty());
    QDirIterator file(m_radice.path(), {QStringLiteral("CatalogoProtocolli.mdb")}, QDir::Files, QDirIterator::Subdirectories);
    // The streamed message, and with it next(), is evaluated only when the expectation fails, that
    // is, when a file was found.
    EXPECT_FALSE(file.hasNext()) << file.next().toStdString();
}
