#pragma once

#include <QString>

// The file-system component: folders by path. None of its operations throws.
namespace QOFileSystem {

// Creates the folder and every missing parent. True when the folder exists afterwards.
bool CreaCartella(const QString& percorso);

// True when the path names an existing folder.
bool EsisteCartella(const QString& percorso);

// The kind of drive that holds the path. Drive letters and floppy drives do not exist here: every
// path answers as on a fixed disk.
inline const QString kDiscoFisso = QStringLiteral("Fixed drive");
QString TipoUnita(const QString& percorso);

// The name under which the file `nome` lies in `cartella`: `nome` itself when a file of that exact
// name exists, else the first (in name order) whose name equals it without regard to case (archives
// copied from Windows), else the empty text. Folders do not count.
QString RisolviFile(const QString& cartella, const QString& nome);

// Renames `da` to `a` unless a name `a` exists, which is never replaced. Where the file system
// cannot refuse an existing name itself (some network shares), the name is looked up first: callers
// hold the lock that keeps others from naming files there meanwhile.
bool RinominaSenzaSostituire(const QString& da, const QString& a);

} // namespace QOFileSystem
