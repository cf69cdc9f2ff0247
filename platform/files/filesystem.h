#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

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

// The names of the files of a folder, read once, by which RisolviFile's look-up runs without
// reading the folder again: its cost does not grow with the folder. A name is found as RisolviFile
// finds it, among the files the folder holds now: under its exact spelling always, under another
// case only when the file was there at the reading.
class IndiceNomi
{
public:
    // The folder is read at the first look-up that needs it.
    explicit IndiceNomi(const QString& cartella) : m_cartella(cartella) {}
    // `nomi`: the names of the files of `cartella`, read now.
    IndiceNomi(const QString& cartella, const QStringList& nomi);

    QString Risolvi(const QString& nome);
    // As Risolvi, from a new reading of the folder when the name is not there under its exact
    // spelling and could be under another.
    QString RisolviRileggendo(const QString& nome);

private:
    QString Cerca(const QString& nome, bool rileggi);

    QString m_cartella;
    bool m_letta = false;
    QHash<QString, QStringList> m_altreGrafie; // names that can be written in another case, by their folded form
};

// The names of the files of `cartella` (hidden ones too), in no order.
QStringList NomiFile(const QString& cartella);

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

// True when the file name `nome` is one of those temporary copies (kModelloCopiaTemporanea). A
// plain comparison: it runs on every name of a folder of 100,000 files.
inline bool CopiaTemporanea(const QString& nome)
{
    return nome.startsWith(u"~pelvora-") && nome.endsWith(u".tmp");
}

// The cause of a failed write that the user can remedy, as the user is told it: "spazio esaurito"
// (a full disk, a quota or a file size limit reached) or "cartella di sola lettura" (a folder that
// cannot be written); empty for any other system error `errore` (an errno value).
QString CausaScrittura(int errore);

} // namespace QOFileSystem
