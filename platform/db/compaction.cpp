/*
 * Provides whole-file maintenance for the database layer. It offers a compact copy made by
 * attaching the target and exporting into it with SQLCipher, and a raw byte copy read through a
 * connection's own SQLite file handle. It also runs an in-place VACUUM and SQLite's integrity
 * check. Every failure surfaces as db::Error through detail::fail or detail::check.
 */
#include "platform/db/compaction.h"

#include "platform/db/connection.h"
#include "platform/db/connection_state.h"
#include "platform/db/error.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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
    // Attaches the target as "compact" under the target key, or the source key when none is given.
    // The row callback is empty because ATTACH returns no rows.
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

void copyFileAsIs(Connection& connection, const QString& target)
{
    const std::string operation = "copia di '" + connection.path().toStdString() + "' in '" + target.toStdString() + "'";
    if (!connection.isOpen())
        detail::fail(errc::General, operation, "la connessione è chiusa");
    sqlite3* handle = connection.state()->live(operation);
    sqlite3_file* file = nullptr;
    // Gets the main database's file object, so that reads go through the descriptor SQLite already
    // holds.
    detail::check(sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file), handle, operation);
    sqlite3_int64 size = 0;
    if (!file || !file->pMethods)
        detail::fail(errc::General, operation, "file del database non aperto");
    detail::check(file->pMethods->xFileSize(file, &size), handle, operation);
    const QByteArray targetName = QFile::encodeName(target);
    // The error of a failed open, write or close, with its system error.
    const auto failFile = [&](int error) { detail::fail(errc::General, operation, std::strerror(error), error); };
    const int copy = ::open(targetName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (copy < 0)
        failFile(errno);
    try {
        constexpr sqlite3_int64 blockBytes = 1 << 20;
        std::vector<char> block(static_cast<std::size_t>(blockBytes));
        for (sqlite3_int64 offset = 0; offset < size; offset += blockBytes) {
            // Blocks are at most 1 MiB. A 2.5 MiB file is read as 1 MiB, 1 MiB and 0.5 MiB at
            // offsets 0, 1 MiB and 2 MiB.
            const int bytes = static_cast<int>(std::min(blockBytes, size - offset));
            detail::check(file->pMethods->xRead(file, block.data(), bytes, offset), handle, operation);
            for (ssize_t written = 0; written < bytes;) {
                const ssize_t part = ::write(copy, block.data() + written, static_cast<std::size_t>(bytes - written));
                // A short write continues from where it stopped, and EINTR retries the write.
                if (part >= 0)
                    written += part;
                else if (errno != EINTR)
                    failFile(errno);
            }
        }
    } catch (...) {
        ::close(copy);
        ::unlink(targetName.constData());
        throw;
    }
    // A failed close may lose written data, so the copy is removed. errno is saved first because
    // unlink may change it.
    if (::close(copy) != 0) {
        const int error = errno;
        ::unlink(targetName.constData());
        failFile(error);
    }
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
    // Only the last row decides: true only when it reads "ok", the single row SQLite gives for a
    // whole file.
    connection.state()->forEachRow("PRAGMA integrity_check", {},
                                   [&](detail::Statement& row) { whole = row.text(0) == QLatin1String("ok"); },
                                   "verifica di '" + connection.path().toStdString() + "'");
    return whole;
}

} // namespace db
