/*
 * Parses a Find criterion of the browse list and tests stored values against it in C++.
 * parseFindCriterion runs the Jet tokenizer, takes the first significant token as the field, the
 * second as one of the comparison symbols, and an optional minus plus exactly one string or number
 * as the value; anything else throws errc::InvalidArgument. satisfies then compares a column's
 * storage class, number and text with that value, numerically or in the Jet text order.
 */
#include "platform/db/find_criterion.h"

#include "platform/db/collation.h"
#include "platform/db/error.h"
#include "platform/db/jet_sql.h"
#include "platform/db/sqlite.h"

#include <charconv>

namespace db::detail {

namespace {

// Only spaces are trimmed, and the whole rest must parse: " 12 " reads as 12, while "12a" and ""
// give nothing.
std::optional<double> readNumber(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Turns a three-way order (negative, zero, positive) from orderOf or compareText into the truth of
// the operator.
template <typename T>
bool holds(FindCriterion::Op op, T order)
{
    switch (op) {
    case FindCriterion::Op::Equal: return order == 0;
    case FindCriterion::Op::NotEqual: return order != 0;
    case FindCriterion::Op::Less: return order < 0;
    case FindCriterion::Op::LessEqual: return order <= 0;
    case FindCriterion::Op::Greater: return order > 0;
    case FindCriterion::Op::GreaterEqual: return order >= 0;
    }
    return false;
}

int orderOf(double left, double right)
{
    // A NaN on either side gives 0, so it counts as equal.
    return left < right ? -1 : left > right ? 1 : 0;
}

} // namespace

FindCriterion parseFindCriterion(const QString& criterion)
{
    const std::string text = criterion.toStdString();
    const std::string operation = "Find '" + text + "'";
    // fail throws, so this never returns normally; a tokenizer error is reported with the same
    // message.
    auto invalid = [&]() -> FindCriterion { fail(errc::InvalidArgument, operation, "criterio di ricerca non valido"); };
    std::vector<Token> words;
    try {
        words = significant(tokenize(text));
    } catch (const Error&) {
        return invalid();
    }
    if (words.size() < 3 || (words[0].kind != TokenKind::Word && words[0].kind != TokenKind::Bracketed))
        return invalid();
    FindCriterion result;
    result.field = QString::fromStdString(nameOf(words[0]));
    static const std::pair<const char*, FindCriterion::Op> operators[] = {
        {"=", FindCriterion::Op::Equal},      {"<>", FindCriterion::Op::NotEqual},
        {"!=", FindCriterion::Op::NotEqual},  {"<", FindCriterion::Op::Less},
        {"<=", FindCriterion::Op::LessEqual}, {">", FindCriterion::Op::Greater},
        {">=", FindCriterion::Op::GreaterEqual},
    };
    bool known = false;
    // An exact match on a symbol token; "<=" matches only its own entry, not "<".
    for (const auto& [symbol, op] : operators)
        if (words[1].kind == TokenKind::Symbol && words[1].text == symbol) {
            result.op = op;
            known = true;
        }
    if (!known)
        return invalid();

    std::size_t at = 2;
    // The minus is a token of its own, and exactly one value token must follow: "Numero >= - 5"
    // reads as -5, "Numero = 1 2" is refused.
    const bool negative = words[at].text == "-";
    if (negative)
        ++at;
    if (at + 1 != words.size())
        return invalid();
    const Token& value = words[at];
    // The outer quotes are dropped and each doubled apostrophe kept once: 'D''Amico' gives
    // D'Amico. A minus before a text is refused.
    if (value.kind == TokenKind::String && !negative) {
        std::string unquoted;
        for (std::size_t i = 1; i + 1 < value.text.size(); ++i) {
            unquoted += value.text[i];
            if (value.text[i] == '\'')
                ++i;
        }
        result.value = unquoted;
    } else if (value.kind == TokenKind::Number) {
        const auto number = readNumber(value.text);
        if (!number)
            return invalid();
        result.value = negative ? -*number : *number;
    } else {
        return invalid();
    }
    return result;
}

bool satisfies(const FindCriterion& criterion, int storageClass, double number, std::string_view text)
{
    if (storageClass == SQLITE_NULL)
        return false;
    const bool storedNumber = storageClass == SQLITE_INTEGER || storageClass == SQLITE_FLOAT;
    // A stored text must read as a number, so ' 7 ' satisfies "= 7", but 'abc' satisfies nothing,
    // not even "<>".
    if (const auto* wanted = std::get_if<double>(&criterion.value)) {
        if (storedNumber)
            return holds(criterion.op, orderOf(number, *wanted));
        const auto stored = readNumber(text);
        return stored && holds(criterion.op, orderOf(*stored, *wanted));
    }
    const auto& wanted = std::get<std::string>(criterion.value);
    // Numero = '12' matches a stored 12; a text that is not a number matches no stored number.
    if (storedNumber) {
        const auto parsed = readNumber(wanted);
        return parsed && holds(criterion.op, orderOf(number, *parsed));
    }
    return holds(criterion.op, compareText(text, wanted));
}

} // namespace db::detail
