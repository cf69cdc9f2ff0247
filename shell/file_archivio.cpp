/*
 * Finds a named file in an archive folder, trying the exact path first and then a scan of the
 * folder's entries (hidden and system ones included) that ignores letter case.
 */
#include "shell/file_archivio.h"

#include <QDir>
#include <QFileInfo>

namespace fileArchivio {

QString Risolvi(const QString& cartella, const QString& nome)
{
    if (nome.isEmpty() || cartella.isEmpty())
        return {};
    if (QFileInfo::exists(cartella + nome))
        return cartella + nome;
    const QStringList voci = QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& voce : voci)
        if (voce.compare(nome, Qt::CaseInsensitive) == 0)
            return cartella + voce;
    return {};
}

} // namespace fileArchivio
