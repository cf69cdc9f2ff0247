#pragma once

// The width lists of the built-in fonts, in thousandths of the em, one value per code from the font's first
// character to 255. pdf/fontmetrics_tables.cpp is written by tools/fontmetrics/generate: do not edit it.

#include <array>
#include <cstdint>

namespace pdf::fontmetrics_tables {

using LatinWidths = std::array<std::int32_t, 224>;  // codes 32 to 255
using SymbolWidths = std::array<std::int32_t, 226>; // codes 30 to 255

extern const LatinWidths kArialRegular; // Arial italic has the same widths
extern const LatinWidths kArialBold;    // Arial bold italic has the same widths
extern const LatinWidths kTimesNewRomanRegular;
extern const LatinWidths kTimesNewRomanBold;
extern const LatinWidths kTimesNewRomanItalic;
extern const LatinWidths kTimesNewRomanBoldItalic;
extern const SymbolWidths kSymbol; // every style

} // namespace pdf::fontmetrics_tables
