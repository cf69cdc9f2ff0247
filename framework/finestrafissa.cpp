#include "framework/finestrafissa.h"

#include <QEvent>
#include <QScreen>

namespace finestre {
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

void FinestraFissa(QWidget& finestra, const QSize& dimensione)
{
    const Qt::WindowFlags genere = finestra.windowType() == Qt::Tool ? Qt::Tool : Qt::Dialog;
    finestra.setWindowFlags((kDialogoFisso & ~Qt::WindowFlags(Qt::WindowType_Mask)) | genere);
    finestra.setFixedSize(dimensione);
    CentraAllaComparsa(finestra);
}

void CentraAllaComparsa(QWidget& finestra)
{
    finestra.installEventFilter(new Centratura(&finestra));
}

} // namespace finestre
