/*
 * Tests the database registry of qoGestioneTabelle and the locking and compaction of fileDatabase,
 * using the fixture's temporary data folder and fake clock. ConnessioniTest records each call of
 * the after-open hook, which tells which opens actually ran. Parameterised suites cover three
 * areas: waiting on another workstation's lock file, the daily compaction into a ".bak", and a
 * lock's host and process. Further tests cover leftover ".mdb_" copies, the database password, the
 * version row written on open, and the comparable form of version strings.
 */
#include "database_fixture.h"

#include "core/messaggio.h"
#include "core/versione.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSysInfo>
#include <QTimer>

namespace {

using qoGestioneTabelle::ApriDatabase;
using qoGestioneTabelle::cDatabaseCorrente;
using qoGestioneTabelle::ChiudiDatabase;
using qoGestioneTabelle::colDatabase;
using qoGestioneTabelle::DatabaseAperto;

// The default content is the bare lock text with no host or process lines. A failed ASSERT returns
// from this helper only.
void scriviFile(const QString& percorso, const QByteArray& contenuto = "Flag\r\n")
{
    QFile file(percorso);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << percorso.toStdString();
    file.write(contenuto);
}

// The file is opened read-write before its modification time is set.
void impostaModifica(const QString& percorso, const QDateTime& quando)
{
    QFile file(percorso);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(quando, QFileDevice::FileModificationTime));
}

QByteArray leggiFile(const QString& percorso)
{
    QFile file(percorso);
    // A missing file reads as "<assente>", so it never equals the expected content, including an
    // empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<assente>");
}

QDateTime modifica(const QString& percorso)
{
    return QFileInfo(percorso).lastModified();
}

// The text of the wait window on screen, or "" when none is shown.
QString testoAttesa()
{
    // Looks for a visible top-level widget named frmAttesa and returns the text of its first
    // label.
    for (QWidget* finestra : QApplication::topLevelWidgets())
        if (finestra->objectName() == QStringLiteral("frmAttesa") && finestra->isVisible())
            return finestra->findChildren<QLabel*>().value(0)->text();
    return {};
}

// What the after-open hook received for one open: key, stored version and database path without
// extension.
struct Apertura
{
    QString chiave;
    QString versione;
    QString percorso;
};

class ConnessioniTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Each successful open that runs the hook appends one entry. Tests count the entries to
        // see which opens ran it.
        mDittaInLinea::ImpostaDopoApertura([this](const QString& chiave, const QString& versione, const QString& percorso) {
            m_aperture.push_back({chiave, versione, percorso});
        });
    }

    std::vector<Apertura> m_aperture;
};

TEST_F(ConnessioniTest, OpenRegistersTheKeyMakesItCurrentAndCloseEmptiesIt)
{
    creaDatabase(QStringLiteral("Prova"));
    ASSERT_TRUE(apri(QStringLiteral("Prova"), QStringLiteral("dbProva")));
    // Key lookups ignore case: DBPROVA and dbprova both find the key registered as dbProva.
    EXPECT_TRUE(DatabaseAperto(QStringLiteral("DBPROVA")));
    EXPECT_EQ(cDatabaseCorrente(), QStringLiteral("dbProva"));
    EXPECT_EQ(righe(QStringLiteral("dbprova"), QStringLiteral("SELECT Nome FROM Indirizzi WHERE ID=2")), QStringLiteral("Nome 2"));
    ASSERT_EQ(m_aperture.size(), 1u);
    EXPECT_EQ(m_aperture[0].chiave, QStringLiteral("dbProva"));
    // The path given to the hook is the data-folder file without ".mdb".
    EXPECT_EQ(m_aperture[0].percorso, file(QStringLiteral("Prova")));

    // The key defaults to the file name.
    m_chiavi << QStringLiteral("Prova");
    // With entry 0, an explicit folder and an empty key, the key becomes the file name.
    ASSERT_TRUE(ApriDatabase(0, QStringLiteral("Prova"), {}, cartella()));
    EXPECT_EQ(cDatabaseCorrente(), QStringLiteral("Prova"));

    // Closing the current key leaves no current key, while the other key stays registered.
    ChiudiDatabase(QStringLiteral("DbProva"));
    EXPECT_FALSE(DatabaseAperto(QStringLiteral("dbProva")));
    EXPECT_TRUE(DatabaseAperto(QStringLiteral("Prova")));
    EXPECT_EQ(cDatabaseCorrente(), QString());
    // A key that is not registered throws db::Error with ItemNotFound, both on close and on
    // lookup.
    EXPECT_EQ(numeroErrore([] { ChiudiDatabase(QStringLiteral("dbProva")); }), db::errc::ItemNotFound);
    EXPECT_EQ(numeroErrore([] { colDatabase(QStringLiteral("dbProva")); }), db::errc::ItemNotFound);
}

TEST_F(ConnessioniTest, SecondOpenOfAnOpenKeyNeitherWaitsNorCompacts)
{
    creaDatabase(QStringLiteral("Prova"));
    creaDatabase(QStringLiteral("Altro"));
    // After these two opens, the ".bak" is removed and a lock file is written. A real open would
    // now wait and compact, so the checks below show that the second open of an open key does
    // neither.
    ASSERT_TRUE(apri(QStringLiteral("Prova"), QStringLiteral("dbProva"), true));
    ASSERT_TRUE(apri(QStringLiteral("Altro"), QStringLiteral("dbAltro")));
    QFile::remove(file(QStringLiteral("Prova.bak")));
    scriviFile(file(QStringLiteral("Prova.Flag")));

    ASSERT_TRUE(apri(QStringLiteral("Prova"), QStringLiteral("DBPROVA"), true));
    EXPECT_EQ(cDatabaseCorrente(), QStringLiteral("DBPROVA"));
    EXPECT_EQ(m_orologio.pause(), 0);
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("Prova.Flag"))));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Prova.bak"))));
    // Three calls to ApriDatabase, yet only two hook entries: reopening an open key skips the
    // hook.
    EXPECT_EQ(m_aperture.size(), 2u);
}

TEST_F(ConnessioniTest, TwoKeysOnOneFileHoldConnectionsOfTheirOwn)
{
    creaDatabase(QStringLiteral("Supporto"));
    ASSERT_TRUE(apri(QStringLiteral("Supporto"), QStringLiteral("dbSupporto")));
    ASSERT_TRUE(apri(QStringLiteral("Supporto"), QStringLiteral("dbReadSupporto")));
    // Each key gets its own connection, even on the same file.
    EXPECT_NE(&colDatabase(QStringLiteral("dbSupporto")), &colDatabase(QStringLiteral("dbReadSupporto")));

    colDatabase(QStringLiteral("dbSupporto")).execute(QStringLiteral("INSERT INTO Indirizzi (Nome) VALUES ('Nuovo')"));
    // Three rows exist from creaDatabase, so the row inserted through dbSupporto is ID 4. It is
    // read back through the other key after the first is closed.
    ChiudiDatabase(QStringLiteral("dbSupporto"));
    EXPECT_TRUE(DatabaseAperto(QStringLiteral("dbReadSupporto")));
    EXPECT_EQ(righe(QStringLiteral("dbReadSupporto"), QStringLiteral("SELECT Nome FROM Indirizzi WHERE ID=4")),
        QStringLiteral("Nuovo"));
}

TEST_F(ConnessioniTest, FailedOpenLeavesTheRegistryAndTheCurrentKeyAlone)
{
    creaDatabase(QStringLiteral("Prova"));
    {
        // This file is made with another password, so the program's password cannot open it.
        auto altraChiave = db::Connection::open(file(QStringLiteral("Cifrato.mdb")), QStringLiteral("altra"),
            db::OpenMode::CreateIfMissing);
        altraChiave.execute(QStringLiteral("CREATE TABLE T (ID LONG)"));
    }
    // 4096 bytes of "x" is not a database.
    scriviFile(file(QStringLiteral("Rovinato.mdb")), QByteArray(4096, 'x'));
    ASSERT_TRUE(apri(QStringLiteral("Prova"), QStringLiteral("dbProva")));

    // The file is missing, locked by another password, or corrupt. Each open returns false,
    // registers nothing and keeps dbProva current.
    for (const char* nome : {"Manca", "Cifrato", "Rovinato"}) {
        SCOPED_TRACE(nome);
        EXPECT_FALSE(apri(QString::fromLatin1(nome), QStringLiteral("dbFallito"), true));
        EXPECT_FALSE(DatabaseAperto(QStringLiteral("dbFallito")));
        EXPECT_EQ(cDatabaseCorrente(), QStringLiteral("dbProva"));
    }
    // Only the first successful open ran the hook.
    EXPECT_EQ(m_aperture.size(), 1u);
    // A folder entry of 40 throws std::out_of_range instead of returning false.
    EXPECT_THROW(ApriDatabase(40, QStringLiteral("Prova"), QStringLiteral("dbFallito")), std::out_of_range);
}

TEST_F(ConnessioniTest, DatabasePasswordIsTheProgramSetting)
{
    // The password comes from the program settings. The file is created and opened with the new
    // setting. After the setting is written back, the open fails, and the file still opens with
    // the new password.
    EXPECT_EQ(qoGestioneTabelle::PasswordDatabase(), QStringLiteral("QO-Pelvora"));
    QORegistry programma(QStringLiteral("Software\\Tavolent\\Pelvora"));
    ASSERT_TRUE(programma.ScriviValore(QStringLiteral("PasswordDatabase"), QStringLiteral("Altra-Chiave")));
    creaDatabase(QStringLiteral("Prova"));
    ASSERT_TRUE(apri(QStringLiteral("Prova"), QStringLiteral("dbProva")));
    ChiudiDatabase(QStringLiteral("dbProva"));

    ASSERT_TRUE(programma.ScriviValore(QStringLiteral("PasswordDatabase"), QStringLiteral("QO-Pelvora")));
    EXPECT_FALSE(apri(QStringLiteral("Prova"), QStringLiteral("dbProva")));
    EXPECT_NO_THROW(db::Connection::open(file(QStringLiteral("Prova.mdb")), QStringLiteral("Altra-Chiave")));
}

// Another workstation's lock: the open waits, counting down, for at most 80 seconds.
struct CasoBlocco
{
    // The readable case name printed by PrintTo and used as the test name.
    const char* nome;
    int rimossoAl;     // the second at which its owner deletes it; 0: never
    int sostituitoAl;  // the second at which a new compaction replaces it; 0: never
    // Seconds on the fake clock when the open returns.
    qint64 secondiAttesi;
    // Whether the lock file exists after the open.
    bool bloccoRimasto;
    // Whether a ".bak" exists after the open.
    bool compattato;
};

void PrintTo(const CasoBlocco& caso, std::ostream* out)
{
    *out << caso.nome;
}

class AttesaBloccoTest : public ConnessioniTest, public ::testing::WithParamInterface<CasoBlocco>
{
};

TEST_P(AttesaBloccoTest, WaitEndsWhenTheLockGoesOrAtTheDeadline)
{
    const CasoBlocco caso = GetParam();
    creaDatabase(QStringLiteral("Prova"));
    const QString blocco = file(QStringLiteral("Prova.Flag"));
    scriviFile(blocco);
    // The lock is dated two minutes back. A lock written at sostituitoAl gets the current time
    // instead.
    impostaModifica(blocco, QDateTime::currentDateTime().addSecs(-120));
    QString testoAl10;
    // Runs at every fake-clock pause with the seconds elapsed. The text is read before any removal
    // in the same second, so the removal case still sees the window.
    m_orologio.ogniSecondo = [&](qint64 secondi) {
        if (secondi == 10)
            testoAl10 = testoAttesa();
        if (secondi == caso.rimossoAl)
            QFile::remove(blocco);
        if (secondi == caso.sostituitoAl) {
            QFile::remove(blocco);
            scriviFile(blocco);
        }
    };

    ASSERT_TRUE(apri(QStringLiteral("Prova"), QStringLiteral("dbProva"), true));
    EXPECT_EQ(m_orologio.secondi(), caso.secondiAttesi);
    // At second 10 the countdown shows 80 - 10 = 70 seconds left.
    EXPECT_TRUE(testoAl10.contains(QStringLiteral("Attendere prego (70s), Archivio Prova bloccato da altro utente...")))
        << testoAl10.toStdString();
    // The wait window is gone once the open returns.
    EXPECT_EQ(testoAttesa(), QString());
    EXPECT_EQ(QFileInfo::exists(blocco), caso.bloccoRimasto);
    EXPECT_EQ(QFileInfo::exists(file(QStringLiteral("Prova.bak"))), caso.compattato);
    EXPECT_EQ(righe(QStringLiteral("dbProva"), QStringLiteral("SELECT Count(*) FROM Indirizzi")), QStringLiteral("3"));
}

// In RemovedByItsOwner the owner deletes the lock at 10 and the wait ends at 10. In the stale case
// the lock is deleted at the 80-second deadline. In the replaced case a new lock appears at 40:
// the open waits to 80, keeps that lock and does not compact.
INSTANTIATE_TEST_SUITE_P(Casi, AttesaBloccoTest,
    ::testing::Values(CasoBlocco{"RemovedByItsOwner", 10, 0, 10, false, true},
        CasoBlocco{"StaleLockDeletedAtTheDeadline", 0, 0, 80, false, true},
        CasoBlocco{"LockOfANewCompactionIsLeftAlone", 0, 40, 80, true, false}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// The daily compaction: due when the ".bak" is missing or dates from another day than the database.
struct CasoCompattazione
{
    const char* nome;
    // The compaction flag passed to the open.
    bool lCompatta;
    int giorniBak;  // -1: no ".bak"
    // How many days before today the database file is dated.
    int giorniDatabase;
    // Whether the open is expected to compact.
    bool compattato;
};

void PrintTo(const CasoCompattazione& caso, std::ostream* out)
{
    *out << caso.nome;
}

class CompattazioneTest : public ConnessioniTest, public ::testing::WithParamInterface<CasoCompattazione>
{
};

TEST_P(CompattazioneTest, CompactsInPlaceKeepingTheOldFileAsBak)
{
    const CasoCompattazione caso = GetParam();
    // 2000 rows cut down to 10 leave free space, so a real compaction makes the file smaller.
    creaDatabase(QStringLiteral("Prova"), 2000);
    {
        auto connessione = db::Connection::open(file(QStringLiteral("Prova.mdb")), qoGestioneTabelle::PasswordDatabase());
        connessione.execute(QStringLiteral("DELETE * FROM Indirizzi WHERE ID > 10"));
    }
    const QString database = file(QStringLiteral("Prova.mdb"));
    const QString bak = file(QStringLiteral("Prova.bak"));
    // Early in the day, so that "today" stays today whenever the test runs.
    const QDate oggi = QDate::currentDate();
    // The database is dated 00:00:02 and the ".bak" 00:00:01 on their days.
    const QDateTime primaDatabase(oggi.addDays(-caso.giorniDatabase), QTime(0, 0, 2));
    impostaModifica(database, primaDatabase);
    if (caso.giorniBak >= 0) {
        ASSERT_TRUE(QFile::copy(database, bak));
        impostaModifica(bak, QDateTime(oggi.addDays(-caso.giorniBak), QTime(0, 0, 1)));
    }
    // With no ".bak" this is an invalid time. It is compared only in the non-compacted cases,
    // where the ".bak" stays missing.
    const QDateTime primaBak = modifica(bak);
    const qint64 dimensione = QFileInfo(database).size();

    ASSERT_TRUE(apri(QStringLiteral("Prova"), QStringLiteral("dbProva"), caso.lCompatta));
    // Max compares text, so "Nome 9" beats "Nome 10".
    EXPECT_EQ(righe(QStringLiteral("dbProva"), QStringLiteral("SELECT Count(*), Max(Nome) FROM Indirizzi")),
        QStringLiteral("10|Nome 9"));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Prova.Flag"))));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Prova.mdb_"))));
    if (caso.compattato) {
        // The old database becomes the ".bak" with its time kept. The compacted file is dated
        // today and is smaller.
        EXPECT_EQ(modifica(bak).toSecsSinceEpoch(), primaDatabase.toSecsSinceEpoch());
        EXPECT_EQ(modifica(database).date(), QDate::currentDate());
        EXPECT_LT(QFileInfo(database).size(), dimensione);
        auto copia = db::Connection::open(bak, qoGestioneTabelle::PasswordDatabase());
        EXPECT_EQ(db::Recordset::open(copia, QStringLiteral("SELECT Count(*) FROM Indirizzi")).value(0).toInt(), 10);
    } else {
        EXPECT_EQ(modifica(bak), primaBak);
        EXPECT_EQ(QFileInfo(database).size(), dimensione);
    }
}

// A missing ".bak" compacts. A ".bak" from day -5 against a database from day -3 differs and
// compacts. Both today does not. NotAsked skips it even without a ".bak".
INSTANTIATE_TEST_SUITE_P(Casi, CompattazioneTest,
    ::testing::Values(CasoCompattazione{"BakMissing", true, -1, 3, true},
        CasoCompattazione{"BakAndDatabaseOfOtherDays", true, 5, 3, true},
        CasoCompattazione{"BakAndDatabaseBothToday", true, 0, 0, false},
        CasoCompattazione{"NotAsked", false, -1, 3, false}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(ConnessioniTest, FailedCompactionLeavesTheFilesAsTheyWere)
{
    {
        // Made with another password, so the open and its compaction fail. Afterwards the bytes
        // are unchanged and no ".bak", ".Flag" or ".mdb_" remains.
        auto altraChiave = db::Connection::open(file(QStringLiteral("Prova.mdb")), QStringLiteral("altra"),
            db::OpenMode::CreateIfMissing);
        altraChiave.execute(QStringLiteral("CREATE TABLE T (ID LONG)"));
    }
    QFile originale(file(QStringLiteral("Prova.mdb")));
    ASSERT_TRUE(originale.open(QIODevice::ReadOnly));
    const QByteArray prima = originale.readAll();
    originale.close();

    EXPECT_FALSE(apri(QStringLiteral("Prova"), QStringLiteral("dbProva"), true));
    ASSERT_TRUE(originale.open(QIODevice::ReadOnly));
    EXPECT_EQ(originale.readAll(), prima);
    EXPECT_EQ(QDir(cartella()).entryList({QStringLiteral("Prova*")}, QDir::Files), QStringList{QStringLiteral("Prova.mdb")});
}

TEST_F(ConnessioniTest, LeftoverCopyIsDeletedAndOneThatCannotBeDeletedIsGivenUp)
{
    creaDatabase(QStringLiteral("Prova"));
    // A ".mdb_" with no lock beside it is deleted by an open that does not compact.
    scriviFile(file(QStringLiteral("Prova.mdb_")), "resto");
    ASSERT_TRUE(apri(QStringLiteral("Prova"), QStringLiteral("dbProva")));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Prova.mdb_"))));

    // A folder under that name cannot be deleted as a file: the retries end and the open goes on,
    // without compacting over it.
    creaDatabase(QStringLiteral("Altro"));
    // A non-empty folder under the copy's name cannot be deleted as a file. The open retries
    // across 10 clock pauses, reports once, skips compaction and still opens the data.
    ASSERT_TRUE(QDir(cartella()).mkpath(QStringLiteral("Altro.mdb_/dentro")));
    const int pausePrima = m_orologio.pause();
    qoSistema::RisposteMessaggio risposte;
    ASSERT_TRUE(apri(QStringLiteral("Altro"), QStringLiteral("dbAltro"), true));
    EXPECT_EQ(m_orologio.pause() - pausePrima, 10);
    EXPECT_EQ(risposte.mostrati().size(), 1);  // the copy could not be made
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Altro.bak"))));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Altro.Flag"))));
    EXPECT_EQ(righe(QStringLiteral("dbAltro"), QStringLiteral("SELECT Count(*) FROM Indirizzi")), QStringLiteral("3"));
}

// The compaction copy disappears or is emptied while the database is compacted (another
// workstation's clean-up): the old ".bak" stays and the open reports it.
TEST_F(ConnessioniTest, CompactionWhoseCopyIsLostKeepsTheBakAndIsReported)
{
    // The copy is lost both ways: emptied, then removed.
    for (const bool svuotata : {false, true}) {
        SCOPED_TRACE(svuotata ? "emptied" : "removed");
        creaDatabase(QStringLiteral("Prova"));
        const QString bak = file(QStringLiteral("Prova.bak"));
        const QString copia = file(QStringLiteral("Prova.mdb_"));
        QFile::remove(bak);
        ASSERT_TRUE(QFile::copy(file(QStringLiteral("Prova.mdb")), bak));
        impostaModifica(bak, QDateTime::currentDateTime().addDays(-3));
        const QByteArray primaBak = leggiFile(bak);
        QTimer disturbo;
        // The timer fires whenever events are processed during the open. It acts only once the
        // copy exists.
        QObject::connect(&disturbo, &QTimer::timeout, [&] {
            if (!QFileInfo::exists(copia))
                return;
            if (svuotata)
                scriviFile(copia, {});
            else
                QFile::remove(copia);
        });
        // Interval 0 makes the timer fire at each event-loop pass.
        disturbo.start(0);
        qoSistema::RisposteMessaggio risposte;

        ASSERT_TRUE(apri(QStringLiteral("Prova"), QStringLiteral("dbProva"), true));
        disturbo.stop();
        // The earlier ".bak" keeps its content, and exactly one message reports the failed
        // compaction.
        EXPECT_EQ(leggiFile(bak), primaBak);
        EXPECT_FALSE(QFileInfo::exists(copia));
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Prova.Flag"))));
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_TRUE(risposte.mostrati()[0].testo.startsWith(QStringLiteral("Compattazione dell'archivio Prova non riuscita")));
        ChiudiDatabase(QStringLiteral("dbProva"));
        // The database is removed so the next pass can create it and its table anew.
        QFile::remove(file(QStringLiteral("Prova.mdb")));
    }
}

TEST_F(ConnessioniTest, CopyUnderAnotherWorkstationsLockIsNotALeftover)
{
    // A lock file beside the copy marks it as work in progress, so RimuoviResiduo leaves the
    // copy's content alone.
    scriviFile(file(QStringLiteral("Prova.Flag")));
    scriviFile(file(QStringLiteral("Prova.mdb_")), "copia in corso");
    fileDatabase::RimuoviResiduo(file(QStringLiteral("Prova")));
    EXPECT_EQ(leggiFile(file(QStringLiteral("Prova.mdb_"))), "copia in corso");
}

// A lock names its host and process: on this host, the lock of a process that no longer runs is
// removed at once; any other lock keeps the full wait.
struct CasoProprietario
{
    const char* nome;
    bool altroHost;
    // Whether the lock names this test's own running process rather than one that has ended.
    bool processoVivo;
    // Seconds on the fake clock when the open returns.
    qint64 secondiAttesi;
};

void PrintTo(const CasoProprietario& caso, std::ostream* out)
{
    *out << caso.nome;
}

class ProprietarioBloccoTest : public ConnessioniTest, public ::testing::WithParamInterface<CasoProprietario>
{
};

TEST_P(ProprietarioBloccoTest, LockOfADeadProcessOfThisHostGoesAtOnce)
{
    const CasoProprietario caso = GetParam();
    // The process is started and waited on until it ends, so its pid names a process that no
    // longer runs.
    QProcess finito;
    finito.start(QStringLiteral("true"));
    ASSERT_TRUE(finito.waitForStarted(-1));
    const qint64 morto = finito.processId();
    ASSERT_TRUE(finito.waitForFinished(-1));
    const qint64 processo = caso.processoVivo ? QCoreApplication::applicationPid() : morto;
    ASSERT_GT(processo, 0);
    const QByteArray host = caso.altroHost ? QByteArray("altro-host") : QSysInfo::machineHostName().toUtf8();
    creaDatabase(QStringLiteral("Prova"));
    // Lock layout: "Flag", host and process id, each on a line ending in CRLF. It is the same
    // layout the program writes for its own lock.
    scriviFile(file(QStringLiteral("Prova.Flag")), "Flag\r\n" + host + "\r\n" + QByteArray::number(processo) + "\r\n");

    ASSERT_TRUE(apri(QStringLiteral("Prova"), QStringLiteral("dbProva")));
    // Only a dead process on this host frees the lock at 0 seconds. The other cases wait the full
    // 80 seconds, and the lock is gone afterwards.
    EXPECT_EQ(m_orologio.secondi(), caso.secondiAttesi);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Prova.Flag"))));
}

INSTANTIATE_TEST_SUITE_P(Casi, ProprietarioBloccoTest,
    ::testing::Values(CasoProprietario{"DeadProcessOfThisHost", false, false, 0},
        CasoProprietario{"LiveProcessOfThisHost", false, true, 80},
        CasoProprietario{"ProcessOfAnotherHost", true, false, 80}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(ConnessioniTest, OwnLockNamesThisHostAndProcess)
{
    creaDatabase(QStringLiteral("Prova"));
    QByteArray letto;
    QTimer spia;
    // The first tick fixes `letto`. If the lock is missing then, it keeps the "<assente>" marker.
    QObject::connect(&spia, &QTimer::timeout, [&] {
        if (letto.isEmpty())
            letto = leggiFile(file(QStringLiteral("Prova.Flag")));
    });
    spia.start(0);
    ASSERT_TRUE(apri(QStringLiteral("Prova"), QStringLiteral("dbProva"), true));
    EXPECT_EQ(letto, "Flag\r\n" + QSysInfo::machineHostName().toUtf8() + "\r\n" +
                         QByteArray::number(QCoreApplication::applicationPid()) + "\r\n");
}

// The version row: what the hook receives and what the row holds after the open.
struct CasoVersione
{
    const char* nome;
    const char* preparazione; // run on the file before the open; "" for none
    const char* riga;         // the row it holds; nullptr for none
    QString gancio;           // "=" for the running version, "-" for it with the revision lowered
    // The expected row after the open, in the same codes as `gancio`.
    QString dopo;
};

// "=" gives the running version. "-" lowers its third part by one, for example 1.11.41 gives
// 1.11.40. Any other text is returned unchanged.
QString versioneAttesa(const QString& codice)
{
    const QString corrente = MainModulo::VersioneProgramma();
    if (codice == QStringLiteral("="))
        return corrente;
    if (codice == QStringLiteral("-")) {
        const QStringList parti = corrente.split(QLatin1Char('.'));
        return parti[0] + QLatin1Char('.') + parti[1] + QLatin1Char('.') + QString::number(parti[2].toInt() - 1);
    }
    return codice;
}

void PrintTo(const CasoVersione& caso, std::ostream* out)
{
    *out << caso.nome;
}

class VersioneTest : public ConnessioniTest, public ::testing::WithParamInterface<CasoVersione>
{
};

TEST_P(VersioneTest, VersionRowMovesForwardOnly)
{
    const CasoVersione caso = GetParam();
    creaDatabase(QStringLiteral("Prova"));
    {
        auto connessione = db::Connection::open(file(QStringLiteral("Prova.mdb")), qoGestioneTabelle::PasswordDatabase());
        // An empty preparation text is skipped by testing its first character.
        if (*caso.preparazione)
            connessione.execute(QString::fromLatin1(caso.preparazione));
        if (caso.riga)
            connessione.execute(QStringLiteral("INSERT INTO QOVersione (Versione) VALUES (?)"), {QString::fromLatin1(caso.riga)});
    }
    ASSERT_TRUE(apri(QStringLiteral("Prova"), QStringLiteral("dbProva")));
    ASSERT_EQ(m_aperture.size(), 1u);
    // The hook receives the stored version before it is updated. A missing table reads as 0.0.0,
    // an empty table as the running version lowered by one revision.
    EXPECT_EQ(m_aperture[0].versione, versioneAttesa(caso.gancio));
    // Afterwards the row holds the running version, unless the stored one is higher.
    EXPECT_EQ(righe(QStringLiteral("dbProva"), QStringLiteral("SELECT Versione FROM QOVersione")), versioneAttesa(caso.dopo));
}

const char* const kTabella = "CREATE TABLE QOVersione (Versione TEXT (20))";

INSTANTIATE_TEST_SUITE_P(Casi, VersioneTest,
    ::testing::Values(CasoVersione{"NewTable", "", nullptr, QStringLiteral("0.0.0"), QStringLiteral("=")},
        CasoVersione{"EmptyTable", kTabella, nullptr, QStringLiteral("-"), QStringLiteral("=")},
        CasoVersione{"OlderVersion", kTabella, "0.9.5", QStringLiteral("0.9.5"), QStringLiteral("=")},
        CasoVersione{"HigherVersionStays", kTabella, "99.0.0", QStringLiteral("99.0.0"), QStringLiteral("99.0.0")},
        CasoVersione{"UnreadableVersionReplaced", kTabella, "sconosciuta", QStringLiteral("sconosciuta"),
            QStringLiteral("=")}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// Each of the first three parts is left-padded to four characters, so 1.11.41 gives 0001 0011
// 0041. A fourth part is dropped, and a part longer than four digits is kept whole.
TEST(VersioneConfrontabile, PadsThreePartsAndFillsAnEmptyTextWithTheRunningVersion)
{
    const struct
    {
        QString versione;
        QString confrontabile;
    } casi[] = {
        {QStringLiteral("1.11.41"), QStringLiteral("000100110041")},
        {QStringLiteral("1.2.3.4"), QStringLiteral("000100020003")},
        {QStringLiteral("12345.0.7"), QStringLiteral("1234500000007")},
        {QStringLiteral("1.0.-1"), QStringLiteral("00010000-0001")},
    };
    for (const auto& caso : casi) {
        QString versione = caso.versione;
        EXPECT_EQ(MainModulo::VersioneConfrontabile(versione), caso.confrontabile) << caso.versione.toStdString();
    }
    // The argument is taken by reference, and an empty one is filled with the running version.
    QString vuota;
    const QString corrente = MainModulo::VersioneConfrontabile(vuota);
    EXPECT_EQ(vuota, MainModulo::VersioneProgramma());
    QString esplicita = MainModulo::VersioneProgramma();
    EXPECT_EQ(MainModulo::VersioneConfrontabile(esplicita), corrente);
    QString abbassata = versioneAttesa(QStringLiteral("-"));
    // The revision lowered by one sorts below the running version as text.
    EXPECT_LT(MainModulo::VersioneConfrontabile(abbassata), corrente);

    // Fewer than three parts, or a part that is not a number, throws std::invalid_argument.
    for (QString sbagliata : {QStringLiteral("1.2"), QStringLiteral("1.x.3")})
        EXPECT_THROW(MainModulo::VersioneConfrontabile(sbagliata), std::invalid_argument);
}

} // namespace
