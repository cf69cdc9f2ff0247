#pragma once

#include <QString>

#include <optional>

namespace db {
struct FieldInfo;
}

// The browse list's queries and the texts its search works with.
namespace sqlElenco {

// The browse list's query: "SELECT " select " FROM " from, then " WHERE " where when there is a
// condition, then " ORDER BY " ordine when there is an order.
QString ComponiSql(const QString& cSqlSelect, const QString& cSqlFrom, const QString& cSqlWhere, const QString& cOrdine);

// The search key of an order: its text before the first ",", with every " DESC" removed
// ("Descrizione DESC, ID" gives "Descrizione").
QString ChiaveRicerca(const QString& cOrdine);

// The list of the rows whose key contains `cTesto` anywhere: the list's query with
// "Instr(key,'text')" in front of its condition (bracketed), the text quoted with its apostrophes doubled.
QString SqlFiltro(const QString& cSqlSelect, const QString& cSqlFrom, const QString& cSqlWhere, const QString& cOrdine,
                  const QString& cChiave, const QString& cTesto);

// The field that positioning looks up for a key: the key without its table ("Indirizzi.Codice"
// gives "Codice").
QString CampoPosizione(const QString& cChiave);

// The Find criterion that positions the list on a typed text, for the key field `campo`
// (its name as the key gives it): "field >= 'text'" for a text field, the text cleaned first
// for a search key ("Chiave" in the name: letters and digits only) and aligned to the field's
// size for a code ("Codice" in the name, a tax code excepted); "field >= text" for any other
// type, which Find refuses when the text is no number.
QString CriterioPosizione(const QString& campo, const db::FieldInfo& tipo, QString cTesto);

// A text as a quoted SQL literal, its apostrophes doubled.
QString Letterale(const QString& testo);

} // namespace sqlElenco
