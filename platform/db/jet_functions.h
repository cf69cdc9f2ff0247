#pragma once

#include "platform/db/sqlite.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace db::detail {

// Registers on one connection the collation "JET" and the Jet functions that translated statements
// call: jet_iif, jet_isnull, jet_left, jet_instr, jet_datevalue, jet_concat (the "&" operator),
// jet_mod (the Mod operator), jet_todate (a value written into a Date field), and LIKE with the case
// folding of every letter.
void registerJetFunctions(sqlite3* handle);

// Jet's reading of a date text: "dd/mm/yyyy" (also d/m/yy, "-" or "." between), "dd mmm yyyy" with
// Italian month names or abbreviations, "yyyy-mm-dd", each with an optional "hh:mm[:ss]".
std::optional<QDateTime> parseDateTimeValue(const QString& text);

} // namespace db::detail
