#pragma once

#include <QSize>
#include <QWidget>

// Windows the program shows as fixed dialogs: a border that does not resize, a caption with only
// the close button, centred on the screen when they first appear.
namespace finestre {

inline constexpr Qt::WindowFlags kDialogoFisso = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Makes `finestra` a fixed dialog of `dimensione` pixels (keeping a Qt::Tool kind), centred on its
// screen when it is first shown. Call it before the window is shown.
void FinestraFissa(QWidget& finestra, const QSize& dimensione);

// Centres the top-level `finestra` on its screen when it is first shown; a window the user moves
// afterwards stays where it is put.
void CentraAllaComparsa(QWidget& finestra);

} // namespace finestre
