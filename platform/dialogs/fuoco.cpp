#include "platform/dialogs/fuoco.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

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

// The control a window that opens gives the keyboard to: the first of its chain; when that is one
// of its buttons (a window of buttons only), its default button, as a dialog does on its own, so
// that Enter does what the window proposes.
QWidget* PrimoControllo(QWidget* finestra)
{
    QWidget* primo = SeguenteNellaCatena(finestra, finestra);
    if (qobject_cast<QPushButton*>(primo))
        for (QPushButton* pulsante : finestra->findChildren<QPushButton*>())
            if (pulsante->isDefault() && pulsante->window() == finestra && PrendeFuoco(pulsante))
                return pulsante;
    return primo;
}

// A window the user works in, as opposed to a menu, a list that drops down or a tool tip.
bool FinestraDiLavoro(const QObject* oggetto)
{
    const auto* w = qobject_cast<const QWidget*>(oggetto);
    if (!w || !w->isWindow())
        return false;
    const Qt::WindowType tipo = w->windowType();
    return tipo != Qt::Popup && tipo != Qt::ToolTip && tipo != Qt::Desktop;
}

class RitornoFuoco : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        switch (evento->type()) {
        case QEvent::FocusIn:
            // A dialog shown with no control focused sends itself a FocusIn that gives it nothing:
            // only a control that has the focus is remembered.
            if (auto* controllo = qobject_cast<QWidget*>(oggetto);
                controllo && controllo->hasFocus() && FinestraDiLavoro(controllo->window()))
                stato(controllo->window()).ultimo = controllo;
            break;
        case QEvent::Show:
            if (!evento->spontaneous() && FinestraDiLavoro(oggetto))
                aperta(static_cast<QWidget*>(oggetto));
            break;
        case QEvent::Hide:
            if (!evento->spontaneous() && FinestraDiLavoro(oggetto))
                chiusa(static_cast<QWidget*>(oggetto));
            break;
        case QEvent::WindowActivate:
            if (FinestraDiLavoro(oggetto)) {
                m_attiva = static_cast<QWidget*>(oggetto);
                riporta(m_attiva, false);
            }
            break;
        case QEvent::EnabledChange:
            if (auto* finestra = static_cast<QWidget*>(oggetto);
                FinestraDiLavoro(oggetto) && finestra->isEnabled() && finestra->isActiveWindow())
                riporta(finestra, false);
            break;
        default:
            break;
        }
        return false;
    }

private:
    struct Stato
    {
        QPointer<QWidget> provenienza; // the window that had the keyboard when this one appeared
        QPointer<QWidget> ultimo;      // the control that last had the focus in this window
    };

    Stato& stato(QWidget* finestra)
    {
        auto trovato = m_stati.find(finestra);
        if (trovato == m_stati.end()) {
            trovato = m_stati.insert(finestra, {});
            connect(finestra, &QObject::destroyed, this, [this](QObject* finita) { m_stati.remove(finita); });
        }
        return *trovato;
    }

    void aperta(QWidget* finestra)
    {
        // Shown before it is activated: the window active now is the one the user came from. With
        // none, the last one activated or given the keyboard back, the window that closed just
        // before having taken it along; or, the program starting, the window it lies over.
        QWidget* provenienza = QApplication::activeWindow();
        if (!provenienza && m_attiva && m_attiva->isVisible())
            provenienza = m_attiva;
        if (!provenienza && finestra->parentWidget())
            provenienza = finestra->parentWidget()->window();
        stato(finestra).provenienza = provenienza != finestra ? provenienza : nullptr;
    }

    void chiusa(QWidget* finestra)
    {
        QWidget* ritorno = m_stati.value(finestra).provenienza;
        // The windows that came from this one now come from where it came from.
        for (Stato& altra : m_stati)
            if (altra.provenienza == finestra)
                altra.provenienza = ritorno;
        // Qt forgets the active window as soon as it hides; the platform's focus window is still
        // the one the platform gave the keyboard to. A window that closes without the keyboard
        // (behind another, or while the user is in another program) leaves it where it is.
        const QWindow* piattaforma = finestra->windowHandle();
        if (!piattaforma || QGuiApplication::focusWindow() != piattaforma || !ritorno || !ritorno->isVisible())
            return;
        m_attiva = ritorno;
        ritorno->activateWindow();
        riporta(ritorno, true);
    }

    // Gives `finestra` a control with the focus: the one that last had it when `ancheSeValido` or
    // when the window's own focus control cannot take it.
    void riporta(QWidget* finestra, bool ancheSeValido)
    {
        const auto accoglie = [finestra](const QWidget* controllo) {
            return controllo && controllo->window() == finestra && (controllo == finestra || PrendeFuoco(controllo));
        };
        QWidget* proprio = finestra->focusWidget();
        if (!ancheSeValido && accoglie(proprio))
            return;
        QWidget* ultimo = m_stati.value(finestra).ultimo;
        QWidget* scelto = accoglie(ultimo) ? ultimo : accoglie(proprio) ? proprio : PrimoControllo(finestra);
        if (scelto && scelto != QApplication::focusWidget())
            scelto->setFocus(Qt::OtherFocusReason);
    }

    QHash<const QObject*, Stato> m_stati;
    QPointer<QWidget> m_attiva; // the window last activated, or given the keyboard back
};

} // namespace

QObject* NuovoRitornoFuoco(QObject* padre)
{
    return new RitornoFuoco(padre);
}

QWidget* ControlloSeguente(QWidget* controllo)
{
    return controllo ? SeguenteNellaCatena(controllo, controllo->window()) : nullptr;
}

} // namespace dialoghi
