/*
 * Returns the program's version from the PELVORA_VERSIONE text fixed at build time. It also turns
 * a version text into a fixed-width form whose plain text order follows the numeric order of its
 * first three parts.
 */
#include "core/versione.h"

#include <QStringList>

#include <stdexcept>

namespace MainModulo {

QString VersioneProgramma()
{
    return QStringLiteral(PELVORA_VERSIONE);
}

QString VersioneConfrontabile(QString& cVersione)
{
    if (cVersione.isEmpty())
        cVersione = VersioneProgramma();
    const QStringList parti = cVersione.split(QLatin1Char('.'));
    if (parti.size() < 3)
        throw std::invalid_argument("version '" + cVersione.toStdString() + "' has fewer than three parts");
    QString confrontabile;
    for (qsizetype i = 0; i < 3; ++i) {
        bool numero = false;
        // Spaces around a part are accepted: "1. 11 .41" reads as 1, 11 and 41.
        const qlonglong valore = parti[i].trimmed().toLongLong(&numero);
        if (!numero)
            throw std::invalid_argument("version '" + cVersione.toStdString() + "' has a part that is not a number");
        if (valore < 0)
            confrontabile += QLatin1Char('-');
        // Padding never cuts: -3 gives "-0003", while 12345 keeps all five digits.
        confrontabile += QString::number(qAbs(valore)).rightJustified(4, QLatin1Char('0'));
    }
    return confrontabile;
}

} // namespace MainModulo
