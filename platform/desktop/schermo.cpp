#include "platform/desktop/schermo.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace schermo {

QSize Spazio(const QWidget& finestra)
{
    const QScreen* schermo = finestra.screen();
    if (!schermo)
        schermo = QGuiApplication::primaryScreen();
    return schermo ? schermo->availableGeometry().size() - kCornice : QSize();
}

} // namespace schermo
