#include "framework/sqlelenco.h"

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

} // namespace sqlElenco
