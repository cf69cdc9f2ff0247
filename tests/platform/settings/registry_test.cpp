/*
 * Tests QORegistry, which keeps keys and named string values in one settings file chosen through
 * the static ImpostaArchivio. The fixture points that file into a fresh temporary folder before
 * each test and clears it afterwards, so no values pass from one test to another. The tests cover
 * round trips of awkward strings, case-insensitive paths and names, the file's permissions,
 * deleting subkeys and the fixed machine root.
 */
#include "platform/settings/registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Registry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cartella.isValid());
        // The config subfolder does not exist yet, so the first write has to create it.
        QORegistry::ImpostaArchivio(cartella.filePath(QStringLiteral("config/Tavolent/Pelvora.ini")));
    }
    void TearDown() override { QORegistry::ImpostaArchivio({}); }

    QTemporaryDir cartella;
};

TEST_F(Registry, StringValuesRoundTripWhateverTheyHold)
{
    // Strings with commas, backslashes, a leading '@', surrounding blanks, '=' and ';', non-ASCII
    // text, a boolean-like word, leading zeros, and the null string must all read back exactly.
    const QStringList valori = {QStringLiteral("/dati/ARCHIVI.QO/Pelvora/"), QStringLiteral("a, b, c"),
        QStringLiteral("C:\\Dati\\"), QStringLiteral("@Invalid()"), QStringLiteral("  blank intorno "),
        QStringLiteral("chiave=valore;altro"), QStringLiteral("perché € ok"), QStringLiteral("true"),
        QStringLiteral("00042"), QString()};
    QORegistry chiave(QStringLiteral("Software\\Tavolent\\Pelvora"));
    for (qsizetype i = 0; i < valori.size(); ++i)
        ASSERT_TRUE(chiave.ScriviValore(QStringLiteral("Valore%1").arg(i), valori[i]));

    // Forward slashes and a trailing separator name the same key as the backslash path.
    const QORegistry riletta(QStringLiteral("Software/Tavolent/Pelvora/"));
    for (qsizetype i = 0; i < valori.size(); ++i)
        EXPECT_EQ(riletta.Valore(QStringLiteral("Valore%1").arg(i), QStringLiteral("x")), valori[i]) << i;
}

TEST_F(Registry, MissingValuesGiveTheDefaultAndNamesIgnoreCase)
{
    QORegistry chiave(QStringLiteral("Software\\Tavolent\\Pelvora"));
    EXPECT_EQ(chiave.Valore(QStringLiteral("Scanner"), QStringLiteral("C:\\")), QStringLiteral("C:\\"));
    EXPECT_EQ(QORegistry(QStringLiteral("Nessuna\\Chiave")).Valore(QStringLiteral("X")), QString());

    ASSERT_TRUE(chiave.ScriviValore(QStringLiteral("ArchiviPath"), QStringLiteral("/uno/")));
    // Path and name in a different case overwrite the same value rather than adding a second one.
    ASSERT_TRUE(QORegistry(QStringLiteral("SOFTWARE\\tavolent\\PELVORA"))
                    .ScriviValore(QStringLiteral("archivipath"), QStringLiteral("/due/")));
    EXPECT_EQ(chiave.Valore(QStringLiteral("ARCHIVIPATH")), QStringLiteral("/due/"));
    // A key with values but no subkeys yields an empty list, not an absent result.
    EXPECT_EQ(chiave.ElencaSottochiavi(), QStringList());

    EXPECT_FALSE(chiave.ScriviValore(QString(), QStringLiteral("x")));
    EXPECT_FALSE(chiave.ScriviValore(QStringLiteral("a\\b"), QStringLiteral("x")));
}

TEST_F(Registry, SettingsFileIsReadableByItsOwnerOnly)
{
    ASSERT_TRUE(QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora"))
                    .ScriviValore(QStringLiteral("PasswordDatabase"), QStringLiteral("segreto")));
    // Qt reports the owner's bits both as Owner and as User flags, so this is mode 0600, with no
    // group or other access.
    EXPECT_EQ(QFile::permissions(QORegistry::Archivio()),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(Registry, DeletingSubkeysSparesTheKeysOwnValues)
{
    QORegistry programma(QStringLiteral("Software\\Tavolent\\Pelvora"));
    ASSERT_TRUE(programma.ScriviValore(QStringLiteral("ArchiviPath"), QStringLiteral("/dati/")));
    ASSERT_TRUE(programma.ScriviValore(QStringLiteral("MRU1"), QStringLiteral("DEMO - Demo")));
    ASSERT_TRUE(QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora\\00042"))
                    .ScriviValore(QStringLiteral("UltimoAccesso"), QStringLiteral("Mario")));
    ASSERT_TRUE(QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora\\00007\\Altro"))
                    .ScriviValore(QStringLiteral("MRU1"), QStringLiteral("X")));
    ASSERT_TRUE(QORegistry(QStringLiteral("Software\\Tavolent"))
                    .ScriviValore(QStringLiteral("CopiaArchiviQO"), QStringLiteral("/copia/")));

    // A trailing backslash is accepted, and the names come back in ascending order, not creation
    // order.
    const auto sottochiavi = QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora\\")).ElencaSottochiavi();
    ASSERT_TRUE(sottochiavi.has_value());
    EXPECT_EQ(*sottochiavi, QStringList({QStringLiteral("00007"), QStringLiteral("00042")}));
    for (const QString& nome : *sottochiavi)
        EXPECT_TRUE(QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora\\") + nome).EliminaChiave());

    EXPECT_EQ(programma.ElencaSottochiavi(), QStringList());
    EXPECT_EQ(programma.Valore(QStringLiteral("ArchiviPath")), QStringLiteral("/dati/"));
    EXPECT_EQ(programma.Valore(QStringLiteral("MRU1")), QStringLiteral("DEMO - Demo"));
    EXPECT_EQ(QORegistry(QStringLiteral("Software\\Tavolent")).Valore(QStringLiteral("CopiaArchiviQO")),
        QStringLiteral("/copia/"));
    // Deleting a key that is already gone fails.
    EXPECT_FALSE(QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora\\00042")).EliminaChiave());
    EXPECT_FALSE(QORegistry(QStringLiteral("Software\\Nessuno")).ElencaSottochiavi().has_value());
}

TEST_F(Registry, MachineValuesAreFixedReadOnlyAndMayBeSetInTheFile)
{
    const QString versione = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    // This root serves fixed values, returns the default for any other name, and refuses both
    // writing and deletion.
    QORegistry macchina(versione, QORegistry::Radice::HKEY_LOCAL_MACHINE);
    EXPECT_EQ(macchina.Valore(QStringLiteral("CommonFilesDir")), QStringLiteral("/usr/share/"));
    EXPECT_EQ(macchina.Valore(QStringLiteral("ProgramFilesDir")), QStringLiteral("/usr/lib/"));
    EXPECT_EQ(macchina.Valore(QStringLiteral("Altro"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_FALSE(macchina.ScriviValore(QStringLiteral("CommonFilesDir"), QStringLiteral("/x/")));
    EXPECT_FALSE(macchina.EliminaChiave());

    // A user path beginning with HKEY_LOCAL_MACHINE writes into the file, and the machine root
    // then reads that stored value instead of its fixed one.
    ASSERT_TRUE(QORegistry(QStringLiteral("HKEY_LOCAL_MACHINE\\") + versione)
                    .ScriviValore(QStringLiteral("CommonFilesDir"), QStringLiteral("/opt/comuni/")));
    EXPECT_EQ(macchina.Valore(QStringLiteral("CommonFilesDir")), QStringLiteral("/opt/comuni/"));
}

} // namespace
