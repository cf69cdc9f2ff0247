/*
 * Tests the helpers that turn a scan into a page image: writing a 24-bit bitmap file at a chosen
 * density, rescaling to the page density, and reading the density stored in PNG data.
 */
#include "platform/scanner/page_bitmap.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PageBitmap, StoresRowsBottomUpInBlueGreenRedPaddedToFourBytes)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(1, 2, 3));
    image.setPixel(1, 0, qRgb(4, 5, 6));
    image.setPixel(0, 1, qRgb(7, 8, 9));
    image.setPixel(1, 1, qRgb(10, 11, 12));
    QTemporaryDir temp;
    const QString path = temp.filePath("page.bmp");
    ASSERT_TRUE(platform::writeBitmap24(image, path, 5600));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The 54-byte header is followed by two rows of two pixels, each row being 6 bytes of colour
    // padded to 8.
    ASSERT_EQ(bytes.size(), 54 + 2 * 8);
    // Row y=1 comes first, and each pixel is written blue, green, red, so qRgb(7, 8, 9) becomes 09
    // 08 07.
    EXPECT_EQ(bytes.mid(54), QByteArray::fromHex("090807 0c0b0a 0000 030201 060504 0000"));
}

TEST(PageBitmap, BringsAScanOfAnotherResolutionToThePageDensity)
{
    const QImage at150dpi(300, 600, QImage::Format_RGB32);
    const QImage page = platform::atPixelsPerMetre(at150dpi, 5906, 5600);
    // 300 × 5600 / 5906 ≈ 284.46 and 600 × 5600 / 5906 ≈ 568.91, which round to 284 by 569.
    EXPECT_EQ(page.size(), QSize(284, 569));
    EXPECT_EQ(page.dotsPerMeterX(), 5600);

    // 142 dpi as a scanner states it, and a scan that states no density, stay as they are.
    for (const int density : {5590, 0})
        EXPECT_EQ(platform::atPixelsPerMetre(at150dpi, density, 5600).size(), at150dpi.size()) << density;
}

TEST(PageBitmap, ReadsTheDensityAPngStates)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(5906);
    image.setDotsPerMeterY(5906);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    EXPECT_EQ(platform::pngPixelsPerMetre(png), 5906);
    EXPECT_EQ(platform::pngPixelsPerMetre(png.left(40)), 0);
    EXPECT_EQ(platform::pngPixelsPerMetre(QByteArray("not a png")), 0);
}
