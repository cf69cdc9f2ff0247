#pragma once

#include "framework/importo.h"

#include <QTableWidget>

// The row-entry grid of the cards (the host's "grdInput" n): a table of text cells, each with a
// numeric value beside its text, numbered from 1 as the grid wrapper counts them (row 0 = none).
// Qt's own cell editors are never used: with the editable switch on, a typed character, Enter,
// F2 or a double click asks its listener to edit the cell instead (the wrapper lays a box over it).
// Only the user's changes of the selection are reported; those made through these members are not.
class GrigliaCelle : public QTableWidget
{
    Q_OBJECT
public:
    // What the grid reports. Reference parameters are the listener's answers.
    class Ascoltatore
    {
    public:
        virtual ~Ascoltatore() = default;
        // A key went down on the grid; `ingoia` true keeps it from the grid.
        virtual void KeyDown(int nKeyCode, Qt::KeyboardModifiers shift, bool& ingoia) = 0;
        // Editing of (row, column) is asked, with the typed character code (13 Enter, 0 none);
        // `annulla` true refuses it.
        virtual void RequestEdit(int nRow, int nCol, int nKeyAscii, bool& annulla) = 0;
        // The grid dropped an edit it had granted (it scrolled meanwhile).
        virtual void CancelEdit() = 0;
        virtual void SelectionChange(int nRow, int nCol) = 0;
        virtual void GotFocus() = 0;
    };

    explicit GrigliaCelle(QWidget* parent = nullptr);

    void ImpostaAscoltatore(Ascoltatore* ascoltatore) { m_ascoltatore = ascoltatore; }

    int Rows() const { return rowCount(); }
    int Columns() const { return columnCount(); }
    int SelectedRow() const;
    void setSelectedRow(int nRow);
    bool Editable() const { return m_editabile; }
    void setEditable(bool editabile) { m_editabile = editabile; }
    // With the row mode on the whole row is selected.
    bool RowMode() const { return m_modoRiga; }
    void setRowMode(bool modoRiga);
    void setRedraw(bool ridisegna) { setUpdatesEnabled(ridisegna); }

    QString CellText(int nRow, int nCol) const;
    void setCellText(int nRow, int nCol, const QString& testo);
    Importo CellValue(int nRow, int nCol) const;
    void setCellValue(int nRow, int nCol, Importo valore);
    // DrawText flags: the horizontal alignment (DT_CENTER 1, DT_RIGHT 2) and the vertical one
    // (DT_VCENTER 4, DT_BOTTOM 8) of the cell's text.
    void setCellTextFormat(int nRow, int nCol, int nFormato);
    QFont CellFont(int nRow, int nCol) const;
    // The cell's rectangle in pixels, relative to the grid.
    QRect CellBoundary(int nRow, int nCol) const;
    int ColumnWidth(int nCol) const { return columnWidth(nCol - 1); }
    int CellTextWidth(int nRow, int nCol) const;
    int DefaultRowHeight() const;
    int CellTextHeight(int nRow, int nCol) const;

    // Adds an empty row before `nPrima` (the rows from there move down), or at the end for 0.
    void AddRow(int nPrima = 0);
    void RemoveRow(int nRow);
    // Ends the edit granted to the listener, without reporting it.
    void EndEdit() { m_modificaConcessa = false; }
    void CellEnsureVisible(int nRow, int nCol);
    void AutoWidthColumn(int nCol);
    void AutoHeightRow(int nRow);

    // The focus to the next (or previous) control of the window, as a Tab (Shift+Tab) would.
    void SpostaFuoco(bool avanti) { focusNextPrevChild(avanti); }

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;
    void focusInEvent(QFocusEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;

private:
    void ChiediModifica(int nKeyAscii);
    QTableWidgetItem* Cella(int nRow, int nCol);

    Ascoltatore* m_ascoltatore = nullptr;
    int m_daCodice = 0; // changes of selection made by code are not reported
    bool m_editabile = false;
    bool m_modoRiga = false;
    bool m_modificaConcessa = false;
};
