#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace db {

// Error numbers in the style of the Jet engine, so that callers can test the cases they handle.
// The two 0x8004.... values are the ADO numbers the callers already test; the small ones are the
// Jet engine's own numbers for the same conditions.
namespace errc {
inline constexpr std::int32_t General = static_cast<std::int32_t>(0x80004005);
inline constexpr std::int32_t UniqueViolation = static_cast<std::int32_t>(0x80040E21);
inline constexpr std::int32_t InvalidArgument = 3001;
inline constexpr std::int32_t ObjectExists = 3012;
inline constexpr std::int32_t NoCurrentRecord = 3021;
inline constexpr std::int32_t FileNotFound = 3024;
inline constexpr std::int32_t ReadOnly = 3027;
inline constexpr std::int32_t NotValidPassword = 3031;
inline constexpr std::int32_t NoTransaction = 3034;
inline constexpr std::int32_t FieldTooSmall = 3163;
inline constexpr std::int32_t RelatedRecordRequired = 3201;
inline constexpr std::int32_t Locked = 3218;
inline constexpr std::int32_t ItemNotFound = 3265;
inline constexpr std::int32_t ValueRequired = 3314;
inline constexpr std::int32_t ZeroLengthNotAllowed = 3315;
} // namespace errc

// The one error type of the database layer. what() names the operation and the cause
// ("executing 'DELETE FROM Chiavi': database is locked").
class Error : public std::runtime_error {
public:
    Error(std::int32_t number, const std::string& operation, const std::string& description,
          int sqliteCode = 0, int extendedCode = 0, int systemError = 0);

    // Jet-like number (errc::...).
    std::int32_t number() const noexcept { return m_number; }
    // The description without the operation.
    const std::string& description() const noexcept { return m_description; }
    // SQLite's primary and extended result codes; 0 when the layer itself refused the call.
    int sqliteCode() const noexcept { return m_sqliteCode; }
    int extendedCode() const noexcept { return m_extendedCode; }
    // The system's error (an errno value) behind a failed open, read or write of a file; 0 when
    // there was none or it is not known.
    int systemError() const noexcept { return m_systemError; }

    // The same error, said of `operation`: for a caller that names the step it was at.
    Error during(const std::string& operation) const;

private:
    std::int32_t m_number;
    std::string m_description;
    int m_sqliteCode;
    int m_extendedCode;
    int m_systemError;
};

} // namespace db
