#include "framework/finestrafissa.h"

#include "platform/desktop/schermo.h"

namespace finestre {

void FinestraFissa(QWidget& finestra, const QSize& dimensione)
{
    const Qt::WindowFlags genere = finestra.windowType() == Qt::Tool ? Qt::Tool : Qt::Dialog;
    finestra.setWindowFlags((kDialogoFisso & ~Qt::WindowFlags(Qt::WindowType_Mask)) | genere);
    DimensioneFissa(finestra, dimensione);
    schermo::CentraAllaComparsa(finestra);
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

} // namespace finestre
