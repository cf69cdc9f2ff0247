// The reading order in which a card's controls are chained for Tab.
#include "framework/controlli.h"

#include <QGroupBox>
#include <QLineEdit>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Gives the object names in the list's own order, so a failed comparison prints readable names
// instead of pointers.
QStringList Nomi(const QList<QWidget*>& controlli)
{
    QStringList nomi;
    for (const QWidget* w : controlli)
        nomi << w->objectName();
    return nomi;
}

// Each case creates its controls in an order unlike the expected one, so the expected order can
// only come from where the controls sit and what contains them.
TEST(OrdineDiLettura, RowsFromTheTopEachFromTheLeftWithAContainersControlsTogether)
{
    struct Caso
    {
        const char* nome;
        // Places the controls (made in this order) in the card; gives what to order.
        std::function<QList<QWidget*>(QWidget& scheda)> disponi;
        QStringList atteso;
    };
    // The box is a child of `padre`, so it goes when the card of its case is destroyed; its
    // geometry is relative to `padre`.
    const auto casella = [](QWidget* padre, const char* nome, QRect dove) -> QWidget* {
        auto* w = new QLineEdit(padre);
        w->setObjectName(QLatin1String(nome));
        w->setGeometry(dove);
        return w;
    };
    const Caso casi[] = {
        {"made from the last to the first, a box a little lower on the row of the first",
         [&](QWidget& s) {
             // "numero" (y 10) and "sigla" (y 12) are expected on one row, ordered by x; "data" (y
             // 40) and "riservato" (y 44) are expected on the next row; "nota" (y 100) comes last.
             return QList<QWidget*>{casella(&s, "nota", {10, 100, 200, 60}), casella(&s, "riservato", {300, 44, 20, 20}),
                                    casella(&s, "data", {10, 40, 80, 24}), casella(&s, "numero", {10, 10, 80, 24}),
                                    casella(&s, "sigla", {300, 12, 20, 24})};
         },
         {"numero", "sigla", "data", "riservato", "nota"}},
        {"two groups side by side, then a box under both",
         [&](QWidget& s) {
             // The right group is made first. "b1" (y 20) sits higher on the card than "a2" (y
             // 60), yet it is expected after it, because the left group's controls stay together.
             auto* destra = new QGroupBox(&s);
             destra->setGeometry(200, 0, 150, 100);
             auto* sinistra = new QGroupBox(&s);
             sinistra->setGeometry(0, 0, 150, 100);
             return QList<QWidget*>{casella(&s, "sotto", {0, 120, 300, 24}), casella(destra, "b1", {10, 20, 100, 24}),
                                    casella(sinistra, "a2", {10, 60, 100, 24}), casella(sinistra, "a1", {10, 20, 100, 24})};
         },
         {"a1", "a2", "b1", "sotto"}},
        {"not laid out yet: every box in one place with no size", [&](QWidget& s) {
             // With no size and one shared point, geometry cannot separate the boxes, so the
             // expected order is the order in which they were made.
             const QRect punto(5, 10, 0, 0);
             return QList<QWidget*>{casella(&s, "uno", punto), casella(&s, "due", punto), casella(&s, "tre", punto)};
         },
         {"uno", "due", "tre"}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // A fresh card for each case, so no case sees the boxes of another.
        QWidget scheda;
        const QList<QWidget*> controlli = caso.disponi(scheda);
        EXPECT_EQ(Nomi(controlli::OrdineDiLettura(controlli)), caso.atteso);
    }
}

} // namespace
