#pragma once

// The PDF syntax that the whole writer shares: numbers, literal strings,
// names, the Windows-1252 text of a line and the ASCII85 encoding of binary data.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pdf {

// The text of a number in a PDF file: rounded to `decimals` places (a value exactly halfway goes
// to the even digit), without trailing zeros or a point for a whole number, "-" only before a
// value that stays negative after rounding, and "." whatever the locale.
// Throws std::domain_error for NaN or infinity, which no PDF operand can hold.
std::string FormatReal(double value, int decimals = 3);

// Makes a text safe inside a PDF literal string: "\" becomes "\\", "(" becomes "\(", ")" becomes "\)".
std::string EscapePdfString(std::string_view text);

// True when `name` can be written after "/" as a PDF name without escapes: one or more ASCII
// letters, digits, ".", "_" or "-".
bool IsValidPdfName(std::string_view name);

// The Windows-1252 bytes of a UTF-8 text, one byte per character; a character the code page
// cannot hold, and each byte of an invalid UTF-8 sequence, becomes "?".
std::string ToWindows1252(std::string_view utf8);

// The ASCII85 text of `bytes` as the ASCII85Decode filter reads it, without "<~" and ending with "~>".
std::string EncodeAscii85Bytes(std::span<const std::uint8_t> bytes);

} // namespace pdf
