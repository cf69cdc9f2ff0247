#include "platform/dialogs/fuoco.h"

#include <QApplication>

namespace dialoghi {

namespace {

bool PrendeFuoco(const QWidget* controllo)
{
    return controllo->isVisibleTo(controllo->window()) && controllo->isEnabled() &&
           (controllo->focusPolicy() & Qt::TabFocus);
}

// The first control after `partenza` in the Tab chain of `finestra` that can take the focus.
QWidget* SeguenteNellaCatena(QWidget* partenza, const QWidget* finestra)
{
    for (QWidget* w = partenza->nextInFocusChain(); w && w != partenza; w = w->nextInFocusChain()) {
        if (w->window() == finestra && PrendeFuoco(w))
            return w;
    }
    return nullptr;
}

} // namespace

QWidget* ControlloSeguente(QWidget* controllo)
{
    return controllo ? SeguenteNellaCatena(controllo, controllo->window()) : nullptr;
}

RitornoFuoco::RitornoFuoco()
    : m_finestra(QApplication::activeWindow())
    , m_controllo(QApplication::focusWidget())
{
}

RitornoFuoco::~RitornoFuoco()
{
    QWidget* finestra = m_finestra;
    if (!finestra || !finestra->isVisible())
        return;
    finestra->activateWindow();
    QWidget* controllo = m_controllo && m_controllo->window() == finestra && PrendeFuoco(m_controllo)
                             ? m_controllo.data()
                             : finestra->focusWidget();
    if (!controllo || !PrendeFuoco(controllo))
        controllo = SeguenteNellaCatena(finestra, finestra);
    if (controllo)
        controllo->setFocus(Qt::OtherFocusReason);
}

} // namespace dialoghi
