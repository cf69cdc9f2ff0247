/*
 * Twips per pixel from the primary screen's logical horizontal DPI, assuming 96 when no screen
 * exists.
 */
#include "framework/twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace twips {

int PerPixel()
{
    const QScreen* schermo = QGuiApplication::primaryScreen();
    const double dpi = schermo ? schermo->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? int(std::lround(1440.0 / dpi)) : 15;
}

} // namespace twips
