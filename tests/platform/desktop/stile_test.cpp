// The program's style: labels and message boxes show data as typed, menu separators show beside a
// highlighted item. Every test program runs with it, as the program does.
#include "platform/desktop/stile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

namespace {

const QString kDato = QStringLiteral("<b>Città \"è\" dell'Ufficio & Co</b>");

TEST(StileProgramma, LabelsAndMessageBoxesShowDataAsTypedAndOnlyTheProgramsRichTextAsMarkup)
{
    stile::ImpostaStileProgramma(); // again: harmless
    QWidget finestra;
    auto* dato = new QLabel(kDato, &finestra);
    auto* collegamento = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(kDato.toHtmlEscaped()), &finestra);
    collegamento->setTextFormat(Qt::RichText);
    collegamento->move(0, 40);
    finestra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
    EXPECT_EQ(dato->textFormat(), Qt::PlainText);
    EXPECT_GE(dato->sizeHint().width(), dato->fontMetrics().horizontalAdvance(kDato)) << "the tags show";
    EXPECT_EQ(collegamento->textFormat(), Qt::RichText);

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
    menu.setActiveAction(prima);
    const QImage immagine = menu.grab().toImage();
    const QRect riga = menu.actionGeometry(separatore);
    const int x = riga.right() - 10; // beside the line's end, clear of any text
    const QRgb evidenziata = immagine.pixel(x, menu.actionGeometry(prima).center().y());
    const QRgb fondo = immagine.pixel(x, riga.top());
    EXPECT_NE(fondo, evidenziata);
    EXPECT_EQ(immagine.pixel(x, riga.bottom()), fondo);
    int linea = 0;
    for (int y = riga.top(); y <= riga.bottom(); ++y)
        linea += immagine.pixel(x, y) != fondo;
    EXPECT_GE(linea, 1) << "the separator draws its line apart from the highlighted item";
    menu.close();
}

} // namespace
