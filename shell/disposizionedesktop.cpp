/*
 * Places the desktop pictures from the window's inner size: the logo is centred and raised by the
 * top-area height, one picture is pinned bottom-left and the block bottom-right, 10 twips in from
 * the edge, and the archive label sits at a fixed position.
 */
#include "shell/disposizionedesktop.h"

namespace shell {

DisposizioneDesktop DisponiDesktop(const MisureDesktop& m)
{
    const int w = m.interno.width();
    const int h = m.interno.height();
    const int barre = m.altezzaBarre;
    DisposizioneDesktop d;
    d.logoDesktop = QRect(QPoint((w - m.logoDesktop.width()) / 2, (h - m.logoDesktop.height()) / 2 - barre),
                          m.logoDesktop);
    d.imgDesktop = QRect(QPoint(0, h - m.imgDesktop.height() - barre / 2), m.imgDesktop);
    // barre / 1.5 is computed in double and the whole y is truncated: h 6000, picture 500, barre
    // 900 gives 4900.
    d.imgDesktop2 = QRect(QPoint(w - m.imgDesktop2.width() - 10, int(h - m.imgDesktop2.height() - barre / 1.5)),
                          m.imgDesktop2);
    d.etcSpazioInfo = QRect(900, 1300, w - 1000, 0);
    return d;
}

} // namespace shell
