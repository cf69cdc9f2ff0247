#pragma once

#include <QPointer>
#include <QWidget>

namespace dialoghi {

// Gives the keyboard back to the window that had it once a modal step (a message, a print, a
// pick-list) is over: the control that had the focus when it still can take it, else the window's
// first control reached by Tab. Without it, a control disabled or hidden meanwhile leaves the window
// with no focus, and Esc and Enter do nothing until a click.
class RitornoFuoco
{
public:
    RitornoFuoco();
    ~RitornoFuoco();
    RitornoFuoco(const RitornoFuoco&) = delete;
    RitornoFuoco& operator=(const RitornoFuoco&) = delete;

private:
    QPointer<QWidget> m_finestra;
    QPointer<QWidget> m_controllo;
};

// The control that Tab reaches from `controllo` in its window: the next one in the Tab order that can
// take the focus; nullptr when none.
QWidget* ControlloSeguente(QWidget* controllo);

} // namespace dialoghi
