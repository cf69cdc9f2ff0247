#pragma once

#include <QString>
#include <optional>

namespace db {

class Connection;

// Writes a compact copy of the database `source` (opened with `key`) to `target`, protected by
// `targetKey` (the same key when absent; empty: unencrypted). `target` must not exist. Every table,
// index, trigger, view and the layer's own definitions are copied. Throws db::Error.
void compactCopy(const QString& source, const QString& target, const QString& key,
                 const std::optional<QString>& targetKey = std::nullopt);

// Copies the database file of `connection` byte for byte to `target` (replaced), read through the
// connection's own handle, so that the locks it holds stay held (closing any other descriptor of the
// file would release them). The copy is one state of the database while the connection holds the
// write lock (inside a transaction): no commit can change the file then. Throws db::Error, with the
// system error of a failed write (the partial copy removed).
void copyFileAsIs(Connection& connection, const QString& target);

// Compacts `path` in place (VACUUM). Throws db::Error, for instance errc::Locked while another
// connection reads or writes it.
void compactInPlace(const QString& path, const QString& key);

// Opens `path` with `key` and runs SQLite's integrity check: true when the file is whole. Throws
// db::Error when it cannot be opened.
bool integrityCheck(const QString& path, const QString& key);
// The same on a connection already open.
bool integrityCheck(Connection& connection);

} // namespace db
