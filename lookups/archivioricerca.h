#pragma once

#include "lookups/paginaricerca.h"

#include <QList>
#include <QString>

#include <optional>

// The menu-search database at search time. The program folder's "Pelvora.mdb" (folder 0 of the
// folder table) is read-only once installed and carries the build's database key, so each user
// searches a private working copy, "Pelvora.mdb" in CartellaCopia(), made under the program's
// database password and made again whenever the program folder's file changes.
namespace archivioRicerca {

// "<user data>/Tavolent/Pelvora/Ricerca/", unless a test has set another folder (ending in "/").
QString CartellaCopia();
void ImpostaCartellaCopia(const QString& cCartella);

// The search: a delivered "_Pelvora.mdb" of the program folder put over "Pelvora.mdb" and then
// deleted (errors ignored), the working copy brought up to date, opened as "dbRicerca", the
// weights of its stems written for `cTesto` (paginaRicerca::SqlPesi) and the stored query
// "Risultati" read as "rsRicerca". Both are closed on every path. No value when the database is
// missing or cannot be opened, updated or read.
std::optional<QList<paginaRicerca::RigaRisultato>> Cerca(const QString& cTesto);

} // namespace archivioRicerca
