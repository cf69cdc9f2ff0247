#pragma once

#include "platform/db/sqlite.h"

#include <QVariant>
#include <string>

namespace db::detail {

// One prepared statement of the layer (already translated SQL). Move-only; finalized on destruction.
class Statement {
public:
    Statement(sqlite3* handle, const std::string& sql);

    void bind(int index, const QVariant& value);  // 1-based
    void bindAll(const QVariantList& values);
    // One step: true while a row is available.
    bool step();
    // Back to the start with the bound values cleared, or kept (rewind).
    void reset() noexcept;
    void rewind() noexcept { sqlite3_reset(m_statement.get()); }
    int changes() const { return sqlite3_changes(m_handle); }

    int columnCount() const { return sqlite3_column_count(m_statement.get()); }
    qint64 int64(int column) const { return sqlite3_column_int64(m_statement.get(), column); }
    QString text(int column) const;
    bool isNull(int column) const { return sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL; }

    sqlite3_stmt* get() const { return m_statement.get(); }
    const std::string& sql() const { return m_sql; }

private:
    sqlite3* m_handle;
    StatementPtr m_statement;
    std::string m_sql;
};

} // namespace db::detail
