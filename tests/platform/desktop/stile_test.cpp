// The program's style: labels and message boxes show data as typed, menu separators show beside a
// highlighted item, a list shows the focus on its current row. Every test program runs with it, as
// the program does.
#include "platform/desktop/stile.h"

#include "tests/support/fuoco_visibile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// The data string holds tags, quotes, an apostrophe, accented letters and an ampersand, so any
// reading of it as markup changes what shows.
const QString kDato = QStringLiteral("<b>Città \"è\" dell'Ufficio & Co</b>");

TEST(StileProgramma, LabelsAndMessageBoxesShowDataAsTypedAndOnlyTheProgramsRichTextAsMarkup)
{
    // The test main has already set the style, so this checks that a second call breaks nothing.
    stile::ImpostaStileProgramma(); // again: harmless
    QWidget finestra;
    auto* dato = new QLabel(kDato, &finestra);
    // The program's own rich text escapes the data and asks for RichText explicitly, so it must
    // stay markup.
    auto* collegamento = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(kDato.toHtmlEscaped()), &finestra);
    collegamento->setTextFormat(Qt::RichText);
    collegamento->move(0, 40);
    finestra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
    EXPECT_EQ(dato->textFormat(), Qt::PlainText);
    // If the tags were read as markup they would not show, and the size hint would be narrower
    // than the full string.
    EXPECT_GE(dato->sizeHint().width(), dato->fontMetrics().horizontalAdvance(kDato)) << "the tags show";
    EXPECT_EQ(collegamento->textFormat(), Qt::RichText);

    // The data goes in as title, text and informative text.
    QMessageBox scatola(QMessageBox::Question, kDato, kDato, QMessageBox::Yes | QMessageBox::No);
    scatola.setInformativeText(kDato);
    scatola.show();
    const QList<QLabel*> etichette = scatola.findChildren<QLabel*>();
    int conDato = 0;
    for (const QLabel* etichetta : etichette) {
        if (etichetta->text() != kDato)
            continue;
        ++conDato;
        EXPECT_EQ(etichetta->textFormat(), Qt::PlainText) << etichetta->objectName().toStdString();
    }
    // The title becomes the window title and not a label, so exactly two labels carry the data,
    // both as plain text.
    EXPECT_EQ(conDato, 2);
}

TEST(StileProgramma, AMenuSeparatorShowsBelowAHighlightedItem)
{
    QMenu menu;
    QAction* prima = menu.addAction(QStringLiteral("Guida utente"));
    QAction* separatore = menu.addSeparator();
    menu.addAction(QStringLiteral("Tavolent On Line"));
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Highlights the item just above the separator.
    menu.setActiveAction(prima);
    const QImage immagine = menu.grab().toImage();
    const QRect riga = menu.actionGeometry(separatore);
    // The column is taken ten pixels in from the right end of the separator's row, away from any
    // item text.
    const int x = riga.right() - 10; // beside the line's end, clear of any text
    const QRgb evidenziata = immagine.pixel(x, menu.actionGeometry(prima).center().y());
    const QRgb fondo = immagine.pixel(x, riga.top());
    // The separator's top row must not share the highlight's colour, so the highlight does not
    // spread over the separator.
    EXPECT_NE(fondo, evidenziata);
    // The separator's top and bottom rows both show the background, so the line is drawn in
    // between.
    EXPECT_EQ(immagine.pixel(x, riga.bottom()), fondo);
    int linea = 0;
    for (int y = riga.top(); y <= riga.bottom(); ++y)
        linea += immagine.pixel(x, y) != fondo;
    EXPECT_GE(linea, 1) << "the separator draws its line apart from the highlighted item";
    menu.close();
}

// The current row of a list, selected (as a browse list keeps it) or not, looks clearly otherwise
// once the list has the focus.
TEST(StileProgramma, AListShowsTheFocusClearlyOnItsCurrentRowSelectedOrNot)
{
    QWidget finestra;
    // A second control that takes the focus away from the list for the unfocused picture.
    auto* altro = new QLineEdit(&finestra);
    auto* elenco = new QTableView(&finestra);
    elenco->setGeometry(0, 30, 300, 120);
    QStandardItemModel righe(3, 2);
    for (int riga = 0; riga < righe.rowCount(); ++riga)
        for (int colonna = 0; colonna < righe.columnCount(); ++colonna)
            righe.setItem(riga, colonna, new QStandardItem(QStringLiteral("riga %1").arg(riga)));
    elenco->setModel(&righe);
    elenco->setSelectionBehavior(QAbstractItemView::SelectRows);
    elenco->setSelectionMode(QAbstractItemView::SingleSelection);
    finestra.show();
    // The window has to be active, or setFocus would not move the keyboard focus.
    QApplication::setActiveWindow(&finestra);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
    // The same current row is tried both selected and unselected.
    for (const bool selezionata : {true, false}) {
        SCOPED_TRACE(selezionata ? "riga selezionata" : "riga non selezionata");
        // Clear leaves row 1 current but selects nothing.
        elenco->selectionModel()->setCurrentIndex(righe.index(1, 0), selezionata
            ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows : QItemSelectionModel::Clear);
        altro->setFocus();
        const QImage senzaFuoco = elenco->viewport()->grab().toImage();
        elenco->setFocus();
        ASSERT_TRUE(elenco->hasFocus());
        // The focused and unfocused pictures must differ in at least kPixelFuoco pixels.
        EXPECT_GE(PixelCambiati(senzaFuoco, elenco->viewport()->grab().toImage()), kPixelFuoco);
    }
}

} // namespace
