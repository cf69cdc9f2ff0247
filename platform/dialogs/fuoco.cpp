#include "platform/dialogs/fuoco.h"

#include <QApplication>

namespace dialoghi {

namespace {

bool PrendeFuoco(const QWidget* controllo)
{
    return controllo->isVisible() && controllo->isEnabled() && (controllo->focusPolicy() & Qt::TabFocus);
}

QWidget* PrimoControllo(QWidget* finestra)
{
    for (QWidget* w = finestra->nextInFocusChain(); w && w != finestra; w = w->nextInFocusChain()) {
        if (w->window() == finestra && PrendeFuoco(w))
            return w;
    }
    return nullptr;
}

} // namespace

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
        controllo = PrimoControllo(finestra);
    if (controllo)
        controllo->setFocus(Qt::OtherFocusReason);
}

} // namespace dialoghi
