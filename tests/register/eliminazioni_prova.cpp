// A second workstation deleting: opens the archive named on the command line (key as the second
// argument) and, through the save module and the attachments folder of the third argument, takes
// the archive apart one step at a time: the last attachment of the first entry, then its main
// document, then the entry itself, until no entry is left. Prints "pronta" once the archive is
// open; prints the cause of the first failure and ends with 1; 0 when every entry is gone.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/files/filesystem.h"
#include "register/salvataggio.h"

#include <QString>

#include <cstdio>
#include <limits>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    auto archivio = db::Connection::open(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    // A lock another process holds is waited for as long as it holds it: the test holding it decides
    // when the wait ends (by a kill or by letting go), never the clock of a loaded machine.
    archivio.setBusyTimeout(std::numeric_limits<int>::max());
    const QString cartella = QString::fromLocal8Bit(argv[3]);
    std::puts("pronta");
    std::fflush(stdout);
    for (;;) {
        db::Recordset voce = db::Recordset::open(
            archivio, QStringLiteral("SELECT TOP 1 ID, Numero, Duplicato, Estensione FROM Protocollo ORDER BY ID"));
        if (voce.isEOF())
            return 0;
        const std::int32_t nId = voce.value(0).toInt();
        const QString radice = salvataggioProtocollo::RadiceNomeFile(static_cast<long>(voce.value(1).toLongLong()),
                                                                      voce.value(2).toString());
        const QString estensione = voce.value(3).toString();
        voce.close();
        db::Recordset allegato = db::Recordset::open(
            archivio, QStringLiteral("SELECT TOP 1 ID FROM ProtocolloDettagli WHERE IDProtocollo=? ORDER BY Sequenza DESC"),
            {nId});
        QString causa;
        if (!allegato.isEOF())
            causa = salvataggioProtocollo::EliminaAllegato(archivio, allegato.value(0).toInt(), cartella).causa;
        else if (!estensione.isEmpty())
            causa = salvataggioProtocollo::EliminaDocumento(
                        archivio, nId, {estensione, QOFileSystem::IdentitaFile(cartella + radice)}, cartella)
                        .causa;
        else
            causa = salvataggioProtocollo::Elimina(archivio, nId, cartella).causa;
        if (!causa.isEmpty()) {
            std::puts(causa.toUtf8().constData());
            return 1;
        }
    }
}
