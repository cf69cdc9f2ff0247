/*
 * Maps sqlite result codes to db::Error and wraps one prepared statement. check lets OK, ROW and
 * DONE through and throws for any other code, with a layer error number chosen from the primary
 * and extended codes; fail throws for conditions the layer finds itself. Statement prepares its
 * SQL on construction, binds through bindValue, steps and reads columns, and every failing sqlite
 * call it makes ends in check, so callers only ever see db::Error.
 */
#include "platform/db/statement.h"

#include "platform/db/error.h"
#include "platform/db/value.h"

namespace db::detail {

namespace {

// The layer names its CHECK constraints and raises its trigger errors as "<kind>:<object>", so
// that a refused write can be told apart from any other failure.
struct LayerConstraint {
    const char* kind;
    int number;
    const char* description;
};
constexpr LayerConstraint layerConstraints[] = {
    {"size:", errc::FieldTooSmall,
     "Il campo '%1' è troppo piccolo per accettare la quantità di dati che si è tentato di aggiungere."},
    {"required:", errc::ValueRequired,
     "Il campo '%1' non può contenere un valore Null perché la proprietà Required del campo è True."},
    {"zerolength:", errc::ZeroLengthNotAllowed, "Il campo '%1' non può essere una stringa di lunghezza zero."},
    {"related:", errc::RelatedRecordRequired,
     "Impossibile aggiungere o modificare il record: è necessario un record correlato (relazione '%1')."},
};

// Returns the layer's text for the first kind found anywhere in the message, with %1 replaced by
// everything after that prefix, and sets number to that kind's error. For example, a message
// holding "required:Nome" gives ValueRequired and the Required text naming Nome. With no kind
// found, number keeps the caller's value and the message comes back unchanged.
std::string describeLayerConstraint(const std::string& message, int& number)
{
    for (const auto& constraint : layerConstraints) {
        const auto at = message.find(constraint.kind);
        if (at == std::string::npos)
            continue;
        number = constraint.number;
        const std::string object = message.substr(at + std::char_traits<char>::length(constraint.kind));
        std::string text = constraint.description;
        text.replace(text.find("%1"), 2, object);
        return text;
    }
    return message;
}

} // namespace

void fail(int number, const std::string& operation, const std::string& description, int systemError)
{
    throw Error(number, operation, description, 0, 0, systemError);
}

int check(int rc, sqlite3* handle, const std::string& operation)
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return rc;
    // Without a handle, the primary code stands in as the extended one and sqlite's generic text
    // for it becomes the description.
    const int extended = handle ? sqlite3_extended_errcode(handle) : rc;
    std::string description = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    int number = errc::General;
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
        // Unique and primary-key clashes become UniqueViolation and NOT NULL becomes
        // ValueRequired. CHECK and trigger failures take their number from a layer constraint name
        // when the message holds one; any other constraint failure stays General.
        if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY)
            number = errc::UniqueViolation;
        else if (extended == SQLITE_CONSTRAINT_CHECK || extended == SQLITE_CONSTRAINT_TRIGGER)
            description = describeLayerConstraint(description, number);
        else if (extended == SQLITE_CONSTRAINT_NOTNULL)
            number = errc::ValueRequired;
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        number = errc::Locked;
        break;
    case SQLITE_NOTADB:
        number = errc::NotValidPassword;
        description = "Password non valida, o il file non è un database.";
        break;
    case SQLITE_CANTOPEN:
        number = errc::FileNotFound;
        break;
    case SQLITE_READONLY:
        number = errc::ReadOnly;
        break;
    default:
        break;
    }
    const int primary = rc & 0xff;
    // The errno is asked for only on file-level failures and only with a handle, since it belongs
    // to that connection's last system call; otherwise 0 is passed.
    const bool file = primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL;
    throw Error(number, operation, description, primary, extended, file && handle ? sqlite3_system_errno(handle) : 0);
}

Statement::Statement(sqlite3* handle, const std::string& sql)
    : m_handle(handle)
    , m_sql(sql)
{
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(handle, sql.c_str(), int(sql.size()), &statement, nullptr);
    // Owned before check, so that the statement is finalized if check throws.
    m_statement.reset(statement);
    check(rc, handle, "preparing '" + sql + "'");
    // sqlite returns OK with no statement for SQL that is only whitespace or comments.
    if (!statement)
        fail(errc::General, "preparing '" + sql + "'", "the statement is empty");
}

void Statement::bind(int index, const QVariant& value)
{
    bindValue(m_statement.get(), index, value, m_handle);
}

void Statement::bindAll(const QVariantList& values)
{
    if (values.size() != sqlite3_bind_parameter_count(m_statement.get()))
        fail(errc::General, "running '" + m_sql + "'",
             "expected " + std::to_string(sqlite3_bind_parameter_count(m_statement.get())) + " values, got " +
                 std::to_string(values.size()));
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_statement.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Reset before throwing, so that the statement can be stepped again after the error.
    sqlite3_reset(m_statement.get());
    check(rc, m_handle, "running '" + m_sql + "'");
    return false;
}

void Statement::reset() noexcept
{
    sqlite3_reset(m_statement.get());
    sqlite3_clear_bindings(m_statement.get());
}

QString Statement::text(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement.get(), column));
    // sqlite converts the value to UTF-8 on the text call, so the byte count read afterwards is
    // that of the converted text.
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement.get(), column));
}

} // namespace db::detail
