/*
 * Builds the layer's one exception type. message() joins operation and description into what(),
 * the constructor keeps the bare description and the SQLite and system codes beside it, and
 * during() rebuilds an error under another operation name.
 */
#include "platform/db/error.h"

namespace db {

namespace {

std::string message(const std::string& operation, const std::string& description)
{
    // With no operation, what() is the description alone; otherwise "op: cause", and the 2
    // reserved bytes are the ": ".
    if (operation.empty())
        return description;
    std::string text;
    text.reserve(operation.size() + description.size() + 2);
    text.append(operation).append(": ").append(description);
    return text;
}

} // namespace

Error::Error(std::int32_t number, const std::string& operation, const std::string& description,
             int sqliteCode, int extendedCode, int systemError)
    : std::runtime_error(message(operation, description))
    , m_number(number)
    , m_description(description)
    , m_sqliteCode(sqliteCode)
    , m_extendedCode(extendedCode)
    , m_systemError(systemError)
{
}

// Every code and the bare description carry over, so only what() changes; the earlier operation is
// replaced, not nested.
Error Error::during(const std::string& operation) const
{
    return Error(m_number, operation, m_description, m_sqliteCode, m_extendedCode, m_systemError);
}

} // namespace db
