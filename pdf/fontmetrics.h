#pragma once

// Metrics of the PDF writer's four built-in TrueType families (Courier New, Times New Roman, Symbol, Arial), in
// four styles each. They are constants of the program: no font file is read.

#include <array>
#include <cstdint>
#include <string>

namespace pdf {

// The metrics of one font in one style: what the writer puts into a TrueType font object and its descriptor,
// and what it measures text with.
struct FontMetrics {
    // Name written after "/BaseFont /" and "/FontName /": the family, then ",Bold", ",Italic" or ",BoldItalic".
    std::string BaseFont;
    // Codes FirstChar..LastChar have widths (32..255; 30..255 for Symbol).
    std::uint8_t FirstChar = 0;
    std::uint8_t LastChar = 0;
    // The font descriptor entries from /Flags to /AvgWidth on one line, one blank between keys and values.
    std::string Descriptor;
    // Advance width by character code, in thousandths of the em. Codes below FirstChar hold 0 and are never
    // used; element 0 is there only so that a code indexes the array directly.
    std::array<std::int32_t, 256> Widths{};
    // Width of any code outside FirstChar..LastChar; equals /MissingWidth in Descriptor.
    std::int32_t MissingWidth = 0;
};

// Each returns a fresh record for the style: 0 regular, 1 bold, 2 italic, 3 bold italic.
// Throws std::out_of_range for any other style.
FontMetrics FillCourierNewMetrics(std::int32_t style);
FontMetrics FillTimesNewRomanMetrics(std::int32_t style);
FontMetrics FillSymbolMetrics(std::int32_t style);
FontMetrics FillArialMetrics(std::int32_t style);

} // namespace pdf
