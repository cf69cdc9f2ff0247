/*
 * Scans a folder for request files and turns each into one row of ServizioAssistenza. The unnamed
 * helper parses one file, then inserts the row, deletes the file and commits, in that order. It
 * returns a reason only when the file stays. The public function collects those reasons and
 * reports each path once per run through a process-wide set.
 */
#include "core/richiesteassistenza.h"

#include "core/messaggio.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/text/ansi.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

const QString kPrefisso = QStringLiteral("RICHIESTA-");
const QString kEstensione = QStringLiteral(".TXT");
const QString kMarcatore = QStringLiteral("\r\nDESCRIZIONE:\r\n");
constexpr qsizetype kRigaOggetto = 10; // "OGGETTO:" and its CR LF

// The files already reported in this run of the program.
QSet<QString>& segnalati()
{
    static QSet<QString> file;
    return file;
}

// Imports one file; gives the reason when the file is skipped and kept.
QString importa(db::Connection& connessione, const QFileInfo& info)
{
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("file non leggibile");
    const QByteArray contenuto = file.readAll();
    file.close();
    const QString testo = ansi::decodifica(contenuto);
    const qsizetype marcatore = testo.indexOf(kMarcatore);
    // indexOf gives -1 when the marker is missing, and a marker before position 10 would make the
    // subject length negative; this check catches both.
    if (marcatore < kRigaOggetto)
        return QStringLiteral("manca la riga \"DESCRIZIONE:\"");
    const QString nome = info.fileName();
    // Worked: "RICHIESTA-123.TXT" has 17 characters, so the protocol is mid(10, 17 - 10 - 4) =
    // "123". The subject runs from position 10 up to the marker, and the description starts just
    // after it.
    const QVariantList valori = {QStringLiteral("Pelvora"), info.lastModified(),
        nome.mid(kPrefisso.size(), nome.size() - kPrefisso.size() - kEstensione.size()),
        testo.mid(kRigaOggetto, marcatore - kRigaOggetto), testo.mid(marcatore + kMarcatore.size()),
        QStringLiteral("I"), QStringLiteral("A")};
    try {
        db::Transaction transazione(connessione);
        connessione.execute(QStringLiteral("INSERT INTO ServizioAssistenza (Programma, DataOra, Protocollo, Oggetto,"
                                           " Descrizione, Tipo, Stato) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            valori);
        // The row counts only once the file is gone, so that no file is ever imported twice.
        if (!file.remove())
            return QStringLiteral("file non eliminabile");
        try {
            // If the commit fails, the file is already gone. Writing its original bytes back
            // restores it before the error is rethrown to the outer handler, which turns it into
            // the reason.
            transazione.commit();
        } catch (const db::Error&) {
            if (file.open(QIODevice::WriteOnly))
                file.write(contenuto);
            throw;
        }
    } catch (const db::Error& errore) {
        return QStringLiteral("non registrata (") + QString::fromStdString(errore.description()) + u')';
    }
    return {};
}

} // namespace

namespace mStruttureMDB {

void ImportaRichiesteAssistenza(db::Connection& connessione, const QString& cCartella)
{
    QStringList scartati;
    const QFileInfoList richieste
        = QDir(cCartella).entryInfoList({kPrefisso + u'*' + kEstensione}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : richieste) {
        const QString motivo = importa(connessione, info);
        // A file imported now, or one already reported, adds nothing. So the message lists only
        // new failures and is skipped when there are none.
        if (motivo.isEmpty() || segnalati().contains(info.filePath()))
            continue;
        segnalati().insert(info.filePath());
        scartati << info.fileName() + QStringLiteral(": ") + motivo;
    }
    if (!scartati.isEmpty())
        qoSistema::Messaggio(QStringLiteral("Alcune richieste di assistenza non sono state importate e restano nella"
                                            " cartella ")
                + cCartella + QStringLiteral(":\r\n\r\n") + scartati.join(QStringLiteral("\r\n")),
            48, QStringLiteral("Avviso"));
}

} // namespace mStruttureMDB
