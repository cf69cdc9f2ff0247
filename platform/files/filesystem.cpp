#include "platform/files/filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

namespace QOFileSystem {

bool CreaCartella(const QString& percorso)
{
    return !percorso.isEmpty() && QDir().mkpath(percorso) && EsisteCartella(percorso);
}

bool EsisteCartella(const QString& percorso)
{
    return !percorso.isEmpty() && QFileInfo(percorso).isDir();
}

QString RisolviFile(const QString& cartella, const QString& nome)
{
    if (nome.isEmpty() || nome.contains(u'/'))
        return {};
    if (QFileInfo(QDir(cartella).filePath(nome)).isFile())
        return nome;
    const QStringList nomi = QDir(cartella).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& trovato : nomi)
        if (trovato.compare(nome, Qt::CaseInsensitive) == 0)
            return trovato;
    return {};
}

bool RinominaSenzaSostituire(const QString& da, const QString& a)
{
    const QByteArray origine = QFile::encodeName(da);
    const QByteArray destinazione = QFile::encodeName(a);
    if (::renameat2(AT_FDCWD, origine.constData(), AT_FDCWD, destinazione.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat esistente {};
    return ::lstat(destinazione.constData(), &esistente) != 0 && errno == ENOENT &&
           ::rename(origine.constData(), destinazione.constData()) == 0;
}

QString TipoUnita(const QString&)
{
    return kDiscoFisso;
}

} // namespace QOFileSystem
