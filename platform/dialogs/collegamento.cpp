#include "platform/dialogs/collegamento.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace dialoghi {

namespace {

// A left click released over the widget.
bool Clic(const QWidget* widget, const QMouseEvent* evento)
{
    return evento->button() == Qt::LeftButton && widget->rect().contains(evento->position().toPoint());
}

} // namespace

Collegamento::Collegamento(const QString& testo, QWidget* padre)
    : QLabel(testo, padre)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void Collegamento::AggiungiImmagine(QWidget* immagine)
{
    immagine->setCursor(Qt::PointingHandCursor);
    immagine->installEventFilter(this);
}

void Collegamento::click()
{
    if (isEnabled())
        emit clicked();
}

void Collegamento::AspettoCollegamento(QLabel* etichetta)
{
    QPalette colori = etichetta->palette();
    colori.setColor(QPalette::WindowText, Qt::blue);
    etichetta->setPalette(colori);
    QFont carattere = etichetta->font();
    carattere.setUnderline(true);
    etichetta->setFont(carattere);
}

void Collegamento::keyPressEvent(QKeyEvent* evento)
{
    const bool esegue = evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter || evento->key() == Qt::Key_Space;
    if (!esegue || (evento->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QLabel::keyPressEvent(evento);
        return;
    }
    evento->accept();
    // A key held down runs the link once.
    if (!evento->isAutoRepeat())
        click();
}

void Collegamento::mouseReleaseEvent(QMouseEvent* evento)
{
    // The link takes every button's release: none goes on to the window beneath (which may close
    // on a click).
    evento->accept();
    if (Clic(this, evento))
        click();
}

void Collegamento::paintEvent(QPaintEvent* evento)
{
    if (!hasFocus()) {
        QLabel::paintEvent(evento);
        return;
    }
    // The text is shaded and framed where it lies in the label, with a little room on its sides; a
    // wrapped text fills the label.
    QRect testo = contentsRect();
    if (!wordWrap() && !text().isEmpty()) {
        const QSize misura = sizeHint().boundedTo(testo.size());
        testo = QStyle::alignedRect(layoutDirection(), alignment(), misura, testo).adjusted(-2, 0, 2, 0) & rect();
    }
    QColor ombra = palette().color(QPalette::Highlight);
    ombra.setAlpha(64);
    QPainter(this).fillRect(testo, ombra);
    QLabel::paintEvent(evento);
    QPainter pittore(this);
    pittore.setPen(QPen(palette().color(foregroundRole()), 1, Qt::DotLine));
    pittore.drawRect(testo.adjusted(0, 0, -1, -1));
}

bool Collegamento::eventFilter(QObject* oggetto, QEvent* evento)
{
    // The pictures beside the link: a filter is only ever installed on widgets.
    if (evento->type() != QEvent::MouseButtonRelease)
        return QLabel::eventFilter(oggetto, evento);
    const auto* immagine = static_cast<const QWidget*>(oggetto);
    if (immagine->isEnabled() && Clic(immagine, static_cast<QMouseEvent*>(evento)))
        click();
    return true;
}

} // namespace dialoghi
