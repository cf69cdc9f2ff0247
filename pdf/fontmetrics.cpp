/*
 * Builds the font descriptor and width table for the four standard PDF fonts in each of their four
 * styles. Each public Fill function hands makeMetrics a family name, its table of four descriptors
 * and one width table per style. makeMetrics checks the style, derives BaseFont, FirstChar and the
 * descriptor text, and places the widths so that they end at code 255.
 */
#include "pdf/fontmetrics.h"

#include "pdf/fontmetrics_tables.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace pdf {
namespace {

using namespace fontmetrics_tables;

constexpr std::size_t kStyleCount = 4;
// Indexed by style number 0 to 3, and appended to the family name to form BaseFont, for example
// "Arial,BoldItalic".
constexpr std::array<const char *, kStyleCount> kStyleSuffixes = {"", ",Bold", ",Italic", ",BoldItalic"};

// The numbers of a font descriptor; StemV and StemH are always equal.
struct DescriptorValues {
    int flags;
    std::array<int, 4> fontBBox;
    int missingWidth;
    int stem;
    int italicAngle;
    int capHeight;
    int xHeight;
    int ascent;
    int descent;
    int leading;
    int maxWidth;
    int avgWidth;
};
using StyleDescriptors = std::array<DescriptorValues, kStyleCount>;

// By style: regular, bold, italic, bold italic. The odd values (Times bold 1201/1001, Symbol regular 601,
// Arial regular -221) are those of the Windows fonts and are kept as they are.
constexpr StyleDescriptors kCourierNewDescriptors = {{
    {34, {-250, -300, 720, 1000}, 600, 109, 0, 833, 417, 833, -300, 133, 600, 600},
    {16418, {-250, -300, 720, 1000}, 600, 191, 0, 833, 417, 833, -300, 133, 600, 600},
    {98, {-250, -300, 720, 1000}, 600, 109, -11, 833, 417, 833, -300, 133, 600, 600},
    {16482, {-250, -300, 720, 1000}, 600, 191, -11, 833, 417, 833, -300, 133, 600, 600},
}};
constexpr StyleDescriptors kTimesNewRomanDescriptors = {{
    {34, {-250, -216, 1200, 1000}, 333, 73, 0, 891, 446, 891, -216, 149, 1000, 401},
    {16418, {-250, -216, 1201, 1000}, 333, 136, 0, 891, 446, 891, -216, 149, 1001, 401},
    {98, {-250, -216, 1200, 1000}, 333, 73, -11, 891, 446, 891, -216, 149, 1000, 402},
    {16482, {-250, -216, 1200, 1000}, 333, 131, -11, 891, 446, 891, -216, 149, 1000, 412},
}};
constexpr StyleDescriptors kSymbolDescriptors = {{
    {6, {-250, -220, 1246, 1005}, 332, 109, 0, 1005, 503, 1005, -220, 225, 1038, 601},
    {16390, {-250, -220, 1246, 1005}, 332, 191, 0, 1005, 503, 1005, -220, 225, 1038, 600},
    {70, {-250, -220, 1246, 1005}, 332, 109, -11, 1005, 503, 1005, -220, 225, 1038, 600},
    {16454, {-250, -220, 1246, 1005}, 332, 191, -11, 1005, 503, 1005, -220, 225, 1038, 600},
}};
constexpr StyleDescriptors kArialDescriptors = {{
    {32, {-250, -221, 1190, 1000}, 272, 80, 0, 905, 453, 905, -212, 150, 992, 441},
    {16416, {-250, -212, 1120, 1000}, 311, 153, 0, 905, 453, 905, -212, 150, 933, 479},
    {96, {-250, -212, 1134, 1000}, 259, 80, -11, 905, 453, 905, -212, 150, 945, 441},
    {16480, {-250, -212, 1120, 1000}, 311, 153, -11, 905, 453, 905, -212, 150, 933, 479},
}};

// Courier New is monospaced: the table has 224 entries, one for each of the codes 32 to 255, all
// 600.
constexpr LatinWidths kCourierNewWidths = [] {
    LatinWidths widths{};
    widths.fill(600);
    return widths;
}();

// Produces the entries separated by single spaces, for example "/Flags 34 /FontBBox [-250 -300 720
// 1000] /MissingWidth 600 …", with StemV and StemH both taken from stem.
std::string formatDescriptor(const DescriptorValues &d)
{
    const auto n = [](int value) { return std::to_string(value); };
    const std::string bbox = n(d.fontBBox[0]) + ' ' + n(d.fontBBox[1]) + ' ' + n(d.fontBBox[2]) + ' ' + n(d.fontBBox[3]);
    const std::pair<const char *, std::string> entries[] = {
        {"/Flags", n(d.flags)},         {"/FontBBox", '[' + bbox + ']'}, {"/MissingWidth", n(d.missingWidth)},
        {"/StemV", n(d.stem)},          {"/StemH", n(d.stem)},           {"/ItalicAngle", n(d.italicAngle)},
        {"/CapHeight", n(d.capHeight)}, {"/XHeight", n(d.xHeight)},      {"/Ascent", n(d.ascent)},
        {"/Descent", n(d.descent)},     {"/Leading", n(d.leading)},      {"/MaxWidth", n(d.maxWidth)},
        {"/AvgWidth", n(d.avgWidth)},
    };
    std::string descriptor;
    for (const auto &[key, value] : entries) {
        if (!descriptor.empty())
            descriptor += ' ';
        descriptor.append(key).append(1, ' ').append(value);
    }
    return descriptor;
}

// N widths end at code 255, so the first code with a width is 256 - N.
template <std::size_t N>
FontMetrics makeMetrics(const char *family, std::int32_t style, const StyleDescriptors &descriptors,
                        const std::array<const std::array<std::int32_t, N> *, kStyleCount> &widthsByStyle)
{
    // A style outside 0 to 3 throws std::out_of_range with an Italian message before any table is
    // indexed.
    if (style < 0 || style >= static_cast<std::int32_t>(kStyleCount))
        throw std::out_of_range("Stile del carattere " + std::string(family) + " non valido: " +
                                std::to_string(style) + " (ammessi da 0 a 3)");
    const auto s = static_cast<std::size_t>(style);
    FontMetrics metrics;
    metrics.BaseFont = std::string(family) + kStyleSuffixes[s];
    // 224 widths give FirstChar 32; Symbol's 226 give FirstChar 30.
    metrics.FirstChar = static_cast<std::uint8_t>(256 - N);
    metrics.LastChar = 255;
    metrics.Descriptor = formatDescriptor(descriptors[s]);
    metrics.MissingWidth = descriptors[s].missingWidth;
    // Entries of Widths below FirstChar keep their initial value; those from FirstChar to 255 take
    // the style's table.
    std::copy(widthsByStyle[s]->begin(), widthsByStyle[s]->end(), metrics.Widths.begin() + metrics.FirstChar);
    return metrics;
}

} // namespace

FontMetrics FillCourierNewMetrics(std::int32_t style)
{
    return makeMetrics<224>("CourierNew", style, kCourierNewDescriptors,
                            {&kCourierNewWidths, &kCourierNewWidths, &kCourierNewWidths, &kCourierNewWidths});
}

FontMetrics FillTimesNewRomanMetrics(std::int32_t style)
{
    return makeMetrics<224>(
        "TimesNewRoman", style, kTimesNewRomanDescriptors,
        {&kTimesNewRomanRegular, &kTimesNewRomanBold, &kTimesNewRomanItalic, &kTimesNewRomanBoldItalic});
}

FontMetrics FillSymbolMetrics(std::int32_t style)
{
    // Symbol uses one width table for all four styles; only the descriptors differ by style.
    return makeMetrics<226>("Symbol", style, kSymbolDescriptors, {&kSymbol, &kSymbol, &kSymbol, &kSymbol});
}

// Arial italic and bold italic share the widths of regular and bold.
FontMetrics FillArialMetrics(std::int32_t style)
{
    return makeMetrics<224>("Arial", style, kArialDescriptors,
                            {&kArialRegular, &kArialBold, &kArialRegular, &kArialBold});
}

} // namespace pdf
