#include "platform/desktop/caratteri.h"

#include <QFontDatabase>

namespace caratteri {

QStringList CaricaCaratteriFinestre()
{
    struct Faccia {
        const char* famiglia;
        const char* file;
    };
    static constexpr Faccia kFacce[] = {
        // Only the regular Tahoma: the bold face of the package draws the regular strokes set
        // wider, which does not read as bold; bold Tahoma is drawn emboldened from the regular
        // face, no wider than the design's bold.
        {"Tahoma", "tahoma.ttf"},
        {"MS Sans Serif", "ms_sans_serif.ttf"},
    };
    static QStringList mancanti = [] {
        QStringList assenti;
        for (const Faccia& faccia : kFacce) {
            const QString file = QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(faccia.file);
            const QString famiglia = QLatin1String(faccia.famiglia);
            if (QFontDatabase::addApplicationFont(file) < 0 && !assenti.contains(famiglia))
                assenti << famiglia;
        }
        return assenti;
    }();
    return mancanti;
}

} // namespace caratteri
