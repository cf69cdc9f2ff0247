/*
 * Keeps minimized forms as tiles along the bottom of the main window and brings them back. Each
 * minimized form has a record in one process-wide list and a tile widget whose object name is
 * kNomeIcona plus the record's index; the tile is found again under the main window by that name.
 * AggiungiIcona adds a record and a tile, then lays out every tile. RipristinaForm removes both,
 * restores the stored display state and global data, and runs the form's option; ChiudiIcona only
 * removes them. Sizes and positions are worked out in twips and turned into pixels only when a
 * widget is placed.
 */
#include "framework/minimize.h"

#include "core/datiglobali.h"
#include "core/servizishell.h"
#include "framework/finestre.h"
#include "framework/segnaposto.h"
#include "framework/twips.h"

#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

namespace {

const QString kNomeIcona = QStringLiteral("objFormImage");
const QChar kPuntini(0x2026);

// The list's order is the layout order: DisponiIcone puts the i-th record's tile at the i-th
// position.
QList<cFormMinimizzati>& Record()
{
    static QList<cFormMinimizzati> record;
    return record;
}

// Pre-incremented, so the first index is 1. Indices are not reused after a removal, so each index
// names one record until Azzera resets the count.
std::int32_t& Contatore()
{
    static std::int32_t contatore = 0;
    return contatore;
}

QWidget* Principale()
{
    return shell::servizi().FinestraPrincipale();
}

// Null when there is no main window, or when no tile carries that index's name.
ctlMinimize* Icona(std::int32_t nIndice)
{
    QWidget* principale = Principale();
    return principale ? principale->findChild<ctlMinimize*>(kNomeIcona + QString::number(nIndice)) : nullptr;
}

// Removes tile and record; true when the record existed.
bool Rimuovi(std::int32_t nIndice, cFormMinimizzati* rimosso = nullptr)
{
    if (ctlMinimize* icona = Icona(nIndice)) {
        icona->hide();
        // Clearing the name hides the tile from Icona while its deletion is pending, so
        // DisponiIcone cannot move a dying tile.
        icona->setObjectName({});
        icona->deleteLater(); // the tile may be the one that was clicked
    }
    QList<cFormMinimizzati>& record = Record();
    for (qsizetype i = 0; i < record.size(); ++i) {
        if (record[i].Indice == nIndice) {
            if (rimosso)
                *rimosso = record[i];
            record.removeAt(i);
            return true;
        }
    }
    return false;
}

void Posiziona(QWidget* elemento, int x, int y, int larghezza, int altezza)
{
    // All four values are twips, converted with the same twips-per-pixel ratio.
    const int px = twips::PerPixel();
    elemento->setGeometry(twips::InPixel(x, px), twips::InPixel(y, px), twips::InPixel(larghezza, px),
                          twips::InPixel(altezza, px));
}

} // namespace

// --- The tile --------------------------------------------------------------------------------------

ctlMinimize::ctlMinimize(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette tavolozza = palette();
    tavolozza.setColor(QPalette::Window, QColor(0x31, 0x6A, 0xC5));
    tavolozza.setColor(QPalette::WindowText, Qt::white);
    setPalette(tavolozza);
    setFont(QFont(QStringLiteral("Tahoma"), 9, QFont::Bold));

    m_etcTitolo = new QLabel(this);
    m_etcTitolo->setObjectName(QStringLiteral("etcTitolo"));
    Posiziona(m_etcTitolo, 120, 120, kLarghezzaTitolo, 210);

    const auto immagine = [this](const char* nome, const QString& suggerimento, QStyle::StandardPixmap figura, int x) {
        auto* etichetta = new QLabel(this);
        etichetta->setObjectName(QString::fromLatin1(nome));
        etichetta->setToolTip(suggerimento);
        Posiziona(etichetta, x, 95, 285, 285);
        // The pixmap is taken after Posiziona, so it has the label's final pixel size.
        etichetta->setPixmap(style()->standardIcon(figura).pixmap(etichetta->size()));
        etichetta->installEventFilter(this);
        return etichetta;
    };
    m_imgRipristina = immagine("imgRipristina", QStringLiteral("Ripristina in alto"), QStyle::SP_TitleBarNormalButton, 1680);
    m_imgChiudi = immagine("imgChiudi", QStringLiteral("Chiudi"), QStyle::SP_TitleBarCloseButton, 2030);
    m_etcTitolo->installEventFilter(this);
    const int px = twips::PerPixel();
    setFixedSize(twips::InPixel(kLarghezza, px), twips::InPixel(kAltezza, px));
}

void ctlMinimize::setTitolo(const QString& cTitolo)
{
    m_etcTitolo->setToolTip(cTitolo);
    m_etcTitolo->setText(qoMinimize::TitoloAdattato(cTitolo, QFontMetrics(font()), m_etcTitolo->width()));
    m_etcTitolo->adjustSize();
}

void ctlMinimize::mouseDoubleClickEvent(QMouseEvent*)
{
    qoMinimize::RipristinaForm(m_indice);
}

bool ctlMinimize::eventFilter(QObject* oggetto, QEvent* evento)
{
    // A double click on the title restores, as a double click on the tile does. Returning true
    // keeps the label from handling it.
    if (oggetto == m_etcTitolo && evento->type() == QEvent::MouseButtonDblClick) {
        qoMinimize::RipristinaForm(m_indice);
        return true;
    }
    // The images act when the button is released, not when it is pressed.
    if ((oggetto == m_imgRipristina || oggetto == m_imgChiudi) && evento->type() == QEvent::MouseButtonRelease) {
        if (oggetto == m_imgRipristina)
            qoMinimize::RipristinaForm(m_indice);
        else
            qoMinimize::ChiudiIcona(m_indice);
        return true;
    }
    return QWidget::eventFilter(oggetto, evento);
}

// --- The tiles --------------------------------------------------------------------------------------

namespace qoMinimize {

const QList<cFormMinimizzati>& colFormMinimizzati()
{
    return Record();
}

QString TitoloAdattato(const QString& cTitolo, const QFontMetrics& metriche, int larghezza)
{
    // Uses >=, so the loop stops at the first prefix whose text plus ellipsis is strictly narrower
    // than the width. The first check uses <=, so a title that exactly fits together with the
    // ellipsis is returned whole, without one.
    const auto largo = [&](const QString& testo) { return metriche.horizontalAdvance(testo + kPuntini) >= larghezza; };
    if (metriche.horizontalAdvance(cTitolo + kPuntini) <= larghezza)
        return cTitolo;
    QString titolo = cTitolo;
    // Chops one UTF-16 unit at a time; if nothing fits, only the ellipsis is left.
    while (!titolo.isEmpty() && largo(titolo))
        titolo.chop(1);
    return titolo + kPuntini;
}

// Each point is a tile's top-left corner. Rows fill left to right from x 0, starting at the
// bottom. The wrap test runs after a tile is placed, so a tile wider than the area still gets its
// own row. Example: width 7000 and tile 2400 give tiles at x 0 and 2400; the next x, 4800, plus
// 2400 exceeds 7000, so the third tile starts a row one tile height higher.
QList<QPoint> PosizioniIcone(int numero, int larghezza, int fondo, int larghezzaIcona, int altezzaIcona)
{
    QList<QPoint> posizioni;
    int x = 0;
    int y = fondo;
    for (int i = 0; i < numero; ++i) {
        posizioni.append(QPoint(x, y - altezzaIcona));
        x += larghezzaIcona;
        if (x + larghezzaIcona > larghezza) {
            x = 0;
            y -= altezzaIcona;
        }
    }
    return posizioni;
}

void AggiungiIcona(const QString& cNomeForm, const QString& cTitolo, std::uint8_t nVisualizza,
                   std::int32_t nPosizione, std::int32_t nRecord, const QStringList& colChiavi)
{
    cFormMinimizzati record;
    // Drops the first three characters of the form name; EseguiOpzione later receives this
    // shortened name.
    record.NomeForm = cNomeForm.mid(3);
    record.Visualizza = nVisualizza;
    record.Posizione = nPosizione;
    record.Record = nRecord;
    for (const QString& chiave : colChiavi)
        record.DatiGlobali.append(chiave + u'=' +
                                  segnaposto::TestoValore(mDittaInLinea::colDatiGlobali().Item(chiave)));
    record.Indice = ++Contatore();
    Record().append(record);

    QWidget* principale = Principale();
    auto* icona = new ctlMinimize(principale);
    icona->setObjectName(kNomeIcona + QString::number(record.Indice));
    const int px = twips::PerPixel();
    const int fondo = twips::DaPixel(principale->height(), px) - shell::servizi().AltezzaBarraStato();
    // A provisional spot at the bottom left; DisponiIcone below gives the tile its real place.
    icona->move(0, twips::InPixel(fondo - icona->Height(), px));
    icona->show();
    icona->setTitolo(cTitolo);
    icona->setIndice(record.Indice);
    icona->raise();
    DisponiIcone();
}

void DisponiIcone()
{
    QWidget* principale = Principale();
    if (!principale)
        return;
    const int px = twips::PerPixel();
    const QList<QPoint> posizioni =
        PosizioniIcone(int(Record().size()), twips::DaPixel(principale->width(), px),
                       twips::DaPixel(principale->height(), px) - shell::servizi().AltezzaBarraStato(),
                       ctlMinimize::kLarghezza, ctlMinimize::kAltezza);
    // A record whose tile is not found keeps its slot, so the tiles after it do not shift.
    for (qsizetype i = 0; i < posizioni.size(); ++i) {
        if (ctlMinimize* icona = Icona(Record()[i].Indice))
            icona->move(twips::InPixel(posizioni[i].x(), px), twips::InPixel(posizioni[i].y(), px));
    }
}

void ChiudiIcona(std::int32_t nIndice)
{
    Rimuovi(nIndice);
    DisponiIcone();
}

void RipristinaForm(std::int32_t nIndice)
{
    cFormMinimizzati record;
    if (!Rimuovi(nIndice, &record))
        return;
    // Only display modes 2 to 4 set the restore globals; any other mode leaves their earlier
    // values. The position is narrowed to 8 bits.
    if (record.Visualizza >= 2 && record.Visualizza <= 4) {
        finestre::nRipristinoVisualizza = record.Visualizza;
        finestre::nRipristinoPosizione = std::uint8_t(record.Posizione);
        finestre::nRipristinoRecord = record.Record;
    }
    for (const QString& voce : record.DatiGlobali) {
        const qsizetype uguale = voce.indexOf(u'=');
        mDittaInLinea::ImpostaDatoGlobale(voce.left(uguale), voce.mid(uguale + 1));
    }
    // The remaining tiles close the gap before the form's option runs.
    DisponiIcone();
    shell::servizi().EseguiOpzione(record.NomeForm);
}

void ChiudiTutteIcone()
{
    // Each pass removes the first record, which Rimuovi always finds, so the loop ends.
    while (!Record().isEmpty())
        Rimuovi(Record().first().Indice);
}

void Azzera()
{
    ChiudiTutteIcone();
    // Resetting the counter after the list is empty makes the next index 1 again without clashing
    // with a live record.
    Contatore() = 0;
}

} // namespace qoMinimize
