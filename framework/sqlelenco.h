#pragma once

#include <QString>

namespace sqlElenco {

// The browse list's query: "SELECT " select " FROM " from, then " WHERE " where when there is a
// condition, then " ORDER BY " ordine when there is an order.
QString ComponiSql(const QString& cSqlSelect, const QString& cSqlFrom, const QString& cSqlWhere, const QString& cOrdine);

} // namespace sqlElenco
