// A second workstation saving entries: opens the archive named on the command line (key as the
// second argument) and saves as many new entries as the third argument asks through the save
// module, each with the number the card would propose, read before the save. Prints the cause of
// the first failure and ends with 1; 0 when every entry was saved.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "register/salvataggio.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    auto archivio = db::Connection::open(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    const int voci = QString::fromLocal8Bit(argv[3]).toInt();
    const QString cartella = QString::fromLocal8Bit(argv[4]);
    for (int i = 0; i < voci; ++i) {
        salvataggioProtocollo::Voce voce;
        voce.numero = static_cast<long>(
            db::Recordset::open(archivio, QStringLiteral("SELECT Max(Numero) FROM Protocollo")).value(0).toLongLong() + 1);
        voce.data = QDate::currentDate();
        voce.oggetto = QStringLiteral("Voce %1").arg(i);
        const salvataggioProtocollo::Esito esito = salvataggioProtocollo::Salva(archivio, voce, cartella);
        if (!esito.salvato) {
            std::puts(esito.causa.toUtf8().constData());
            return 1;
        }
    }
    return 0;
}
