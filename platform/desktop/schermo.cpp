#include "platform/desktop/schermo.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace schermo {
namespace {

const QScreen* SchermoDi(const QWidget& finestra)
{
    const QScreen* schermo = finestra.screen();
    return schermo ? schermo : QGuiApplication::primaryScreen();
}

// The frame that the window manager has drawn around the shown top-level `finestra` and reported;
// none before. While the window is being framed, the frame may read as nonsense (negative sides).
QMargins Margini(const QWidget& finestra)
{
    if (!finestra.isVisible())
        return {};
    const QRect fuori = finestra.frameGeometry();
    const QRect dentro = finestra.geometry();
    const QMargins margini(dentro.left() - fuori.left(), dentro.top() - fuori.top(), fuori.right() - dentro.right(),
                           fuori.bottom() - dentro.bottom());
    const bool sensato = margini.left() >= 0 && margini.top() >= 0 && margini.right() >= 0 && margini.bottom() >= 0;
    return sensato ? margini : QMargins();
}

bool Incorniciata(const QWidget& finestra)
{
    return !Margini(finestra).isNull();
}

// The largest inside of the top-level `finestra` on the screen it appears on (its parent's, else
// the primary one): the screen's available area less its frame. An empty size when there is no
// screen.
QSize Spazio(const QWidget& finestra)
{
    const QScreen* schermo = SchermoDi(finestra);
    return schermo ? schermo->availableGeometry().size() - Cornice(finestra) : QSize();
}

void Dimensiona(QWidget& finestra, const QSize& dimensione, Misura misura)
{
    const QSize spazio = Spazio(finestra);
    const QSize adattata = spazio.isEmpty() ? dimensione : dimensione.boundedTo(spazio);
    if (misura == Misura::Fissa)
        finestra.setFixedSize(adattata);
    else
        finestra.resize(adattata);
}

// Centres `finestra` over `sopra` while that one is shown, else on its screen.
void Centra(QWidget& finestra, const QWidget* sopra)
{
    const QScreen* schermo = SchermoDi(finestra);
    if (!schermo)
        return;
    QRect cornice(QPoint(), finestra.size() + Cornice(finestra));
    cornice.moveCenter(sopra && sopra->isVisible() ? sopra->frameGeometry().center()
                                                   : schermo->availableGeometry().center());
    // A top-level window is placed by its frame's corner.
    finestra.move(cornice.topLeft());
}

// Follows a top-level window from its first show until the window manager has drawn its frame,
// which it does after the show (a framed window may keep its place, so its first exposure is
// watched as well as its moves): then fits the window again to the room that frame leaves and
// centres it with the frame, as it was asked to, and goes.
class Comparsa : public QObject
{
public:
    static Comparsa& Di(QWidget& finestra)
    {
        for (QObject* figlio : finestra.children()) {
            if (auto* comparsa = dynamic_cast<Comparsa*>(figlio))
                return *comparsa;
        }
        return *new Comparsa(finestra);
    }

    void Progetto(const QSize& dimensione, Misura misura)
    {
        m_progetto = dimensione;
        m_misura = misura;
    }

    void Centrata(const QWidget* sopra)
    {
        m_centra = true;
        m_sopra = sopra;
    }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        QWidget& finestra = m_finestra;
        const bool comparsa = evento->type() == QEvent::Show && oggetto == &finestra && !m_mostrata;
        if (comparsa) {
            m_mostrata = true;
            m_superficie = finestra.windowHandle();
            if (m_superficie)
                m_superficie->installEventFilter(this);
        } else if (!m_mostrata || (evento->type() != QEvent::Move && evento->type() != QEvent::Resize
                                      && evento->type() != QEvent::Expose)) {
            return false;
        }
        if (Incorniciata(finestra)) {
            finestra.removeEventFilter(this);
            if (m_superficie)
                m_superficie->removeEventFilter(this);
            deleteLater();
            if (!(finestra.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                Disponi(finestra);
        } else if (comparsa && m_centra) {
            // Centred with the estimate of its frame for now.
            Centra(finestra, m_sopra);
        }
        return false;
    }

private:
    explicit Comparsa(QWidget& finestra)
        : QObject(&finestra)
        , m_finestra(finestra)
    {
        finestra.installEventFilter(this);
    }

    void Disponi(QWidget& finestra) const
    {
        if (m_progetto.isValid())
            Dimensiona(finestra, m_progetto, m_misura);
        if (m_centra)
            Centra(finestra, m_sopra);
    }

    QWidget& m_finestra;
    QPointer<QWindow> m_superficie;
    QSize m_progetto;
    Misura m_misura = Misura::Variabile;
    bool m_centra = false;
    QPointer<const QWidget> m_sopra; // the window to centre over; none: the screen
    bool m_mostrata = false;
};

} // namespace

QSize Cornice(const QWidget& finestra)
{
    const QMargins margini = Margini(finestra);
    return margini.isNull() ? kCornice : QSize(margini.left() + margini.right(), margini.top() + margini.bottom());
}

void Adatta(QWidget& finestra, const QSize& dimensione, Misura misura)
{
    Dimensiona(finestra, dimensione, misura);
    if (!Incorniciata(finestra))
        Comparsa::Di(finestra).Progetto(dimensione, misura);
}

void CentraAllaComparsa(QWidget& finestra)
{
    Comparsa::Di(finestra).Centrata(nullptr);
}

void CentraSopraAllaComparsa(QWidget& finestra, const QWidget& sopra)
{
    Comparsa::Di(finestra).Centrata(sopra.window());
}

} // namespace schermo
