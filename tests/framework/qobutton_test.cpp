// The dialogs' button strip: its saved properties and the one click signal.
#include "framework/qobutton.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>

TEST(QOButton, ThePropertyBagHidesAndDisablesButtonsAndSetsTheBackground)
{
    QOButton strip;
    strip.LeggiProprieta({{"qoapplicavisible", false}, {"QOStampaVisible", false}, {"qoeliminaenabled", false},
        {"qobackcolor", 0x0080FF}});
    const struct
    {
        int indice;
        const char* titolo;
        bool visibile, abilitato;
    } casi[] = {{QOButton::kOK, "OK", true, true}, {QOButton::kAnnulla, "Annulla", true, true},
        {QOButton::kApplica, "Applica", false, true}, {QOButton::kStampa, "Stampa", false, true},
        {QOButton::kElimina, "Elimina", true, false}};
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.titolo);
        EXPECT_EQ(strip.cmdButton(caso.indice)->text(), caso.titolo);
        EXPECT_EQ(strip.cmdButton(caso.indice)->isVisibleTo(&strip), caso.visibile);
        EXPECT_EQ(strip.cmdButton(caso.indice)->isEnabled(), caso.abilitato);
    }
    EXPECT_EQ(strip.palette().color(QPalette::Window), QColor(0xFF, 0x80, 0x00)); // 0x00BBGGRR
}

TEST(QOButton, EachButtonRaisesClickWithItsIndex)
{
    QOButton strip;
    QSignalSpy clic(&strip, &QOButton::Click);
    for (const int indice : {QOButton::kOK, QOButton::kElimina, QOButton::kAnnulla})
        strip.cmdButton(indice)->click();
    ASSERT_EQ(clic.size(), 3);
    EXPECT_EQ(clic[0][0].toInt(), 0);
    EXPECT_EQ(clic[1][0].toInt(), 4);
    EXPECT_EQ(clic[2][0].toInt(), 1);
}
