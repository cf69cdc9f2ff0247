#pragma once

#include <QRect>
#include <QSize>

// Where the main window puts its desktop pictures and the archive label, in twips, from the
// window's inner size, the height of its top area and the pictures' sizes.
namespace shell {

struct MisureDesktop {
    QSize interno;        // the window's inner width and height
    int altezzaBarre = 0; // the top area (menu bar and toolbar rows)
    QSize logoDesktop;    // the central picture
    QSize imgDesktop;     // the bottom-left picture
    QSize imgDesktop2;    // the bottom-right block
};

struct DisposizioneDesktop {
    QRect logoDesktop;
    QRect imgDesktop;
    QRect imgDesktop2;
    QRect etcSpazioInfo; // its height is the label's own: 0 here
};

DisposizioneDesktop DisponiDesktop(const MisureDesktop& misure);

} // namespace shell
