#pragma once

#include <QImage>
#include <QString>

namespace platform {

// 56 pixels per centimetre (142.24 dpi): the density at which the register places a scanned page
// on an A4 PDF page.
constexpr int kPagePixelsPerMetre = 5600;

// The horizontal density that a PNG file states in its pHYs chunk, in pixels per metre; 0 when
// it states none.
int pngPixelsPerMetre(const QByteArray& png);

// `scanned`, whose density is `scannedPixelsPerMetre` (0: unknown), brought to `pixelsPerMetre`
// when the two differ by more than 1% (a scanner that cannot scan at the asked resolution);
// otherwise unchanged. The result carries `pixelsPerMetre`.
QImage atPixelsPerMetre(const QImage& scanned, int scannedPixelsPerMetre, int pixelsPerMetre);

// Writes `image` as an uncompressed 24-bit Windows bitmap: the 14-byte file header, the 40-byte
// information header with a positive height (rows stored bottom-up, each padded to 4 bytes) and
// `pixelsPerMetre` as both densities. The file is replaced only when it has been written whole.
bool writeBitmap24(const QImage& image, const QString& path, int pixelsPerMetre);

} // namespace platform
