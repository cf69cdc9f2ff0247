#include "platform/db/jet_functions.h"

#include "platform/db/collation.h"
#include "platform/db/value.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace db::detail {

namespace {

std::string_view textOf(sqlite3_value* value)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return {bytes ? bytes : "", std::size_t(sqlite3_value_bytes(value))};
}

QString qtextOf(sqlite3_value* value)
{
    const std::string_view text = textOf(value);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool isNull(sqlite3_value* value)
{
    return sqlite3_value_type(value) == SQLITE_NULL;
}

int collateJet(void*, int leftLength, const void* left, int rightLength, const void* right)
{
    return compareText({static_cast<const char*>(left), std::size_t(leftLength)},
                       {static_cast<const char*>(right), std::size_t(rightLength)});
}

// IIf(condition, whenTrue, whenFalse): like Jet, both branches are evaluated; Null is false.
void jetIif(sqlite3_context* context, int, sqlite3_value** args)
{
    const bool condition = !isNull(args[0]) && sqlite3_value_double(args[0]) != 0.0;
    sqlite3_result_value(context, condition ? args[1] : args[2]);
}

// IsNull(value): Jet's True (-1) or False (0).
void jetIsNull(sqlite3_context* context, int, sqlite3_value** args)
{
    sqlite3_result_int(context, isNull(args[0]) ? -1 : 0);
}

// Left(text, length) in characters; Null stays Null.
void jetLeft(sqlite3_context* context, int, sqlite3_value** args)
{
    if (isNull(args[0]) || isNull(args[1])) {
        sqlite3_result_null(context);
        return;
    }
    const std::string_view text = textOf(args[0]);
    sqlite3_int64 characters = sqlite3_value_int64(args[1]);
    if (characters < 0) {
        sqlite3_result_error(context, "Left: lunghezza negativa", -1);
        return;
    }
    std::size_t end = 0;
    while (end < text.size() && characters > 0) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        --characters;
    }
    sqlite3_result_text(context, text.data(), int(end), SQLITE_TRANSIENT);
}

// Instr([start,] text, sought): 1-based position of sought in text without regard to case, 0 when
// absent; Null when an argument is Null.
void jetInstr(sqlite3_context* context, int count, sqlite3_value** args)
{
    if (count < 2 || count > 4) {
        sqlite3_result_error(context, "Instr: numero di argomenti non valido", -1);
        return;
    }
    int start = 1;
    int first = 0;
    if (count >= 3) {
        if (isNull(args[0])) {
            sqlite3_result_null(context);
            return;
        }
        start = sqlite3_value_int(args[0]);
        first = 1;
    }
    if (isNull(args[first]) || isNull(args[first + 1])) {
        sqlite3_result_null(context);
        return;
    }
    if (start < 1) {
        sqlite3_result_error(context, "Instr: posizione iniziale non valida", -1);
        return;
    }
    const QString text = qtextOf(args[first]);
    const QString sought = qtextOf(args[first + 1]);
    if (start > text.size() + 1) {
        sqlite3_result_int(context, 0);
        return;
    }
    const auto caseSensitivity = count == 4 && sqlite3_value_int(args[3]) == 0 ? Qt::CaseSensitive
                                                                                : Qt::CaseInsensitive;
    sqlite3_result_int64(context, text.indexOf(sought, start - 1, caseSensitivity) + 1);
}

// a & b & ...: text concatenation, a Null taken as empty text; Null when every operand is Null.
void jetConcat(sqlite3_context* context, int count, sqlite3_value** args)
{
    std::string text;
    bool allNull = true;
    for (int i = 0; i < count; ++i)
        if (!isNull(args[i])) {
            allNull = false;
            text += textOf(args[i]);
        }
    if (allNull)
        sqlite3_result_null(context);
    else
        sqlite3_result_text(context, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// The whole number Jet makes of a Mod operand: a fraction is rounded, a half to the even neighbour.
// Nothing for a value that is not a number or lies beyond the whole numbers the layer holds.
std::optional<sqlite3_int64> wholeNumberOf(sqlite3_value* value)
{
    switch (sqlite3_value_numeric_type(value)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(value);
    case SQLITE_FLOAT:
        break;
    default:
        return std::nullopt;
    }
    const double number = sqlite3_value_double(value);
    double rounded = std::round(number);
    if (std::fabs(number - std::trunc(number)) == 0.5)
        rounded = 2.0 * std::round(number / 2.0);
    if (!(std::fabs(rounded) < 0x1p63))
        return std::nullopt;
    return sqlite3_int64(rounded);
}

// a Mod b: the remainder of the whole numbers the operands round to, with the sign of a; Null when an
// operand is Null.
void jetMod(sqlite3_context* context, int, sqlite3_value** args)
{
    if (isNull(args[0]) || isNull(args[1])) {
        sqlite3_result_null(context);
        return;
    }
    const std::optional<sqlite3_int64> dividend = wholeNumberOf(args[0]);
    const std::optional<sqlite3_int64> divisor = wholeNumberOf(args[1]);
    if (!dividend || !divisor)
        sqlite3_result_error(context, "Mod: tipo non corrispondente o valore fuori intervallo", -1);
    else if (*divisor == 0)
        sqlite3_result_error(context, "Divisione per zero", -1);
    else
        sqlite3_result_int64(context, *divisor == -1 ? 0 : *dividend % *divisor); // the smallest number % -1 overflows
}

// The layer's form of the date a text stands for (only its day with `dayOnly`), or the error
// `refusal` followed by the text.
void resultDateOf(sqlite3_context* context, const QString& text, bool dayOnly, const std::string& refusal)
{
    const auto dateTime = parseDateTimeValue(text);
    if (!dateTime) {
        const std::string message = refusal + "'" + text.toStdString() + "'";
        sqlite3_result_error(context, message.c_str(), int(message.size()));
        return;
    }
    const std::string canonical = dayOnly ? canonicalDate(dateTime->date()) : canonicalDateTime(*dateTime);
    sqlite3_result_text(context, canonical.data(), int(canonical.size()), SQLITE_TRANSIENT);
}

// The value written into a Date field: a text is converted as Jet converts it, or refused; the
// stored form is the canonical one.
void jetToDate(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) != SQLITE_TEXT || isCanonicalDateTime(textOf(args[0])))
        sqlite3_result_value(context, args[0]);
    else
        resultDateOf(context, qtextOf(args[0]), false, "data non valida per un campo Data: ");
}

// text LIKE pattern with the wildcards % and _, without regard to the case of any letter.
void jetLike(sqlite3_context* context, int, sqlite3_value** args)
{
    if (isNull(args[0]) || isNull(args[1])) {
        sqlite3_result_null(context);
        return;
    }
    const std::u32string pattern = qtextOf(args[0]).toCaseFolded().toStdU32String();
    const std::u32string text = qtextOf(args[1]).toCaseFolded().toStdU32String();
    // Greedy match that goes back to the last "%" on a mismatch: linear in practice.
    std::size_t p = 0, t = 0, star = std::u32string::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == U'_' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == U'%') {
            star = p++;
            resume = t;
        } else if (star != std::u32string::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            sqlite3_result_int(context, 0);
            return;
        }
    }
    while (p < pattern.size() && pattern[p] == U'%')
        ++p;
    sqlite3_result_int(context, p == pattern.size() ? 1 : 0);
}

void jetDateValue(sqlite3_context* context, int, sqlite3_value** args)
{
    if (isNull(args[0]))
        sqlite3_result_null(context);
    else
        resultDateOf(context, qtextOf(args[0]), true, "DateValue: data non valida ");
}

int monthFromName(const QString& name)
{
    static const QStringList months = {"gennaio", "febbraio", "marzo",  "aprile",   "maggio",  "giugno",
                                       "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
    const QString lower = name.toLower();
    if (lower.size() < 3)
        return 0;
    for (int i = 0; i < months.size(); ++i)
        if (months[i].startsWith(lower))
            return i + 1;
    return 0;
}

int fullYear(int year, qsizetype digits)
{
    if (digits > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

} // namespace

std::optional<QDateTime> parseDateTimeValue(const QString& input)
{
    QString text = input.trimmed();
    QTime time(0, 0);
    static const QRegularExpression withTime(QStringLiteral("^(.+?)[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    if (const auto match = withTime.match(text); match.hasMatch()) {
        time = QTime(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
        if (!time.isValid())
            return std::nullopt;
        text = match.captured(1);
    }
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[/\\-. ]+")));
    if (parts.size() != 3)
        return std::nullopt;
    // "yyyy-mm-dd" when the first part is a year, else day, month (a number or a name), year.
    const bool yearFirst = parts[0].size() == 4;
    const QString& dayText = yearFirst ? parts[2] : parts[0];
    const QString& yearText = yearFirst ? parts[0] : parts[2];
    bool dayOk = false;
    bool monthOk = false;
    bool yearOk = false;
    const int day = dayText.toInt(&dayOk);
    int month = parts[1].toInt(&monthOk);
    if (!monthOk && !yearFirst) {
        month = monthFromName(parts[1]);
        monthOk = month != 0;
    }
    const int year = yearText.toInt(&yearOk);
    if (!dayOk || !monthOk || !yearOk)
        return std::nullopt;
    const QDate date(fullYear(year, yearText.size()), month, day);
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

void registerJetFunctions(sqlite3* handle)
{
    const std::string operation = "registering the Jet functions";
    check(sqlite3_create_collation(handle, "JET", SQLITE_UTF8, nullptr, collateJet), handle, operation);
    struct Function {
        const char* name;
        int arguments;
        void (*call)(sqlite3_context*, int, sqlite3_value**);
    };
    const Function functions[] = {
        {"jet_iif", 3, jetIif},       {"jet_isnull", 1, jetIsNull},    {"jet_left", 2, jetLeft},
        {"jet_instr", -1, jetInstr},  {"jet_datevalue", 1, jetDateValue}, {"jet_concat", -1, jetConcat},
        {"jet_todate", 1, jetToDate}, {"jet_mod", 2, jetMod},          {"like", 2, jetLike},
    };
    for (const auto& function : functions)
        check(sqlite3_create_function_v2(handle, function.name, function.arguments,
                                         SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, function.call, nullptr,
                                         nullptr, nullptr),
              handle, operation);
}

} // namespace db::detail
