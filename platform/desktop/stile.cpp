#include "platform/desktop/stile.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QProxyStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace stile {

namespace {

// A Windows menu's separator: 9 pixels, the line in the middle.
constexpr int kAltezzaSeparatore = 9;

class StileProgramma : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    using QProxyStyle::polish;

    // A label whose format nobody chose is plain text; one set to rich text keeps it.
    void polish(QWidget* widget) override
    {
        QProxyStyle::polish(widget);
        if (auto* etichetta = qobject_cast<QLabel*>(widget); etichetta && etichetta->textFormat() == Qt::AutoText)
            etichetta->setTextFormat(Qt::PlainText);
    }

    // The focus frame shows from the moment a window opens, not only once a key has moved the focus.
    void drawPrimitive(PrimitiveElement elemento, const QStyleOption* opzione, QPainter* pittore,
                       const QWidget* widget) const override
    {
        const auto* fuoco = qstyleoption_cast<const QStyleOptionFocusRect*>(opzione);
        if (elemento == PE_FrameFocusRect && fuoco && (fuoco->state & State_Item)) {
            // The current item of a list, framed in dots of its text's colour as a Windows list
            // frames it: the desktop style's frame, a darker shade of the row's highlight, hardly
            // shows on a selected row.
            pittore->save();
            pittore->setPen(QPen(fuoco->palette.color(fuoco->state & State_Selected ? QPalette::HighlightedText
                                                                                     : QPalette::Text),
                                 1, Qt::DotLine));
            pittore->setBrush(Qt::NoBrush);
            pittore->drawRect(fuoco->rect.adjusted(0, 0, -1, -1));
            pittore->restore();
            return;
        }
        if (elemento == PE_FrameFocusRect && fuoco && !(fuoco->state & State_KeyboardFocusChange)) {
            QStyleOptionFocusRect sempre(*fuoco);
            sempre.state |= State_KeyboardFocusChange;
            QProxyStyle::drawPrimitive(elemento, &sempre, pittore, widget);
            return;
        }
        QProxyStyle::drawPrimitive(elemento, opzione, pittore, widget);
    }

    void drawControl(ControlElement elemento, const QStyleOption* opzione, QPainter* pittore,
                     const QWidget* widget) const override
    {
        QProxyStyle::drawControl(elemento, opzione, pittore, widget);
        if (!(opzione->state & State_HasFocus))
            return;
        if (elemento == CE_PushButton) {
            // Framed inside: the default button, which Enter presses, is drawn as a button with the
            // focus is, and the two must differ.
            QStyleOptionFocusRect fuoco;
            fuoco.QStyleOption::operator=(*opzione);
            fuoco.rect = subElementRect(SE_PushButtonFocusRect, opzione, widget);
            drawPrimitive(PE_FrameFocusRect, &fuoco, pittore, widget);
        } else if (const auto* cornice = qstyleoption_cast<const QStyleOptionFrame*>(opzione);
                   elemento == CE_ShapedFrame && cornice && qobject_cast<const QAbstractScrollArea*>(widget)) {
            // A text box or list of several lines is framed as a one-line box with the focus: a
            // cursor blinks, and a page to read or a list has none.
            drawPrimitive(PE_FrameLineEdit, cornice, pittore, widget);
        }
    }

    QSize sizeFromContents(ContentsType tipo, const QStyleOption* opzione, const QSize& misura,
                           const QWidget* widget) const override
    {
        QSize risultato = QProxyStyle::sizeFromContents(tipo, opzione, misura, widget);
        const auto* voce = qstyleoption_cast<const QStyleOptionMenuItem*>(opzione);
        if (tipo == CT_MenuItem && voce && voce->menuItemType == QStyleOptionMenuItem::Separator &&
            voce->text.isEmpty())
            risultato.setHeight(std::max(risultato.height(), kAltezzaSeparatore));
        return risultato;
    }
};

} // namespace

void ImpostaStileProgramma()
{
    if (dynamic_cast<StileProgramma*>(QApplication::style()))
        return;
    QApplication::setStyle(new StileProgramma(QApplication::style()->name()));
}

} // namespace stile
