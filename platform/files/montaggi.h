#pragma once

#include <QString>
#include <QStringView>

namespace QOFileSystem {

// The server that holds the path when the path lies on a network file system (CIFS/SMB, NFS,
// SSHFS and the like): the host named by the mount's source ("//nas/dati" and "nas:/dati" give
// "nas"); empty for a local path. `tabellaMontaggi` is a mount table in the form of
// /proc/self/mountinfo. The path is matched as written, never looked up on disk: a server that
// does not answer would hang the caller.
QString ServerDiRete(const QString& percorso, QStringView tabellaMontaggi);

// The same over this process's own mount table; empty when it cannot be read.
QString ServerDiRete(const QString& percorso);

} // namespace QOFileSystem
