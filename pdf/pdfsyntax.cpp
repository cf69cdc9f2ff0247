/*
 * Turns values into the text of a PDF file: numbers through std::to_chars, literal strings by
 * escaping, names by a character check, UTF-8 text by decoding each character and mapping it to
 * one Windows-1252 byte, and binary data into ASCII85 groups. The functions keep no state; only
 * ToWindows1252 relies on others, the two helpers in the unnamed namespace.
 */
#include "pdf/pdfsyntax.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace pdf {

std::string FormatReal(double value, int decimals)
{
    // NaN and infinity are refused before to_chars, which would otherwise print "nan" or "inf"
    // where an operand belongs.
    if (!std::isfinite(value))
        throw std::domain_error("a PDF number must be finite");
    // to_chars rounds the exact binary value and breaks exact ties to the even digit; it never
    // looks at the locale, so an Italian decimal comma cannot slip into an operator.
    std::array<char, 400> buffer{};
    // The widest finite double written in fixed notation has 309 digits before the point, which
    // the 400 bytes must hold along with the sign, the point and the decimals.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    std::string text(buffer.data(), result.ptr);
    // Zeros are cut only after a point, so "100" keeps its zeros while "2.500" becomes "2.5" and
    // "3.000" becomes "3." and then "3".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    // A small negative value keeps its sign through rounding: -0.0004 with 3 decimals prints
    // "-0.000", the trimming leaves "-0", and it becomes "0" here.
    if (text == "-0")
        text = "0";
    return text;
}

std::string EscapePdfString(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // Only the three characters that would end or unbalance the string get a backslash; every
    // other byte, control codes included, passes through unchanged, so "a(b)" becomes "a\(b\)".
    for (const char c : text) {
        if (c == '\\' || c == '(' || c == ')')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

bool IsValidPdfName(std::string_view name)
{
    if (name.empty())
        return false;
    for (const char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                             || c == '.' || c == '_' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

namespace {

// The characters of codes 0x80 to 0x9F in Windows-1252; 0 marks the five codes it leaves unassigned.
// Every other code stands for the Unicode character of the same number.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char Windows1252Byte(char32_t character)
{
    // Below 0x80 and from 0xA0 to 0xFF the byte equals the code point, so U+00E9 becomes byte
    // 0xE9; only 0x80 to 0x9F and values above 0xFF reach the table search.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<char>(character);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        // A match at index i gives byte 0x80 + i; the check keeps the zero entries, the unassigned
        // codes, from ever matching.
        if (kHighControls[i] == character && character != 0)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

// Decodes one UTF-8 character at `pos`, moving `pos` past it; an invalid sequence gives
// U+FFFD and moves one byte on.
char32_t NextCodePoint(std::string_view text, std::size_t& pos)
{
    constexpr char32_t invalid = 0xFFFD;
    // The caller guarantees pos < text.size().
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t lowest = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // `lowest` is the smallest code point that needs this many bytes, used below to refuse longer
    // encodings than necessary.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, lowest = 0x10000;
    } else {
        ++pos;
        return invalid;
    }
    // A sequence cut off by the end of the text is invalid.
    if (pos + length > text.size()) {
        ++pos;
        return invalid;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return invalid;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Refuses overlong forms (C0 80 decodes to 0, below 0x80), code points past U+10FFFF and the
    // UTF-16 surrogate range.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++pos;
        return invalid;
    }
    pos += length;
    return code;
}

} // namespace

std::string ToWindows1252(std::string_view utf8)
{
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();)
        bytes += Windows1252Byte(NextCodePoint(utf8, pos));
    return bytes;
}

std::string EncodeAscii85Bytes(std::span<const std::uint8_t> bytes)
{
    std::string text;
    text.reserve((bytes.size() + 3) / 4 * 5 + 2);
    // Each group packs up to four bytes big-endian, the last one padded with zero bytes.
    for (std::size_t start = 0; start < bytes.size(); start += 4) {
        const std::size_t count = std::min<std::size_t>(4, bytes.size() - start);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 4; ++i)
            group = (group << 8) | (i < count ? bytes[start + i] : 0u);
        // "z" stands only for a full group of four zero bytes; a short zero group is still written
        // in digits.
        if (group == 0 && count == 4) {
            text += 'z';
            continue;
        }
        std::array<char, 5> digits{};
        // The digits fill from the right, so the most significant base-85 digit ends up first.
        for (std::size_t i = digits.size(); i-- > 0;) {
            digits[i] = static_cast<char>('!' + group % 85);
            group /= 85;
        }
        // A group of `count` real bytes needs count + 1 digits; a one-byte 0x00 group gives "!!".
        // Empty input gives just "~>".
        text.append(digits.data(), count + 1);
    }
    text += "~>";
    return text;
}

} // namespace pdf
