/*
 * Parses and formats amounts stored as a signed 64-bit count scaled to four decimal places. The
 * comma is the decimal separator, and a dot separates the thousands. Parsing rounds and checks for
 * overflow, and each formatter works on the magnitude with the sign added at the end.
 */
#include "framework/importo.h"

#include <limits>

namespace {

// The digits of a whole number, with "." every three digits when `migliaia`.
QString Intero(std::uint64_t n, bool migliaia)
{
    QString cifre = QString::number(n);
    if (migliaia) {
        // Inserted from the right: 1234567 becomes "1.234.567".
        for (qsizetype i = cifre.size() - 3; i > 0; i -= 3)
            cifre.insert(i, u'.');
    }
    return cifre;
}

std::uint64_t Assoluto(std::int64_t n)
{
    // Negating in unsigned arithmetic gives the magnitude of the most negative value without
    // overflow.
    return n < 0 ? std::uint64_t(0) - std::uint64_t(n) : std::uint64_t(n);
}

} // namespace

std::optional<Importo> Importo::DaTesto(const QString& testo)
{
    const QString t = testo.trimmed();
    qsizetype i = 0;
    bool negativo = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negativo = t[i++] == u'-';
    constexpr std::uint64_t kLimite = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    std::uint64_t intero = 0;
    int cifreIntere = 0;
    // Dots are skipped wherever they appear, so "1.2.3" reads as 123. The integer part is checked
    // against the limit before it is scaled.
    for (; i < t.size() && t[i] != u','; ++i) {
        if (t[i] == u'.')
            continue; // thousands separator
        if (!t[i].isDigit())
            return std::nullopt;
        intero = intero * 10 + std::uint64_t(t[i].digitValue());
        if (intero > kLimite / kScala)
            return std::nullopt;
        ++cifreIntere;
    }
    std::uint64_t frazione = 0;
    int cifreDecimali = 0;
    bool arrotonda = false;
    if (i < t.size()) {
        for (++i; i < t.size(); ++i) {
            if (!t[i].isDigit())
                return std::nullopt;
            // The fifth decimal only decides rounding, half up on the magnitude, and later digits
            // are ignored: "0,12345" gives 1235.
            if (cifreDecimali < 4)
                frazione = frazione * 10 + std::uint64_t(t[i].digitValue());
            else if (cifreDecimali == 4)
                arrotonda = t[i].digitValue() >= 5;
            ++cifreDecimali;
        }
    }
    // Rejects empty text, a lone sign and a lone comma.
    if (cifreIntere + cifreDecimali == 0)
        return std::nullopt;
    for (int d = cifreDecimali; d < 4; ++d)
        frazione *= 10;
    const std::uint64_t totale = intero * std::uint64_t(kScala) + frazione + (arrotonda ? 1 : 0);
    // Rounding can push an in-range integer part past the limit.
    if (totale > kLimite)
        return std::nullopt;
    return Importo(negativo ? -std::int64_t(totale) : std::int64_t(totale));
}

QString Importo::FormatoGenerale() const
{
    const std::uint64_t a = Assoluto(m_n);
    QString testo = Intero(a / kScala, false);
    if (const std::uint64_t frazione = a % kScala) {
        QString decimali = QString::number(frazione).rightJustified(4, u'0');
        // Trailing zeros are trimmed: 15000 shows as "1,5".
        while (decimali.endsWith(u'0'))
            decimali.chop(1);
        testo += u',' + decimali;
    }
    return m_n < 0 ? u'-' + testo : testo;
}

int Importo::Decimali() const
{
    const QString testo = FormatoGenerale();
    const qsizetype virgola = testo.indexOf(u',');
    return virgola < 0 ? 0 : int(testo.size() - virgola - 1);
}

QString Importo::Formatta(int decimali) const
{
    decimali = qBound(0, decimali, 4);
    std::uint64_t divisore = 1;
    for (int d = decimali; d < 4; ++d)
        divisore *= 10;
    // Rounded half away from zero to the decimals shown.
    const std::uint64_t unita = (Assoluto(m_n) + divisore / 2) / divisore;
    std::uint64_t scala = 1;
    for (int d = 0; d < decimali; ++d)
        scala *= 10;
    QString testo = Intero(unita / scala, true);
    if (decimali > 0)
        testo += u',' + QString::number(unita % scala).rightJustified(decimali, u'0');
    // A negative amount that rounds to zero shows without a minus sign.
    return m_n < 0 && unita != 0 ? u'-' + testo : testo;
}
