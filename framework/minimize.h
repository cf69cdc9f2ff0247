#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class QFontMetrics;
class QLabel;

// A working window reduced to a tile on the main window: the record of what comes back with it.
class cFormMinimizzati
{
public:
    QString NomeForm;             // the window's name without "frm": the dispatcher's command key
    std::int32_t Indice = 0;      // the tile number
    std::uint8_t Visualizza = 0;  // 2 input card, 3 browse list, 4 print card; 0 not set up
    std::int32_t Posizione = 0;   // the input card, the selected order option or the print card
    std::int32_t Record = 0;      // the record Id to come back to; 0 none (a new record)
    QStringList DatiGlobali;      // session values to restore, each "key=value"
};

// The tile of a minimized window (named "objFormImage" + its number on the main window): its title,
// a restore image and a close image. Double-clicking the tile or its title, or clicking the
// restore image, reopens the window; the close image drops the tile. Always 2400 x 465 twips.
class ctlMinimize : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLarghezza = 2400; // twips
    static constexpr int kAltezza = 465;
    static constexpr int kLarghezzaTitolo = 1500;

    explicit ctlMinimize(QWidget* parent = nullptr);

    // The tile's size in twips.
    int Width() const { return kLarghezza; }
    int Height() const { return kAltezza; }
    // The title, cut with "…" when it is wider than the title label; the tool tip keeps it whole.
    void setTitolo(const QString& cTitolo);
    std::int32_t Indice() const { return m_indice; }
    void setIndice(std::int32_t nIndice) { m_indice = nIndice; }

    QLabel* etcTitolo() const { return m_etcTitolo; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    QLabel* m_etcTitolo = nullptr;
    QLabel* m_imgRipristina = nullptr;
    QLabel* m_imgChiudi = nullptr;
    std::int32_t m_indice = 0;
};

// The tiles of minimized windows along the bottom of the main window, above its status bar, and
// the records of the windows they stand for. The tile counter starts at 0 with the program and
// only grows, so a tile number is never used twice in a run.
namespace qoMinimize {

// Makes the record of window `cNomeForm` ("frm..."), with the current values of the session keys
// `colChiavi` (mDittaInLinea::DatoMancante for a key the store does not hold), and its tile.
void AggiungiIcona(const QString& cNomeForm, const QString& cTitolo, std::uint8_t nVisualizza,
                   std::int32_t nPosizione, std::int32_t nRecord, const QStringList& colChiavi);
// Drops tile nIndice and its record; the window stays closed.
void ChiudiIcona(std::int32_t nIndice);
// Drops tile nIndice, restores its session values as texts, leaves its display mode, card and
// record for the set-up of the window and opens the window through the command dispatcher.
void RipristinaForm(std::int32_t nIndice);
// Arranges the tiles in rows from the bottom left of the main window.
void DisponiIcone();
// Drops every tile and record; the counter goes on.
void ChiudiTutteIcone();
// Drops every tile and record and starts the counter again from 0 (tests).
void Azzera();

// The records, in the order the tiles were made.
const QList<cFormMinimizzati>& colFormMinimizzati();

// The top-left corners (twips) of `numero` tiles of the given size in a window `larghezza` wide
// whose tiles stand on the line `fondo`: rows from the left, stacked upwards.
QList<QPoint> PosizioniIcone(int numero, int larghezza, int fondo, int larghezzaIcona, int altezzaIcona);

// `cTitolo` as the tile shows it in a label `larghezza` pixels wide.
QString TitoloAdattato(const QString& cTitolo, const QFontMetrics& metriche, int larghezza);

} // namespace qoMinimize
