#include "framework/finestrafissa.h"

#include "platform/desktop/schermo.h"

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
    DimensioneFissa(finestra, dimensione);
    CentraAllaComparsa(finestra);
}

QSize Adattata(const QWidget& finestra, const QSize& dimensione)
{
    const QSize spazio = schermo::Spazio(finestra);
    return spazio.isEmpty() ? dimensione : dimensione.boundedTo(spazio);
}

void DimensioneFissa(QWidget& finestra, const QSize& dimensione)
{
    finestra.setFixedSize(Adattata(finestra, dimensione));
}

void CentraAllaComparsa(QWidget& finestra)
{
    finestra.installEventFilter(new Centratura(&finestra));
}

} // namespace finestre
