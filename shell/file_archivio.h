#pragma once

#include <QString>

// Files inside an archive folder, which may have been copied from a system that ignores letter
// case ("PROTOCOLLO.MDB", "Protocollo.mdb").
namespace fileArchivio {

// The full path of the entry of `cartella` (ending in "/") named `nome` without regard to case,
// the exact name first; empty when there is none. The folder itself is taken as written.
QString Risolvi(const QString& cartella, const QString& nome);

} // namespace fileArchivio
