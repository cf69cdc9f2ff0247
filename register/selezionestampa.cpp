/*
 * Turns the print window's options into one query on the archive. Each ticked bound with a value
 * adds a condition with one "?" and pushes its value in the same step, so the SQL text and the
 * parameter list stay aligned. The direction filter adds a literal condition with no parameter.
 * All conditions are joined by AND after a fixed select.
 */
#include "register/selezionestampa.h"

#include <QStringList>

namespace registro {

Selezione SelezioneStampa(const OpzioniStampa& opzioni)
{
    QStringList condizioni;
    QVariantList parametri;
    // Appending the condition and its value together keeps the n-th "?" matched with the n-th
    // parameter.
    const auto aggiungi = [&](const char* condizione, const QVariant& valore) {
        condizioni << QString::fromLatin1(condizione);
        parametri << valore;
    };
    if (opzioni.lData) {
        if (opzioni.dataDal.isValid())
            aggiungi("Data >= ?", opzioni.dataDal);
        // Before the next day: a registration stored with a time of day still counts.
        if (opzioni.dataAl.isValid())
            aggiungi("Data < ?", opzioni.dataAl.addDays(1));
    }
    if (opzioni.lNumero) {
        if (opzioni.numeroDal)
            aggiungi("Numero >= ?", *opzioni.numeroDal);
        if (opzioni.numeroAl)
            aggiungi("Numero <= ?", *opzioni.numeroAl);
    }
    if (opzioni.lNome && opzioni.idIndirizzo)
        aggiungi("Protocollo.IDIndirizzo = ?", *opzioni.idIndirizzo);
    if (opzioni.lCategoria && opzioni.idClassificazione)
        aggiungi("IDClassificazione = ?", *opzioni.idClassificazione);
    if (opzioni.verso == OpzioniStampa::Verso::Entrata)
        condizioni << QStringLiteral("Entrata = True");
    else if (opzioni.verso == OpzioniStampa::Verso::Uscita)
        condizioni << QStringLiteral("Entrata = False");

    // The LEFT JOIN keeps entries whose IDIndirizzo matches no correspondent; their
    // DescrizioneUtente is Null.
    QString sql = QStringLiteral("SELECT Protocollo.*, IIf(Entrata = True, 'E', 'U') AS Verso, DescrizioneUtente "
                                 "FROM Protocollo LEFT JOIN Indirizzi ON Protocollo.IDIndirizzo = Indirizzi.ID");
    if (!condizioni.isEmpty())
        sql += QStringLiteral(" WHERE ") + condizioni.join(QStringLiteral(" AND "));
    // Protocollo.ID comes last so that entries tying on date, number and mark still come out in a
    // fixed order.
    sql += QStringLiteral(" ORDER BY Data, Numero, Duplicato, Protocollo.ID");
    return {sql, parametri};
}

} // namespace registro
