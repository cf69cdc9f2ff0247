/*
 * Tests db::Connection on database files made in DbTest's temporary folder. SetUp creates
 * Prova.mdb with key "chiave", a Protocollo table with an index over Numero and Duplicato, and one
 * row (12, 'A') that later tests count on. Failures are compared by the numbers errorNumberOf
 * extracts. Two tests start helper programs named by SCRITTORE_PROVA and BLOCCO_PROVA, which hold
 * the file's lock from another process, and read their "bloccato" line before acting.
 */
#include "db_fixture.h"
#include "tests/platform/file_helpers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace {

using db::errc::Locked;
using db::errc::NoTransaction;
using db::errc::NotValidPassword;
using db::errc::UniqueViolation;

class ConnectionTest : public DbTest {
protected:
    void SetUp() override
    {
        auto connection = create();
        connection.execute("CREATE TABLE Protocollo (ID COUNTER PRIMARY KEY, Numero LONG, Duplicato TEXT(2),"
                           " Estensione TEXT(5))");
        // The unique test expects (12, 'a') to be rejected next to (12, 'A'), so this index must
        // be unique and compare text without regard to case.
        db::Schema(connection).addIndex("Protocollo", {"idxNumeroDuplicato", {"Numero", "Duplicato"}, false, true});
        connection.execute("INSERT INTO Protocollo (Numero, Duplicato) VALUES (12, 'A')");
    }
    db::Connection openArchive() { return db::Connection::open(pathOf("Prova.mdb"), "chiave"); }
};

TEST_F(ConnectionTest, KeyIsNeededToOpenAndItsFileIsEncrypted)
{
    // An empty key and a wrong key give the same NotValidPassword.
    EXPECT_EQ(errorNumberOf([&] { db::Connection::open(pathOf("Prova.mdb"), ""); }), NotValidPassword);
    EXPECT_EQ(errorNumberOf([&] { db::Connection::open(pathOf("Prova.mdb"), "altra"); }), NotValidPassword);
    auto connection = openArchive();
    EXPECT_EQ(rowsOf(connection, "SELECT Numero, Duplicato FROM Protocollo"), "12|A");

    // The table name must not appear among the raw file bytes.
    EXPECT_FALSE(readFile(pathOf("Prova.mdb")).contains("Protocollo"));
}

TEST_F(ConnectionTest, TheContentStampChangesWithEveryCommitWhoeverTheWriter)
{
    // Runs once on an encrypted file and once on a plain one; reader and writer are separate
    // connections to the same file.
    for (const QString key : {"chiave", ""}) {
        SCOPED_TRACE(key.toStdString());
        const QString name = key.isEmpty() ? "Piano.mdb" : "Cifrato.mdb";
        auto reader = create(name, key);
        reader.execute("CREATE TABLE Voci (Numero LONG)");
        auto writer = db::Connection::open(pathOf(name), key);
        QByteArray stamp = reader.contentStamp();
        ASSERT_FALSE(stamp.isEmpty());
        db::Recordset::open(reader, "SELECT Count(*) FROM Voci").value(0);
        EXPECT_EQ(reader.contentStamp(), stamp) << "a read changes nothing";
        for (const char* write : {"INSERT INTO Voci (Numero) VALUES (1)", "UPDATE Voci SET Numero = 1",
                                  "DELETE FROM Voci"}) {
            writer.execute(write);
            EXPECT_NE(reader.contentStamp(), stamp) << write;
            // After each write both connections must report the same stamp, whichever one wrote.
            EXPECT_EQ(writer.contentStamp(), reader.contentStamp()) << write;
            stamp = reader.contentStamp();
        }
    }
    // A default-constructed connection that was never opened gives an empty stamp.
    EXPECT_TRUE(db::Connection().contentStamp().isEmpty());
}

TEST_F(ConnectionTest, EmptyKeyMakesAPlainFileThatAKeyCannotOpen)
{
    create("Piano.mdb", "").execute("CREATE TABLE T (X LONG)");
    // With no key the file is a plain SQLite database, recognised by its header.
    EXPECT_TRUE(readFile(pathOf("Piano.mdb")).startsWith("SQLite format 3"));
    EXPECT_EQ(errorNumberOf([&] { db::Connection::open(pathOf("Piano.mdb"), "chiave"); }), NotValidPassword);
}

TEST_F(ConnectionTest, MissingFileIsNotCreatedByAPlainOpen)
{
    EXPECT_EQ(errorNumberOf([&] { db::Connection::open(pathOf("Manca.mdb"), "chiave"); }), db::errc::FileNotFound);
    EXPECT_FALSE(QFile::exists(pathOf("Manca.mdb")));
}

TEST_F(ConnectionTest, OnlyAUniqueIndexViolationCarriesTheUniqueNumber)
{
    auto connection = openArchive();
    EXPECT_EQ(errorNumberOf([&] { connection.execute("INSERT INTO Protocollo (Numero, Duplicato) VALUES (12, 'a')"); }),
              UniqueViolation);
    // ID 1 belongs to the SetUp row, so a primary key clash gets the same UniqueViolation number.
    EXPECT_EQ(errorNumberOf([&] { connection.execute("INSERT INTO Protocollo (ID, Numero) VALUES (1, 99)"); }),
              UniqueViolation);
    // 'pdfpdf' has six characters, one more than TEXT(5) allows.
    EXPECT_EQ(errorNumberOf([&] { connection.execute("INSERT INTO Protocollo (Numero, Estensione) VALUES (13, 'pdfpdf')"); }),
              db::errc::FieldTooSmall);
    EXPECT_EQ(errorNumberOf([&] { connection.execute("INSERT INTO Manca (X) VALUES (1)"); }), db::errc::General);
    // (12, 'B') differs from the existing row, so it is inserted; execute returns the number of
    // rows changed, here 1.
    EXPECT_EQ(connection.execute("INSERT INTO Protocollo (Numero, Duplicato) VALUES (12, 'B')"), 1);
}

TEST_F(ConnectionTest, ErrorNamesTheStatement)
{
    auto connection = openArchive();
    try {
        connection.execute("INSERT INTO Protocollo (Numero, Duplicato) VALUES (12, 'A')");
        FAIL();
    } catch (const db::Error& error) {
        EXPECT_NE(std::string(error.what()).find("INSERT INTO Protocollo"), std::string::npos) << error.what();
        EXPECT_EQ(error.extendedCode(), 2067);  // SQLITE_CONSTRAINT_UNIQUE
    }
}

TEST_F(ConnectionTest, RollbackLeavesNothingAndInnerLevelsUndoOnlyTheirOwnWork)
{
    auto connection = openArchive();
    connection.beginTrans();
    connection.execute("INSERT INTO Protocollo (Numero) VALUES (20)");
    connection.beginTrans();
    connection.execute("INSERT INTO Protocollo (Numero) VALUES (21)");
    // Rolling back the inner level removes only 21 and returns to level 1; the outer rollback then
    // removes 20.
    connection.rollbackTrans();
    EXPECT_EQ(connection.transactionLevel(), 1);
    EXPECT_EQ(rowsOf(connection, "SELECT Numero FROM Protocollo ORDER BY Numero"), "12;20");
    connection.rollbackTrans();
    EXPECT_EQ(rowsOf(connection, "SELECT Numero FROM Protocollo ORDER BY Numero"), "12");

    {
        // A Transaction left without commit rolls back at the end of its scope, so the Jet-style
        // DELETE * is undone.
        db::Transaction transaction(connection);
        connection.execute("DELETE * FROM Protocollo");
    }
    EXPECT_EQ(rowsOf(connection, "SELECT Numero FROM Protocollo"), "12");
    db::Transaction transaction(connection);
    connection.execute("INSERT INTO Protocollo (Numero) VALUES (30)");
    transaction.commit();
    EXPECT_EQ(rowsOf(connection, "SELECT Numero FROM Protocollo ORDER BY Numero"), "12;30");
}

TEST_F(ConnectionTest, CommitOrRollbackWithoutATransactionIsAnError)
{
    auto connection = openArchive();
    EXPECT_EQ(errorNumberOf([&] { connection.commitTrans(); }), NoTransaction);
    EXPECT_EQ(errorNumberOf([&] { connection.rollbackTrans(); }), NoTransaction);
}

TEST_F(ConnectionTest, AWriterWaitsForAnotherConnectionAndThenReportsTheLock)
{
    auto first = openArchive();
    auto second = openArchive();
    // A 50 ms busy timeout keeps the wait short before Locked is reported.
    second.setBusyTimeout(50);
    first.beginTrans();
    first.execute("INSERT INTO Protocollo (Numero) VALUES (40)");
    EXPECT_EQ(errorNumberOf([&] { second.execute("INSERT INTO Protocollo (Numero) VALUES (41)"); }), Locked);
    // beginTrans also reports Locked while first's write transaction is open.
    EXPECT_EQ(errorNumberOf([&] { second.beginTrans(); }), Locked);
    first.commitTrans();
    EXPECT_EQ(second.execute("INSERT INTO Protocollo (Numero) VALUES (41)"), 1);
}

TEST_F(ConnectionTest, ParametersAreValuesNeverSql)
{
    auto connection = openArchive();
    const QString hostile = "x'); DELETE FROM Protocollo; --";
    // Bound as a value, the text is only too long for Estensione, so the error is FieldTooSmall
    // and the DELETE never runs; the final row list shows row 12 kept.
    EXPECT_EQ(errorNumberOf([&] {
                  connection.execute("INSERT INTO Protocollo (Numero, Estensione) VALUES (?, ?)", {50, hostile});
              }),
              db::errc::FieldTooSmall);
    connection.execute("INSERT INTO Protocollo (Numero, Duplicato) VALUES (?, ?)", {51, "'"});
    EXPECT_EQ(rowsOf(connection, "SELECT Numero, Duplicato FROM Protocollo ORDER BY Numero"), "12|A;51|'");
}

TEST_F(ConnectionTest, ClosedConnectionFailsItsRecordsetsInsteadOfCrashing)
{
    auto connection = openArchive();
    auto recordset = db::Recordset::open(connection, "Protocollo");
    connection.close();
    EXPECT_EQ(errorNumberOf([&] { connection.execute("DELETE * FROM Protocollo"); }), db::errc::General);
    EXPECT_EQ(errorNumberOf([&] { recordset.recordCount(); }), 0);  // the first rows were read at open
    // addNew on a recordset of a closed connection must throw General.
    EXPECT_EQ(errorNumberOf([&] { recordset.addNew(); }), db::errc::General);
}

TEST_F(ConnectionTest, OpensWhileAnotherProcessWritesWaitForItsLock)
{
    QProcess writer;
    writer.start(SCRITTORE_PROVA, {pathOf("Prova.mdb"), "chiave"});
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Opens right after a fresh report that the writer holds the lock, not after an old one.
        writer.readAll();
        ASSERT_TRUE(writer.waitForReadyRead(30000)) << writer.readAllStandardError().toStdString();
        ASSERT_EQ(writer.readLine().trimmed(), "bloccato");
        // Each of the four opens must succeed right after the writer reports holding the lock.
        EXPECT_EQ(errorNumberOf([&] { openArchive(); }), 0) << "open " << attempt;
    }
    writer.kill();
    writer.waitForFinished();
}

// Another process holds the file's exclusive lock: a statement, or an open, whose stop flag is set
// gives up at once instead of waiting for the lock until the busy timeout (10 s).
TEST_F(ConnectionTest, AStoppedConnectionDoesNotWaitForAnotherProcesssLock)
{
    auto connection = openArchive();
    QProcess other;
    other.start(BLOCCO_PROVA, {pathOf("Prova.mdb"), "chiave"});
    // Reads until a whole line is there, up to 60 s per wait, because the helper prints "bloccato"
    // only once it holds the lock.
    while (!other.canReadLine())
        ASSERT_TRUE(other.waitForReadyRead(60000)) << other.readAllStandardError().toStdString();
    ASSERT_EQ(other.readLine().trimmed(), "bloccato");

    // The flag is already set, so each case must fail at once; 3000 ms is well under the 10 s busy
    // timeout.
    const auto stop = std::make_shared<std::atomic<bool>>(true);
    connection.stopWhen(stop);
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"statement", [&] { connection.wholeNumbers("SELECT Numero FROM Protocollo", 0); }},
        {"open", [&] { db::Connection::open(pathOf("Prova.mdb"), "chiave", db::OpenMode::Existing, stop); }},
    };
    for (const auto& [name, work] : cases) {
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_NE(errorNumberOf(work), 0) << name;
        EXPECT_LT(elapsed.elapsed(), 3000) << name;
    }
    // Any line releases the helper, which then rolls back and exits.
    other.write("fine\n");
    EXPECT_TRUE(other.waitForFinished());
}

TEST_F(ConnectionTest, AFileShorterThanAPageIsReportedAndLeftAsItIs)
{
    // Files of 0, 1 and 511 bytes are all shorter than a page. Neither open mode may accept them,
    // so each gives NotValidPassword, and the bytes must stay as written.
    for (const QByteArray& content : {QByteArray(), QByteArray("x"), QByteArray(511, 'x')}) {
        const QString path = pathOf("Corto.mdb");
        writeFile(path, content);
        for (const auto mode : {db::OpenMode::Existing, db::OpenMode::CreateIfMissing})
            EXPECT_EQ(errorNumberOf([&] { db::Connection::open(path, "chiave", mode); }), NotValidPassword)
                << content.size();
        EXPECT_EQ(readFile(path), content);
    }
}

TEST_F(ConnectionTest, ANewFileIsNeverLeftEmpty)
{
    // Closing straight after creating must still leave at least minimumDatabaseBytes on disk, and
    // the file must then open with the key.
    create("Nuovo.mdb").close();
    EXPECT_GE(QFileInfo(pathOf("Nuovo.mdb")).size(), db::Connection::minimumDatabaseBytes);
    EXPECT_EQ(errorNumberOf([&] { db::Connection::open(pathOf("Nuovo.mdb"), "chiave"); }), 0);
}

TEST_F(ConnectionTest, AKeyContainingNulIsRefused)
{
    // The key has a NUL inside it; open and create must both refuse it with InvalidArgument, and
    // create must leave no file behind.
    const QString key = QStringLiteral("chiave") + QChar(u'\0') + QStringLiteral("altro");
    EXPECT_EQ(errorNumberOf([&] { db::Connection::open(pathOf("Prova.mdb"), key); }), db::errc::InvalidArgument);
    EXPECT_EQ(errorNumberOf([&] { create("Altro.mdb", key); }), db::errc::InvalidArgument);
    EXPECT_FALSE(QFileInfo::exists(pathOf("Altro.mdb")));
}

} // namespace
