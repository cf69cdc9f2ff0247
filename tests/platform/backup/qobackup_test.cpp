#include "platform/backup/qobackup.h"

#include "platform/zip/qozip.h"
#include "tests/platform/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

using ::testing::UnorderedElementsAre;

namespace {

// Answers the restore questions as a test tells it to, and keeps what it was shown.
class ScriptedChooser : public platform::PackageChooser
{
public:
    QString package;
    QStringList groups; // the groups to take; empty: everything
    platform::PackageContents shown;

    QString choosePackage(QWidget*, const QString&) override { return package; }
    QStringList chooseEntries(QWidget*, const platform::PackageContents& contents) override
    {
        shown = contents;
        QStringList names;
        for (const auto& entry : contents.entries)
            if (groups.isEmpty() || groups.contains(entry.group))
                names << entry.name;
        return names;
    }
};

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

class Backup : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    QString staging = temp.filePath("staging");
    QString destination = temp.filePath("destination");
    QString restored = temp.filePath("restored");
    std::shared_ptr<ScriptedChooser> chooser = std::make_shared<ScriptedChooser>();

    void SetUp() override
    {
        for (const QString& folder : {staging, destination})
            ASSERT_TRUE(QDir().mkpath(folder));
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
    zip_t* archive = zip_open(QFile::encodeName(package).constData(), ZIP_CREATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const char* name : {"../evil", "{ARCHIVIO}{X}ok"})
        zip_file_add(archive, name, zip_source_buffer(archive, "x", 1, 0), 0);
    ASSERT_EQ(zip_close(archive), 0);

    chooser->package = package;
    EXPECT_THROW(engine(restored).Ripristina(), QOBackupError);
    EXPECT_FALSE(QFileInfo::exists(temp.filePath("evil")));
    EXPECT_THAT(namesIn(restored), UnorderedElementsAre("{ARCHIVIO}{X}ok"));
}

TEST_F(Backup, ReportsAPackageThatCannotBeRead)
{
    chooser->package = staging + "/RICHIESTA.TMP";
    EXPECT_THROW(engine(restored).Ripristina(), QOBackupError);
}
