#pragma once

#include <QSize>
#include <QWidget>

// Windows the program shows as fixed dialogs: a border that does not resize, a caption with only
// the close button, centred on the screen when they first appear.
namespace finestre {

inline constexpr Qt::WindowFlags kDialogoFisso = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Makes `finestra` a fixed dialog of `dimensione` pixels (keeping a Qt::Tool kind), fitted to the
// screen as DimensioneFissa does and centred on its screen when it is first shown. Call it before
// the window is shown.
void FinestraFissa(QWidget& finestra, const QSize& dimensione);

// Fixes the size of the top-level `finestra` at its design size `dimensione`, fitted to its screen
// with its frame (schermo::Adatta).
void DimensioneFissa(QWidget& finestra, const QSize& dimensione);

} // namespace finestre
