/*
 * Three steps that turn a scanned PNG into a bitmap at a fixed density. First it reads the density
 * the PNG states in its pHYs chunk. Then it rescales the picture when that density is off from the
 * target by more than 1%. Finally it writes the result as an uncompressed 24-bit BMP through a
 * save file.
 */
#include "platform/scanner/page_bitmap.h"

#include <QDataStream>
#include <QSaveFile>
#include <QtEndian>

#include <cstdlib>

namespace platform {

int pngPixelsPerMetre(const QByteArray& png)
{
    constexpr qsizetype signatureSize = 8;
    constexpr quint8 unitMetre = 1;
    qsizetype at = signatureSize;
    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence the step of
    // 12 + length. The loop stops once a whole length and type no longer fit.
    while (at + 8 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        // pHYs data is 9 bytes: the X and Y densities, 4 bytes each, then the unit byte at data
        // offset 8, which is at + 16.
        if (type == "pHYs" && length == 9 && at + 17 <= png.size())
            return png.at(at + 16) == char(unitMetre) ? int(qFromBigEndian<quint32>(png.constData() + at + 8)) : 0;
        // The PNG standard places pHYs before the image data, so the search ends at the first
        // IDAT.
        if (type == "IDAT")
            return 0;
        at += 12 + qsizetype(length);
    }
    return 0;
}

QImage atPixelsPerMetre(const QImage& scanned, int scannedPixelsPerMetre, int pixelsPerMetre)
{
    QImage page = scanned;
    // For example, against 5600, a 142 dpi scan (≈ 5591) differs by 9, and 900 ≤ 5600, so it is
    // kept. A 300 dpi scan (≈ 11811) is scaled by about 0.474.
    if (scannedPixelsPerMetre > 0 && std::abs(scannedPixelsPerMetre - pixelsPerMetre) * 100 > pixelsPerMetre) {
        const double factor = double(pixelsPerMetre) / scannedPixelsPerMetre;
        page = scanned.scaled(qRound(scanned.width() * factor), qRound(scanned.height() * factor),
                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // The density is set even when the picture was not rescaled.
    page.setDotsPerMeterX(pixelsPerMetre);
    page.setDotsPerMeterY(pixelsPerMetre);
    return page;
}

bool writeBitmap24(const QImage& image, const QString& path, int pixelsPerMetre)
{
    constexpr quint32 headersSize = 14 + 40;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // Rows are padded to a multiple of 4 bytes: for example, a width of 101 gives 303 bytes,
    // padded to 304.
    const qint64 rowSize = (qint64(rgb.width()) * 3 + 3) / 4 * 4;
    const qint64 pixelsSize = rowSize * rgb.height();
    // The BMP size fields are 32-bit, so a larger total is refused, as is an image that failed to
    // convert.
    if (rgb.isNull() || pixelsSize + headersSize > 0xffffffffLL)
        return false;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    // File header: the signature, the total size, two reserved zeros and the pixel offset, which
    // is 54.
    out << quint32(headersSize + pixelsSize) << quint16(0) << quint16(0) << headersSize;
    // Information header: size 40, width, positive height for bottom-up rows, 1 plane, 24 bits, no
    // compression, pixel size, both densities, then no palette.
    out << quint32(40) << qint32(rgb.width()) << qint32(rgb.height()) << quint16(1) << quint16(24)
        << quint32(0) << quint32(pixelsSize) << qint32(pixelsPerMetre) << qint32(pixelsPerMetre)
        << quint32(0) << quint32(0);

    QByteArray row(rowSize, '\0');
    // The rows are written from the last scanline to the first, as a positive height requires.
    for (int y = rgb.height() - 1; y >= 0; --y) {
        const uchar* source = rgb.constScanLine(y);
        char* target = row.data();
        for (int x = 0; x < 3 * rgb.width(); x += 3) {
            // RGB888 stores red, green, blue, while the BMP wants blue, green, red. The padding
            // bytes stay zero from the row's initial fill.
            target[x] = char(source[x + 2]);
            target[x + 1] = char(source[x + 1]);
            target[x + 2] = char(source[x]);
        }
        out.writeRawData(row.constData(), int(row.size()));
    }
    // Commit happens only when every write succeeded; without it the file at path is left as it
    // was.
    return out.status() == QDataStream::Ok && file.commit();
}

} // namespace platform
