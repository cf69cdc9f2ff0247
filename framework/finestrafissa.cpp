/*
 * Turns a top-level widget into a fixed-size dialog and fixes its size through the platform screen
 * helpers.
 */
#include "framework/finestrafissa.h"

#include "platform/desktop/schermo.h"

namespace finestre {

void FinestraFissa(QWidget& finestra, const QSize& dimensione)
{
    const Qt::WindowFlags genere = finestra.windowType() == Qt::Tool ? Qt::Tool : Qt::Dialog;
    // The type bits of kDialogoFisso are masked off, so the chosen kind, Tool or Dialog, replaces
    // them while the hints stay.
    finestra.setWindowFlags((kDialogoFisso & ~Qt::WindowFlags(Qt::WindowType_Mask)) | genere);
    DimensioneFissa(finestra, dimensione);
    schermo::CentraAllaComparsa(finestra);
}

void DimensioneFissa(QWidget& finestra, const QSize& dimensione)
{
    schermo::Adatta(finestra, dimensione, schermo::Misura::Fissa);
}

} // namespace finestre
