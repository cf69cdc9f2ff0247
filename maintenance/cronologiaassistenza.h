#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QTableWidget;

namespace db {
class Connection;
}

// The history grid of the support window: one heading row per request code (case), then a row per
// message of the case, cases with the newest message first.
namespace manutenzione::assistenza {

// The columns by key: Mittente, DataOra, Messaggio, Allegato, then the hidden Protocollo, Oggetto
// and Body (the heading text of a case row).
enum Colonna : int { kMittente, kDataOra, kMessaggio, kAllegato, kProtocollo, kOggetto, kBody, kTotaleColonne };
QString ChiaveColonna(int colonna);

// Pictures of the grid by their number: 0 a reply received, 2 attachments, 3 a closed case,
// 4 a request sent; any other number no picture.
QIcon Immagine(int indice);

// Colours of a case's heading row and of its message rows.
QColor ColoreIntestazione(bool aperta);
QColor ColoreMessaggio(bool aperta);

// Gives the grid its seven keyed columns and their widths.
void ImpostaColonne(QTableWidget& griglia);

// Refills the grid with the program's rows of ServizioAssistenza read on `connessione`; true when
// a case is open (a reply is awaited). Throws db::Error; the grid is then left empty.
bool CaricaCronologia(QTableWidget& griglia, db::Connection& connessione);

// The state of the case a row belongs to: "A" open, "C" closed; empty for no row.
QString StatoCaso(const QTableWidget& griglia, int riga);

} // namespace manutenzione::assistenza
