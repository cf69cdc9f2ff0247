/*
 * Exercises QOBackup packaging and restoring on real files in a temporary folder, with
 * ScriptedChooser installed through ImpostaScelta in SetUp in place of the user's choices and
 * removed in TearDown. The package must be a plain zip of the staged files under their own names,
 * restore must take only what the chooser returns, and a throwing CreaPacchetto must leave the
 * earlier package untouched. An interposed fsync records flushed paths to check that the folder is
 * flushed after the package takes its name. InterruptedBackup forks processes that back up in a
 * loop, sharing counters through anonymous shared memory, and kills or stops them mid-write to
 * check leftover cleanup and that a running backup's files are kept.
 */
#include "platform/backup/qobackup.h"

#include "platform/zip/qozip.h"
#include "tests/platform/file_helpers.h"
#include "tests/support/limite_file.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <climits>
#include <dlfcn.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using ::testing::UnorderedElementsAre;

// The paths that fsync flushes while a test records them, in order.
static std::vector<std::string>* flushed = nullptr;

// Every fsync of this program comes here and goes on to the system's.
extern "C" int fsync(int fd)
{
    // Resolved once: RTLD_NEXT finds the next fsync after this one, the C library's, which every
    // call still reaches so flushing behaves as it would without the hook.
    static const auto system = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    if (flushed) {
        char path[PATH_MAX];
        // readlink adds no terminating NUL, so only length bytes are kept; on failure it returns
        // -1 and an empty path is recorded, so there is still one entry per fsync.
        const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
        flushed->emplace_back(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    return system(fd);
}

namespace {

// Answers the restore questions as a test tells it to, and keeps what it was shown.
class ScriptedChooser : public platform::PackageChooser
{
public:
    QString package;
    QStringList groups; // the groups to take; empty: everything
    platform::PackageContents shown;

    // An empty package name acts as a cancelled choice: in the group test Ripristina then returns
    // false without creating the restore folder.
    QString choosePackage(QWidget*, const QString&) override { return package; }
    QStringList chooseEntries(QWidget*, const platform::PackageContents& contents) override
    {
        shown = contents;
        QStringList names;
        // Groups are the descriptions given to AggiungiFile, as "Archivio DEMO2" in the group
        // test.
        for (const auto& entry : contents.entries)
            if (groups.isEmpty() || groups.contains(entry.group))
                names << entry.name;
        return names;
    }
};

QStringList namesIn(const QString& folder)
{
    // Hidden files are listed too, so a leftover whose name begins with a dot is counted.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

class Backup : public ::testing::Test
{
protected:
    // Declared before the paths below because members are built in declaration order and the paths
    // come from temp.filePath.
    QTemporaryDir temp;
    QString staging = temp.filePath("staging");
    QString destination = temp.filePath("destination");
    QString restored = temp.filePath("restored");
    std::shared_ptr<ScriptedChooser> chooser = std::make_shared<ScriptedChooser>();

    void SetUp() override
    {
        for (const QString& folder : {staging, destination})
            ASSERT_TRUE(QDir().mkpath(folder));
        // The staged files cover quotes with CRLF, a 70,000-byte file, a name without a dot, and
        // DEMO2, whose name begins like DEMO but must not match the {DEMO} pattern.
        writeFile(staging + "/{ARCHIVIO}{DEMO}{DESCRIZIONE}", "Studio \"Rossi\", sede\r\n");
        writeFile(staging + "/{ARCHIVIO}{DEMO}Protocollo.mdb", QByteArray(70'000, 'd'));
        writeFile(staging + "/{ARCHIVIO}{DEMO}{ALLEGATI}12", "attachment without a dot");
        writeFile(staging + "/{ARCHIVIO}{DEMO2}Protocollo.mdb", "another archive");
        writeFile(staging + "/RICHIESTA.TMP", "OGGETTO:\r\n");
        QOBackup::ImpostaScelta(chooser);
    }
    void TearDown() override { QOBackup::ImpostaScelta(nullptr); }

    static QOBackup engine(const QString& folder)
    {
        QOBackup backup;
        // The package file is named after Programma, giving Pelvora.QOB inside Cartella.
        backup.Programma = "Pelvora";
        backup.DescrizioneProgramma = "Archiviazione Documenti";
        backup.Titolo = "Backup Archivio Protocollo";
        backup.Versione = "1.11.41";
        backup.Cartella = folder;
        backup.Commento = "prima riga; seconda riga";
        return backup;
    }
};

} // namespace

TEST_F(Backup, PackageRoundTripsFilesUnderTheirOwnNames)
{
    // A trailing slash on the folder must still give destination + "/Pelvora.QOB", and the
    // lower-case patterns below must pick up the upper-case staged files.
    QOBackup backup = engine(destination + "/");
    backup.AggiungiFile(staging + "/{archivio}{demo}*.*", "Archivio DEMO Studio Rossi");
    backup.AggiungiFile(staging + "/richiesta.tmp", "Motivo richiesta");
    backup.CreaPacchetto();
    EXPECT_EQ(backup.Pacchetto(), destination + "/Pelvora.QOB");

    // The package is a plain zip that the extractor reads, with no entry of its own.
    QOZip zip;
    zip.Archivio = destination + "/Pelvora.QOB";
    ASSERT_TRUE(zip.Apri());
    QStringList entries;
    // NomeVoce counts entries from 1 to NumeroVoci.
    for (int n = 1; n <= zip.NumeroVoci(); ++n)
        entries << zip.NomeVoce(n);
    EXPECT_THAT(entries, UnorderedElementsAre("{ARCHIVIO}{DEMO}{DESCRIZIONE}", "{ARCHIVIO}{DEMO}Protocollo.mdb",
                                              "{ARCHIVIO}{DEMO}{ALLEGATI}12", "RICHIESTA.TMP"));

    QOBackup restore = engine(restored);
    chooser->package = backup.Pacchetto();
    ASSERT_TRUE(restore.Ripristina());
    EXPECT_EQ(chooser->shown.title, "Backup Archivio Protocollo");
    EXPECT_EQ(chooser->shown.version, "1.11.41");
    EXPECT_EQ(chooser->shown.comment, "prima riga; seconda riga");
    EXPECT_EQ(namesIn(restored).size(), 4);
    for (const QString& name : namesIn(restored))
        EXPECT_EQ(readFile(restored + "/" + name), readFile(staging + "/" + name)) << name.toStdString();
}

TEST_F(Backup, RestoresOnlyTheChosenGroupsAndNothingWhenCancelled)
{
    QOBackup backup = engine(destination);
    backup.AggiungiFile(staging + "/{ARCHIVIO}{DEMO}*.*", "Archivio DEMO");
    backup.AggiungiFile(staging + "/{ARCHIVIO}{DEMO2}*.*", "Archivio DEMO2");
    backup.CreaPacchetto();

    chooser->package = backup.Pacchetto();
    chooser->groups = QStringList{"Archivio DEMO2"};
    EXPECT_TRUE(engine(restored).Ripristina());
    EXPECT_THAT(namesIn(restored), UnorderedElementsAre("{ARCHIVIO}{DEMO2}Protocollo.mdb"));

    // With the package cleared, Ripristina must return false and must not create the target
    // folder.
    chooser->package.clear();
    const QString untouched = temp.filePath("untouched");
    EXPECT_FALSE(engine(untouched).Ripristina());
    EXPECT_FALSE(QFileInfo::exists(untouched));
}

TEST_F(Backup, FailedPackagingLeavesThePreviousPackageIntact)
{
    QOBackup first = engine(destination);
    first.AggiungiFile(staging + "/RICHIESTA.TMP", "Motivo richiesta");
    first.CreaPacchetto();
    const QByteArray previous = readFile(first.Pacchetto());

    const QString other = temp.filePath("other");
    ASSERT_TRUE(QDir().mkpath(other));
    writeFile(other + "/RICHIESTA.TMP", "a different file with the same name");
    // A package with nothing in it would take the previous one's place for nothing.
    const QStringList failing[] = {{staging + "/{ARCHIVIO}{DEMO}*.*", staging + "/MISSING.TMP"},
                                   {staging + "/RICHIESTA.TMP", other + "/RICHIESTA.TMP"},
                                   {},
                                   {staging + "/{ARCHIVIO}{NONE}*.*"}};
    // The cases are a pattern beside a missing file, two files with one name from different
    // folders, nothing added, and a pattern that matches nothing. Each must throw, keep the
    // earlier package byte for byte, and leave no other file in the folder.
    for (const QStringList& added : failing) {
        QOBackup again = engine(destination);
        for (const QString& path : added)
            again.AggiungiFile(path, "x");
        EXPECT_THROW(again.CreaPacchetto(), QOBackupError) << added.join(", ").toStdString();
        EXPECT_EQ(readFile(first.Pacchetto()), previous);
        EXPECT_THAT(namesIn(destination), UnorderedElementsAre("Pelvora.QOB"));
    }
}

TEST_F(Backup, RestoreRefusesEntriesThatAreNotPlainNames)
{
    const QString package = temp.filePath("crafted.QOB");
    int code = 0;
    // libzip writes the package directly, so restore meets an entry name that leads out of the
    // target folder.
    zip_t* archive = zip_open(QFile::encodeName(package).constData(), ZIP_CREATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const char* name : {"../evil", "{ARCHIVIO}{X}ok"})
        zip_file_add(archive, name, zip_source_buffer(archive, "x", 1, 0), 0);
    ASSERT_EQ(zip_close(archive), 0);

    chooser->package = package;
    // Restore must throw for "../evil" and write nothing outside restored, yet the plain entry
    // beside it is still expected in the folder.
    EXPECT_THROW(engine(restored).Ripristina(), QOBackupError);
    EXPECT_FALSE(QFileInfo::exists(temp.filePath("evil")));
    EXPECT_THAT(namesIn(restored), UnorderedElementsAre("{ARCHIVIO}{X}ok"));
}

TEST_F(Backup, ReportsAPackageThatCannotBeRead)
{
    // A text file chosen as the package is not a zip, so Ripristina must throw.
    chooser->package = staging + "/RICHIESTA.TMP";
    EXPECT_THROW(engine(restored).Ripristina(), QOBackupError);
}

TEST_F(Backup, ThePackagesFolderIsFlushedAfterThePackageTakesItsName)
{
    QOBackup backup = engine(destination);
    backup.AggiungiFile(staging + "/RICHIESTA.TMP", "Motivo richiesta");
    std::vector<std::string> paths;
    // Recording covers only this CreaPacchetto and stops before paths goes out of scope, so later
    // fsyncs do not write into a destroyed vector.
    flushed = &paths;
    backup.CreaPacchetto();
    flushed = nullptr;

    ASSERT_GE(paths.size(), 2u);
    // The second-last flush is the package under a temporary name beginning with Pelvora.QOB., and
    // the last is the folder after the rename. The canonical path is compared because the
    // /proc/self/fd links give resolved paths.
    EXPECT_THAT(paths[paths.size() - 2],
                ::testing::StartsWith(QFile::encodeName(destination + "/Pelvora.QOB.").toStdString()));
    EXPECT_EQ(paths.back(), QFile::encodeName(QDir(destination).canonicalPath()).toStdString());
}

namespace {

// What the backups of another process managed, seen by both processes.
struct Runs {
    // Lives in an anonymous shared mapping, so increments made in a forked child are seen by the
    // parent.
    std::atomic<int> done{0};
    std::atomic<int> failed{0};
};

// Another process that backs up, again and again, until it is killed (at the latest when the
// object goes).
class BackupProcess
{
public:
    // fork runs in the initializer: the parent gets the child's pid and returns, while the child
    // runs the loop below, counting each backup that ends or throws QOBackupError, until a signal
    // ends it. A failed fork leaves -1, which the tests check with pid() > 0.
    BackupProcess(const std::function<void()>& backup, Runs& runs) : m_pid(::fork())
    {
        if (m_pid != 0)
            return;
        for (;;) {
            try {
                backup();
                ++runs.done;
            } catch (const QOBackupError&) {
                ++runs.failed;
            }
        }
    }
    ~BackupProcess() { kill(); }
    BackupProcess(const BackupProcess&) = delete;
    BackupProcess& operator=(const BackupProcess&) = delete;

    pid_t pid() const { return m_pid; }

    // SIGKILL; true when the process ended by it.
    bool kill()
    {
        if (m_pid <= 0)
            return false;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        // waitpid reaps the child so no zombie remains; the result is true only when a signal
        // ended it.
        const bool killed = ::waitpid(m_pid, &status, 0) == m_pid && WIFSIGNALED(status);
        // With m_pid at -1, the destructor's call after an explicit kill does nothing.
        m_pid = -1;
        return killed;
    }

private:
    pid_t m_pid;
};

class InterruptedBackup : public Backup
{
protected:
    void SetUp() override
    {
        Backup::SetUp();
        // Files that take a while to pack: random bytes do not compress.
        for (int n = 0; n < 4; ++n) {
            // Four files of 1 << 21 bytes (2 MiB), filled as 524,288 random 32-bit words, so
            // packing lasts long enough to be interrupted.
            QByteArray data(1 << 21, Qt::Uninitialized);
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
            writeFile(staging + QStringLiteral("/{ARCHIVIO}{BIG}{ALLEGATI}%1").arg(n), data);
        }
        // MAP_SHARED memory mapped before any fork is shared with every child; if this ASSERT
        // fails, runs stays null, which TearDown checks.
        void* shared = ::mmap(nullptr, sizeof(Runs), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(shared, MAP_FAILED);
        runs = new (shared) Runs;
    }
    void TearDown() override
    {
        if (runs)
            ::munmap(runs, sizeof(Runs));
        Backup::TearDown();
    }

    void backUpBig() const
    {
        // Also runs in a forked child, where the lambda's this points at the child's copy of the
        // fixture.
        QOBackup backup = engine(destination);
        backup.AggiungiFile(staging + "/{ARCHIVIO}{BIG}*.*", "Archivio BIG");
        backup.CreaPacchetto();
    }

    void backUpSmall() const
    {
        QOBackup backup = engine(destination);
        backup.AggiungiFile(staging + "/RICHIESTA.TMP", "Motivo richiesta");
        backup.CreaPacchetto();
    }

    // The names that backups make beside the package while they run.
    QStringList runNames() const
    {
        // Matches Pelvora.QOB., then lower-case letters or digits, then .uso, .tmp, or .tmp. with
        // exactly six lower-case letters or digits; Pelvora.QOB itself does not match.
        static const QRegularExpression names(QStringLiteral(R"(^Pelvora\.QOB\.[0-9a-z]+\.(uso|tmp|tmp\.[0-9a-z]{6})$)"));
        return namesIn(destination).filter(names);
    }

    Runs* runs = nullptr;
};

} // namespace

TEST_F(InterruptedBackup, TheNextBackupRemovesWhatKilledBackupsLeftAndNothingElse)
{
    // Near misses the runNames pattern rejects: .bak, .tmp.old, a seven-character tail, upper-case
    // ABC, a tail after .uso, another program's name and an unrelated .tmp. Cleanup must keep all
    // of them.
    const QStringList others = {"Pelvora.QOB.bak", "Pelvora.QOB.abc.tmp.old", "Pelvora.QOB.abc.tmp.abcdefg",
                                "Pelvora.QOB.ABC.tmp", "Pelvora.QOB.abc.uso.abcdef", "Altro.QOB.abc.tmp", "note.tmp"};
    for (const QString& name : others)
        writeFile(destination + "/" + name, "not a backup's");
    // The seed goes into the trace so a failing series of kill times can be replayed.
    const unsigned seed = std::random_device()();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> wait(0, 300);
    int killsWithLeftovers = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(::testing::Message() << "kill " << round);
        // Names left by earlier killed rounds are taken first, so only a new name counts as this
        // process having started.
        const QStringList before = runNames();
        BackupProcess other([this] { backUpBig(); }, *runs);
        ASSERT_GT(other.pid(), 0);
        // Killed at a random moment once its backups are under way (it may be slow to start).
        const auto started = [&] {
            const QStringList now = runNames();
            return std::any_of(now.cbegin(), now.cend(), [&](const QString& name) { return !before.contains(name); });
        };
        // Allows up to 120 s for a slow start, then waits a random 0 to 300 ms so the kills land
        // at different points of the write.
        for (QDeadlineTimer deadline(120000); !started() && !deadline.hasExpired();)
            QThread::msleep(1);
        QThread::msleep(static_cast<unsigned long>(wait(random)));
        ASSERT_TRUE(other.kill());
        // A run name still there after the kill means this kill struck during a backup.
        if (!runNames().isEmpty())
            ++killsWithLeftovers;
        // The package of the last backup that finished is whole.
        if (QFile::exists(destination + "/Pelvora.QOB")) {
            // Any package present must be the last finished backup and extract whole into an
            // emptied folder as the four big files.
            QDir(restored).removeRecursively();
            QOZip zip;
            zip.Archivio = destination + "/Pelvora.QOB";
            zip.CartellaDestinazione = restored;
            EXPECT_TRUE(zip.Apri() && zip.Estrai()) << zip.Errori().join("; ").toStdString();
            EXPECT_EQ(namesIn(restored).size(), 4);
            // Comparing with == inside EXPECT_TRUE reports only the name on a mismatch instead of
            // printing 2 MiB of bytes.
            for (const QString& name : namesIn(restored))
                EXPECT_TRUE(readFile(restored + "/" + name) == readFile(staging + "/" + name)) << name.toStdString();
        }
    }
    // At least one of the twelve kills must strike mid-write, or the cleanup check below proves
    // nothing.
    EXPECT_GT(killsWithLeftovers, 0) << "no kill came while a backup was writing";
    EXPECT_EQ(runs->failed.load(), 0);

    // One backup in this process must remove every leftover run name and keep the near misses.
    // Comparing sorted, joined lists shows the whole difference on failure.
    backUpSmall();
    QStringList expected = others;
    expected << "Pelvora.QOB";
    expected.sort();
    QStringList names = namesIn(destination);
    names.sort();
    EXPECT_EQ(names.join(", ").toStdString(), expected.join(", ").toStdString());
}

TEST_F(InterruptedBackup, ABackupRunningInAnotherProcessKeepsItsFilesAndFinishes)
{
    BackupProcess other([this] { backUpBig(); }, *runs);
    ASSERT_GT(other.pid(), 0);
    // The other backup is stopped while it writes its package: its lock and its temporary are there.
    QStringList itsNames;
    for (QDeadlineTimer deadline(120000); itsNames.isEmpty() && !deadline.hasExpired();) {
        // Waits for a temporary to appear, then stops the process and waits with WUNTRACED until
        // it is really stopped, so the listing cannot change while it is read.
        if (runNames().filter(".tmp").isEmpty()) {
            QThread::msleep(1);
            continue;
        }
        int status = 0;
        ASSERT_EQ(::kill(other.pid(), SIGSTOP), 0);
        ASSERT_EQ(::waitpid(other.pid(), &status, WUNTRACED), other.pid());
        itsNames = runNames();
        // If the stop came when a .uso name and a .tmp name were not both present, the process is
        // resumed and the loop tries again.
        if (itsNames.filter(".uso").isEmpty() || itsNames.filter(".tmp").isEmpty()) {
            itsNames.clear();
            ::kill(other.pid(), SIGCONT);
        }
    }
    ASSERT_FALSE(itsNames.isEmpty());

    // A backup in this process must leave every file of the stopped process in place.
    backUpSmall();
    for (const QString& name : itsNames)
        EXPECT_TRUE(QFile::exists(destination + "/" + name)) << name.toStdString();

    // Once resumed, the other process must finish at least one more backup within 120 s, with no
    // failure counted.
    const int done = runs->done.load();
    ::kill(other.pid(), SIGCONT);
    for (QDeadlineTimer deadline(120000); runs->done.load() == done && !deadline.hasExpired();)
        QThread::msleep(10);
    EXPECT_GT(runs->done.load(), done);
    EXPECT_EQ(runs->failed.load(), 0);
}
