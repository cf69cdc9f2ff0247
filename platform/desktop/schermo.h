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

enum class Misura { Fissa, Variabile };

// Gives the top-level `finestra` its design size `dimensione`, narrowed and lowered where its
// screen leaves less room (its available area less its frame), as a fixed size or as a size the
// user may change. When the window manager has drawn the window's frame at its first show, the
// size is fitted again to the room that frame leaves. The task panel and the layouts follow the window's size, so a window
// designed larger than a small screen keeps its commands in sight.
void Adatta(QWidget& finestra, const QSize& dimensione, Misura misura);

// Centres the top-level `finestra`, frame included, on its screen when it is first shown, and
// again once the window manager has drawn its frame; a window the user moves afterwards stays
// where it is put.
void CentraAllaComparsa(QWidget& finestra);

// The same over the window `sopra`, frame included, while that one is on screen.
void CentraSopraAllaComparsa(QWidget& finestra, const QWidget& sopra);

} // namespace schermo
