// Makes the design database "ProgettoPelvora.mdb" of the technical notes, with the default database
// key (the build reads no one's settings) and an empty StrutturaTabelle.
#include "core/database.h"
#include "core/notetecniche.h"
#include "core/percorsi.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/settings/registry.h"

#include <QFileInfo>

#include <iostream>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: crea_progetto <file>\n";
        return 2;
    }
    const QFileInfo file(QString::fromLocal8Bit(argv[1]));
    if (file.fileName() != QStringLiteral("ProgettoPelvora.mdb")) {
        std::cerr << "crea_progetto: the file must be named ProgettoPelvora.mdb\n";
        return 2;
    }
    // A settings store that does not exist: every setting, the key too, has its default value.
    QORegistry::ImpostaArchivio(file.absoluteFilePath() + QStringLiteral(".impostazioni-assenti.ini"));
    qoSistema::Percorso(0, file.absolutePath() + u'/');
    try {
        db::Connection::open(file.absoluteFilePath(), qoGestioneTabelle::kPasswordPredefinita,
            db::OpenMode::CreateIfMissing);
        qoNoteTecniche::ApriStrutturaTabelle();
        qoNoteTecniche::ChiudiStrutturaTabelle();
    } catch (const db::Error& errore) {
        std::cerr << "crea_progetto: " << errore.what() << '\n';
        return 1;
    }
    return 0;
}
