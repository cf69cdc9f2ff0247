/*
 * One function-local list holds the folder table for all three functions. It is made on first use.
 * Percorso reads and writes it and grows it on demand; AzzeraPercorsi empties it.
 */
#include "core/percorsi.h"

#include <QStringList>

#include <stdexcept>

namespace qoSistema {
namespace {

QStringList& aPercorsi()
{
    static QStringList tabella;
    return tabella;
}

} // namespace

QString Percorso(int nIndicePercorso, const QString& cValore)
{
    if (nIndicePercorso < 0) {
        if (!cValore.isEmpty())
            throw std::out_of_range("folder table index " + std::to_string(nIndicePercorso));
        return {};
    }
    QStringList& tabella = aPercorsi();
    if (nIndicePercorso >= tabella.size())
        tabella.resize(nIndicePercorso + 1);
    QString precedente = tabella[nIndicePercorso];
    if (!cValore.isEmpty())
        tabella[nIndicePercorso] = cValore;
    return precedente;
}

int NumeroPercorsi()
{
    return static_cast<int>(aPercorsi().size());
}

void AzzeraPercorsi()
{
    aPercorsi().clear();
}

} // namespace qoSistema
