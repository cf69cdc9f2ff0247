/*
 * A multi-line box that refuses typed keys and cuts pastes once m_massimo characters would be
 * exceeded. Both checks measure against Spazio; text set by the program is not checked.
 */
#include "lookups/testomultiriga.h"

#include <QKeyEvent>
#include <QMimeData>

TestoMultiriga::TestoMultiriga(int nMassimo, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_massimo(nMassimo)
{
}

qsizetype TestoMultiriga::Spazio() const
{
    // The selection's length is added back because new input replaces it. Example: maximum 10,
    // text 10, 3 selected gives 3.
    return m_massimo - toPlainText().size() + textCursor().selectedText().size();
}

void TestoMultiriga::keyPressEvent(QKeyEvent* evento)
{
    const QString testo = evento->text();
    // Only printable characters and Return count as input; Backspace, arrows and other control
    // keys always pass.
    const bool inserisce = !testo.isEmpty() && (testo.at(0).isPrint() || testo == QStringLiteral("\r"));
    if (inserisce && Spazio() < testo.size()) {
        evento->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(evento);
}

void TestoMultiriga::insertFromMimeData(const QMimeData* dati)
{
    if (!dati->hasText())
        return;
    const qsizetype spazio = Spazio();
    // The paste is cut to the room left; with no room nothing is inserted.
    if (spazio > 0)
        insertPlainText(dati->text().left(spazio));
}
