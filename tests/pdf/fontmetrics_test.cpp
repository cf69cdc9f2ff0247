/*
 * Checks the width and descriptor tables that each family's fill function returns for styles 0 to
 * 3. One table drives a record check per family and style: base font name, first character,
 * descriptor text and missing width. It also checks that widths are zero below the first character
 * and positive from there to 255. Further tables compare selected widths with known values per
 * style, and check which styles share a width table, Courier New's fixed pitch, and the
 * out_of_range refusal of any other style.
 */
#include "pdf/fontmetrics.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using pdf::FontMetrics;
using FillFunction = FontMetrics (*)(std::int32_t);

struct Family {
    const char *name;
    FillFunction fill;
};
// Each family appears once, for the check that feeds every fill function out-of-range styles.
const Family kFamilies[] = {
    {"Courier New", pdf::FillCourierNewMetrics},
    {"Times New Roman", pdf::FillTimesNewRomanMetrics},
    {"Symbol", pdf::FillSymbolMetrics},
    {"Arial", pdf::FillArialMetrics},
};

// The expected result of one fill call; missingWidth must also match the /MissingWidth inside
// descriptor.
struct RecordCase {
    FillFunction fill;
    std::int32_t style;
    const char *baseFont;
    int firstChar;
    int missingWidth;
    const char *descriptor;
};

// There is one entry per family and style, 16 in all. Styles 1 and 3 add 16384 to the regular or
// italic flags, for example 34 + 16384 = 16418 for Courier New bold. Styles 2 and 3 add 64 and
// give ItalicAngle -11. Symbol alone starts at code 30.
const RecordCase kRecords[] = {
    {pdf::FillCourierNewMetrics, 0, "CourierNew", 32, 600,
     "/Flags 34 /FontBBox [-250 -300 720 1000] /MissingWidth 600 /StemV 109 /StemH 109 /ItalicAngle 0 "
     "/CapHeight 833 /XHeight 417 /Ascent 833 /Descent -300 /Leading 133 /MaxWidth 600 /AvgWidth 600"},
    {pdf::FillCourierNewMetrics, 1, "CourierNew,Bold", 32, 600,
     "/Flags 16418 /FontBBox [-250 -300 720 1000] /MissingWidth 600 /StemV 191 /StemH 191 /ItalicAngle 0 "
     "/CapHeight 833 /XHeight 417 /Ascent 833 /Descent -300 /Leading 133 /MaxWidth 600 /AvgWidth 600"},
    {pdf::FillCourierNewMetrics, 2, "CourierNew,Italic", 32, 600,
     "/Flags 98 /FontBBox [-250 -300 720 1000] /MissingWidth 600 /StemV 109 /StemH 109 /ItalicAngle -11 "
     "/CapHeight 833 /XHeight 417 /Ascent 833 /Descent -300 /Leading 133 /MaxWidth 600 /AvgWidth 600"},
    {pdf::FillCourierNewMetrics, 3, "CourierNew,BoldItalic", 32, 600,
     "/Flags 16482 /FontBBox [-250 -300 720 1000] /MissingWidth 600 /StemV 191 /StemH 191 /ItalicAngle -11 "
     "/CapHeight 833 /XHeight 417 /Ascent 833 /Descent -300 /Leading 133 /MaxWidth 600 /AvgWidth 600"},
    {pdf::FillTimesNewRomanMetrics, 0, "TimesNewRoman", 32, 333,
     "/Flags 34 /FontBBox [-250 -216 1200 1000] /MissingWidth 333 /StemV 73 /StemH 73 /ItalicAngle 0 "
     "/CapHeight 891 /XHeight 446 /Ascent 891 /Descent -216 /Leading 149 /MaxWidth 1000 /AvgWidth 401"},
    {pdf::FillTimesNewRomanMetrics, 1, "TimesNewRoman,Bold", 32, 333,
     "/Flags 16418 /FontBBox [-250 -216 1201 1000] /MissingWidth 333 /StemV 136 /StemH 136 /ItalicAngle 0 "
     "/CapHeight 891 /XHeight 446 /Ascent 891 /Descent -216 /Leading 149 /MaxWidth 1001 /AvgWidth 401"},
    {pdf::FillTimesNewRomanMetrics, 2, "TimesNewRoman,Italic", 32, 333,
     "/Flags 98 /FontBBox [-250 -216 1200 1000] /MissingWidth 333 /StemV 73 /StemH 73 /ItalicAngle -11 "
     "/CapHeight 891 /XHeight 446 /Ascent 891 /Descent -216 /Leading 149 /MaxWidth 1000 /AvgWidth 402"},
    {pdf::FillTimesNewRomanMetrics, 3, "TimesNewRoman,BoldItalic", 32, 333,
     "/Flags 16482 /FontBBox [-250 -216 1200 1000] /MissingWidth 333 /StemV 131 /StemH 131 /ItalicAngle -11 "
     "/CapHeight 891 /XHeight 446 /Ascent 891 /Descent -216 /Leading 149 /MaxWidth 1000 /AvgWidth 412"},
    {pdf::FillSymbolMetrics, 0, "Symbol", 30, 332,
     "/Flags 6 /FontBBox [-250 -220 1246 1005] /MissingWidth 332 /StemV 109 /StemH 109 /ItalicAngle 0 "
     "/CapHeight 1005 /XHeight 503 /Ascent 1005 /Descent -220 /Leading 225 /MaxWidth 1038 /AvgWidth 601"},
    {pdf::FillSymbolMetrics, 1, "Symbol,Bold", 30, 332,
     "/Flags 16390 /FontBBox [-250 -220 1246 1005] /MissingWidth 332 /StemV 191 /StemH 191 /ItalicAngle 0 "
     "/CapHeight 1005 /XHeight 503 /Ascent 1005 /Descent -220 /Leading 225 /MaxWidth 1038 /AvgWidth 600"},
    {pdf::FillSymbolMetrics, 2, "Symbol,Italic", 30, 332,
     "/Flags 70 /FontBBox [-250 -220 1246 1005] /MissingWidth 332 /StemV 109 /StemH 109 /ItalicAngle -11 "
     "/CapHeight 1005 /XHeight 503 /Ascent 1005 /Descent -220 /Leading 225 /MaxWidth 1038 /AvgWidth 600"},
    {pdf::FillSymbolMetrics, 3, "Symbol,BoldItalic", 30, 332,
     "/Flags 16454 /FontBBox [-250 -220 1246 1005] /MissingWidth 332 /StemV 191 /StemH 191 /ItalicAngle -11 "
     "/CapHeight 1005 /XHeight 503 /Ascent 1005 /Descent -220 /Leading 225 /MaxWidth 1038 /AvgWidth 600"},
    {pdf::FillArialMetrics, 0, "Arial", 32, 272,
     "/Flags 32 /FontBBox [-250 -221 1190 1000] /MissingWidth 272 /StemV 80 /StemH 80 /ItalicAngle 0 "
     "/CapHeight 905 /XHeight 453 /Ascent 905 /Descent -212 /Leading 150 /MaxWidth 992 /AvgWidth 441"},
    {pdf::FillArialMetrics, 1, "Arial,Bold", 32, 311,
     "/Flags 16416 /FontBBox [-250 -212 1120 1000] /MissingWidth 311 /StemV 153 /StemH 153 /ItalicAngle 0 "
     "/CapHeight 905 /XHeight 453 /Ascent 905 /Descent -212 /Leading 150 /MaxWidth 933 /AvgWidth 479"},
    {pdf::FillArialMetrics, 2, "Arial,Italic", 32, 259,
     "/Flags 96 /FontBBox [-250 -212 1134 1000] /MissingWidth 259 /StemV 80 /StemH 80 /ItalicAngle -11 "
     "/CapHeight 905 /XHeight 453 /Ascent 905 /Descent -212 /Leading 150 /MaxWidth 945 /AvgWidth 441"},
    {pdf::FillArialMetrics, 3, "Arial,BoldItalic", 32, 311,
     "/Flags 16480 /FontBBox [-250 -212 1120 1000] /MissingWidth 311 /StemV 153 /StemH 153 /ItalicAngle -11 "
     "/CapHeight 905 /XHeight 453 /Ascent 905 /Descent -212 /Leading 150 /MaxWidth 933 /AvgWidth 479"},
};

// Reads the integer after "/MissingWidth " so the field can be tied to the descriptor text. A
// descriptor without the key gives -1, which never equals a positive width.
int descriptorMissingWidth(const std::string &descriptor)
{
    const std::string key = "/MissingWidth ";
    const auto at = descriptor.find(key);
    return at == std::string::npos ? -1 : std::stoi(descriptor.substr(at + key.size()));
}

TEST(FontMetrics, EveryFamilyAndStyleHasItsNameRangeAndDescriptor)
{
    for (const RecordCase &c : kRecords) {
        SCOPED_TRACE(c.baseFont);
        const FontMetrics m = c.fill(c.style);
        EXPECT_EQ(m.BaseFont, c.baseFont);
        EXPECT_EQ(m.FirstChar, c.firstChar);
        EXPECT_EQ(m.LastChar, 255);
        EXPECT_EQ(m.Descriptor, c.descriptor);
        EXPECT_EQ(m.MissingWidth, c.missingWidth);
        // Compares the field with the number written inside the descriptor text, so the two cannot
        // drift apart.
        EXPECT_EQ(m.MissingWidth, descriptorMissingWidth(m.Descriptor));
        // Codes below FirstChar lie outside the written width range and must hold 0.
        for (int code = 0; code < m.FirstChar; ++code)
            EXPECT_EQ(m.Widths[static_cast<std::size_t>(code)], 0) << "code " << code;
        for (int code = m.FirstChar; code <= 255; ++code)
            EXPECT_GT(m.Widths[static_cast<std::size_t>(code)], 0) << "code " << code;
    }
}

// Widths by style: Arial regular and italic, Arial bold and bold italic, then Times New Roman regular, bold,
// italic and bold italic.
struct LatinRow {
    // An inclusive code range whose codes all share the six widths of the row.
    int firstCode;
    int lastCode;
    std::array<int, 6> widths;
};
// Codes 127, 129, 141, 143, 144 and 157 share one width per style, and the no-break space matches
// the space.
const LatinRow kLatinRows[] = {
    {32, 32, {278, 278, 250, 250, 250, 250}},       // space
    {48, 57, {556, 556, 500, 500, 500, 500}},       // digits
    {65, 65, {667, 722, 722, 722, 611, 667}},       // A
    {87, 87, {944, 944, 944, 1000, 833, 889}},      // W
    {97, 97, {556, 556, 444, 500, 500, 500}},       // a
    {105, 105, {222, 278, 278, 278, 278, 278}},     // i
    {127, 127, {750, 750, 778, 778, 778, 778}},     // no character
    {128, 128, {556, 556, 500, 500, 500, 500}},     // euro sign
    {129, 129, {750, 750, 778, 778, 778, 778}},     // no character
    {141, 141, {750, 750, 778, 778, 778, 778}},     // no character
    {143, 144, {750, 750, 778, 778, 778, 778}},     // no character
    {157, 157, {750, 750, 778, 778, 778, 778}},     // no character
    {160, 160, {278, 278, 250, 250, 250, 250}},     // no-break space
    {224, 224, {556, 556, 444, 500, 500, 500}},     // a grave
    {232, 233, {556, 556, 444, 444, 444, 444}},     // e grave, e acute
    {236, 236, {278, 278, 278, 278, 278, 278}},     // i grave
    {242, 242, {556, 611, 500, 500, 500, 500}},     // o grave
    {249, 249, {556, 611, 500, 556, 500, 556}},     // u grave
};

TEST(FontMetrics, ArialAndTimesNewRomanHaveTheWindowsWidths)
{
    for (const LatinRow &row : kLatinRows) {
        for (int code = row.firstCode; code <= row.lastCode; ++code) {
            SCOPED_TRACE("code " + std::to_string(code));
            const auto c = static_cast<std::size_t>(code);
            // Columns 0 and 1 each serve two Arial styles, with italic reusing the regular widths
            // and bold italic the bold ones. Times New Roman has a column for each style.
            EXPECT_EQ(pdf::FillArialMetrics(0).Widths[c], row.widths[0]);
            EXPECT_EQ(pdf::FillArialMetrics(2).Widths[c], row.widths[0]);
            EXPECT_EQ(pdf::FillArialMetrics(1).Widths[c], row.widths[1]);
            EXPECT_EQ(pdf::FillArialMetrics(3).Widths[c], row.widths[1]);
            for (std::int32_t style = 0; style < 4; ++style)
                EXPECT_EQ(pdf::FillTimesNewRomanMetrics(style).Widths[c], row.widths[2 + style]) << "style " << style;
        }
    }
}

TEST(FontMetrics, ArialFirstWidthLineStartsAtTheSpace)
{
    // The same 16 widths, codes 32 to 47, that the font test expects on the first Arial width
    // line.
    const std::array<int, 16> expected = {278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278};
    const FontMetrics m = pdf::FillArialMetrics(0);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(m.Widths[32 + i], expected[i]) << "code " << 32 + i;
}

TEST(FontMetrics, ArialItalicStylesShareTheUprightWidths)
{
    EXPECT_EQ(pdf::FillArialMetrics(2).Widths, pdf::FillArialMetrics(0).Widths);
    EXPECT_EQ(pdf::FillArialMetrics(3).Widths, pdf::FillArialMetrics(1).Widths);
    // Guards against the pairings above passing only because every style returns one identical
    // table.
    EXPECT_NE(pdf::FillArialMetrics(1).Widths, pdf::FillArialMetrics(0).Widths);
}

TEST(FontMetrics, CourierNewIsFixedPitchInEveryStyle)
{
    // Covers all codes from 32 to 255 in all four styles. ASSERT_EQ ends the check at the first
    // mismatch instead of reporting hundreds of them.
    for (std::int32_t style = 0; style < 4; ++style)
        for (int code = 32; code <= 255; ++code)
            ASSERT_EQ(pdf::FillCourierNewMetrics(style).Widths[static_cast<std::size_t>(code)], 600)
                << "style " << style << " code " << code;
}

TEST(FontMetrics, SymbolHasTheStandardSymbolWidthsInEveryStyle)
{
    struct Row {
        int firstCode;
        int lastCode;
        int width;
    };
    // Codes 30 and 31 lie below the Latin families' first character, and 127 to 160 all measure
    // 600.
    const Row rows[] = {
        {30, 31, 600},   {32, 32, 250},  {48, 57, 500},   {65, 65, 722},   {87, 87, 768},  {97, 97, 631},
        {105, 105, 329}, {127, 160, 600}, {240, 240, 600}, {254, 254, 494}, {255, 255, 600},
    };
    for (std::int32_t style = 0; style < 4; ++style) {
        const FontMetrics m = pdf::FillSymbolMetrics(style);
        for (const Row &row : rows)
            for (int code = row.firstCode; code <= row.lastCode; ++code)
                EXPECT_EQ(m.Widths[static_cast<std::size_t>(code)], row.width) << "style " << style << " code " << code;
    }
    // The loop above checks only the listed codes, so this compares the whole bold table with the
    // regular one.
    EXPECT_EQ(pdf::FillSymbolMetrics(1).Widths, pdf::FillSymbolMetrics(0).Widths);
}

TEST(FontMetrics, StyleOutsideZeroToThreeIsRefusedByEveryFamily)
{
    for (const Family &family : kFamilies) {
        SCOPED_TRACE(family.name);
        // A style above 3, one below 0 and one far above 3 must each throw out_of_range.
        for (std::int32_t style : {4, -1, 1 << 30})
            EXPECT_THROW(family.fill(style), std::out_of_range) << "style " << style;
    }
}

} // namespace
