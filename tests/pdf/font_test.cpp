/*
 * Checks the font objects the writer puts in the file and how it measures text with loaded fonts.
 * Each test opens the writer on the fixture's file, loads fonts, and reads objects back from the
 * bytes that Finish returns once the file passes the structural checks. Object 4 is the resource
 * dictionary, and fonts take numbers from 5 on in loading order, with each TrueType font followed
 * by its descriptor.
 */
#include "pdftestsupport.h"

#include <functional>

using namespace pdftest;

namespace {

// The width lines of a font object: the lines between "/Widths [" and "] >>".
std::vector<std::string> WidthLines(const std::string& fontObject)
{
    // The 11 skipped bytes are "/Widths [" and its CR LF, so the first returned line is the first
    // width line.
    const std::size_t start = fontObject.find("/Widths [\r\n") + 11;
    return Lines(fontObject.substr(start, fontObject.find("] >>") - start));
}

} // namespace

TEST_F(PdfTest, TrueTypeFontObjectsCarryWidthsAndDescriptor)
{
    Writer.InitPDFFile(File);
    // Verdana is written with the Arial base font and descriptor, as objects 5 and 6 show.
    Writer.LoadFont("F1", "Verdana");
    // A leading space and mixed case still select Times New Roman, and style 1 adds ",Bold" to the
    // font and descriptor names.
    Writer.LoadFont("F2", " times New roman", 1);
    Writer.LoadFont("F3", "SYMBOL", 2);
    const std::string pdf = Finish();

    const std::string arial = ObjectText(pdf, 5);
    EXPECT_EQ(arial.substr(0, arial.find("\r\n")),
              "<< /Type /Font \r/Subtype /TrueType\r/Name /F1\r/BaseFont /Arial\r/FirstChar 32\r/LastChar 255\r"
              "/FontDescriptor 6 0 R\r/Encoding /WinAnsiEncoding\r/Widths [");
    const auto arialWidths = WidthLines(arial);
    // Codes 32 to 255 give 224 widths at 16 per line, hence 14 lines.
    ASSERT_EQ(arialWidths.size(), 14u);
    EXPECT_EQ(arialWidths.front(), "278 278 355 556 556 889 667 191 333 333 389 584 278 333 278 278 ");
    EXPECT_EQ(ObjectText(pdf, 6), "<<\r/Type /FontDescriptor\r/FontName /Arial\r/Flags 32 /FontBBox [-250 -221 1190 1000] "
                                  "/MissingWidth 272 /StemV 80 /StemH 80 /ItalicAngle 0 /CapHeight 905 /XHeight 453 "
                                  "/Ascent 905 /Descent -212 /Leading 150 /MaxWidth 992 /AvgWidth 441\r>>\r\n");

    EXPECT_NE(ObjectText(pdf, 7).find("/BaseFont /TimesNewRoman,Bold\r"), std::string::npos);
    EXPECT_NE(ObjectText(pdf, 7).find("/FontDescriptor 8 0 R\r"), std::string::npos);
    EXPECT_NE(ObjectText(pdf, 8).find("/FontName /TimesNewRoman,Bold\r"), std::string::npos);

    const std::string symbol = ObjectText(pdf, 9);
    EXPECT_NE(symbol.find("/BaseFont /Symbol,Italic\r/FirstChar 30\r/LastChar 255\r"), std::string::npos);
    EXPECT_NE(symbol.find("/Encoding /WinAnsiEncoding\r"), std::string::npos);
    const auto symbolWidths = WidthLines(symbol);
    // Symbol starts at code 30, so its 226 widths fill 14 lines of 16 and leave a last line with
    // the widths of codes 254 and 255.
    ASSERT_EQ(symbolWidths.size(), 15u);
    EXPECT_EQ(symbolWidths.back(), "494 600 ");
    // Each width is followed by one space, so a full line holds 16 spaces.
    for (std::size_t i = 0; i + 1 < symbolWidths.size(); ++i)
        EXPECT_EQ(std::count(symbolWidths[i].begin(), symbolWidths[i].end(), ' '), 16) << i;

    EXPECT_NE(ObjectText(pdf, 4).find("<<\r/Font <<\r/F1 5 0 R \r/F2 7 0 R \r/F3 9 0 R \r>>\r/ProcSet [/PDF /Text ]\r>>"),
              std::string::npos);
}

TEST_F(PdfTest, StandardFontsAreDeclaredByName)
{
    Writer.InitPDFFile(File);
    const std::vector<std::pair<int, std::string>> styles = {
        {0, "Helvetica"}, {1, "Helvetica,Bold"}, {2, "Helvetica,Italic"}, {3, "Helvetica,BoldItalic"}, {4, "Helvetica"}};
    // The space inside "Helve tica" is dropped, and style 4 falls back to plain Helvetica here,
    // where LoadFont refuses it.
    for (const auto& [style, name] : styles)
        Writer.LoadFontStandard("S" + std::to_string(style), "Helve tica", style);
    EXPECT_THROW(Writer.LoadFontStandard("S9", "Helvetica/Bold"), std::invalid_argument);
    const std::string pdf = Finish();
    // Standard fonts get one object each, with no descriptor, so the five land on objects 5 to 9.
    for (std::size_t i = 0; i < styles.size(); ++i)
        EXPECT_EQ(ObjectText(pdf, 5 + static_cast<int>(i)),
                  "<< /Type /Font /Subtype /Type1 /Name /S" + std::to_string(styles[i].first) + " /BaseFont /"
                      + styles[i].second + " /Encoding /WinAnsiEncoding >>\r\n");
}

TEST_F(PdfTest, FontStyleOutOfRangeWritesNothing)
{
    Writer.InitPDFFile(File);
    // A refused style leaves nothing behind: F1 measures 0, is absent from the resources, and F2
    // takes object 5.
    EXPECT_THROW(Writer.LoadFont("F1", "Arial", 4), std::out_of_range);
    EXPECT_THROW(Writer.LoadFont("F1", "Symbol", -1), std::out_of_range);
    EXPECT_EQ(Writer.Length("A", "F1", 10), 0);
    Writer.LoadFont("F2", "Courier New", 3);
    const std::string pdf = Finish();
    EXPECT_NE(ObjectText(pdf, 5).find("/Name /F2\r/BaseFont /CourierNew,BoldItalic\r"), std::string::npos);
    EXPECT_EQ(ObjectText(pdf, 4).find("/F1 "), std::string::npos);
}

TEST_F(PdfTest, LengthMeasuresWithWidthsSpacingAndScaling)
{
    Writer.InitPDFFile(File);
    Writer.LoadFont("F1", "Arial");
    Writer.LoadFont("F10", "Courier New");
    Writer.LoadFont("Sy", "Symbol");
    Writer.LoadFontStandard("H", "Helvetica");
    EXPECT_THROW(Writer.LoadFont("f1", "Times New Roman"), std::invalid_argument); // one name, one font
    EXPECT_THROW(Writer.LoadFontStandard("H", "Courier"), std::invalid_argument);
    struct Case {
        std::string Phrase;
        std::string Font;
        float Expected;
    };
    // At size 10 a length is the summed widths times 10/1000, so Courier New "AB" is 600 + 600 =
    // 1200, giving 12. A tab in Arial and code 29 in Symbol lie below FirstChar and measure as the
    // missing widths 272 and 332. A standard font or an unknown name measures 0, and names match
    // without regard to case.
    const std::vector<Case> cases = {
        {"AB", "F1", 13.34f},  {"AB", "f1", 13.34f},  {"AB", "F10", 12},   {"", "F1", 0},
        {"AB", "H", 0},        {"AB", "Nope", 0},     {"\t", "F1", 2.72f}, {"\x1D", "Sy", 3.32f},
        {"€", "F1", 5.56f},    {"漢", "F1", 5.56f},   {"è", "F1", 5.56f},
    };
    for (const auto& [phrase, font, expected] : cases)
        EXPECT_FLOAT_EQ(Writer.Length(phrase, font, 10), expected) << phrase << " in " << font;

    // Mode 2 turns the 13.34 of "AB" into 4.706, a ratio of about 2.835. Mode 0 restores the plain
    // numbers for the checks below.
    Writer.ScaleMode(2);
    EXPECT_NEAR(Writer.Length("AB", "F1", 10), 4.706f, 0.0005f);
    Writer.ScaleMode(0);

    const float plain = Writer.Length("a b c d", "F1", 10);
    // Spacing and scaling apply inside a page. "a b c d" has 3 spaces, so word spacing 2 adds 6.
    // Character spacing 1 adds 1 for each of its 7 characters, and scaling 50 halves the total.
    Writer.BeginPage();
    Writer.SetWordSpacing(2);
    EXPECT_FLOAT_EQ(Writer.Length("a b c d", "F1", 10), plain + 6);
    Writer.SetCharSpacing(1);
    EXPECT_FLOAT_EQ(Writer.Length("a b c d", "F1", 10), plain + 6 + 7);
    Writer.SetTextHorizontalScaling(50);
    EXPECT_FLOAT_EQ(Writer.Length("a b c d", "F1", 10), (plain + 6 + 7) / 2);
    Writer.EndPage();
    Writer.BeginPage(); // a new page starts from word spacing 0, character spacing 0, scaling 100
    EXPECT_FLOAT_EQ(Writer.Length("a b c d", "F1", 10), plain);
    Writer.EndPage();
    Finish();
}
