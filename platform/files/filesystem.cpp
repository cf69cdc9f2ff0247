/*
 * Wraps POSIX and Qt file calls into the QOFileSystem operations, reporting failure through return
 * values. IndiceNomi keeps a case-folded map of the names that could be spelled another way,
 * filled from NomiFile on first need or on demand. Cerca always tries the exact name on disk
 * before using that map. Renames, removal of leftovers and identity checks compare an open
 * descriptor with the path through StessoFile, so a file renamed or replaced meanwhile is not
 * taken for the one opened. CopiaFile and CausaScrittura carry errno values and turn them into the
 * cause the user is shown.
 */
#include "platform/files/filesystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QOFileSystem {

bool CreaCartella(const QString& percorso)
{
    // The folder is checked again after mkpath, so true means a folder stands there now; an empty
    // path is refused before Qt sees it.
    return !percorso.isEmpty() && QDir().mkpath(percorso) && EsisteCartella(percorso);
}

bool EsisteCartella(const QString& percorso)
{
    return !percorso.isEmpty() && QFileInfo(percorso).isDir();
}

namespace {

bool EsisteFile(const QString& cartella, const QString& nome)
{
    // A name with a slash would reach into a subfolder, so it is refused; isFile leaves folders
    // out.
    return !nome.isEmpty() && !nome.contains(u'/') && QFileInfo(QDir(cartella).filePath(nome)).isFile();
}

// True when `nome` has another spelling in another case: only such names are looked up beyond their
// exact spelling.
bool HaAltreGrafie(const QString& nome)
{
    // Example: "a1.txt" gives "A1.TXT" in upper case, so it is indexed; "123.456" has no letters,
    // all three forms are equal, and it is only looked up exactly.
    return nome.toCaseFolded() != nome || nome.toUpper() != nome || nome.toLower() != nome;
}

} // namespace

QStringList NomiFile(const QString& cartella)
{
    return QDir(cartella).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

IndiceNomi::IndiceNomi(const QString& cartella, const QStringList& nomi) : m_cartella(cartella), m_letta(true)
{
    // Names with a single spelling stay out, since Cerca finds them by their exact name;
    // "Dati.DBF" and "dati.dbf" both go under the key "dati.dbf".
    for (const QString& nome : nomi)
        if (HaAltreGrafie(nome))
            m_altreGrafie[nome.toCaseFolded()] << nome;
    // Sorting each list makes the first match the first in name order when several spellings
    // exist.
    for (QStringList& grafie : m_altreGrafie)
        grafie.sort();
}

QString IndiceNomi::Risolvi(const QString& nome)
{
    return Cerca(nome, false);
}

QString IndiceNomi::RisolviRileggendo(const QString& nome)
{
    return Cerca(nome, true);
}

QString IndiceNomi::Cerca(const QString& nome, bool rileggi)
{
    // The exact spelling is tested on disk first, so it wins even over an index read before the
    // file appeared.
    if (EsisteFile(m_cartella, nome))
        return nome;
    if (nome.isEmpty() || nome.contains(u'/') || !HaAltreGrafie(nome))
        return {};
    // The constructor used here marks the index as read, so an unread index is filled only once
    // unless a re-read is asked for.
    if (!m_letta || rileggi)
        *this = IndiceNomi(m_cartella, NomiFile(m_cartella));
    // value gives an empty list for an unknown key, so a name missing at the reading gives the
    // empty text.
    for (const QString& trovato : m_altreGrafie.value(nome.toCaseFolded()))
        if (EsisteFile(m_cartella, trovato)) // it may have gone since the reading
            return trovato;
    return {};
}

QString RisolviFile(const QString& cartella, const QString& nome)
{
    return IndiceNomi(cartella).Risolvi(nome);
}

bool RinominaSenzaSostituire(const QString& da, const QString& a)
{
    const QByteArray origine = QFile::encodeName(da);
    const QByteArray destinazione = QFile::encodeName(a);
    // RENAME_NOREPLACE makes the kernel refuse an existing target itself, with EEXIST, which
    // returns false below.
    if (::renameat2(AT_FDCWD, origine.constData(), AT_FDCWD, destinazione.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Only EINVAL and ENOSYS, where the flag or the call is not supported, fall back; any other
    // error is final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // lstat sees even a dangling link as an existing name; only ENOENT lets the plain rename go
    // ahead.
    struct stat esistente {};
    return ::lstat(destinazione.constData(), &esistente) != 0 && errno == ENOENT &&
           ::rename(origine.constData(), destinazione.constData()) == 0;
}

QByteArray IdentitaFile(const QString& percorso)
{
    struct stat dati {};
    if (percorso.isEmpty() || ::stat(QFile::encodeName(percorso).constData(), &dati) != 0)
        return {};
    // Example: device 2049, inode 131, size 512 and a modification time of 1 s plus 500000000 ns
    // give "2049:131:512:1.500000000".
    return QByteArray::number(static_cast<qulonglong>(dati.st_dev)) + ':'
           + QByteArray::number(static_cast<qulonglong>(dati.st_ino)) + ':'
           + QByteArray::number(static_cast<qlonglong>(dati.st_size)) + ':'
           + QByteArray::number(static_cast<qlonglong>(dati.st_mtim.tv_sec)) + '.'
           + QByteArray::number(static_cast<qlonglong>(dati.st_mtim.tv_nsec));
}

bool StessoFile(int descrittore, const QString& percorso)
{
    struct stat aperto {};
    struct stat nominato {};
    // Both device and inode must match; lstat means a link now standing at the path counts as
    // another file.
    return ::fstat(descrittore, &aperto) == 0 && ::lstat(QFile::encodeName(percorso).constData(), &nominato) == 0 &&
           aperto.st_dev == nominato.st_dev && aperto.st_ino == nominato.st_ino;
}

bool RimuoviSeAbbandonato(const QString& percorso, qint64 etaAbbandono)
{
    const QByteArray nome = QFile::encodeName(percorso);
    const int descrittore = ::open(nome.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descrittore < 0)
        return false;
    bool abbandonato = false;
    // A lock taken without waiting means nobody holds it; it lasts until the close below, so the
    // removal happens under it.
    if (::flock(descrittore, LOCK_EX | LOCK_NB) == 0)
        abbandonato = StessoFile(descrittore, percorso); // not renamed meanwhile
    else if (errno != EWOULDBLOCK)
        abbandonato = QFileInfo(percorso).lastModified().secsTo(QDateTime::currentDateTimeUtc()) > etaAbbandono;
    struct stat dati {};
    // The kind comes from the open descriptor, not the path: a folder is removed with its
    // contents, anything else is unlinked.
    const bool cartella = ::fstat(descrittore, &dati) == 0 && S_ISDIR(dati.st_mode);
    const bool rimosso =
        abbandonato && (cartella ? QDir(percorso).removeRecursively() : ::unlink(nome.constData()) == 0);
    ::close(descrittore);
    return rimosso;
}

int CopiaFile(const QString& da, const QString& a)
{
    const int origine = ::open(QFile::encodeName(da).constData(), O_RDONLY | O_CLOEXEC);
    if (origine < 0)
        return errno;
    const QByteArray nomeCopia = QFile::encodeName(a);
    const int copia = ::open(nomeCopia.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (copia < 0) {
        const int errore = errno;
        ::close(origine);
        return errore;
    }
    int errore = 0;
    // A 64 KiB buffer is reused for every read.
    std::vector<char> blocco(1 << 16);
    while (errore == 0) {
        const ssize_t letti = ::read(origine, blocco.data(), blocco.size());
        // A read of 0 bytes is end of file; on EINTR, continue retries the same read.
        if (letti == 0)
            break;
        if (letti < 0) {
            if (errno != EINTR)
                errore = errno;
            continue;
        }
        // write may take fewer bytes than asked, so the loop goes on from the offset reached;
        // EINTR retries.
        for (ssize_t scritti = 0; scritti < letti && errore == 0;) {
            const ssize_t parte = ::write(copia, blocco.data() + scritti, static_cast<size_t>(letti - scritti));
            if (parte >= 0)
                scritti += parte;
            else if (errno != EINTR)
                errore = errno;
        }
    }
    // close can report a write error that was deferred, so it counts unless an earlier error is
    // already kept.
    if (::close(copia) != 0 && errore == 0)
        errore = errno;
    ::close(origine);
    // On any error the partial copy is unlinked; the code was stored before, so the unlink cannot
    // change what is returned.
    if (errore != 0)
        ::unlink(nomeCopia.constData());
    return errore;
}

QString CausaScrittura(int errore)
{
    switch (errore) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("spazio esaurito");
    case EROFS:
    case EACCES:
    case EPERM:
        return QStringLiteral("cartella di sola lettura");
    default:
        return {};
    }
}

QString TipoUnita(const QString&)
{
    return kDiscoFisso;
}

} // namespace QOFileSystem
