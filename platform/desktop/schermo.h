#pragma once

#include <QSize>

class QWidget;

// How much of the screen a window may take.
namespace schermo {

// What the window manager's frame adds to a window: its borders and its title bar.
inline constexpr QSize kCornice(12, 36);

// The largest inside of a top-level window on the screen it appears on (its parent's, else the
// primary one): the screen's available area less the frame. An empty size when there is no screen.
QSize Spazio(const QWidget& finestra);

// Centres the top-level `finestra` on its screen when it is first shown, its title bar in sight;
// a window the user moves afterwards stays where it is put.
void CentraAllaComparsa(QWidget& finestra);

} // namespace schermo
