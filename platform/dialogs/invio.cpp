/*
 * An application-wide key filter that turns an unmodified Return or Enter (the keypad's counts) on
 * an enabled QPushButton into a click. The key is then consumed, so nothing else in the window
 * acts on it.
 */
#include "platform/dialogs/invio.h"

#include <QKeyEvent>
#include <QPushButton>

namespace dialoghi {

namespace {

class InvioPulsanti : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return false;
        const auto* tasto = static_cast<QKeyEvent*>(evento);
        if ((tasto->key() != Qt::Key_Return && tasto->key() != Qt::Key_Enter) ||
            (tasto->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto* pulsante = qobject_cast<QPushButton*>(oggetto);
        if (!pulsante || !pulsante->isEnabled())
            return false;
        // An auto-repeated press is still consumed but clicks nothing, so a key held down clicks
        // once.
        if (!tasto->isAutoRepeat())
            pulsante->click();
        return true;
    }
};

} // namespace

QObject* NuovoInvioPulsanti(QObject* padre)
{
    return new InvioPulsanti(padre);
}

} // namespace dialoghi
