/*
 * Converts between Qt values and what the layer stores in sqlite. Values go in through bindValue,
 * which writes dates as canonical text, and come out through toVariant, which reads a stored value
 * back according to the column's Jet type and parses canonical text for Date columns.
 * parseDeclaredType and declaredTypeOf translate between Jet types and declared column types, so
 * that a column the layer declares reads back as the same type.
 */
#include "platform/db/value.h"

#include <QByteArray>
#include <QTimeZone>
#include <array>
#include <charconv>
#include <cstdio>

namespace db {

// Bytes taken by a fixed-size type; 0 for Text, Memo and Binary, whose length varies.
int fixedSize(FieldType type)
{
    switch (type) {
    case FieldType::Boolean: return 1;
    case FieldType::Long: return 4;
    case FieldType::Double:
    case FieldType::Date: return 8;
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Binary: return 0;
    }
    return 0;
}

namespace detail {

namespace {

std::string canonical(const QDate& date, const QTime& time)
{
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                  time.hour(), time.minute(), time.second());
    return buffer.data();
}

} // namespace

std::string canonicalDate(const QDate& date)
{
    return canonical(date, QTime(0, 0));
}

std::string canonicalDateTime(const QDateTime& dateTime)
{
    // The date and time are taken as the QDateTime holds them, with no time-zone conversion, and
    // milliseconds are dropped.
    return canonical(dateTime.date(), dateTime.time());
}

std::optional<QDateTime> parseCanonicalDateTime(std::string_view text)
{
    auto number = [&](std::size_t from, std::size_t length) -> int {
        // Stays -1 when the field runs past the text or does not start with a digit, because
        // from_chars leaves value untouched on failure; -1 then makes the date or the time
        // invalid.
        int value = -1;
        if (from + length <= text.size())
            std::from_chars(text.data() + from, text.data() + from + length, value);
        return value;
    };
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    QTime time(0, 0);
    // Text of 10 to 18 characters is read as a date at midnight.
    if (text.size() >= 19)
        time = QTime(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

bool isCanonicalDateTime(std::string_view text)
{
    static constexpr std::string_view shape = "0000-00-00 00:00:00";
    if (text.size() != shape.size())
        return false;
    // Each '0' in the shape stands for any digit; every other character must match exactly.
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '0' ? (text[i] < '0' || text[i] > '9') : text[i] != shape[i])
            return false;
    // Checked without building a QDateTime: this runs for every date written.
    auto number = [&](std::size_t from, std::size_t length) {
        int value = 0;
        for (std::size_t i = from; i < from + length; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    // QDate::isValid covers month lengths and leap years; the two-digit time fields need only
    // their upper bounds.
    return QDate::isValid(number(0, 4), number(5, 2), number(8, 2)) && number(11, 2) < 24 && number(14, 2) < 60 &&
           number(17, 2) < 60;
}

namespace {

int bindText(sqlite3_stmt* statement, int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes sqlite copy the text, since the string is a temporary of the caller.
    return sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace

void bindValue(sqlite3_stmt* statement, int index, const QVariant& value, sqlite3* handle)
{
    int rc = SQLITE_OK;
    if (value.isNull() || !value.isValid()) {
        rc = sqlite3_bind_null(statement, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            // True is stored as -1, and toVariant reads any non-zero integer back as true.
            rc = sqlite3_bind_int(statement, index, value.toBool() ? -1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(statement, index, value.toLongLong());
            break;
        // Unsigned 64-bit values can exceed qint64, so they are bound as doubles.
        case QMetaType::ULongLong:
        case QMetaType::ULong:
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(statement, index, value.toDouble());
            break;
        case QMetaType::QDate:
            rc = bindText(statement, index, canonicalDate(value.toDate()));
            break;
        case QMetaType::QDateTime:
            rc = bindText(statement, index, canonicalDateTime(value.toDateTime()));
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // sqlite copies the blob, since bytes is destroyed at the end of this case.
            rc = sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            // Strings and any other type are bound as the UTF-8 of their QString form.
            rc = bindText(statement, index, value.toString().toStdString());
            break;
        }
    }
    // Bind failures, such as an index outside the statement's parameters, are thrown through
    // check.
    check(rc, handle, "binding parameter " + std::to_string(index));
}

namespace {

std::string upperWord(std::string_view text)
{
    std::string word;
    for (char c : text) {
        if (c == '(' || c == ' ')
            break;
        // Only ASCII letters are upper-cased; "varchar(50)" gives "VARCHAR".
        word += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return word;
}

int sizeInParentheses(std::string_view text)
{
    const auto open = text.find('(');
    if (open == std::string_view::npos)
        return 0;
    int size = 0;
    std::size_t i = open + 1;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // Reads the leading digits after '(' and any spaces: "TEXT( 50)" gives 50, while no
    // parenthesis or no digits gives 0.
    std::from_chars(text.data() + i, text.data() + text.size(), size);
    return size;
}

} // namespace

DeclaredType parseDeclaredType(std::string_view declared)
{
    const std::string word = upperWord(declared);
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* name : names)
            if (word == name)
                return true;
        return false;
    };
    if (is({"BOOLEAN", "BIT", "YESNO", "LOGICAL"}))
        return {FieldType::Boolean, 0, true};
    if (is({"LONG", "INTEGER", "INT", "SMALLINT", "SHORT", "BYTE", "TINYINT", "COUNTER", "AUTOINCREMENT"}))
        return {FieldType::Long, 0, true};
    if (is({"DATETIME", "DATE", "TIME", "TIMESTAMP"}))
        return {FieldType::Date, 0, true};
    if (is({"DOUBLE", "REAL", "FLOAT", "SINGLE", "NUMERIC", "NUMBER", "CURRENCY", "MONEY", "DECIMAL"}))
        return {FieldType::Double, 0, true};
    if (is({"LONGTEXT", "MEMO", "NOTE", "CLOB"}))
        return {FieldType::Memo, 0, true};
    if (is({"BLOB", "BINARY", "LONGBINARY", "IMAGE", "OLEOBJECT"}))
        return {FieldType::Binary, 0, true};
    // A text type with a size is Text of that size; without one, as in a bare "VARCHAR" or in
    // "TEXT(0)", it is Memo.
    if (is({"TEXT", "VARCHAR", "CHAR", "NVARCHAR", "NCHAR", "CHARACTER", "STRING"})) {
        const int size = sizeInParentheses(declared);
        return size > 0 ? DeclaredType{FieldType::Text, size, true} : DeclaredType{FieldType::Memo, 0, true};
    }
    // An unrecognised word gives Memo with size 0 and known false.
    return {};
}

std::string declaredTypeOf(FieldType type, int size)
{
    switch (type) {
    case FieldType::Boolean: return "BOOLEAN";
    case FieldType::Long: return "LONG";
    case FieldType::Double: return "DOUBLE";
    case FieldType::Date: return "DATETIME";
    case FieldType::Text: return "TEXT(" + std::to_string(size) + ")";
    case FieldType::Memo: return "LONGTEXT";
    case FieldType::Binary: return "LONGBINARY";
    }
    return "LONGTEXT";
}

QVariant toVariant(FieldType type, int storageClass, qint64 integer, double real, std::string_view bytes)
{
    switch (storageClass) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        switch (type) {
        // Any non-zero integer reads as true, so both -1 and 1 do.
        case FieldType::Boolean: return QVariant(integer != 0);
        case FieldType::Long: return QVariant(int(integer));
        case FieldType::Double: return QVariant(double(integer));
        case FieldType::Text:
        case FieldType::Memo: return QVariant(QString::number(integer));
        // Date and Binary columns holding an integer return it unchanged as a qint64.
        default: return QVariant(integer);
        }
    case SQLITE_FLOAT:
        if (type == FieldType::Text || type == FieldType::Memo)
            return QVariant(QString::number(real));
        return QVariant(real);
    case SQLITE_BLOB:
        return QVariant(QByteArray(bytes.data(), qsizetype(bytes.size())));
    default:
        // Text storage: a Date column whose text is canonical gives a QDateTime, and any other
        // text gives its string.
        if (type == FieldType::Date)
            if (auto dateTime = parseCanonicalDateTime(bytes))
                return QVariant(*dateTime);
        return QVariant(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
    }
}

} // namespace detail
} // namespace db
