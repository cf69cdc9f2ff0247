#include "platform/desktop/tastiinattesa.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <utility>
#include <vector>

namespace tastiInAttesa {

class Trattieni::Filtro : public QObject
{
public:
    Filtro()
        : m_partenza(QApplication::activeWindow())
    {
        qApp->installEventFilter(this);
        // The dialog has the focus where it starts once a control of it takes the focus: a window
        // still setting up is disabled and holds none. The keys go on from the event loop, so
        // that the dialog has begun to run first.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ora) {
            if (m_trattiene && !m_consegnaChiesta && ora && ora->window() != m_partenza) {
                m_consegnaChiesta = true;
                QMetaObject::invokeMethod(this, &Filtro::Consegna, Qt::QueuedConnection);
            }
        });
    }

    ~Filtro() override
    {
        m_trattiene = false;
        QWidget* fuoco = QApplication::focusWidget();
        for (auto& tasto : m_tasti)
            if (fuoco)
                QCoreApplication::postEvent(fuoco, tasto.release());
    }

    Filtro(const Filtro&) = delete;
    Filtro& operator=(const Filtro&) = delete;

protected:
    bool eventFilter(QObject* destinatario, QEvent* evento) override
    {
        if (!m_trattiene)
            return QObject::eventFilter(destinatario, evento);
        switch (evento->type()) {
        case QEvent::ShortcutOverride:
            evento->accept(); // the key is held, not a shortcut
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* tasto = static_cast<const QKeyEvent*>(evento);
            if (evento->type() == QEvent::KeyPress)
                m_premuti.insert(tasto->key());
            else if (!m_premuti.contains(tasto->key()))
                return true; // the release of a key pressed before the hold
            m_tasti.emplace_back(tasto->clone());
            return true;
        }
        default:
            return QObject::eventFilter(destinatario, evento);
        }
    }

private:
    void Consegna()
    {
        m_trattiene = false;
        for (const auto& tasto : std::exchange(m_tasti, {}))
            if (QWidget* fuoco = QApplication::focusWidget())
                QCoreApplication::sendEvent(fuoco, tasto.get());
    }

    const QPointer<QWidget> m_partenza; // the window the command started from
    std::vector<std::unique_ptr<QKeyEvent>> m_tasti;
    QSet<int> m_premuti;
    bool m_trattiene = true;
    bool m_consegnaChiesta = false;
};

namespace {

bool g_inCorso = false;

} // namespace

Trattieni::Trattieni()
{
    if (g_inCorso)
        return;
    g_inCorso = true;
    m_filtro = std::make_unique<Filtro>();
}

Trattieni::~Trattieni()
{
    if (!m_filtro)
        return;
    m_filtro.reset();
    g_inCorso = false;
}

} // namespace tastiInAttesa
