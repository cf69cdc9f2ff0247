#include "platform/desktop/stile.h"

#include <QApplication>
#include <QLabel>
#include <QProxyStyle>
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
