/*
 * Checks the helpers that turn values into PDF syntax: number formatting, literal string escaping,
 * name checks, conversion from UTF-8 to Windows-1252 and ASCII85 encoding. The number cases run
 * twice, once under the default locale and once under an Italian one whose decimal separator is a
 * comma, to show the output always uses a point.
 */
#include "pdf/pdfsyntax.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <locale>
#include <vector>

using namespace pdf;

namespace {

// Three decimals with trailing zeros dropped; exact halfway values go to the even digit (0.0625 to
// 0.062, 0.1875 to 0.188), -0.0004 gives "0" and not "-0", and float inputs such as 595.2f still
// print as the short decimal.
const std::vector<std::pair<double, std::string>> kRealCases = {
    {0, "0"},           {-0.0004, "0"},        {0.0625, "0.062"},     {0.1875, "0.188"}, {12, "12"},
    {28.3464, "28.346"}, {28.3464f, "28.346"}, {-12.5, "-12.5"},      {0.5, "0.5"},      {-0.25, "-0.25"},
    {595.2f, "595.2"},   {1190.5, "1190.5"},   {1000000, "1000000"},  {-0.0006, "-0.001"}};

void ExpectRealCases()
{
    for (const auto& [value, text] : kRealCases)
        EXPECT_EQ(FormatReal(value, 3), text) << value;
}

} // namespace

TEST(FormatRealTest, RoundsToThreeDecimalsInShortestForm)
{
    ExpectRealCases();
}

TEST(FormatRealTest, WritesAPointUnderAnItalianLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // Both the C locale and the C++ global locale are switched, since a formatter could read
    // either, and both are restored afterwards; a machine without the locale stops the test here,
    // before anything has changed.
    ASSERT_NE(std::setlocale(LC_ALL, "it_IT.UTF-8"), nullptr) << "the it_IT.UTF-8 locale is missing";
    const std::locale previousGlobal = std::locale::global(std::locale("it_IT.UTF-8"));
    ExpectRealCases();
    std::locale::global(previousGlobal);
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(FormatRealTest, RefusesValuesThatAreNotNumbers)
{
    EXPECT_THROW(FormatReal(std::nan("")), std::domain_error);
    EXPECT_THROW(FormatReal(std::numeric_limits<double>::infinity()), std::domain_error);
}

TEST(EscapePdfStringTest, EscapesBackslashAndParenthesesOnly)
{
    EXPECT_EQ(EscapePdfString("a(b)\\c"), "a\\(b\\)\\\\c");
    EXPECT_EQ(EscapePdfString("(senza titolo)"), "\\(senza titolo\\)");
    // Angle brackets and % need no escape inside a literal string, and the UTF-8 bytes of the
    // accented letter pass through untouched.
    EXPECT_EQ(EscapePdfString("Città <x> %"), "Città <x> %");
}

TEST(PdfNameTest, AcceptsOnlyPlainNames)
{
    for (const char* name : {"Img1", "F1", "Logo.v2", "a_b-c"})
        EXPECT_TRUE(IsValidPdfName(name)) << name;
    // In PDF names '#' starts a hex escape, and the other rejected names hold a space, a delimiter
    // or a non-ASCII letter.
    for (const char* name : {"", "Img 1", "a/b", "x(y)", "F1>", "Città", "a#20", "[F]"})
        EXPECT_FALSE(IsValidPdfName(name)) << name;
}

TEST(Windows1252Test, MapsUtf8ToOneBytePerCharacter)
{
    EXPECT_EQ(ToWindows1252("Città"), "Citt\xE0");
    EXPECT_EQ(ToWindows1252("€ “x” Ÿ"), "\x80 \x93x\x94 \x9F");
    // A character the code page lacks becomes one '?', while malformed UTF-8 gives one '?' per
    // byte, as the cut, overlong and surrogate cases below show.
    EXPECT_EQ(ToWindows1252("漢字"), "??");           // outside the code page
    EXPECT_EQ(ToWindows1252("\xC2\x81"), "?");          // U+0081, unassigned in the code page
    EXPECT_EQ(ToWindows1252("a\xC3"), "a?");            // cut sequence
    EXPECT_EQ(ToWindows1252("\xC0\xAF"), "??");         // overlong form
    EXPECT_EQ(ToWindows1252("\xED\xA0\x80"), "???");    // surrogate
}

TEST(Ascii85Test, EncodesLikeTheAscii85DecodeFilter)
{
    // Every result ends with the "~>" marker and has no "<~" prefix; only a full group of four
    // zero bytes becomes "z", so {0,0,0} gives "!!!!", and a final group of n bytes gives n+1
    // characters, as {1} gives "!<" and the five-byte cases add two.
    const std::vector<std::pair<std::vector<std::uint8_t>, std::string>> cases = {
        {{}, "~>"},
        {{0, 0, 0, 0}, "z~>"},
        {{1}, "!<~>"},
        {{'M', 'a', 'n', ' '}, "9jqo^~>"},
        {{'s', 'u', 'r', 'e', '.'}, "F*2M7/c~>"},
        {{0, 0, 0, 0, 0}, "z!!~>"},
        {{0, 0, 0}, "!!!!~>"},
        {{255, 255, 255, 255}, "s8W-!~>"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(EncodeAscii85Bytes(bytes), text) << text;
}
