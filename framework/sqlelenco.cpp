/*
 * Builds the browse list's SQL texts: the plain query, a contains-filter query around it, and the
 * Find criterion used for positioning. SqlFiltro wraps the page's own condition and passes it to
 * ComponiSql, and every typed text goes through Letterale before it enters SQL.
 */
#include "framework/sqlelenco.h"

#include "core/stringhe.h"
#include "platform/db/recordset.h"

namespace sqlElenco {

QString ComponiSql(const QString& cSqlSelect, const QString& cSqlFrom, const QString& cSqlWhere, const QString& cOrdine)
{
    QString sql = QStringLiteral("SELECT ") + cSqlSelect + QStringLiteral(" FROM ") + cSqlFrom;
    if (!cSqlWhere.isEmpty())
        sql += QStringLiteral(" WHERE ") + cSqlWhere;
    if (!cOrdine.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + cOrdine;
    return sql;
}

QString ChiaveRicerca(const QString& cOrdine)
{
    // With no comma, section returns the whole order.
    QString chiave = cOrdine.section(u',', 0, 0);
    // Case-sensitive, so a lowercase " desc" stays in the key.
    return chiave.remove(QStringLiteral(" DESC"), Qt::CaseSensitive);
}

QString SqlFiltro(const QString& cSqlSelect, const QString& cSqlFrom, const QString& cSqlWhere, const QString& cOrdine,
                  const QString& cChiave, const QString& cTesto)
{
    // For key "Descrizione", text "O'Neil" and where "A OR B", this gives
    // "Instr(Descrizione,'O''Neil') AND (A OR B)".
    QString condizione = QStringLiteral("Instr(") + cChiave + u',' + Letterale(cTesto) + u')';
    if (!cSqlWhere.isEmpty())
        condizione += QStringLiteral(" AND (") + cSqlWhere + u')'; // an OR of the page stays inside the filter
    return ComponiSql(cSqlSelect, cSqlFrom, condizione, cOrdine);
}

QString CampoPosizione(const QString& cChiave)
{
    // Only the first dot splits: "a.b.c" gives "b.c"; a key with no dot is returned whole.
    const qsizetype punto = cChiave.indexOf(u'.');
    return punto < 0 ? cChiave : cChiave.mid(punto + 1);
}

QString CriterioPosizione(const QString& campo, const db::FieldInfo& tipo, QString cTesto)
{
    // Non-text fields take the text unquoted and unchanged.
    if (tipo.type != db::FieldType::Text)
        return campo + QStringLiteral(" >= ") + cTesto;
    // Both name tests are case-sensitive substrings; only the tax-code exclusion compares in upper
    // case.
    if (campo.contains(QLatin1String("Chiave")))
        cTesto = qoGestioneStringhe::SoloAlfanumerici(cTesto, true);
    if (campo.contains(QLatin1String("Codice")) && campo.toUpper() != QLatin1String("CODICEFISCALE"))
        cTesto = qoGestioneStringhe::AllineaCodice(cTesto, tipo.definedSize);
    return campo + QStringLiteral(" >= ") + Letterale(cTesto);
}

QString Letterale(const QString& testo)
{
    QString doppio = testo;
    // Works on a copy, because replace changes the string it is called on.
    return u'\'' + doppio.replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace sqlElenco
