/*
 * Makes multi-line text boxes hand Tab on. At Polish, each QPlainTextEdit or QTextEdit is set so
 * that Tab moves the focus. A Ctrl+Tab or Ctrl+Shift+Tab press reaching one is sent to it again as
 * a plain Tab or Shift+Tab, which Qt then turns into a focus move.
 */
#include "platform/dialogs/multiriga.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace dialoghi {

namespace {

class TabMultiriga : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        // Polish reaches each widget before it is first shown, so the setting is in place before
        // the user can type; the event itself is always passed on.
        if (evento->type() == QEvent::Polish) {
            // Qt moves the focus on Tab and Shift+Tab once the box hands Tab on.
            if (auto* semplice = qobject_cast<QPlainTextEdit*>(oggetto))
                semplice->setTabChangesFocus(true);
            else if (auto* ricco = qobject_cast<QTextEdit*>(oggetto))
                ricco->setTabChangesFocus(true);
            return false;
        }
        if (evento->type() != QEvent::KeyPress)
            return false;
        // Ctrl+Tab, which the box ignores, moves as Tab does.
        const auto* tasto = static_cast<QKeyEvent*>(evento);
        const Qt::KeyboardModifiers modificatori = tasto->modifiers() & ~Qt::KeypadModifier;
        const bool tab = tasto->key() == Qt::Key_Tab || tasto->key() == Qt::Key_Backtab;
        // Only Control, alone or with Shift, qualifies: Ctrl+Alt+Tab, for instance, passes through
        // untouched.
        if (!tab || !(modificatori & Qt::ControlModifier) || (modificatori & ~(Qt::ControlModifier | Qt::ShiftModifier)))
            return false;
        if (!qobject_cast<QPlainTextEdit*>(oggetto) && !qobject_cast<QTextEdit*>(oggetto))
            return false;
        const bool indietro = tasto->key() == Qt::Key_Backtab || (modificatori & Qt::ShiftModifier);
        QKeyEvent semplice(QEvent::KeyPress, indietro ? Qt::Key_Backtab : Qt::Key_Tab,
                           indietro ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(oggetto, &semplice);
        return true;
    }
};

} // namespace

QObject* NuovoTabMultiriga(QObject* padre)
{
    return new TabMultiriga(padre);
}

} // namespace dialoghi
