#pragma once

#include "platform/db/sqlite.h"
#include "platform/db/statement.h"

#include <QHash>
#include <QVariantList>
#include <functional>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace db::detail {

// What a connection and its recordsets share.
struct ConnectionState {
    DatabasePtr handle;
    QString path;
    QString key;
    int transactionLevel = 0;
    // Prepared statements of execute(), by Jet text, reused across calls.
    QHash<QString, std::shared_ptr<Statement>> statements;
    // Set from another thread to stop the statements (see Connection::stopWhen).
    std::shared_ptr<const std::atomic<bool>> stop;
    // How long a statement waits for another connection's lock, and since when it waits.
    int busyTimeoutMs = 0;
    std::chrono::steady_clock::time_point busySince;

    // The handle, or errc::General when the connection was closed.
    sqlite3* live(const std::string& operation) const;
    // Runs translated SQL without parameters (pragmas, transaction commands, DDL).
    void run(const std::string& sql, const std::string& operation);
    // Runs translated SQL with parameters, calling `row` for each result row.
    void forEachRow(const std::string& sql, const QVariantList& parameters, const std::function<void(Statement&)>& row,
                    const std::string& operation);
};

} // namespace db::detail
