/*
 * Tests QOZip extraction against archives built on the fly with libzip. Each ZipExtraction test
 * writes package.zip beside a folder named outside, which holds the target folder. It then sets
 * the options, calls Apri, may select entries, calls Estrai, and checks the result, Errori and the
 * files on disk. Listing outside as well as target shows whether anything landed beyond the
 * target.
 */
#include "platform/zip/qozip.h"
#include "tests/platform/file_helpers.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <vector>

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

// One entry for writeZip; name is stored exactly as given, even when it climbs out with "..".
struct Entry {
    QByteArray name;
    QByteArray data;
    bool link = false; // stored as a Unix symbolic link pointing to `data`
    mode_t mode = 0;   // Unix permission bits stored with a file entry
};

// The same modification time is given to every entry, so an extracted file's time can be compared
// with it.
constexpr time_t kEntryTime = 1'600'000'000;

void writeZip(const QString& path, const std::vector<Entry>& entries)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const Entry& entry : entries) {
        // libzip reads the buffer only at zip_close and freep 0 leaves it owned by the caller, so
        // entries must outlive the loop.
        zip_source_t* source = zip_source_buffer(archive, entry.data.constData(), static_cast<zip_uint64_t>(entry.data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << entry.name.constData();
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), kEntryTime, 0);
        if (entry.link)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
        else if (entry.mode)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, (S_IFREG | entry.mode) << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // All entry kinds are listed, hidden ones included, as paths relative to folder.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

class ZipExtraction : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    // Initialised after temp in declaration order; package sits beside outside, so it never
    // appears when outside is listed.
    QString outside = temp.filePath("outside");
    QString target = temp.filePath("outside/target");
    QString package = temp.filePath("package.zip");

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(target)); }

    void openPackage(QOZip& zip, bool folders, bool overwrite)
    {
        zip.Archivio = package;
        zip.CartellaDestinazione = target;
        zip.OpzioneCartelle = folders;
        zip.OpzioneEstrazione = overwrite;
        ASSERT_TRUE(zip.Apri());
    }
};

} // namespace

TEST_F(ZipExtraction, RefusesEscapingNamesAndLinksButWritesTheSafeEntries)
{
    // An absolute path under outside, so that an escape would show in the listing below.
    const QByteArray absolute = QFile::encodeName(outside + "/abs");
    writeZip(package, {{"../evil", "x"},
                       {absolute, "x"},
                       {"a\\..\\b", "x"},
                       {"sub/../../evil2", "x"},
                       {"C:/windows.txt", "x"},
                       {"link", QFile::encodeName(outside + "/linked"), true},
                       {"good.txt", "good"},
                       {"sub/inner.txt", "inner"}});

    QOZip zip;
    zip.Archivio = package;
    zip.CartellaDestinazione = target;
    zip.OpzioneCartelle = true;
    zip.OpzioneEstrazione = true;
    ASSERT_TRUE(zip.Apri());
    // Apri lists the unsafe entries too; they are refused only by Estrai.
    ASSERT_EQ(zip.NumeroVoci(), 8);

    EXPECT_FALSE(zip.Estrai());
    // Six refusals: the parent climb, the absolute path, the backslash climb, the climb through
    // sub, the drive letter and the link, while the two plain entries are still written.
    EXPECT_EQ(zip.Errori().size(), 6);
    EXPECT_THAT(filesBelow(outside), UnorderedElementsAre("target", "target/good.txt", "target/sub", "target/sub/inner.txt"));
    EXPECT_EQ(readFile(target + "/sub/inner.txt"), "inner");
}

TEST_F(ZipExtraction, NeverFollowsLinksAlreadyInTheTarget)
{
    ASSERT_TRUE(QDir().mkpath(outside + "/elsewhere"));
    writeFile(outside + "/secret.txt", "secret");
    // Both links point from inside target to outside: one to a folder, one to a file.
    ASSERT_TRUE(QFile::link(outside + "/elsewhere", target + "/folder"));
    ASSERT_TRUE(QFile::link(outside + "/secret.txt", target + "/victim.txt"));
    writeZip(package, {{"folder/planted.txt", "x"}, {"victim.txt", "replaced"}});

    QOZip zip;
    openPackage(zip, true, true);
    // The false result comes from the entry under the linked folder; victim.txt is still written,
    // as a new regular file rather than through the link.
    EXPECT_FALSE(zip.Estrai());

    EXPECT_TRUE(QDir(outside + "/elsewhere").isEmpty());
    EXPECT_EQ(readFile(outside + "/secret.txt"), "secret");
    EXPECT_FALSE(QFileInfo(target + "/victim.txt").isSymLink());
    EXPECT_EQ(readFile(target + "/victim.txt"), "replaced");
}

TEST_F(ZipExtraction, WritesOnlyTheSelectedEntries)
{
    writeZip(package, {{"menu.css", "css"}, {"mnuA.HTM", "a"}, {"mnuB.HTM", "b"}, {"img/logo.gif", "gif"}});
    QOZip zip;
    openPackage(zip, false, true);
    EXPECT_EQ(zip.NomeVoce(4), "img/logo.gif");
    // Entries are numbered from 1; an index past the end gives an empty name.
    EXPECT_EQ(zip.NomeVoce(5), "");
    for (int n = 1; n <= zip.NumeroVoci(); ++n)
        zip.Seleziona(n, !zip.NomeVoce(n).endsWith("HTM") || zip.NomeVoce(n) == "mnuB.HTM");

    EXPECT_TRUE(zip.Estrai()) << zip.Errori().join('\n').toStdString();
    // Without the folder option an entry lands flat in the target.
    EXPECT_THAT(filesBelow(target), UnorderedElementsAre("menu.css", "mnuB.HTM", "logo.gif"));
}

TEST_F(ZipExtraction, WithoutSelectionWritesEveryEntryInItsFoldersWithItsTime)
{
    // With no Seleziona call every entry is written; DIT/ is a folder entry, and the nested
    // folders are created as needed.
    writeZip(package, {{"DIT/", ""}, {"DIT/DEMO/Protocollo.mdb", "db"}, {"DIT/DEMO/Allegati/1", "doc"}});
    QOZip zip;
    openPackage(zip, true, true);

    EXPECT_TRUE(zip.Estrai()) << zip.Errori().join('\n').toStdString();
    EXPECT_EQ(readFile(target + "/DIT/DEMO/Allegati/1"), "doc");
    EXPECT_EQ(QFileInfo(target + "/DIT/DEMO/Protocollo.mdb").lastModified().toSecsSinceEpoch(), kEntryTime);
}

TEST_F(ZipExtraction, OverwritesExistingFilesOnlyWhenAsked)
{
    writeZip(package, {{"RICHIESTA.TMP", "new"}});
    for (const bool overwrite : {false, true}) {
        // Reset to the old content before each pass; skipping an existing file still counts as
        // success.
        writeFile(target + "/RICHIESTA.TMP", "old");
        QOZip zip;
    openPackage(zip, false, overwrite);
        EXPECT_TRUE(zip.Estrai());
        EXPECT_EQ(readFile(target + "/RICHIESTA.TMP"), overwrite ? "new" : "old");
    }
}

TEST_F(ZipExtraction, RefusesEntriesAboveTheSizeBoundAndLeavesNoPartialFile)
{
    writeZip(package, {{"big.bin", QByteArray(100'000, 'z')}, {"small.txt", "ok"}});
    QOZip zip;
    openPackage(zip, false, true);
    // The 100,000-byte entry exceeds this bound; the 2-byte one does not.
    zip.DimensioneMassimaVoce = 50'000;

    EXPECT_FALSE(zip.Estrai());
    ASSERT_EQ(zip.Errori().size(), 1);
    EXPECT_TRUE(zip.Errori().first().startsWith("big.bin"));
    EXPECT_THAT(filesBelow(target), ElementsAre("small.txt"));
}

TEST_F(ZipExtraction, RefusesAPackageWhoseTotalPassesTheBoundBeforeWritingAnything)
{
    // Small entries that compress well, together far above the bound.
    std::vector<Entry> entries;
    for (int i = 0; i < 20; ++i)
        entries.push_back({"parte" + QByteArray::number(i) + ".bin", QByteArray(40'000, 'z')});
    writeZip(package, entries);
    ASSERT_LT(QFileInfo(package).size(), 40'000);
    QOZip zip;
    openPackage(zip, false, true);
    zip.DimensioneMassimaTotale = 100'000;

    EXPECT_FALSE(zip.Estrai());
    ASSERT_EQ(zip.Errori().size(), 1);
    EXPECT_TRUE(zip.Errori().first().contains("contenuto troppo grande")) << zip.Errori().first().toStdString();
    EXPECT_TRUE(filesBelow(target).isEmpty());

    // The chosen entries alone fit.
    zip.Seleziona(1, true);
    zip.Seleziona(2, true);
    EXPECT_TRUE(zip.Estrai());
    EXPECT_THAT(filesBelow(target), UnorderedElementsAre("parte0.bin", "parte1.bin"));
}

TEST_F(ZipExtraction, FlatExtractionReportsTwoEntriesOfOneFileName)
{
    writeZip(package, {{"a/nota.txt", "prima"}, {"b/nota.txt", "seconda"}, {"b/altra.txt", "ok"}});
    QOZip zip;
    openPackage(zip, false, true);

    // Extracted flat, both nota.txt entries map to one file: the first wins and the second is
    // reported.
    EXPECT_FALSE(zip.Estrai());
    ASSERT_EQ(zip.Errori().size(), 1);
    EXPECT_TRUE(zip.Errori().first().startsWith("b/nota.txt")) << zip.Errori().first().toStdString();
    EXPECT_THAT(filesBelow(target), UnorderedElementsAre("nota.txt", "altra.txt"));
    EXPECT_EQ(readFile(target + "/nota.txt"), "prima");

    // With folders they are two files.
    QOZip cartelle;
    openPackage(cartelle, true, true);
    EXPECT_TRUE(cartelle.Estrai());
}

TEST_F(ZipExtraction, CreatesAMissingTargetFolder)
{
    writeZip(package, {{"RICHIESTA.TMP", "msg"}});
    // Changed before openPackage reads it, to a folder two levels of which do not exist yet.
    target = temp.filePath("outside/new/Pelvora");
    QOZip zip;
    openPackage(zip, false, true);
    EXPECT_TRUE(zip.Estrai());
    EXPECT_EQ(readFile(target + "/RICHIESTA.TMP"), "msg");
}

TEST_F(ZipExtraction, RestoresExecuteBitsOnlyWhenAskedAndNeverSetId)
{
    writeZip(package, {{"pelvora", "exe", false, 0755}, {"suid", "exe", false, 04775}, {"menu.css", "css", false, 0644}});
    // Returns the permission and set-id bits of an extracted file, with the file type masked off.
    const auto mode = [this](const char* name) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(target + "/" + name).constData(), &info), 0) << name;
        return info.st_mode & 07777;
    };
    for (const bool permissions : {false, true}) {
        QOZip zip;
        openPackage(zip, false, true);
        zip.OpzionePermessi = permissions;
        ASSERT_TRUE(zip.Estrai()) << zip.Errori().join('\n').toStdString();
        // With the option on, 04775 comes out as 0755, losing the set-id bit and group write; with
        // it off, suid gets the same bits as a plain file.
        EXPECT_EQ(mode("pelvora") & 0111, permissions ? 0111u : 0u);
        EXPECT_EQ(mode("suid"), permissions ? 0755u : mode("menu.css"));
        EXPECT_EQ(mode("menu.css") & 0111, 0u);
    }
}

TEST(Zip, ReportsAnArchiveThatCannotBeRead)
{
    QTemporaryDir temp;
    writeFile(temp.filePath("not.zip"), "this is no zip archive");
    // A file that is not an archive and a path that does not exist fail the same way, with no
    // entries and at least one error.
    for (const QString& path : {temp.filePath("not.zip"), temp.filePath("missing.zip")}) {
        QOZip zip;
        zip.Archivio = path;
        EXPECT_FALSE(zip.Apri());
        EXPECT_EQ(zip.NumeroVoci(), 0);
        EXPECT_FALSE(zip.Estrai());
        EXPECT_FALSE(zip.Errori().isEmpty());
    }
}
