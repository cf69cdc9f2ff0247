#pragma once

#include "platform/db/field_type.h"

#include <QString>
#include <string>
#include <string_view>
#include <variant>

namespace db::detail {

// A Find criterion of the browse list: "<field> <op> <value>", where the value is a number or a
// quoted text with its apostrophes doubled ("Nome >= 'D''Amico'"). It is evaluated in C++, never
// pasted into SQL.
struct FindCriterion {
    enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
    QString field;
    Op op = Op::Equal;
    std::variant<double, std::string> value;  // a number, or UTF-8 text
};

// Throws db::Error (errc::InvalidArgument) for anything else, for instance "Numero >= ".
FindCriterion parseFindCriterion(const QString& criterion);

// Whether a stored value satisfies the criterion. Texts compare in the Jet order; Null satisfies
// nothing; a text against a number is compared as a number when it reads as one.
bool satisfies(const FindCriterion& criterion, int storageClass, double number, std::string_view text);

} // namespace db::detail
