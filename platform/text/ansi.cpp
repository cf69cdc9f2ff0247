/*
 * Converts between bytes and UTF-16 one unit at a time. Bytes outside 0x80 to 0x9F are the
 * character with the same number, and bytes inside are looked up in kAlti, whose index is the byte
 * minus 0x80.
 */
#include "platform/text/ansi.h"

#include <array>

namespace ansi {
namespace {

// 0x80 to 0x9F: the only part of 1252 that differs from Latin-1.
constexpr std::array<char16_t, 32> kAlti = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QChar carattere(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kAlti[byte - 0x80]);
    return QChar(byte);
}

unsigned char byte(QChar carattere)
{
    const char16_t codice = carattere.unicode();
    if (codice < 0x80 || (codice >= 0xA0 && codice <= 0xFF))
        return static_cast<unsigned char>(codice);
    // A linear search of the 32 entries. A character found nowhere, such as one above U+00FF that
    // is not in the table, becomes '?', so codifica loses it.
    for (std::size_t i = 0; i < kAlti.size(); ++i) {
        if (kAlti[i] == codice)
            return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

QString decodifica(const QByteArray& testo)
{
    QString risultato;
    risultato.reserve(testo.size());
    for (const char c : testo)
        risultato.append(carattere(static_cast<unsigned char>(c)));
    return risultato;
}

QByteArray codifica(const QString& testo)
{
    QByteArray risultato;
    risultato.reserve(testo.size());
    for (const QChar c : testo)
        risultato.append(static_cast<char>(byte(c)));
    return risultato;
}

} // namespace ansi
