/*
 * Keeps session values in a hash keyed by the case-folded key, where each entry also holds the key
 * as last written and its value. Item throws DatoMancante for an absent key instead of returning a
 * default. ImpostaDatoGlobale with an empty key resets the store to TipoUtente alone.
 * ImpostaRiservatiProtetti reads PasswordRiservati from the store and writes ProtocolloVisibile,
 * so it reflects the password stored at the time of the call.
 */
#include "core/datiglobali.h"

#include "core/dichiarazioni.h"

#include <QStringList>

namespace mDittaInLinea {

DatoMancante::DatoMancante(const QString& chiave)
    : std::out_of_range("session value not set: " + chiave.toStdString())
{
}

const QVariant& DatiGlobali::Item(const QString& chiave) const
{
    // Case folding makes "TipoUtente" and "TIPOUTENTE" find the same entry.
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
    // insert replaces both the value and the stored spelling, so the last writer's spelling is
    // kept.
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
        // Stored explicitly as qint16, so the value keeps a 16-bit integer type rather than int.
        colDatiGlobali().Imposta(QStringLiteral("TipoUtente"), QVariant::fromValue<qint16>(255));
        return;
    }
    colDatiGlobali().Imposta(cNomeDato, vValore);
}

void ImpostaRiservatiProtetti()
{
    const DatiGlobali& dati = colDatiGlobali();
    // Contiene is checked first because Item throws on an absent key.
    const bool lProtetti = dati.Contiene(QStringLiteral("PasswordRiservati")) &&
                           !dati.Item(QStringLiteral("PasswordRiservati")).toString().isEmpty();
    QString cSorgente = QStringLiteral("Protocollo");
    if (lProtetti) {
        // Every declared column under its own name, the hidden ones masked: a list reads, filters
        // and sorts the mask alone, and the database folds the query into the table's own.
        QStringList colonne;
        for (const mStruttureMDB::CampoDichiarato& campo :
             mStruttureMDB::TabellaDichiarataDi(mStruttureMDB::kMdbProtocollo, cSorgente)->campi) {
            const QString nome = QString::fromLatin1(campo.nome);
            if (nome == QLatin1String("Oggetto"))
                colonne << QStringLiteral("IIf(Riservato,'Documento riservato',Oggetto) AS Oggetto");
            else if (nome == QLatin1String("Note"))
                colonne << QStringLiteral("IIf(Riservato,Null,Note) AS Note");
            else
                colonne << nome;
        }
        // E.g. "(SELECT ID, IDConfigurazione, …, IIf(Riservato,'Documento riservato',Oggetto) AS
        // Oggetto, …, Riservato FROM Protocollo) AS Protocollo", with the columns in declared
        // order.
        cSorgente = QStringLiteral("(SELECT %1 FROM Protocollo) AS Protocollo").arg(colonne.join(QStringLiteral(", ")));
    }
    ImpostaDatoGlobale(QStringLiteral("ProtocolloVisibile"), cSorgente);
}

} // namespace mDittaInLinea
