/*
 * Implements compareText as a two-level comparison of UTF-8 text. Each code point gets a primary
 * key, which is case folded and reduced through canonical decomposition to its first character, so
 * accents drop. It also gets a secondary key, which is only case folded. The first primary
 * difference decides. The first secondary difference counts only when every primary is equal and
 * both texts end together. Keys below 0x250 are computed once into a static table.
 */
#include "platform/db/collation.h"

#include <QChar>
#include <QString>
#include <array>
#include <cstdint>

namespace db {

namespace {

// Decodes one UTF-8 code point at `at` and moves past it; malformed bytes stand for themselves.
char32_t nextCodePoint(std::string_view text, std::size_t& at)
{
    const auto byte = static_cast<unsigned char>(text[at++]);
    if (byte < 0x80)
        return byte;
    // The lead byte sets the continuation count. For 0xC3 0xA8: extra = 1 and 0xC3 & 0x1F = 3,
    // giving (3 << 6) | 0x28 = 0xE8. A stray continuation byte gets no extra bytes.
    int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    char32_t code = byte & (0x3F >> extra);
    for (; extra > 0 && at < text.size(); --extra) {
        const auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xC0) != 0x80)
            break;
        code = (code << 6) | (next & 0x3F);
        ++at;
    }
    return code;
}

struct Keys {
    char32_t primary;   // case folded, accents removed
    char32_t secondary; // case folded
};

Keys computeKeys(char32_t code)
{
    char32_t base = code;
    if (code <= 0xFFFF) {
        QChar ch{char16_t(code)};
        // U+00E8 decomposes to 'e' plus a combining grave, so its primary is that of 'e'.
        while (ch.decompositionTag() == QChar::Canonical) {
            const QString parts = ch.decomposition();
            if (parts.isEmpty())
                break;
            ch = parts.front();
        }
        base = ch.unicode();
    }
    return {QChar::toCaseFolded(base), QChar::toCaseFolded(code)};
}

// Latin letters cover nearly every text of the program: their keys come from a table.
constexpr char32_t tableSize = 0x250;
const std::array<Keys, tableSize>& keyTable()
{
    static const auto table = [] {
        std::array<Keys, tableSize> keys{};
        for (char32_t code = 0; code < tableSize; ++code)
            keys[code] = computeKeys(code);
        return keys;
    }();
    return table;
}

Keys keysOf(char32_t code, const std::array<Keys, tableSize>& table)
{
    return code < tableSize ? table[code] : computeKeys(code);
}

} // namespace

int compareText(std::string_view left, std::string_view right)
{
    const auto& table = keyTable();
    std::size_t i = 0;
    std::size_t j = 0;
    int secondary = 0;
    while (i < left.size() && j < right.size()) {
        const auto a = static_cast<unsigned char>(left[i]);
        const auto b = static_cast<unsigned char>(right[j]);
        // ASCII pairs skip decoding. Their secondary key equals their primary, so only the primary
        // needs comparing.
        if (a < 0x80 && b < 0x80) {
            ++i;
            ++j;
            const Keys ka = table[a];
            const Keys kb = table[b];
            if (ka.primary != kb.primary)
                return ka.primary < kb.primary ? -1 : 1;
            continue;
        }
        const Keys ka = keysOf(nextCodePoint(left, i), table);
        const Keys kb = keysOf(nextCodePoint(right, j), table);
        if (ka.primary != kb.primary)
            return ka.primary < kb.primary ? -1 : 1;
        if (secondary == 0 && ka.secondary != kb.secondary)
            secondary = ka.secondary < kb.secondary ? -1 : 1;
    }
    // A prefix of the other text sorts first, whatever secondary difference was seen.
    if (i < left.size())
        return 1;
    if (j < right.size())
        return -1;
    return secondary;
}

} // namespace db
