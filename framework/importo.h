#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// A fixed-point amount with four decimals (a 64-bit count of ten-thousandths), as the grid cells
// keep their numeric values, and its texts in the Italian way whatever the machine's locale:
// "," before the decimals, "." between thousands.
class Importo
{
public:
    static constexpr std::int64_t kScala = 10000;

    constexpr Importo() = default;
    static constexpr Importo DaDecimillesimi(std::int64_t n) { return Importo(n); }

    constexpr std::int64_t decimillesimi() const { return m_n; }
    constexpr bool zero() const { return m_n == 0; }
    friend constexpr bool operator==(Importo, Importo) = default;

    // An Italian number text ("-1.234,5", "5,75", "12"); blanks around it are allowed, an empty
    // text is nothing. Decimals beyond the fourth are rounded half away from zero. Nothing for a
    // text that is not a number or does not fit.
    static std::optional<Importo> DaTesto(const QString& testo);

    // General number format, without thousands separators: "5,75", "1234", "-0,5".
    QString FormatoGenerale() const;
    // The decimals the general number format shows (0 to 4).
    int Decimali() const;
    // The patterns "#,##0" and "#,##0." + one "0" per decimal: "1.234", "1.234,00".
    QString Formatta(int decimali) const;

private:
    explicit constexpr Importo(std::int64_t n)
        : m_n(n)
    {
    }

    std::int64_t m_n = 0;
};
