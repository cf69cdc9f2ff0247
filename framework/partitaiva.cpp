/*
 * Checks that a VAT number is eleven digits 0 to 9, with the digits at odd indices doubled and
 * reduced by 9, and a total that is a multiple of 10.
 */
#include "framework/partitaiva.h"

namespace QOVatCheck {

bool PartitaIvaValida(const QString& cTesto)
{
    if (cTesto.size() != 11)
        return false;
    int somma = 0;
    for (qsizetype i = 0; i < 11; ++i) {
        const QChar c = cTesto[i];
        if (c < u'0' || c > u'9')
            return false;
        int cifra = c.unicode() - u'0';
        if (i % 2 == 1) {
            cifra *= 2;
            if (cifra > 9)
                cifra -= 9;
        }
        somma += cifra;
    }
    return somma % 10 == 0;
}

} // namespace QOVatCheck
