/*
 * Checks that the program archive, opened as a zip, holds a byte-identical copy of every top-level
 * file of the source menu folder except README.md. It also checks that the sample page read from
 * the archive, not from the sources, parses into a document whose TotaleSchedeInput element reads
 * 2.
 */
#include "platform/page/document.h"
#include "tests/platform/file_helpers.h"
#include "tests/support/percorsi_di_prova.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <zip.h>

#include <memory>

using namespace platform::page;

namespace {

struct ZipClose {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Returns a null array when the entry has no stat or cannot be opened, so a caller can tell a
// missing entry from a found one. The buffer is sized from the entry's stat size before the data
// is read into it.
QByteArray readEntry(zip_t* archive, const QString& name)
{
    zip_stat_t stat;
    const QByteArray entryName = name.toUtf8();
    if (zip_stat(archive, entryName.constData(), 0, &stat) != 0)
        return {};
    QByteArray data(static_cast<qsizetype>(stat.size), '\0');
    zip_file_t* file = zip_fopen(archive, entryName.constData(), 0);
    if (!file)
        return {};
    zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    return data;
}

} // namespace

TEST(PageArchive, HoldsEveryFileOfTheMenuFolderAndItsPagesParse)
{
    int error = 0;
    // ZIP_CHECKCONS asks libzip to check the archive's consistency while opening it. On failure
    // the pointer is null and error holds the libzip code printed by the assertion.
    const std::unique_ptr<zip_t, ZipClose> archive(zip_open(QFile::encodeName(PercorsoProgramma(QStringLiteral("Pelvora.dll"))).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    ASSERT_TRUE(archive) << "libzip error " << error;

    const QDir menu(PercorsoSorgenti(QStringLiteral("resources/menu")));
    // Only plain files are listed, so subfolders of the menu folder are not compared, and each
    // name is looked up at the archive's root.
    const QStringList files = menu.entryList(QDir::Files);
    ASSERT_TRUE(files.contains("menu.css"));
    for (const QString& name : files) {
        const QByteArray packed = readEntry(archive.get(), name);
        // README.md must be absent from the archive, so its entry reads back as null. Every other
        // file must match its source byte for byte.
        if (name == "README.md")
            EXPECT_TRUE(packed.isNull()) << "the format notes are not shipped";
        else
            EXPECT_EQ(packed, readFile(menu.filePath(name))) << name.toStdString();
    }

    const auto page = Document::fromHtml(readEntry(archive.get(), "mnuEsempio.HTM"));
    EXPECT_EQ(page->elementById("TotaleSchedeInput")->outerText(), "2");
}
