#include "platform/db/error.h"

namespace db {

Error::Error(std::int32_t number, const std::string& operation, const std::string& description,
             int sqliteCode, int extendedCode)
    : std::runtime_error(operation.empty() ? description : operation + ": " + description)
    , m_number(number)
    , m_description(description)
    , m_sqliteCode(sqliteCode)
    , m_extendedCode(extendedCode)
{
}

} // namespace db
