#pragma once

#include <QByteArray>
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

// What tells a file apart from one put under the same name later: its device, inode, size and
// modification time. Empty when `percorso` names no file.
QByteArray IdentitaFile(const QString& percorso);

// True when the open `descrittore` is the file that `percorso` itself (not a link) names now (it
// was not removed or replaced meanwhile).
bool StessoFile(int descrittore, const QString& percorso);

// Removes the file `percorso`, or the folder with all it holds, when it is the leftover of a process
// stopped while it worked: a working process keeps its file or folder locked (flock), so it goes
// when nobody holds a lock on it. Where the lock cannot be tested (a file system without locks) it
// goes only when it was last changed more than `etaAbbandono` seconds ago. True when it was removed.
bool RimuoviSeAbbandonato(const QString& percorso, qint64 etaAbbandono);

// Copies the file `da` to `a` (replaced). 0 when done, else the system error (an errno value) of the
// open, read or write that failed; a partial copy is removed.
int CopiaFile(const QString& da, const QString& a);

// The temporary copies that the program makes of a file it stores, in the folder that is to hold
// it, before the file takes its name there: "~pelvora-XXXXXX.tmp", the X drawn at random. No
// transaction holds such a name yet, so it belongs to no state of what the folder holds.
inline const QString kModelloCopiaTemporanea = QStringLiteral("~pelvora-XXXXXX.tmp");
inline const QString kFiltroCopieTemporanee = QStringLiteral("~pelvora-*.tmp");

// The cause of a failed write that the user can remedy, as the user is told it: "spazio esaurito"
// (a full disk, a quota or a file size limit reached) or "cartella di sola lettura" (a folder that
// cannot be written); empty for any other system error `errore` (an errno value).
QString CausaScrittura(int errore);

} // namespace QOFileSystem
