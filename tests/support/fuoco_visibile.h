#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

// Whether a control's picture shows the focus to the eye: a change that a glance tells, where a
// colour channel moves by at least kContrastoFuoco. A darker shade of the same colour, as a faint
// outline drawn over a highlighted row, moves less.
constexpr int kContrastoFuoco = 48;
// The focus shows on at least this many pixels so changed: a frame or an underline, not a dot.
constexpr int kPixelFuoco = 8;

// The pixels of two pictures of the same size whose colour differs by `contrasto` at least.
inline int PixelCambiati(const QImage& prima, const QImage& dopo, int contrasto = kContrastoFuoco)
{
    const QImage a = prima.convertToFormat(QImage::Format_RGB32);
    const QImage b = dopo.convertToFormat(QImage::Format_RGB32);
    int cambiati = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        const auto* rigaA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rigaB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = rigaA[x];
            const QRgb q = rigaB[x];
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))})
                >= contrasto)
                ++cambiati;
        }
    }
    return cambiati;
}
