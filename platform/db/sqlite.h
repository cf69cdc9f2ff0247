#pragma once

// The SQLCipher C API, for the layer's own sources only: callers never see a sqlite handle.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <memory>
#include <string>

namespace db::detail {

struct DatabaseCloser {
    void operator()(sqlite3* handle) const noexcept { sqlite3_close_v2(handle); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
using DatabasePtr = std::unique_ptr<sqlite3, DatabaseCloser>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Throws db::Error for any result code other than OK, ROW and DONE; `operation` says what was being
// done. Every sqlite call of the layer goes through here, so that the Jet-like numbers are given in
// one place. Returns rc.
int check(int rc, sqlite3* handle, const std::string& operation);

// The error for a condition the layer detects itself; `systemError` the errno of a file operation
// that failed.
[[noreturn]] void fail(int number, const std::string& operation, const std::string& description,
                       int systemError = 0);

} // namespace db::detail
