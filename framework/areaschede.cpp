#include "framework/areaschede.h"

#include <QApplication>
#include <QEvent>

namespace {

// Room kept around the controls of a scrolled card and around the control brought into sight.
constexpr int kMargine = 8;

// The content of the area: every frame in it covers it whole, the one in front on top.
class ContenutoSchede : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    bool event(QEvent* evento) override
    {
        if (evento->type() == QEvent::Resize)
            for (QWidget* cornice : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                cornice->setGeometry(rect());
        return QWidget::event(evento);
    }
};

} // namespace

AreaSchede::AreaSchede(QWidget* finestra)
    : QScrollArea(finestra)
{
    setObjectName(QStringLiteral("areaSchede"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setWidget(new ContenutoSchede);
    // Whatever puts the focus on a control of a card (Tab, a click, a field found wrong) brings
    // that control into sight.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ora) {
        if (ora && widget()->isAncestorOf(ora))
            ensureWidgetVisible(ora, kMargine, kMargine);
    });
    show();
}

QSize AreaSchede::Ingombro(const QList<QWidget*>& cornici)
{
    QSize ingombro;
    for (const QWidget* cornice : cornici) {
        const QRect controlli = cornice->childrenRect();
        if (!controlli.isEmpty())
            ingombro = ingombro.expandedTo(QSize(controlli.right() + 1, controlli.bottom() + 1));
    }
    return ingombro;
}

bool AreaSchede::Serve(const QSize& ingombro, const QSize& area)
{
    // Controls designed up to the frame's edge may pass it by a pixel, twips rounded to pixels.
    constexpr int kArrotondamento = 1;
    return !area.isEmpty() &&
           (ingombro.width() > area.width() + kArrotondamento || ingombro.height() > area.height() + kArrotondamento);
}

void AreaSchede::Accogli(QWidget* cornice)
{
    if (cornice->parentWidget() == widget())
        return;
    // A widget given to another parent is hidden.
    const bool inVista = !cornice->isHidden();
    cornice->setParent(widget());
    cornice->setGeometry(widget()->rect());
    cornice->setVisible(inVista);
}

void AreaSchede::ImpostaIngombro(const QSize& ingombro)
{
    const QSize minimo = ingombro + QSize(kMargine, kMargine);
    widget()->setMinimumSize(minimo);
    // At once, not at the next layout pass: a control focused right away is scrolled to rightly.
    widget()->resize(widget()->size().expandedTo(minimo));
}
