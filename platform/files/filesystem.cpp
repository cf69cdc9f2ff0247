#include "platform/files/filesystem.h"

#include <QDir>
#include <QFileInfo>

namespace QOFileSystem {

bool CreaCartella(const QString& percorso)
{
    return !percorso.isEmpty() && QDir().mkpath(percorso) && EsisteCartella(percorso);
}

bool EsisteCartella(const QString& percorso)
{
    return !percorso.isEmpty() && QFileInfo(percorso).isDir();
}

QString TipoUnita(const QString&)
{
    return kDiscoFisso;
}

} // namespace QOFileSystem
