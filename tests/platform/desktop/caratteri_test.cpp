// The faces the windows are drawn with: the design's Tahoma, whose bold text reads bold.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

namespace {

// The ink of a line of Tahoma 9.75 as the windows draw it: the sum of the darkness of its pixels.
qint64 Inchiostro(bool grassetto)
{
    QFont faccia(QStringLiteral("Tahoma"));
    faccia.setPointSizeF(9.75);
    faccia.setBold(grassetto);
    QImage immagine(500, 30, QImage::Format_Grayscale8);
    immagine.fill(Qt::white);
    QPainter pittore(&immagine);
    pittore.setFont(faccia);
    pittore.setPen(Qt::black);
    pittore.drawText(immagine.rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Impostazioni di Copia Completa Archivi.QO"));
    pittore.end();
    qint64 inchiostro = 0;
    for (int y = 0; y < immagine.height(); ++y) {
        const uchar* riga = immagine.constScanLine(y);
        for (int x = 0; x < immagine.width(); ++x)
            inchiostro += 255 - riga[x];
    }
    return inchiostro;
}

TEST(CaratteriFinestre, TahomaIsTheDesignFaceAndItsBoldDrawsHeavierStrokes)
{
    QFont faccia(QStringLiteral("Tahoma"));
    faccia.setBold(true);
    EXPECT_EQ(QFontInfo(faccia).family(), QStringLiteral("Tahoma"));
    EXPECT_GT(Inchiostro(true), Inchiostro(false) * 13 / 10);
}

} // namespace
