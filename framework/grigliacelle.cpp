/*
 * Implements the card's row-entry grid on top of QTableWidget, turning the 1-based row and column
 * numbers that callers use into Qt's 0-based indexes. A cell item is created only when something
 * is written to it. Keys, Enter, F2 and double clicks go to the listener as edit requests instead
 * of opening Qt's editors, and a scroll while an edit is granted withdraws it through CancelEdit.
 * The members that move or shift rows hold a DaCodice guard, which makes the currentCellChanged
 * handler skip their changes, so only the user's moves are reported.
 */
#include "framework/grigliacelle.h"

#include "framework/controlli.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace {

// Stored as a qint64, so an Importo makes the round trip without rounding; a cell never given a
// value reads back as zero.
constexpr int kValore = Qt::UserRole; // the cell's value, in ten-thousandths

// Scoped counter: the constructor raises the referenced count and the destructor lowers it, so
// nested guards keep it above zero until the outermost one ends. Copying is deleted so the raises
// and lowers always pair up.
class DaCodice
{
public:
    explicit DaCodice(int& contatore)
        : m_contatore(++contatore)
    {
    }
    ~DaCodice() { --m_contatore; }
    DaCodice(const DaCodice&) = delete;
    DaCodice& operator=(const DaCodice&) = delete;

private:
    int& m_contatore;
};

} // namespace

GrigliaCelle::GrigliaCelle(QWidget* parent)
    : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    setTextElideMode(Qt::ElideRight);
    // Qt passes 0-based indexes, or -1 when there is no current cell; adding 1 gives the wrapper's
    // numbering, where 0 means none and the first cell is (1, 1).
    connect(this, &QTableWidget::currentCellChanged, this, [this](int riga, int colonna) {
        if (m_ascoltatore && m_daCodice == 0)
            m_ascoltatore->SelectionChange(riga + 1, colonna + 1);
    });
    // Scrolling moves the cell away from the box the wrapper laid over it. The flag is cleared
    // before CancelEdit is called, so a second scroll inside the listener does not report the
    // cancel again.
    const auto scorrimento = [this] {
        if (m_modificaConcessa && m_ascoltatore) {
            m_modificaConcessa = false;
            m_ascoltatore->CancelEdit();
        }
    };
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, scorrimento);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, scorrimento);
}

int GrigliaCelle::SelectedRow() const
{
    const QModelIndex corrente = currentIndex();
    // Gives 0 when there is no current cell, and also when the current cell is not selected, for
    // example after clearSelection.
    return corrente.isValid() && selectionModel()->isSelected(corrente) ? corrente.row() + 1 : 0;
}

void GrigliaCelle::setSelectedRow(int nRow)
{
    const DaCodice daCodice(m_daCodice);
    // Row 0, or any row outside the grid, clears both the current index and the selection, so
    // SelectedRow then gives 0.
    if (nRow < 1 || nRow > rowCount()) {
        setCurrentIndex({});
        clearSelection();
        return;
    }
    // Keeps the current column when changing rows; in row mode the Rows flag widens the selection
    // to the whole row.
    const int colonna = currentColumn() >= 0 ? currentColumn() : 0;
    setCurrentCell(nRow - 1, colonna, QItemSelectionModel::ClearAndSelect |
                                          (m_modoRiga ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
}

void GrigliaCelle::setRowMode(bool modoRiga)
{
    m_modoRiga = modoRiga;
    setSelectionBehavior(modoRiga ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

QTableWidgetItem* GrigliaCelle::Cella(int nRow, int nCol)
{
    // Only writers create items; readers call item() and fall back to defaults, so reading a cell
    // never adds one.
    QTableWidgetItem* cella = item(nRow - 1, nCol - 1);
    if (!cella) {
        cella = new QTableWidgetItem;
        setItem(nRow - 1, nCol - 1, cella);
    }
    return cella;
}

QString GrigliaCelle::CellText(int nRow, int nCol) const
{
    const QTableWidgetItem* cella = item(nRow - 1, nCol - 1);
    return cella ? cella->text() : QString();
}

void GrigliaCelle::setCellText(int nRow, int nCol, const QString& testo)
{
    Cella(nRow, nCol)->setText(testo);
}

Importo GrigliaCelle::CellValue(int nRow, int nCol) const
{
    const QTableWidgetItem* cella = item(nRow - 1, nCol - 1);
    return Importo::DaDecimillesimi(cella ? cella->data(kValore).toLongLong() : 0);
}

void GrigliaCelle::setCellValue(int nRow, int nCol, Importo valore)
{
    Cella(nRow, nCol)->setData(kValore, qint64(valore.decimillesimi()));
}

void GrigliaCelle::setCellTextFormat(int nRow, int nCol, int nFormato)
{
    // Right alignment wins over centred, and bottom wins over vertically centred. For example, 6
    // gives AlignRight|AlignVCenter, and 0 gives left and top.
    Qt::Alignment allineamento = (nFormato & 2) ? Qt::AlignRight : (nFormato & 1) ? Qt::AlignHCenter : Qt::AlignLeft;
    allineamento |= (nFormato & 8) ? Qt::AlignBottom : (nFormato & 4) ? Qt::AlignVCenter : Qt::AlignTop;
    Cella(nRow, nCol)->setTextAlignment(allineamento);
}

QFont GrigliaCelle::CellFont(int nRow, int nCol) const
{
    const QTableWidgetItem* cella = item(nRow - 1, nCol - 1);
    return cella ? cella->font() : font();
}

QRect GrigliaCelle::CellBoundary(int nRow, int nCol) const
{
    // visualRect is in viewport coordinates; shifting it by the viewport's position adds the
    // header offset.
    return visualRect(model()->index(nRow - 1, nCol - 1)).translated(viewport()->pos());
}

int GrigliaCelle::CellTextWidth(int nRow, int nCol) const
{
    return QFontMetrics(CellFont(nRow, nCol)).horizontalAdvance(CellText(nRow, nCol)) + 2 * frameWidth() + 6;
}

int GrigliaCelle::DefaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

int GrigliaCelle::CellTextHeight(int nRow, int nCol) const
{
    // The column width less 6 px of padding, at least 1. The huge height lets word wrapping alone
    // decide the lines.
    const QRect spazio(0, 0, qMax(1, columnWidth(nCol - 1) - 6), 1 << 20);
    return QFontMetrics(CellFont(nRow, nCol)).boundingRect(spazio, Qt::TextWordWrap, CellText(nRow, nCol)).height() + 6;
}

void GrigliaCelle::AddRow(int nPrima)
{
    const DaCodice daCodice(m_daCodice);
    // 0 or a negative value appends the row; nPrima 3 inserts at index 2, so the old row 3 becomes
    // row 4.
    insertRow(nPrima >= 1 ? nPrima - 1 : rowCount());
}

void GrigliaCelle::RemoveRow(int nRow)
{
    const DaCodice daCodice(m_daCodice);
    removeRow(nRow - 1);
}

void GrigliaCelle::CellEnsureVisible(int nRow, int nCol)
{
    // A missing item still scrolls, provided the row exists, and column 0 is treated as the first
    // column.
    if (QTableWidgetItem* cella = item(nRow - 1, nCol - 1))
        scrollToItem(cella);
    else if (nRow >= 1 && nRow <= rowCount())
        scrollTo(model()->index(nRow - 1, qMax(0, nCol - 1)));
}

void GrigliaCelle::AutoWidthColumn(int nCol)
{
    resizeColumnToContents(nCol - 1);
}

void GrigliaCelle::AutoHeightRow(int nRow)
{
    resizeRowToContents(nRow - 1);
}

void GrigliaCelle::ChiediModifica(int nKeyAscii)
{
    if (!m_ascoltatore || !m_editabile)
        return;
    bool annulla = false;
    // Granted before asking, so a scroll during the listener's handling already reports
    // CancelEdit; a refusal takes the grant back.
    m_modificaConcessa = true;
    m_ascoltatore->RequestEdit(SelectedRow(), currentColumn() + 1, nKeyAscii, annulla);
    if (annulla)
        m_modificaConcessa = false;
}

void GrigliaCelle::keyPressEvent(QKeyEvent* evento)
{
    if (m_ascoltatore) {
        bool ingoia = false;
        // The listener sees every key first, even when the grid is not editable.
        m_ascoltatore->KeyDown(evento->key(), evento->modifiers(), ingoia);
        if (ingoia)
            return;
    }
    // Ctrl and Alt combinations fall through to the table's own handling; only a single printable
    // character starts an edit, carrying its code.
    if (m_editabile && !(evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter)
            return ChiediModifica(13);
        if (evento->key() == Qt::Key_F2)
            return ChiediModifica(0);
        const QString testo = evento->text();
        if (testo.size() == 1 && testo[0].isPrint())
            return ChiediModifica(testo[0].unicode());
    }
    QTableWidget::keyPressEvent(evento);
}

void GrigliaCelle::mouseDoubleClickEvent(QMouseEvent* evento)
{
    // The base class runs first, so the clicked cell is current before the request reads it.
    QTableWidget::mouseDoubleClickEvent(evento);
    ChiediModifica(0);
}

void GrigliaCelle::paintEvent(QPaintEvent* evento)
{
    QTableWidget::paintEvent(evento);
    // A grid with no current cell (an empty one) has nothing that marks its focus: it is framed.
    if (hasFocus() && !currentIndex().isValid())
        controlli::DisegnaFuoco(*viewport(), *this, viewport()->rect());
}

void GrigliaCelle::focusInEvent(QFocusEvent* evento)
{
    QTableWidget::focusInEvent(evento);
    if (m_ascoltatore)
        m_ascoltatore->GotFocus();
}
