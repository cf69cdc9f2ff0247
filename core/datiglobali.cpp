#include "core/datiglobali.h"

namespace mDittaInLinea {

DatoMancante::DatoMancante(const QString& chiave)
    : std::out_of_range("session value not set: " + chiave.toStdString())
{
}

const QVariant& DatiGlobali::Item(const QString& chiave) const
{
    const auto voce = m_valori.constFind(chiave.toCaseFolded());
    if (voce == m_valori.cend())
        throw DatoMancante(chiave);
    return voce->valore;
}

bool DatiGlobali::Contiene(const QString& chiave) const
{
    return m_valori.contains(chiave.toCaseFolded());
}

void DatiGlobali::Imposta(const QString& chiave, const QVariant& valore)
{
    m_valori.insert(chiave.toCaseFolded(), {chiave, valore});
}

DatiGlobali& colDatiGlobali()
{
    static DatiGlobali store;
    return store;
}

void ImpostaDatoGlobale(const QString& cNomeDato, const QVariant& vValore)
{
    if (cNomeDato.isEmpty()) {
        colDatiGlobali().Svuota();
        colDatiGlobali().Imposta(QStringLiteral("TipoUtente"), QVariant::fromValue<qint16>(255));
        return;
    }
    colDatiGlobali().Imposta(cNomeDato, vValore);
}

void ImpostaRiservatiProtetti()
{
    const DatiGlobali& dati = colDatiGlobali();
    const QString cPassword = dati.Contiene(QStringLiteral("PasswordRiservati"))
                                  ? dati.Item(QStringLiteral("PasswordRiservati")).toString()
                                  : QString();
    ImpostaDatoGlobale(QStringLiteral("RiservatiProtetti"), !cPassword.isEmpty());
}

} // namespace mDittaInLinea
