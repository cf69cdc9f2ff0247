#pragma once

#include <QStringList>

// The faces the windows are designed with. Their geometry was measured with Tahoma and MS Sans
// Serif, which Linux lacks: a wider stand-in cuts the texts. Debian's fonts-wine ships faces with
// the same names and metrics; they are added to the application's fonts, so that every window that
// asks for them by name gets them. (Arial, Times New Roman and Courier New come from fontconfig's
// metric-compatible Liberation faces.)
namespace caratteri {

// Adds the faces once per application. Call after the application object exists. Gives the
// families that could not be loaded (their files are missing): the windows then fall back to the
// desktop's faces and may cut texts.
QStringList CaricaCaratteriFinestre();

} // namespace caratteri
