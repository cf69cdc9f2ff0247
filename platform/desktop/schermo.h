#pragma once

#include <QSize>

class QWidget;

// How much of the screen a window may take, with the frame the window manager draws around it.
namespace schermo {

// An estimate of what the window manager's frame adds to a window (its borders and its title bar),
// used as long as no real frame is known: before the window is shown, or where the window manager
// reports none.
inline constexpr QSize kCornice(12, 36);

// What the frame adds to the top-level `finestra`: the frame the window manager draws, once the
// window has been shown in it; the estimate before.
QSize Cornice(const QWidget& finestra);

// The largest inside of the top-level `finestra` on the screen it appears on (its parent's, else
// the primary one): the screen's available area less its frame (Cornice). An empty size when there
// is no screen.
QSize Spazio(const QWidget& finestra);

enum class Misura { Fissa, Variabile };

// Gives the top-level `finestra` its design size `dimensione`, narrowed and lowered where its
// screen leaves less room (Spazio), as a fixed size or as a size the user may change. When the
// window manager has drawn the window's frame at its first show, the size is fitted again to the
// room that frame leaves. The task panel and the layouts follow the window's size, so a window
// designed larger than a small screen keeps its commands in sight.
void Adatta(QWidget& finestra, const QSize& dimensione, Misura misura);

// Centres the top-level `finestra`, frame included, on its screen when it is first shown, and
// again once the window manager has drawn its frame; a window the user moves afterwards stays
// where it is put.
void CentraAllaComparsa(QWidget& finestra);

} // namespace schermo
