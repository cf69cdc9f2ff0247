#include "platform/desktop/schermo.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace schermo {
namespace {

// Moves its window to the middle of the screen at the first show, then goes.
class Centratura : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Show) {
            auto* finestra = static_cast<QWidget*>(oggetto);
            if (const QScreen* schermo = finestra->screen())
                finestra->move(schermo->availableGeometry().center() - finestra->rect().center());
            finestra->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

QSize Spazio(const QWidget& finestra)
{
    const QScreen* schermo = finestra.screen();
    if (!schermo)
        schermo = QGuiApplication::primaryScreen();
    return schermo ? schermo->availableGeometry().size() - kCornice : QSize();
}

void CentraAllaComparsa(QWidget& finestra)
{
    finestra.installEventFilter(new Centratura(&finestra));
}

} // namespace schermo
