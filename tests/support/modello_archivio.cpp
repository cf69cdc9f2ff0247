// Makes the register archive that the tests' fixtures copy instead of building one for every test:
// the archive of the structure builder, with its relations, under the default database key.
//
//     modello_archivio <file>
#include "core/dichiarazioni.h"
#include "core/percorsi.h"
#include "platform/settings/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <iostream>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: modello_archivio <file>\n";
        return 2;
    }
    const QFileInfo modello(QFile::decodeName(argv[1]));
    const QTemporaryDir cantiere;
    // A settings store that does not exist: the structure builder takes the default key.
    QORegistry::ImpostaArchivio(cantiere.filePath(QStringLiteral("impostazioni-assenti.ini")));
    qoSistema::Percorso(4, cantiere.path() + u'/');
    if (!cantiere.isValid() || !mStruttureMDB::StrutturaProtocollo(QStringLiteral("MODELLO"), true)) {
        std::cerr << "modello_archivio: the archive cannot be built\n";
        return 1;
    }
    QFile::remove(modello.absoluteFilePath());
    if (!QDir().mkpath(modello.absolutePath())
        || !QFile::copy(qoSistema::Percorso(5) + QStringLiteral("Protocollo.mdb"), modello.absoluteFilePath())) {
        std::cerr << "modello_archivio: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
