#include "platform/db/compaction.h"

#include "platform/db/connection.h"
#include "platform/db/connection_state.h"
#include "platform/db/error.h"

#include <QFile>
#include <QFileInfo>

namespace db {

void compactCopy(const QString& source, const QString& target, const QString& key,
                 const std::optional<QString>& targetKey)
{
    const std::string operation = "compattazione di '" + source.toStdString() + "' in '" + target.toStdString() + "'";
    if (QFileInfo::exists(target))
        detail::fail(errc::ObjectExists, operation, "il file di destinazione esiste già");
    if (!QFileInfo(source).isFile())
        detail::fail(errc::FileNotFound, operation, "file non trovato");
    // Attached files are opened with the flags of the connection: it must be allowed to create.
    Connection connection = Connection::open(source, key, OpenMode::CreateIfMissing);
    auto& state = *connection.state();
    state.forEachRow("ATTACH DATABASE ? AS compact KEY ?", {target, targetKey.value_or(key)}, [](detail::Statement&) {}, operation);
    try {
        state.run("SELECT sqlcipher_export('compact')", operation);
    } catch (...) {
        sqlite3_exec(state.handle.get(), "DETACH DATABASE compact", nullptr, nullptr, nullptr);
        QFile::remove(target);
        throw;
    }
    state.run("DETACH DATABASE compact", operation);
}

void compactInPlace(const QString& path, const QString& key)
{
    Connection connection = Connection::open(path, key);
    connection.state()->run("VACUUM", "compattazione di '" + path.toStdString() + "'");
}

bool integrityCheck(const QString& path, const QString& key)
{
    Connection connection = Connection::open(path, key);
    return integrityCheck(connection);
}

bool integrityCheck(Connection& connection)
{
    bool whole = false;
    connection.state()->forEachRow("PRAGMA integrity_check", {},
                                   [&](detail::Statement& row) { whole = row.text(0) == QLatin1String("ok"); },
                                   "verifica di '" + connection.path().toStdString() + "'");
    return whole;
}

} // namespace db
