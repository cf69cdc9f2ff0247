/*
 * Fills a QTableWidget with the support-request history read from ServizioAssistenza, grouping the
 * rows by their Protocollo code. CaricaCronologia walks the recordset. Each time the code changes,
 * it adds a heading row through Intestazione. It then adds one row per message through
 * RigaMessaggio. Both kinds of row write the case code, subject and open/closed mark into hidden
 * columns through CelleCaso, so StatoCaso can read the state back from any row. ImpostaColonne has
 * to set the seven columns first, because QTableWidget ignores items set past its column count.
 */
#include "maintenance/cronologiaassistenza.h"

#include "maintenance/assistenza.h"
#include "platform/db/recordset.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>

#include <array>

namespace manutenzione::assistenza {
namespace {

// The value is "A" or "C", written by CelleCaso and read back by StatoCaso.
constexpr int kStatoCaso = Qt::UserRole; // kept on the Protocollo cell of every row
// Heading rows get this fixed height. Message rows follow their content but never drop below
// kAltezzaMinima.
constexpr int kAltezzaIntestazione = 25;
constexpr int kAltezzaMinima = 18;

// Builds a read-only cell: the flags leave out ItemIsEditable. A default-constructed (invalid)
// colour keeps the table's own background. An immagine of -1 gives no picture, because Immagine
// returns an empty icon for it.
QTableWidgetItem* Cella(const QString& testo, const QColor& sfondo, int immagine)
{
    auto* cella = new QTableWidgetItem(testo);
    cella->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (sfondo.isValid())
        cella->setBackground(sfondo);
    cella->setIcon(Immagine(immagine));
    return cella;
}

// The case being grouped while the recordset is read. aperto is true only when the Stato field is
// "A".
struct Caso
{
    QString codice;
    QString oggetto;
    bool aperto = false;
};

// Runs for heading and message rows alike, so selecting any row of a case is enough to find its
// code, subject and state.
void CelleCaso(QTableWidget& griglia, int riga, const Caso& caso)
{
    auto* codice = Cella(caso.codice, {}, -1);
    codice->setData(kStatoCaso, caso.aperto ? QStringLiteral("A") : QStringLiteral("C"));
    griglia.setItem(riga, kProtocollo, codice);
    griglia.setItem(riga, kOggetto, Cella(caso.oggetto, {}, -1));
}

void Intestazione(QTableWidget& griglia, int riga, const Caso& caso, const QFont& carattere)
{
    // Open cases get no picture and five leading spaces. Closed cases get picture 3 instead.
    const QString testo =
        (caso.aperto ? QStringLiteral("     ") : QString()) + QStringLiteral("Oggetto: ") + caso.oggetto;
    // The heading is written across the visible columns; the Body cell keeps it under its key.
    for (int colonna : {int(kMittente), int(kBody)}) {
        auto* cella = Cella(testo, ColoreIntestazione(caso.aperto), caso.aperto ? -1 : 3);
        cella->setFont(carattere);
        cella->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        griglia.setItem(riga, colonna, cella);
    }
    // kProtocollo (4) serves as the span width, so the heading covers exactly the four visible
    // columns Mittente..Allegato.
    griglia.setSpan(riga, kMittente, 1, kProtocollo);
    CelleCaso(griglia, riga, caso);
    griglia.setRowHeight(riga, kAltezzaIntestazione);
}

void RigaMessaggio(QTableWidget& griglia, int riga, const Caso& caso, const db::Recordset& messaggi)
{
    // Tipo "I" marks a message the user sent: it shows the Utente field with picture 4. Any other
    // Tipo shows "Assistenza" with picture 0.
    const bool inviato = messaggi.value(QStringLiteral("Tipo")).toString() == QLatin1String("I");
    const QColor sfondo = ColoreMessaggio(caso.aperto);
    griglia.setItem(riga, kMittente,
        Cella(inviato ? messaggi.value(QStringLiteral("Utente")).toString() : QStringLiteral("Assistenza"), sfondo,
            inviato ? 4 : 0));
    griglia.setItem(riga, kDataOra,
        Cella(messaggi.value(QStringLiteral("DataOra")).toDateTime().toString(QStringLiteral("dd/MM/yy hh:mm")), sfondo,
            -1));
    griglia.setItem(riga, kMessaggio, Cella(messaggi.value(QStringLiteral("Descrizione")).toString(), sfondo, -1));
    // The Allegato cell has no text, only picture 2 when the Allegati field is true.
    griglia.setItem(riga, kAllegato,
        Cella({}, sfondo, messaggi.value(QStringLiteral("Allegati")).toBool() ? 2 : -1));
    CelleCaso(griglia, riga, caso);
    // Sizes the row to its wrapped message text, then raises short rows to kAltezzaMinima.
    griglia.resizeRowToContents(riga);
    if (griglia.rowHeight(riga) < kAltezzaMinima)
        griglia.setRowHeight(riga, kAltezzaMinima);
}

} // namespace

QString ChiaveColonna(int colonna)
{
    // Keys follow the Colonna order. at() throws std::out_of_range for any column outside 0..6.
    static const std::array<const char*, kTotaleColonne> chiavi = {
        "Mittente", "DataOra", "Messaggio", "Allegato", "Protocollo", "Oggetto", "Body"};
    return QString::fromLatin1(chiavi.at(std::size_t(colonna)));
}

QIcon Immagine(int indice)
{
    QStyle::StandardPixmap immagine;
    // Number 1 and every other unlisted number fall to default and give a null icon. Cella relies
    // on this when it passes -1.
    switch (indice) {
    case 0: immagine = QStyle::SP_ArrowBack; break;
    case 2: immagine = QStyle::SP_FileLinkIcon; break;
    case 3: immagine = QStyle::SP_DialogApplyButton; break;
    case 4: immagine = QStyle::SP_ArrowForward; break;
    default: return {};
    }
    // Uses the running application's style, so a QApplication must already exist.
    return QApplication::style()->standardIcon(immagine);
}

QColor ColoreIntestazione(bool aperta)
{
    return aperta ? QColor(255, 224, 224) : QColor(240, 240, 240);
}

QColor ColoreMessaggio(bool aperta)
{
    return aperta ? QColor(255, 240, 240) : QColor(250, 250, 250);
}

void ImpostaColonne(QTableWidget& griglia)
{
    // The hidden columns have empty headings. Their widths below are 0, except Body, which is 500.
    static const std::array<const char*, kTotaleColonne> intestazioni = {"Mittente", "Data/Ora", "Messaggio", "", "", "", ""};
    static const std::array<int, kTotaleColonne> larghezze = {110, 135, 480, 12, 0, 0, 500};
    griglia.setColumnCount(kTotaleColonne);
    for (int colonna = 0; colonna < kTotaleColonne; ++colonna) {
        auto* intestazione = new QTableWidgetItem(QString::fromLatin1(intestazioni[std::size_t(colonna)]));
        // Each heading also carries its key under Qt::UserRole, so a column can be found by key
        // rather than by position.
        intestazione->setData(Qt::UserRole, ChiaveColonna(colonna));
        griglia.setHorizontalHeaderItem(colonna, intestazione);
        griglia.setColumnWidth(colonna, larghezze[std::size_t(colonna)]);
        // Hides Protocollo, Oggetto and Body (columns 4 to 6).
        griglia.setColumnHidden(colonna, colonna >= kProtocollo);
    }
    griglia.setWordWrap(true);
    griglia.verticalHeader()->hide();
    griglia.setSelectionBehavior(QAbstractItemView::SelectRows);
    griglia.setSelectionMode(QAbstractItemView::SingleSelection);
    griglia.setEditTriggers(QAbstractItemView::NoEditTriggers);
}

bool CaricaCronologia(QTableWidget& griglia, db::Connection& connessione)
{
    QFont carattere(QStringLiteral("Tahoma"), 10);
    carattere.setBold(true);
    // Repainting stays off while rows are rebuilt. Both the normal path and the exception path
    // turn it back on.
    griglia.setUpdatesEnabled(false);
    // Old heading spans are cleared together with the rows so they cannot carry over to the new
    // rows.
    griglia.clearSpans();
    griglia.setRowCount(0);
    bool risposteAttese = false;
    try {
        // The loop adds a new heading whenever Protocollo differs from the previous row's. It
        // therefore depends on each case's rows arriving consecutively; ID orders the messages
        // within a case.
        db::Recordset messaggi = db::Recordset::open(connessione,
            QStringLiteral("SELECT * FROM ServizioAssistenza WHERE Programma=? "
                           "ORDER BY DataUltimoMsg DESC, Protocollo DESC, ID"),
            {kProgramma});
        Caso caso;
        // Forces a heading for the first row even when its code equals the empty default code held
        // by caso.
        bool primo = true;
        for (; !messaggi.isEOF(); messaggi.moveNext()) {
            const QString codice = messaggi.value(QStringLiteral("Protocollo")).toString();
            if (primo || codice != caso.codice) {
                primo = false;
                caso = {codice, messaggi.value(QStringLiteral("Oggetto")).toString(),
                    messaggi.value(QStringLiteral("Stato")).toString() == QLatin1String("A")};
                // One open case anywhere is enough to make the result true.
                risposteAttese = risposteAttese || caso.aperto;
                griglia.insertRow(griglia.rowCount());
                Intestazione(griglia, griglia.rowCount() - 1, caso, carattere);
            }
            griglia.insertRow(griglia.rowCount());
            RigaMessaggio(griglia, griglia.rowCount() - 1, caso, messaggi);
        }
    } catch (...) {
        // On any failure the grid is emptied and repainting is restored before the exception is
        // rethrown to the caller.
        griglia.clearSpans();
        griglia.setRowCount(0);
        griglia.setUpdatesEnabled(true);
        throw;
    }
    griglia.setUpdatesEnabled(true);
    return risposteAttese;
}

QString StatoCaso(const QTableWidget& griglia, int riga)
{
    // A negative row (no selection) or a row without a Protocollo item gives an empty string.
    const QTableWidgetItem* codice = riga >= 0 ? griglia.item(riga, kProtocollo) : nullptr;
    return codice ? codice->data(kStatoCaso).toString() : QString();
}

} // namespace manutenzione::assistenza
