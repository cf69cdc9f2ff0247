#pragma once

#include "platform/db/field_type.h"
#include "platform/db/sqlite.h"

#include <QDateTime>
#include <QVariant>
#include <optional>
#include <string>
#include <string_view>

namespace db::detail {

// Dates are stored as "YYYY-MM-DD HH:MM:SS" text, midnight for a date without a time.
std::string canonicalDate(const QDate& date);
std::string canonicalDateTime(const QDateTime& dateTime);
std::optional<QDateTime> parseCanonicalDateTime(std::string_view text);
// Exactly "YYYY-MM-DD HH:MM:SS" with a valid date and time.
bool isCanonicalDateTime(std::string_view text);

// Binds a value the way the layer stores it: Null for a null or invalid variant, Booleans as -1/0,
// dates in canonical form, byte arrays as blobs, everything else as its number or text.
void bindValue(sqlite3_stmt* statement, int index, const QVariant& value, sqlite3* handle);

// The Jet type that a declared column type stands for, and the declared text size (0 when none).
struct DeclaredType {
    FieldType type = FieldType::Memo;
    int size = 0;
    bool known = false;
};
DeclaredType parseDeclaredType(std::string_view declared);
// The column type the layer declares for a Jet type ("TEXT(50)", "LONG", "BOOLEAN", ...).
std::string declaredTypeOf(FieldType type, int size);

// A stored value read back as the Jet type says: Boolean as bool, Long as int, Date as QDateTime,
// Text and Memo as QString; a stored Null as a null QVariant.
QVariant toVariant(FieldType type, int storageClass, qint64 integer, double real, std::string_view bytes);

} // namespace db::detail
