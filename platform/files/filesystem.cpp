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

QString TipoUnita(const QString&)
{
    return kDiscoFisso;
}

} // namespace QOFileSystem
