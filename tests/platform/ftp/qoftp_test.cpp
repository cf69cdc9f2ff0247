/*
 * Drives a QOFtp client against a local FtpTestServer through whole sessions: login, folder
 * changes, listing, upload, rename, download, delete, abort, time-outs and listing limits. Each
 * operation starts with a call that returns false when refused at once. Its result arrives later
 * as a status on a completion signal, and complete() waits for that signal and returns the status.
 * A client runs one operation at a time and reports Busy until that signal. Files() holds the last
 * listing, or null. The FtpSession fixture gives each test a started server, a temporary local
 * folder and a client configured for that server.
 */
#include "tests/support/ftp_test_server.h"
#include "tests/platform/file_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Uses a fixed seed, so the data is the same on every run and a failing comparison can be
// repeated.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(1804);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    // Line ends and NULs that a text-mode transfer would change.
    bytes.replace(0, 6, QByteArray("\r\n\n\r\0\x1a", 6));
    return bytes;
}

// Writes a file of the server's tree, making its folders.
void writeServerFile(const FtpTestServer& server, const QString& path, const QByteArray& bytes)
{
    // Joins paths by plain concatenation, so it relies on server.root() ending with a separator.
    QDir(server.root()).mkpath(QFileInfo(path).path());
    writeFile(server.root() + path, bytes);
}

// Returns the names of the last listing in order, or an empty list when there is none. QOFtpFiles
// is one-based, hence the loop from 1 to Count().
QStringList listedNames(const QOFtp& ftp)
{
    QStringList names;
    if (QOFtpFiles* files = ftp.Files())
        for (int i = 1; i <= files->Count(); ++i)
            names << files->Item(i).Name();
    return names;
}

// Each wrapper starts one operation, waits through complete() for its completion signal and
// returns the status it carried.
int connect(QOFtp& ftp)
{
    return complete(ftp, &QOFtp::OnConnect, [&] { return ftp.Connect(); });
}

int enterFolder(QOFtp& ftp, const QString& path)
{
    return complete(ftp, &QOFtp::OnSetCurrentDirectory, [&] { return ftp.SetCurrentDirectory(path); });
}

int list(QOFtp& ftp)
{
    return complete(ftp, &QOFtp::OnEnumFiles, [&] { return ftp.EnumFiles(); });
}

class FtpSession : public ::testing::Test
{
protected:
    // A server that failed to start, or a temporary folder that could not be made, stops the test
    // before any client call.
    void SetUp() override
    {
        ASSERT_TRUE(server.started());
        ASSERT_TRUE(local.isValid());
        server.configure(ftp);
    }

    FtpTestServer server;
    QTemporaryDir local;
    QOFtp ftp;
};

} // namespace

// After a refused login the client holds no session. Later steps fail locally with NotConnected
// without reaching the server, leave no listing and do not keep the client busy.
TEST_F(FtpSession, WrongPasswordFailsTheLoginAndLaterStepsFailWithoutTheServer)
{
    ftp.SetPassword(QStringLiteral("sbagliata"));

    EXPECT_EQ(connect(ftp), QOFtp::LoginRefused);
    EXPECT_EQ(enterFolder(ftp, QStringLiteral("ASSISTENZA/INVIO")), QOFtp::NotConnected);
    EXPECT_EQ(list(ftp), QOFtp::NotConnected);
    EXPECT_EQ(ftp.Files(), nullptr);
    EXPECT_FALSE(ftp.Busy());
}

TEST_F(FtpSession, BinaryFileSurvivesUploadRenameListDownloadAndDelete)
{
    // 700 KiB plus 17 bytes, so the size is not a multiple of a power-of-two block.
    const QByteArray package = randomBytes(700 * 1024 + 17);
    writeFile(local.filePath("Pelvora.QOB"), package);
    QDir(server.root()).mkpath("ASSISTENZA/INVIO");
    // The spies are attached before connecting, so the state sequence checked at the end starts
    // from Connecting.
    QSignalSpy states(&ftp, &QOFtp::OnStateChange);
    QSignalSpy progress(&ftp, &QOFtp::OnDataTransferProgress);

    ASSERT_EQ(connect(ftp), QOFtp::Success);
    ASSERT_EQ(enterFolder(ftp, QStringLiteral("ASSISTENZA/INVIO")), QOFtp::Success);

    QSignalSpy uploaded(&ftp, &QOFtp::OnUploadFile);
    // The package goes up under a temporary name and is renamed once complete. UploadFile returns
    // at once, and the outcome comes on OnUploadFile.
    ASSERT_TRUE(ftp.UploadFile(local.filePath("Pelvora.QOB"), "_Pelvora-20261214-3001.TMP", false));
    EXPECT_TRUE(ftp.Busy());
    EXPECT_FALSE(ftp.DeleteFile("other.TMP")) << "a second operation while one is under way";
    ASSERT_TRUE(uploaded.wait(20000));
    EXPECT_EQ(uploaded.at(0).at(0).toInt(), QOFtp::Success);
    EXPECT_FALSE(ftp.Busy());
    ASSERT_FALSE(progress.isEmpty());
    // The last value is the whole byte count and the values strictly rise. So progress reports a
    // running total, not chunk sizes.
    EXPECT_EQ(progress.last().at(0).toLongLong(), package.size());
    for (qsizetype i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress.at(i).at(0).toLongLong(), progress.at(i - 1).at(0).toLongLong());

    ASSERT_EQ(complete(ftp, &QOFtp::OnRenameFile,
                       [&] { return ftp.RenameFile("_Pelvora-20261214-3001.TMP", "Pelvora-20261214-3001.QOB"); }),
              QOFtp::Success);
    ASSERT_EQ(list(ftp), QOFtp::Success);
    ASSERT_EQ(listedNames(ftp), QStringList{"Pelvora-20261214-3001.QOB"});
    const QOFtpFile& entry = ftp.Files()->Item(1);
    EXPECT_EQ(entry.Size(), package.size());
    // The listed time must lie within two minutes of the client's clock. This checks that the
    // server's UTC time came out as the right local instant.
    EXPECT_LE(qAbs(entry.DateTime().secsTo(QDateTime::currentDateTime())), 120);

    progress.clear();
    // A stale file at the target checks that a true last argument lets the download replace it. A
    // later test shows that false refuses.
    writeFile(local.filePath("reply.QOB"), "an older download");
    ASSERT_EQ(complete(ftp, &QOFtp::OnDownloadFile,
                       [&] { return ftp.DownloadFile("Pelvora-20261214-3001.QOB", local.filePath("reply.QOB"), true); }),
              QOFtp::Success);
    // EXPECT_TRUE on == keeps gtest from printing 700 KiB of bytes when the check fails.
    EXPECT_TRUE(readFile(local.filePath("reply.QOB")) == package);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().at(0).toLongLong(), package.size());

    ASSERT_EQ(complete(ftp, &QOFtp::OnDeleteFile, [&] { return ftp.DeleteFile("Pelvora-20261214-3001.QOB"); }),
              QOFtp::Success);
    // The server folder is checked directly, so the delete is confirmed apart from the client's
    // own listing.
    EXPECT_TRUE(QDir(server.root() + "ASSISTENZA/INVIO").isEmpty());
    ASSERT_EQ(list(ftp), QOFtp::Success);
    ASSERT_NE(ftp.Files(), nullptr) << "an empty folder is an empty list";
    EXPECT_EQ(ftp.Files()->Count(), 0);

    // After QuitSession the next listing fails with NotConnected; it does not open a new
    // connection.
    EXPECT_EQ(complete(ftp, &QOFtp::OnQuitSession, [&] { return ftp.QuitSession(); }), QOFtp::Success);
    EXPECT_EQ(list(ftp), QOFtp::NotConnected);

    // Only the presence and relative order of these states are checked, since other states may
    // come between them.
    QList<int> seen;
    for (const QList<QVariant>& state : states)
        seen << state.at(0).toInt();
    const auto position = [&](int state) { return seen.indexOf(state); };
    for (int state : {QOFtp::Connecting, QOFtp::Connected, QOFtp::Authenticating, QOFtp::LoggedIn,
                      QOFtp::ChangingDirectory, QOFtp::Uploading, QOFtp::UploadComplete, QOFtp::RenamingFile,
                      QOFtp::RetrievingDirectory, QOFtp::DirectoryRetrieved, QOFtp::Downloading,
                      QOFtp::DownloadComplete, QOFtp::DeletingFile, QOFtp::ControlConnectionClosed})
        EXPECT_GE(position(state), 0) << "state " << state << " in " << seen.size() << " changes";
    EXPECT_LT(position(QOFtp::Connecting), position(QOFtp::LoggedIn));
    EXPECT_LT(position(QOFtp::Uploading), position(QOFtp::UploadComplete));
    EXPECT_LT(position(QOFtp::Downloading), position(QOFtp::DownloadComplete));
    // No change repeats the state just left, so OnStateChange fires only on a real change.
    for (int i = 1; i < seen.size(); ++i)
        EXPECT_NE(seen[i], seen[i - 1]) << "a change repeats the state it leaves";
}

TEST_F(FtpSession, FoldersAreEnteredRelativeOrAbsoluteAndAFailedChangeKeepsTheFolder)
{
    writeServerFile(server, "ASSISTENZA/INVIO/request.QOB", "r");
    writeServerFile(server, "ASSISTENZA/RICEZIONE/reply.QOB", "rr");
    ASSERT_EQ(connect(ftp), QOFtp::Success);

    // Each step changes folder and then lists, so the listing shows which folder is current.
    // Relative paths resolve from the current folder, and an absolute path with dot parts resolves
    // from the root. A refused change keeps the previous folder, so the third step still lists
    // reply.QOB.
    const struct
    {
        const char* path;
        int status;
        const char* listed;
    } steps[] = {
        {"ASSISTENZA/INVIO", QOFtp::Success, "request.QOB"},
        {"../RICEZIONE", QOFtp::Success, "reply.QOB"},
        {"MANCANTE", QOFtp::RemoteRefused, "reply.QOB"},
        {"/ASSISTENZA/./INVIO/", QOFtp::Success, "request.QOB"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(enterFolder(ftp, QString::fromLatin1(step.path)), step.status) << step.path;
        ASSERT_EQ(list(ftp), QOFtp::Success) << step.path;
        EXPECT_EQ(listedNames(ftp), QStringList{step.listed}) << step.path;
    }
}

TEST_F(FtpSession, ListingKeepsOnlyPlainFileNamesOfTheFolder)
{
    // Only the first name passes the filter. The blank, the semicolon and the non-ASCII letter are
    // refused, and SUB is a folder, so neither it nor its inner file is listed.
    for (const char* name : {"Pelvora-1.QOB", "con spazio.QOB", "a;b.QOB", "caff\xc3\xa8.QOB", "SUB/inner.QOB"})
        writeServerFile(server, QString::fromUtf8(name), "x");

    ASSERT_EQ(connect(ftp), QOFtp::Success);
    ASSERT_EQ(list(ftp), QOFtp::Success);

    EXPECT_EQ(listedNames(ftp), QStringList{"Pelvora-1.QOB"});
}

TEST_F(FtpSession, CallsNamingAnythingButAPlainFileAreRefused)
{
    ASSERT_EQ(connect(ftp), QOFtp::Success);
    const QString localFile = local.filePath("f");
    writeFile(localFile, "x");
    QSignalSpy deleted(&ftp, &QOFtp::OnDeleteFile);

    // Every operation refuses each of these names at the start call, in either argument of
    // RenameFile. Nothing is started, so Busy stays false and no completion signal is sent.
    for (const char* name : {"", "..", "../x.QOB", "SUB/inner.QOB", "/etc/passwd", "a\r\nDELE b", "a b"}) {
        const QString remote = QString::fromLatin1(name);
        EXPECT_FALSE(ftp.UploadFile(localFile, remote, false)) << name;
        EXPECT_FALSE(ftp.DownloadFile(remote, localFile, true)) << name;
        EXPECT_FALSE(ftp.RenameFile(remote, "ok.QOB")) << name;
        EXPECT_FALSE(ftp.RenameFile("ok.QOB", remote)) << name;
        EXPECT_FALSE(ftp.DeleteFile(remote)) << name;
        EXPECT_FALSE(ftp.Busy()) << name;
    }
    EXPECT_FALSE(ftp.SetCurrentDirectory(QStringLiteral("..")));
    // Lets any queued completion signal arrive before the spy is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(deleted.isEmpty());

    // A fresh client given an address with an embedded user, password and path does not start
    // connecting.
    QOFtp unconfigured;
    unconfigured.SetServerAddress(QStringLiteral("user:secret@127.0.0.1/folder"));
    EXPECT_FALSE(unconfigured.Connect());
}

TEST_F(FtpSession, FailedDownloadLeavesTheLocalFileAsItWas)
{
    writeServerFile(server, "reply.QOB", "new contents");
    writeFile(local.filePath("reply.QOB"), "kept");
    ASSERT_EQ(connect(ftp), QOFtp::Success);

    // The missing remote file is refused by the server. The existing local target with overwrite
    // set to false fails as a local error.
    EXPECT_EQ(complete(ftp, &QOFtp::OnDownloadFile,
                       [&] { return ftp.DownloadFile("missing.QOB", local.filePath("reply.QOB"), true); }),
              QOFtp::RemoteRefused);
    EXPECT_EQ(complete(ftp, &QOFtp::OnDownloadFile,
                       [&] { return ftp.DownloadFile("reply.QOB", local.filePath("reply.QOB"), false); }),
              QOFtp::LocalFileError);
    // Neither failure changed the target or left a partial or temporary file beside it: the folder
    // holds only reply.QOB.
    EXPECT_EQ(readFile(local.filePath("reply.QOB")), "kept");
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files), QStringList{"reply.QOB"});
    // A missing local source is reported as LocalFileError.
    EXPECT_EQ(complete(ftp, &QOFtp::OnUploadFile,
                       [&] { return ftp.UploadFile(local.filePath("missing"), "x.TMP", false); }),
              QOFtp::LocalFileError);
}

TEST(FtpAbort, AbortDuringUploadCompletesOnceAndThePartialFileCanBeDeleted)
{
    // At 256 KiB a second, a 24 MiB upload lasts far longer than the waits below, so the abort
    // surely lands mid-transfer.
    FtpTestServer server({.throttleBytesPerSecond = 256 * 1024});
    ASSERT_TRUE(server.started());
    QTemporaryDir local;
    const QByteArray package = randomBytes(24 * 1024 * 1024);
    writeFile(local.filePath("Pelvora.QOB"), package);
    QOFtp ftp;
    server.configure(ftp);
    ASSERT_EQ(connect(ftp), QOFtp::Success);

    QSignalSpy uploaded(&ftp, &QOFtp::OnUploadFile);
    QSignalSpy progress(&ftp, &QOFtp::OnDataTransferProgress);
    ASSERT_TRUE(ftp.UploadFile(local.filePath("Pelvora.QOB"), "_Pelvora-1.TMP", false));
    // The first progress signal shows that data is moving before the abort.
    ASSERT_TRUE(progress.wait(20000));
    ASSERT_TRUE(uploaded.isEmpty());
    // Abort finishes asynchronously: the client stays busy until OnUploadFile reports Aborted. A
    // second Abort must not add a second completion.
    ftp.Abort();
    EXPECT_TRUE(ftp.Busy()) << "busy until the completion event";
    ftp.Abort();

    ASSERT_TRUE(uploaded.wait(5000));
    // Waits a little longer so that a duplicate completion would have time to arrive before the
    // count is checked.
    QTest::qWait(300);
    ASSERT_EQ(uploaded.size(), 1);
    EXPECT_EQ(uploaded.at(0).at(0).toInt(), QOFtp::Aborted);
    EXPECT_FALSE(ftp.Busy());
    // The server keeps a partial file shorter than the package, and the same session can still
    // delete it.
    EXPECT_LT(QFileInfo(server.root() + "_Pelvora-1.TMP").size(), package.size());

    EXPECT_EQ(complete(ftp, &QOFtp::OnDeleteFile, [&] { return ftp.DeleteFile("_Pelvora-1.TMP"); }), QOFtp::Success);
    EXPECT_FALSE(QFile::exists(server.root() + "_Pelvora-1.TMP"));
}

TEST(FtpTimeout, AServerThatStopsAnsweringEndsTheOperationWithinItsTimeout)
{
    // Runs twice: the server stops answering before the login in one pass and during the session
    // in the other.
    for (const bool connectedFirst : {false, true}) {
        SCOPED_TRACE(connectedFirst ? "stopped during the session" : "stopped before the login");
        FtpTestServer server;
        ASSERT_TRUE(server.started());
        QOFtp ftp;
        server.configure(ftp);
        // With a 2-second time-out, the 8-second bound below leaves room for a slow machine but
        // still fails a hang.
        ftp.SetTimeout(2);
        if (connectedFirst) {
            ASSERT_EQ(connect(ftp), QOFtp::Success);
        }

        server.pause();
        QElapsedTimer elapsed;
        elapsed.start();
        const int status = connectedFirst ? list(ftp) : connect(ftp);
        EXPECT_EQ(status, QOFtp::TimedOut);
        EXPECT_LT(elapsed.elapsed(), 8000);

        server.resume();
        if (connectedFirst) {
            // After resume, the next listing succeeds, so a time-out drops the dead connection and
            // a later call connects again.
            EXPECT_EQ(list(ftp), QOFtp::Success) << "the session recovers with a new connection";
        }
    }
}

TEST(FtpListingBounds, AListingBeyondItsSizeLinesOrTimeFailsAndOneWithinThemIsRead)
{
    // Each case serves a listing meant to cross one bound: total size, line count or time spent
    // receiving. The last case must be read in full.
    const QByteArray line = "type=file;size=1;modify=20261214083015; Pelvora-20261201-1.QOB\r\n";
    const struct
    {
        const char* what;
        FtpTestServer::Options server;
        int timeout;
        int status;
    } cases[] = {
        {"an endless listing", {.listing = line.repeated(100), .listingRepeat = 0}, 10, QOFtp::ListingTooLong},
        {"a million empty lines", {.listing = QByteArray("\r\n").repeated(1000), .listingRepeat = 1000}, 10,
         QOFtp::ListingTooLong},
        // 6.5 s at four bytes a second: fast enough for the time-outs of the connection.
        {"a trickle", {.listing = "type=file; Pelvora-1.QOB\r\n", .listingByteDelayMs = 250}, 2,
         QOFtp::ListingTooLong},
        {"50,000 entries", {.listing = line.repeated(50000)}, 10, QOFtp::Success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FtpTestServer server(c.server);
        ASSERT_TRUE(server.started());
        QOFtp ftp;
        server.configure(ftp);
        ftp.SetTimeout(c.timeout);
        ASSERT_EQ(connect(ftp), QOFtp::Success);

        EXPECT_EQ(list(ftp), c.status);
        // A listing that crosses a bound leaves Files() null rather than holding a partial list.
        if (c.status == QOFtp::Success) {
            ASSERT_NE(ftp.Files(), nullptr);
            EXPECT_EQ(ftp.Files()->Count(), 50000);
        } else {
            EXPECT_EQ(ftp.Files(), nullptr);
        }
    }
}
