// Fixed dialogs: their design size on a screen large enough, fitted to a smaller one with their frame,
// centred, their kind kept. The test screen is 800 x 800.
#include "framework/finestrafissa.h"
#include "platform/desktop/schermo.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

// Each case builds a top-level widget of the given window type, fixes its size, and checks it
// twice: once before it is shown, against the constant frame allowance, and once after, against
// the frame the shown window really has.
TEST(FinestraFissa, KeepsItsDesignSizeWhereItFitsAndIsFittedToTheScreenWhereNot)
{
    struct Caso
    {
        QSize progetto;
        Qt::WindowType genere;
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The space is the available area less the frame, so a fitted window and its frame together
    // still fit. For example, a 969-pixel width cannot fit on the 800-pixel screen and is cut to
    // this width, while a height of 568 is kept.
    const QSize spazio = area.size() - schermo::kCornice;
    for (const Caso& caso : {Caso{{640, 420}, Qt::Dialog}, Caso{{969, 568}, Qt::Dialog}, Caso{{994, 635}, Qt::Tool},
             Caso{{300, 900}, Qt::Tool}}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(caso.progetto.width()).arg(caso.progetto.height()).toStdString());
        QWidget finestra(nullptr, caso.genere);
        finestre::FinestraFissa(finestra, caso.progetto);
        EXPECT_EQ(finestra.windowType(), caso.genere);
        EXPECT_EQ(finestra.size(), caso.progetto.boundedTo(spazio));
        EXPECT_EQ(finestra.minimumSize(), finestra.maximumSize());
        finestra.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
        // Once shown, the real frame from schermo::Cornice replaces the kCornice allowance.
        EXPECT_EQ(finestra.size(), caso.progetto.boundedTo(area.size() - schermo::Cornice(finestra)));
        EXPECT_EQ(finestra.minimumSize(), finestra.maximumSize());
        EXPECT_TRUE(area.contains(finestra.frameGeometry()));
        // The check allows one pixel because halving an odd difference cannot centre exactly.
        EXPECT_LE((finestra.frameGeometry().center() - area.center()).manhattanLength(), 1);
    }
}

} // namespace
