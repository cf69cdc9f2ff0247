/*
 * Builds the main window's search strip: a framed line edit that shows a grey placeholder while it
 * is empty and unfocused, with a magnifier label beside it. Both child widgets send their events
 * through this widget's event filter. Focus entering the box clears the placeholder and focus
 * leaving it puts the placeholder back. Enter in the box, or a click on the magnifier, calls
 * Cerca. Cerca opens the menu search modally, clears the box, moves the focus back to the strip
 * and dispatches the chosen key, while Esc only moves the focus to the strip.
 */
#include "shell/casellaricerca.h"

#include "core/messaggio.h"
#include "core/servizishell.h"
#include "framework/controlli.h"
#include "shell/mainmodulo.h"
#include "shell/ricercamenu.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>

#include <memory>

namespace {

const QColor kGrigio(0xC0, 0xC0, 0xC0);

// Only the Text role changes; the rest of the box's palette is kept because the edited copy is set
// back whole.
void ColoreTesto(QLineEdit* casella, const QColor& colore)
{
    QPalette tavolozza = casella->palette();
    tavolozza.setColor(QPalette::Text, colore);
    casella->setPalette(tavolozza);
}

// The key the user picked in the menu search; "" when none, or when the search is not there.
QString ScegliComando(QWidget* principale)
{
    // The unique_ptr owns the window and deletes it when the function returns. WA_DeleteOnClose is
    // turned off below so that closing the dialog does not delete it a second time.
    std::unique_ptr<QWidget> finestra(MainModulo::CreaFinestra(QStringLiteral("frmRicerca")));
    auto* dialogo = qobject_cast<QDialog*>(finestra.get());
    auto* ricerca = dynamic_cast<shell::RicercaMenu*>(finestra.get());
    // Both casts must succeed: the QDialog one to run exec, the RicercaMenu one to read the chosen
    // key afterwards.
    if (!dialogo || !ricerca) {
        qoSistema::Messaggio(QStringLiteral("Opzione non disponibile in questa versione!"), 0, QStringLiteral("Ricerca"));
        return {};
    }
    // With Qt::Dialog added to its flags, the reparented window stays a separate window over the
    // main one and is not embedded in it as a child.
    dialogo->setParent(principale, dialogo->windowFlags() | Qt::Dialog);
    dialogo->setAttribute(Qt::WA_DeleteOnClose, false);
    dialogo->exec();
    return ricerca->cMenu();
}

} // namespace

CasellaRicerca::CasellaRicerca(QWidget* principale)
    : QWidget(principale)
{
    setObjectName(QStringLiteral("picRicerca"));
    // StrongFocus lets the strip itself hold the focus, which FuocoAllaStriscia relies on.
    setFocusPolicy(Qt::StrongFocus);
    auto* disposizione = new QHBoxLayout(this);
    disposizione->setContentsMargins(2, 2, 2, 2);
    m_shpRicerca = new QFrame(this);
    m_shpRicerca->setObjectName(QStringLiteral("shpRicerca"));
    m_shpRicerca->setFrameShape(QFrame::Box);
    auto* cornice = new QHBoxLayout(m_shpRicerca);
    cornice->setContentsMargins(1, 1, 1, 1);
    m_txtRicerca = new QLineEdit(m_shpRicerca);
    m_txtRicerca->setObjectName(QStringLiteral("txtRicerca"));
    m_txtRicerca->setFrame(false);
    m_txtRicerca->setMinimumWidth(180);
    m_txtRicerca->installEventFilter(this);
    cornice->addWidget(m_txtRicerca);
    m_imgRicerca = new QLabel(this);
    m_imgRicerca->setObjectName(QStringLiteral("imgRicerca"));
    m_imgRicerca->setPixmap(
        QIcon::fromTheme(QStringLiteral("edit-find"), style()->standardIcon(QStyle::SP_FileDialogContentsView)).pixmap(16));
    m_imgRicerca->setCursor(Qt::PointingHandCursor);
    m_imgRicerca->installEventFilter(this);
    disposizione->addWidget(m_shpRicerca);
    disposizione->addWidget(m_imgRicerca);
    MostraSegnaposto();
}

void CasellaRicerca::MostraSegnaposto()
{
    // Only an empty box gets the placeholder, so text the user typed survives a loss of focus.
    if (!m_txtRicerca->text().isEmpty())
        return;
    m_txtRicerca->setText(kSegnaposto);
    ColoreTesto(m_txtRicerca, kGrigio);
}

void CasellaRicerca::FuocoAllaStriscia()
{
    setFocus();
    // Without the focus the box never hears of its loss.
    if (!m_txtRicerca->hasFocus())
        MostraSegnaposto();
}

void CasellaRicerca::Cerca()
{
    // Blank or whitespace-only text searches nothing. The placeholder is not blank, which is why
    // the magnifier path checks for it separately.
    if (m_txtRicerca->text().trimmed().isEmpty())
        return;
    // The modal loop keeps processing events and may destroy this widget; the QPointer then turns
    // null and no member is touched afterwards.
    QPointer<CasellaRicerca> sopravvive(this);
    const QString cMenu = ScegliComando(window());
    if (!sopravvive)
        return;
    // The box is cleared before the focus moves, so MostraSegnaposto finds it empty and shows
    // "Cerca..." again.
    m_txtRicerca->clear();
    FuocoAllaStriscia();
    // An empty key, from a cancelled search or a missing dialog, runs nothing.
    if (!cMenu.isEmpty())
        shell::servizi().EseguiOpzione(cMenu);
}

void CasellaRicerca::paintEvent(QPaintEvent* evento)
{
    QWidget::paintEvent(evento);
    // The focus frame is drawn over the base painting only while the strip itself has the focus.
    if (hasFocus())
        controlli::DisegnaFuoco(*this, *this, rect());
}

bool CasellaRicerca::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto == m_txtRicerca) {
        switch (evento->type()) {
        case QEvent::FocusIn:
            // Only the exact placeholder text is cleared, and the colour goes back to the
            // application palette's text colour.
            if (m_txtRicerca->text() == kSegnaposto) {
                m_txtRicerca->clear();
                ColoreTesto(m_txtRicerca, QApplication::palette().color(QPalette::Text));
            }
            break;
        case QEvent::FocusOut:
            MostraSegnaposto();
            break;
        case QEvent::KeyPress: {
            const int tasto = static_cast<QKeyEvent*>(evento)->key();
            if (tasto == Qt::Key_Escape) {
                FuocoAllaStriscia();
                // Returning true consumes the key, so the line edit never handles Esc or Enter
                // itself.
                return true;
            }
            if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
                Cerca();
                return true;
            }
            break;
        }
        default:
            break;
        }
    } else if (oggetto == m_imgRicerca && evento->type() == QEvent::MouseButtonRelease) {
        // A click while the placeholder shows is consumed but searches nothing. A click on an
        // empty, focused box reaches Cerca and stops at its blank check.
        if (m_txtRicerca->text() != kSegnaposto)
            Cerca();
        return true;
    }
    return QWidget::eventFilter(oggetto, evento);
}
