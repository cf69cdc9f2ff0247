// A second workstation saving entries: opens the archive named on the command line (key as the
// second argument) and saves as many new entries as the third argument asks through the save
// module into the attachments folder of the fourth, each with the number the card would propose,
// read before the save. With a fifth argument, a folder of sources, each entry carries the first of
// its files (by name) as its main document and the others as its attachments 1, 2, ... Prints the
// cause of the first failure and ends with 1; 0 when every entry was saved. Prints "pronta" once the
// archive is open. A third argument of "=" followed by a number and a mark ("=5A") saves one entry
// under that number and mark, as a user types them, and prints "salvata" once it is committed.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "register/salvataggio.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>

#include <cstdio>
#include <limits>

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6)
        return 2;
    auto archivio = db::Connection::open(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    // A lock another process holds is waited for as long as it holds it: the test holding it decides
    // when the wait ends (by a kill or by letting go), never the clock of a loaded machine.
    archivio.setBusyTimeout(std::numeric_limits<int>::max());
    const QString richiesta = QString::fromLocal8Bit(argv[3]);
    const QRegularExpressionMatch digitato = QRegularExpression(QStringLiteral("^=(\\d+)(.*)$")).match(richiesta);
    const int voci = digitato.hasMatch() ? 1 : richiesta.toInt();
    const QString cartella = QString::fromLocal8Bit(argv[4]);
    QStringList sorgenti;
    if (argc == 6) {
        const QDir cartellaSorgenti(QString::fromLocal8Bit(argv[5]));
        for (const QString& nome : cartellaSorgenti.entryList(QDir::Files, QDir::Name))
            sorgenti << cartellaSorgenti.filePath(nome);
    }
    std::puts("pronta"); // the archive is open: the saves begin
    std::fflush(stdout);
    for (int i = 0; i < voci; ++i) {
        salvataggioProtocollo::Voce voce;
        if (digitato.hasMatch()) {
            voce.numero = digitato.captured(1).toLong();
            voce.duplicato = digitato.captured(2);
        } else {
            voce.numero = static_cast<long>(
                db::Recordset::open(archivio, QStringLiteral("SELECT Max(Numero) FROM Protocollo")).value(0).toLongLong() + 1);
            voce.numeroProposto = true;
        }
        voce.data = QDate::currentDate();
        voce.oggetto = QStringLiteral("Voce %1").arg(i);
        for (int n = 1; n < sorgenti.size(); ++n)
            voce.allegati.push_back({n, QStringLiteral("Allegato %1").arg(n), QStringLiteral(".bin"), sorgenti.at(n)});
        const salvataggioProtocollo::Esito esito = salvataggioProtocollo::Salva(archivio, voce, cartella);
        QString causa = esito.causa;
        if (esito.salvato && !sorgenti.isEmpty())
            causa = salvataggioProtocollo::ArchiviaDocumento(archivio, voce.id, sorgenti.at(0), QStringLiteral(".bin"),
                                                             cartella);
        if (!causa.isEmpty()) {
            std::puts(causa.toUtf8().constData());
            return 1;
        }
    }
    if (digitato.hasMatch())
        std::puts("salvata");
    return 0;
}
