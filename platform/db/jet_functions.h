#pragma once

#include "platform/db/sqlite.h"

#include <QDate>
#include <QString>
#include <optional>

namespace db::detail {

// Registers on one connection the collation "JET" and the Jet functions that translated statements
// call: jet_iif, jet_isnull, jet_left, jet_instr and jet_datevalue.
void registerJetFunctions(sqlite3* handle);

// DateValue's reading of a date text: "dd/mm/yyyy" (also d/m/yy), "dd mmm yyyy" with Italian month
// names or abbreviations, and the canonical "yyyy-mm-dd[ hh:mm:ss]".
std::optional<QDate> parseDateValue(const QString& text);

} // namespace db::detail
