/*
 * Checks the string helpers of MainModulo and qoGestioneStringhe against fixed expected outputs.
 * The helpers covered are zero padding with truncation, upper-casing filters, a code aligner that
 * also rewrites its argument, a wildcard lookup of a file or folder name that yields an empty
 * string on any miss, and a short date with a two-digit year. Each test stands alone, and the
 * lookup test builds its own temporary folder.
 */
#include "core/stringhe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Stringhe, NumbersWithZeros)
{
    // Each case is traced through padding. A width smaller than the number keeps only its last
    // digits, so 98765 at 3 gives "765". A negative number is padded as text, so -5 at 5 gives
    // "000-5", and width 0 gives an empty string.
    const struct
    {
        long numero;
        int larghezza;
        const char* atteso;
    } casi[] = {{12, 5, "00012"}, {98765, 3, "765"}, {-5, 5, "000-5"}, {7, 0, ""},
        {7, 40, "0000000000000000000000000000007"}, {42, 8, "00000042"}};
    for (const auto& caso : casi)
        EXPECT_EQ(MainModulo::NumeroConZeri(caso.numero, caso.larghezza, QStringLiteral("0")),
            QString::fromLatin1(caso.atteso))
            << caso.numero << " " << caso.larghezza;
    // An empty fill string or a negative width throws std::invalid_argument instead of returning
    // text.
    EXPECT_THROW(MainModulo::NumeroConZeri(1, 5, QString()), std::invalid_argument);
    EXPECT_THROW(MainModulo::NumeroConZeri(1, -1, QStringLiteral("0")), std::invalid_argument);
}

TEST(Stringhe, CleaningTypedText)
{
    // The outer spaces, the hyphen and the accented letter are all dropped, and letters are
    // upper-cased. With the flag true the inner space goes too, so the result is "ABC12" rather
    // than "ABC 12".
    const QString digitato = QStringLiteral("  ab-c 12è ");
    EXPECT_EQ(qoGestioneStringhe::SoloAlfanumerici(digitato, false), QStringLiteral("ABC 12"));
    EXPECT_EQ(qoGestioneStringhe::SoloAlfanumerici(digitato, true), QStringLiteral("ABC12"));
    // Inner runs of spaces are kept as typed, while the quote and the semicolon are removed.
    EXPECT_EQ(qoGestioneStringhe::SoloAlfanumerici(QStringLiteral("a  b'; DROP"), false), QStringLiteral("A  B DROP"));

    // Text longer than the width keeps its right-most characters, so "ABC" at width 2 gives "BC".
    EXPECT_EQ(qoGestioneStringhe::RiempiSinistra(QStringLiteral("ABC"), 2, QStringLiteral("x")), QStringLiteral("BC"));
    EXPECT_EQ(qoGestioneStringhe::RiempiSinistra(QStringLiteral("7"), 3, QStringLiteral("0")), QStringLiteral("007"));

    // An empty string counts as all digits. Arabic-Indic digits are refused, so only ASCII 0-9
    // pass.
    EXPECT_TRUE(qoGestioneStringhe::SoloCifre(QString()));
    EXPECT_TRUE(qoGestioneStringhe::SoloCifre(QStringLiteral("0123456789")));
    EXPECT_FALSE(qoGestioneStringhe::SoloCifre(QStringLiteral("12a")));
    EXPECT_FALSE(qoGestioneStringhe::SoloCifre(QStringLiteral("١٢")));
}

TEST(Stringhe, AligningACodeWritesTheCleanedCodeBack)
{
    // Each case holds the returned text and the value left in the caller's variable. " 12 " is
    // trimmed to "12" and right-aligned to "   12". "a1" is upper-cased but not padded. "1234567"
    // returns its last five digits, yet the variable keeps all seven.
    const struct
    {
        const char* codice;
        int larghezza;
        const char* risultato;
        const char* variabile;
    } casi[] = {
        {" 12 ", 5, "   12", "12"},
        {"a1", 5, "A1", "A1"},
        {"1234567", 5, "34567", "1234567"},
        {"   ", 5, "", ""},
    };
    for (const auto& caso : casi) {
        QString codice = QString::fromLatin1(caso.codice);
        EXPECT_EQ(qoGestioneStringhe::AllineaCodice(codice, caso.larghezza), QString::fromLatin1(caso.risultato))
            << caso.codice;
        EXPECT_EQ(codice, QString::fromLatin1(caso.variabile)) << caso.codice;
    }
}

TEST(Stringhe, FindingFilesNeverFails)
{
    // QTemporaryDir deletes the folder and everything in it when the test ends. Inside it the test
    // makes one subfolder and one empty file.
    QTemporaryDir cartella;
    QDir(cartella.path()).mkdir(QStringLiteral("Allegati"));
    QFile(cartella.filePath(QStringLiteral("Protocollo12"))).open(QIODevice::WriteOnly);
    const QString base = cartella.path() + u'/';
    using qoGestioneStringhe::DirProtetta;
    using qoGestioneStringhe::kAttributoCartella;

    // A trailing slash still finds the folder, but attribute 0 does not match a folder. Name
    // patterns ignore case, and ? stands for one character. A missing folder, a pattern with no
    // match or an empty path all give an empty string rather than an error.
    EXPECT_EQ(DirProtetta(base + QStringLiteral("Allegati"), kAttributoCartella), QStringLiteral("Allegati"));
    EXPECT_EQ(DirProtetta(base + QStringLiteral("Allegati/"), kAttributoCartella), QStringLiteral("Allegati"));
    EXPECT_EQ(DirProtetta(base + QStringLiteral("Allegati"), 0), QString());
    EXPECT_EQ(DirProtetta(base + QStringLiteral("Manca"), kAttributoCartella), QString());
    EXPECT_EQ(DirProtetta(base + QStringLiteral("protocollo*.*"), 0), QStringLiteral("Protocollo12"));
    EXPECT_EQ(DirProtetta(base + QStringLiteral("Protocollo1?"), 0), QStringLiteral("Protocollo12"));
    EXPECT_EQ(DirProtetta(base + QStringLiteral("*.pdf"), 0), QString());
    EXPECT_EQ(DirProtetta(QStringLiteral("/nessuna/cartella/*.*"), 0), QString());
    EXPECT_EQ(DirProtetta(QString(), 0), QString());
}

TEST(Stringhe, ShortDatesFollowTheSystemOrItalyWhenNoLanguageIsSet)
{
    // With the C locale the expected order is day/month/year, joined by slashes.
    const QDate data(2026, 12, 15);
    EXPECT_EQ(qoGestioneStringhe::DataBreve(data, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("15.12.26"));
    EXPECT_EQ(qoGestioneStringhe::DataBreve(data, QLocale::c()), QStringLiteral("15/12/26"));
}

} // namespace
