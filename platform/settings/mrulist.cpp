/*
 * Keeps the recent list in a QStringList, newest at index 0, and maps menu numbers 1 to N onto
 * indexes 0 to N-1. Aggiungi is the only way entries come in, so its rules on duplicates and
 * length also hold for a list read back by Carica.
 */
#include "platform/settings/mrulist.h"

#include "platform/settings/registry.h"

namespace {

QString nomeValore(int numero)
{
    return QStringLiteral("MRU%1").arg(numero);
}

} // namespace

void QOMruList::ImpostaMaxVoci(int massimo)
{
    m_massimo = std::max(massimo, 1);
    while (m_voci.size() > m_massimo)
        m_voci.removeLast();
}

QString QOMruList::Voce(int numero) const
{
    return VoceValida(numero) ? m_voci.at(numero - 1) : QString();
}

QString QOMruList::TitoloVoce(int numero) const
{
    if (!VoceValida(numero))
        return {};
    return QStringLiteral("&%1 ").arg(numero) + Voce(numero);
}

void QOMruList::Aggiungi(const QString& voce)
{
    if (voce.trimmed().isEmpty())
        return;
    m_voci.removeIf([&](const QString& v) { return v.compare(voce, Qt::CaseInsensitive) == 0; });
    m_voci.prepend(voce);
    ImpostaMaxVoci(m_massimo);
}

void QOMruList::Carica(const QORegistry& chiave)
{
    m_voci.clear();
    // Read back from the oldest so that adding keeps the order and drops repeated entries.
    for (int numero = m_massimo; numero >= 1; --numero)
        Aggiungi(chiave.Valore(nomeValore(numero)));
}

bool QOMruList::Salva(QORegistry& chiave) const
{
    bool riuscito = true;
    // The write comes before && so that one failed value does not skip the later ones; the result
    // is false when any write failed.
    for (int numero = 1; numero <= m_massimo; ++numero)
        riuscito = chiave.ScriviValore(nomeValore(numero), Voce(numero)) && riuscito;
    return riuscito;
}
