#include "platform/db/connection.h"

#include "platform/db/connection_state.h"
#include "platform/db/error.h"
#include "platform/db/jet_functions.h"
#include "platform/db/jet_sql.h"
#include "platform/db/schema.h"
#include "platform/db/value.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <thread>

namespace db {

namespace detail {

sqlite3* ConnectionState::live(const std::string& operation) const
{
    if (!handle)
        fail(errc::General, operation, "la connessione è chiusa");
    return handle.get();
}

void ConnectionState::run(const std::string& sql, const std::string& operation)
{
    sqlite3* db = live(operation);
    check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, operation);
}

void ConnectionState::forEachRow(const std::string& sql, const QVariantList& parameters,
                                 const std::function<void(Statement&)>& row, const std::string& operation)
{
    Statement statement(live(operation), sql);
    try {
        statement.bindAll(parameters);
        while (statement.step())
            row(statement);
    } catch (const Error& error) {
        throw error.during(operation);
    }
}

} // namespace detail

namespace {

constexpr int maxCachedStatements = 128;

// The pause between two tries for another connection's lock: short, so that a stop is seen at once.
constexpr std::chrono::milliseconds lockPause{10};

// Waits for another connection's lock up to the busy timeout, as sqlite3_busy_timeout does, and
// gives up as soon as the stop flag is set: SQLite asks no progress handler meanwhile.
int waitForLock(void* data, int tries)
{
    auto* state = static_cast<detail::ConnectionState*>(data);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
        state->busySince = now;
    const std::chrono::steady_clock::duration left =
        state->busySince + std::chrono::milliseconds(state->busyTimeoutMs) - now;
    if ((state->stop && state->stop->load()) || left <= left.zero())
        return 0;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, lockPause));
    return 1;
}

void stopStatementsWhen(detail::ConnectionState& state, std::shared_ptr<const std::atomic<bool>> flag)
{
    state.stop = std::move(flag);
    // Asked every few virtual-machine steps: a flag set before the statement starts stops it too,
    // which sqlite3_interrupt would miss.
    constexpr int kPassi = 100;
    sqlite3_progress_handler(
        state.handle.get(), kPassi,
        [](void* stop) { return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0; },
        const_cast<void*>(static_cast<const void*>(state.stop.get())));
}

std::string describe(const QString& sql)
{
    return "esecuzione di '" + sql.toStdString() + "'";
}

} // namespace

Connection::Connection(std::shared_ptr<detail::ConnectionState> state)
    : m_state(std::move(state))
{
}

Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        close();
        m_state = std::move(other.m_state);
    }
    return *this;
}

Connection::~Connection()
{
    close();
}

Connection Connection::open(const QString& path, const QString& key, OpenMode mode,
                            std::shared_ptr<const std::atomic<bool>> stop)
{
    const std::string operation = "apertura di '" + path.toStdString() + "'";
    // SQLCipher would take the key only up to the first NUL: another key than the one asked for.
    if (key.contains(QChar(u'\0')))
        detail::fail(errc::InvalidArgument, operation, "la chiave contiene un carattere nullo");
    const QFileInfo file(path);
    const bool existed = file.exists();
    if (mode == OpenMode::Existing && !file.isFile())
        detail::fail(errc::FileNotFound, operation, "file non trovato");
    // SQLite takes an empty file for an empty database and would write a new one over it: a file
    // shorter than the smallest page is somebody else's, or a damaged one, and stays as it is.
    if (existed && (!file.isFile() || file.size() < minimumDatabaseBytes))
        detail::fail(errc::NotValidPassword, operation, "il file non è un database");

    auto state = std::make_shared<detail::ConnectionState>();
    state->path = path;
    state->key = key;
    sqlite3* raw = nullptr;
    // A connection and its recordsets are used from one thread: no per-call locking inside SQLite.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX |
                      (mode == OpenMode::CreateIfMissing ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    state->handle.reset(raw);
    detail::check(rc, raw, operation);
    sqlite3_extended_result_codes(raw, 1);
    // Before the first read: another workstation may be writing the file right now.
    state->busyTimeoutMs = defaultBusyTimeoutMs;
    sqlite3_busy_handler(raw, waitForLock, state.get());
    if (stop)
        stopStatementsWhen(*state, std::move(stop));
    if (!key.isEmpty()) {
        const QByteArray bytes = key.toUtf8();
        detail::check(sqlite3_key(raw, bytes.constData(), int(bytes.size())), raw, operation);
    }
    // A wrong key shows only on the first read of the file.
    state->run("SELECT count(*) FROM sqlite_master", operation);
    state->run("PRAGMA journal_mode=DELETE", operation);
    // A new file gets its first page now, so that it is never left empty (see above).
    if (!existed)
        state->run("PRAGMA user_version = 0", operation);
    detail::registerJetFunctions(raw);
    return Connection(std::move(state));
}

void Connection::close() noexcept
{
    if (!m_state)
        return;
    // Recordsets may still hold the state: they fail from now on, and the handle is released
    // when the last prepared statement goes (sqlite3_close_v2).
    m_state->statements.clear();
    m_state->handle.reset();
    m_state->transactionLevel = 0;
}

bool Connection::isOpen() const
{
    return m_state && m_state->handle;
}

void Connection::stopWhen(std::shared_ptr<const std::atomic<bool>> flag)
{
    const std::string operation = "impostazione dell'interruzione";
    if (!m_state)
        detail::fail(errc::General, operation, "la connessione è chiusa");
    m_state->live(operation);
    stopStatementsWhen(*m_state, std::move(flag));
}

QString Connection::path() const
{
    return m_state ? m_state->path : QString();
}

QByteArray Connection::contentStamp() const
{
    // The layer keeps the rollback journal, whose commits rewrite the first page in place: its
    // first bytes hold the change counter (offset 24), or with a key ciphertext under a fresh IV.
    constexpr qint64 stampBytes = 4096;
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray stamp = file.read(stampBytes);
    if (stamp.size() != std::min(stampBytes, file.size()))
        return {};
    // A file made anew in the same place may repeat an unencrypted first page: its time tells them apart.
    return stamp + QByteArray::number(file.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch()) + ' ' +
           QByteArray::number(file.size());
}

int Connection::execute(const QString& sql, const QVariantList& parameters)
{
    const std::string operation = describe(sql);
    if (!m_state)
        detail::fail(errc::General, operation, "la connessione è chiusa");
    sqlite3* db = m_state->live(operation);

    auto cached = m_state->statements.find(sql);
    if (cached == m_state->statements.end()) {
        const std::string text = sql.toStdString();
        const auto tokens = detail::tokenize(text);
        switch (detail::statementKind(tokens)) {
        case detail::StatementKind::CreateTable:
            Schema(*this).createTable(detail::parseCreateTable(tokens));
            return 0;
        case detail::StatementKind::DropTable:
            Schema(*this).dropTable(QString::fromStdString(detail::nameOf(detail::significant(tokens).at(2))));
            return 0;
        case detail::StatementKind::Transform:
            detail::fail(errc::General, operation, "una query a campi incrociati si può solo salvare come vista");
        case detail::StatementKind::Other:
            break;
        }
        if (m_state->statements.size() >= maxCachedStatements)
            m_state->statements.clear();
        auto isDate = [db](const std::string& table, const std::string& field) {
            const char* declared = nullptr;
            return sqlite3_table_column_metadata(db, nullptr, table.c_str(), field.c_str(), &declared, nullptr, nullptr,
                                                 nullptr, nullptr) == SQLITE_OK &&
                   declared && detail::parseDeclaredType(declared).type == FieldType::Date;
        };
        cached = m_state->statements.insert(
            sql, std::make_shared<detail::Statement>(
                     db, detail::translate(text, detail::convertDateWrites(tokens, isDate))));
    }
    detail::Statement& statement = **cached;
    statement.reset();
    const int changesBefore = sqlite3_total_changes(db);
    try {
        statement.bindAll(parameters);
        while (statement.step()) {
        }
    } catch (const Error& error) {
        statement.reset();
        throw error.during(operation);
    }
    // sqlite3_changes() keeps the count of the last INSERT, UPDATE or DELETE: a statement that
    // changed nothing (a SELECT, a CREATE) must not report it. Rows removed by cascades do not count.
    const int changed = sqlite3_total_changes(db) == changesBefore ? 0 : statement.changes();
    statement.reset();
    return changed;
}

std::vector<qint64> Connection::wholeNumbers(const QString& sql, qint64 nullValue)
{
    const std::string operation = describe(sql);
    if (!m_state)
        detail::fail(errc::General, operation, "la connessione è chiusa");
    std::vector<qint64> numbers;
    m_state->forEachRow(
        detail::translate(sql.toStdString()), {},
        [&](detail::Statement& row) { numbers.push_back(row.isNull(0) ? nullValue : row.int64(0)); }, operation);
    return numbers;
}

void Connection::beginTrans()
{
    const std::string operation = "BeginTrans";
    if (!m_state)
        detail::fail(errc::General, operation, "la connessione è chiusa");
    const int level = m_state->transactionLevel;
    m_state->run(level == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT level" + std::to_string(level + 1), operation);
    ++m_state->transactionLevel;
}

void Connection::commitTrans()
{
    const std::string operation = "CommitTrans";
    if (!m_state || m_state->transactionLevel == 0)
        detail::fail(errc::NoTransaction, operation, "nessuna transazione aperta");
    const int level = m_state->transactionLevel;
    m_state->run(level == 1 ? "COMMIT" : "RELEASE level" + std::to_string(level), operation);
    --m_state->transactionLevel;
}

void Connection::rollbackTrans()
{
    const std::string operation = "RollbackTrans";
    if (!m_state || m_state->transactionLevel == 0)
        detail::fail(errc::NoTransaction, operation, "nessuna transazione aperta");
    const int level = m_state->transactionLevel;
    if (level == 1) {
        // SQLite may already have rolled back on its own (a full disk, an interrupted write).
        if (!sqlite3_get_autocommit(m_state->live(operation)))
            m_state->run("ROLLBACK", operation);
    } else {
        const std::string name = "level" + std::to_string(level);
        m_state->run("ROLLBACK TO " + name + "; RELEASE " + name, operation);
    }
    --m_state->transactionLevel;
}

int Connection::transactionLevel() const
{
    return m_state ? m_state->transactionLevel : 0;
}

void Connection::setBusyTimeout(int milliseconds)
{
    m_state->live("impostazione dell'attesa");
    m_state->busyTimeoutMs = milliseconds;
}

Transaction::Transaction(Connection& connection)
    : m_connection(connection)
{
    m_connection.beginTrans();
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_connection.rollbackTrans();
    } catch (const Error&) {
        // The connection is gone or already rolled back: nothing is left to undo.
    }
}

void Transaction::commit()
{
    m_connection.commitTrans();
    m_open = false;
}

} // namespace db
