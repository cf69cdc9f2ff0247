#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <memory>
#include <vector>

namespace db {

namespace detail {
struct ConnectionState;
}

enum class OpenMode {
    Existing,        // the file must exist
    CreateIfMissing  // a missing file is created (with the key, or unencrypted when the key is empty)
};

// One open database file. Statements are written in the system's Jet dialect and translated by the
// layer; text compares without regard to case; dates are "YYYY-MM-DD HH:MM:SS" text; Booleans -1/0.
// Move-only, and for one thread (the user-interface thread): SQLite does no locking of its own
// inside a connection. Recordsets opened on a connection share its handle, so they stay safe when
// the connection closes first (their calls then fail).
class Connection {
public:
    // Opens `path` with `key` (empty: an unencrypted file) and reads it once, so that a wrong key
    // fails here (errc::NotValidPassword). A missing file with OpenMode::Existing gives
    // errc::FileNotFound. A file that exists but is shorter than a database page is refused
    // (errc::NotValidPassword) and left as it is; a key containing NUL is refused
    // (errc::InvalidArgument). Rollback journal, busy timeout of defaultBusyTimeoutMs, also while
    // the first read waits for another process's write. With `stop`, the connection is made as by
    // stopWhen(stop) before its first read, so that the open itself gives up once the flag is set.
    static Connection open(const QString& path, const QString& key, OpenMode mode = OpenMode::Existing,
                           std::shared_ptr<const std::atomic<bool>> stop = {});

    Connection() = default;  // not open
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;
    ~Connection();

    // Closes the file; an open transaction is rolled back. Never throws; closing twice is harmless.
    void close() noexcept;
    bool isOpen() const;
    QString path() const;

    // Runs one statement; `parameters` fill its "?" places in order. Returns the rows it changed.
    // CREATE TABLE and DROP TABLE go through the schema definitions (sizes, Required, relations).
    int execute(const QString& sql, const QVariantList& parameters = {});
    // The first column of the Jet SELECT `sql` as whole numbers, in the order of its rows (one
    // statement: one consistent reading), a null reading as `nullValue`. Compact enough for the
    // Ids of a million rows.
    std::vector<qint64> wholeNumbers(const QString& sql, qint64 nullValue);

    // BeginTrans / CommitTrans / RollbackTrans. The outer level takes the write lock at once
    // (BEGIN IMMEDIATE), so that a read-then-claim inside it cannot be overtaken; inner levels are
    // savepoints. Commit or rollback without a transaction gives errc::NoTransaction.
    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    int transactionLevel() const;

    // A stamp of what the file holds: the start of its first page as stored, its time and size.
    // Every commit rewrites that page (the change counter, and with a key a fresh IV), whoever the
    // writer, so that two equal stamps of the same file mean the same data. Empty when the file
    // cannot be read (never equal then).
    QByteArray contentStamp() const;

    // From now on, a statement of this connection stops (throws its db::Error) as soon as `flag` is
    // set, whether it is running already, waiting for another process's lock or starts later; the
    // flag may be set from any thread.
    void stopWhen(std::shared_ptr<const std::atomic<bool>> flag);

    static constexpr int defaultBusyTimeoutMs = 10000;
    static constexpr qint64 minimumDatabaseBytes = 512;  // SQLite's smallest page
    void setBusyTimeout(int milliseconds);

    // For the layer's own classes.
    const std::shared_ptr<detail::ConnectionState>& state() const { return m_state; }

private:
    explicit Connection(std::shared_ptr<detail::ConnectionState> state);
    std::shared_ptr<detail::ConnectionState> m_state;
};

// Rolls back in the destructor unless commit() ran.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& m_connection;
    bool m_open = true;
};

} // namespace db
