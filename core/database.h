#pragma once

#include <QString>

#include <functional>

namespace db {
class Connection;
}

// The registry of open database connections, by connection key ("dbProtocollo",
// "dbCatalogoProtocolli", ...), compared without regard to case. Every database of the program is
// opened here: the open waits for another workstation's compaction lock, removes a leftover
// compaction copy, compacts the file once a day when asked, and keeps the one-row version table
// QOVersione. User-interface thread only.
namespace qoGestioneTabelle {

// The default database key: the files made at build time (design database, demonstration archive,
// menu-search database) carry it, and every installation uses it until its setting says otherwise.
inline const QString kPasswordPredefinita = QStringLiteral("QO-Pelvora");

// The database password (the SQLCipher key of every database file of the program): the setting
// PasswordDatabase of Software/Tavolent/Pelvora, kPasswordPredefinita when absent. Never log or show it.
QString PasswordDatabase();

// Opens "<folder><cNome>.mdb" and registers it under `cChiave` (empty: `cNome`); the folder is
// `cCartella` (ending in "/") or, when empty, the folder-table entry `nCartella`. A key already
// registered is only made current. With `lCompatta` the file is compacted first when its ".bak"
// copy is missing or was last changed on another day; a compaction whose copy could not be kept
// as the ".bak" is reported in the message box and the open goes on. False, with nothing registered and the
// current key unchanged, when the database cannot be opened. Throws std::out_of_range when
// `cCartella` is empty and `nCartella` lies beyond the folder table.
bool ApriDatabase(int nCartella, const QString& cNome, const QString& cChiave = {}, const QString& cCartella = {},
    bool lCompatta = false);

// Closes the connection under the key, removes it and empties the current key. Throws db::Error
// (errc::ItemNotFound) when the key is not registered.
void ChiudiDatabase(const QString& cChiave);

bool DatabaseAperto(const QString& cChiave);

// The connection registered under the key, for statements run on it directly. The reference stays
// valid until the key is closed. Throws db::Error (errc::ItemNotFound) when the key is not registered.
db::Connection& colDatabase(const QString& cChiave);

// The key of the last connection opened or asked for again; empty after any close.
const QString& cDatabaseCorrente();

} // namespace qoGestioneTabelle

namespace mDittaInLinea {

// Called by every successful open after the connection is registered, with the key, the version
// the file held before this open, and the folder plus file name without extension. Does nothing
// unless a handler is installed with ImpostaDopoApertura (an empty function removes it).
using GestoreDopoApertura = std::function<void(const QString& cChiave, const QString& cVersione, const QString& cPercorso)>;
void ImpostaDopoApertura(GestoreDopoApertura gestore);
void DopoApertura(const QString& cChiave, const QString& cVersione, const QString& cPercorso);

} // namespace mDittaInLinea
