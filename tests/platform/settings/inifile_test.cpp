/*
 * Exercises QOIniFile on a real file in a temporary folder: lookups that ignore case, writes that
 * rewrite one line or append one, and refusals. SetUp writes the sample file, and each test
 * compares the bytes on disk with an expected copy. That way any change to line endings, spacing,
 * comments or key spelling caused by a write shows up as a failure.
 */
#include "platform/settings/inifile.h"

#include "../file_helpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file as the updater leaves it: comments, odd spacing, blank lines and Windows line endings.
const QByteArray kUpdateIni = "; impostazioni dell'aggiornamento\r\n"
                              "[Configurazione]\r\n"
                              "FrequenzaVerifica = 7\r\n"
                              "; commento=non una chiave\r\n"
                              "Server=aggiornamenti\r\n"
                              "\r\n"
                              "[Altro]\r\n"
                              "Server=resta\r\n"
                              "Citt\xe0=Roma\r\n";

class IniFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cartella.isValid());
        writeFile(percorso, kUpdateIni);
    }

    QByteArray contenuto() const { return readFile(percorso); }

    QTemporaryDir cartella;
    // Initialised after cartella only because it is declared after it; swapping the two members
    // would call filePath on an unconstructed folder.
    QString percorso = cartella.filePath(QStringLiteral("UPDATE.INI"));
};

TEST_F(IniFile, ReadsKeysWithoutRegardToCase)
{
    const QOIniFile ini(percorso);
    EXPECT_EQ(ini.Valore(QStringLiteral("configurazione"), QStringLiteral("FREQUENZAVERIFICA")), QStringLiteral("7"));
    EXPECT_EQ(ini.Valore(QStringLiteral("Altro"), QStringLiteral("Server")), QStringLiteral("resta"));
    EXPECT_EQ(ini.Valore(QStringLiteral("Altro"), QStringLiteral("Città")), QStringLiteral("Roma"));
    // A line starting with ';' is a comment, so its text before '=' is not a key.
    EXPECT_EQ(ini.Valore(QStringLiteral("Configurazione"), QStringLiteral("; commento")), QString());
    // A missing section returns the given default; a missing file, with no default given, returns
    // an empty string.
    EXPECT_EQ(ini.Valore(QStringLiteral("Nessuna"), QStringLiteral("Server"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(QOIniFile(cartella.filePath(QStringLiteral("manca.ini"))).Valore(QStringLiteral("A"), QStringLiteral("B")),
        QString());
}

TEST_F(IniFile, WritingChangesOnlyTheLineOfItsKey)
{
    QOIniFile ini(percorso);
    // Section and key differ in case from the file, yet the rewritten line keeps its own spelling
    // "Server" and its CRLF ending.
    ASSERT_TRUE(ini.ScriviValore(QStringLiteral("CONFIGURAZIONE"), QStringLiteral("server"), QStringLiteral("nuovo")));
    QByteArray atteso = kUpdateIni;
    atteso.replace("Server=aggiornamenti", "Server=nuovo");
    EXPECT_EQ(contenuto(), atteso);
}

TEST_F(IniFile, NewKeysJoinTheirSectionAndNewSectionsGoAtTheEnd)
{
    QOIniFile ini(percorso);
    ASSERT_TRUE(ini.ScriviValore(QStringLiteral("Configurazione"), QStringLiteral("UltimaVerifica"),
        QStringLiteral("13/12/2026")));
    ASSERT_TRUE(ini.ScriviValore(QStringLiteral("Informazioni"), QStringLiteral("Versione"), QStringLiteral("1.2.3")));
    QByteArray atteso = kUpdateIni;
    // The new key goes straight after the section's last key, before the blank line, and the new
    // section is appended with the file's CRLF endings.
    atteso.replace("Server=aggiornamenti\r\n", "Server=aggiornamenti\r\nUltimaVerifica=13/12/2026\r\n");
    atteso.append("[Informazioni]\r\nVersione=1.2.3\r\n");
    EXPECT_EQ(contenuto(), atteso);
}

TEST_F(IniFile, KeepsUnixLineEndingsAndAFileWithoutFinalLineEnd)
{
    writeFile(percorso, "[A]\nx=1");
    QOIniFile ini(percorso);
    ASSERT_TRUE(ini.ScriviValore(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2")));
    // A line end is first added after "x=1", and the new key takes the file's LF style.
    EXPECT_EQ(contenuto(), QByteArray("[A]\nx=1\ny=2\n"));
}

TEST_F(IniFile, CreatesAMissingFile)
{
    const QString nuovo = cartella.filePath(QStringLiteral("UPDATE.INF"));
    ASSERT_TRUE(QOIniFile(nuovo).ScriviValore(QStringLiteral("Informazioni"), QStringLiteral("Versione"),
        QStringLiteral("2.0.0")));
    EXPECT_EQ(QOIniFile(nuovo).Valore(QStringLiteral("Informazioni"), QStringLiteral("Versione")),
        QStringLiteral("2.0.0"));
}

TEST_F(IniFile, RefusesWhatCannotStandOnOneLineAndLeavesTheFileAlone)
{
    QOIniFile ini(percorso);
    // Refused in turn: a value with a line break, a key with '=', a section with ']', an empty
    // section, and a value with a NUL character.
    EXPECT_FALSE(ini.ScriviValore(QStringLiteral("Configurazione"), QStringLiteral("Server"), QStringLiteral("a\r\n[X]")));
    EXPECT_FALSE(ini.ScriviValore(QStringLiteral("Configurazione"), QStringLiteral("a=b"), QStringLiteral("x")));
    EXPECT_FALSE(ini.ScriviValore(QStringLiteral("Con]fig"), QStringLiteral("a"), QStringLiteral("x")));
    EXPECT_FALSE(ini.ScriviValore(QString(), QStringLiteral("a"), QStringLiteral("x")));
    EXPECT_FALSE(ini.ScriviValore(QStringLiteral("Configurazione"), QStringLiteral("Server"),
        QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")));
    EXPECT_EQ(contenuto(), kUpdateIni);
}

// Shapes of files written by other programs: the key is found, and a write changes its line only.
TEST_F(IniFile, FindsTheKeyInFilesOfOtherShapes)
{
    // Each case gives the file before the write and the exact bytes expected after x is changed to
    // 9.
    const struct
    {
        const char* nome;
        QByteArray prima;
        QByteArray dopo;
    } casi[] = {
        {"CR only", "[A]\rx=1\ry=2\r", "[A]\rx=9\ry=2\r"},
        {"byte-order mark", "\xEF\xBB\xBF[A]\r\nx=1\r\n", "\xEF\xBB\xBF[A]\r\nx=9\r\n"},
        {"comment after the header", "[A] ; note\r\nx=1\r\n", "[A] ; note\r\nx=9\r\n"},
        {"mixed endings", "[A]\nx=1\r\n", "[A]\nx=9\r\n"},
    };
    for (const auto& caso : casi) {
        writeFile(percorso, caso.prima);
        QOIniFile ini(percorso);
        // The section and key are given in a different case than in the file.
        EXPECT_EQ(ini.Valore(QStringLiteral("a"), QStringLiteral("X")), QStringLiteral("1")) << caso.nome;
        ASSERT_TRUE(ini.ScriviValore(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("9"))) << caso.nome;
        EXPECT_EQ(contenuto(), caso.dopo) << caso.nome;
    }
}

} // namespace
