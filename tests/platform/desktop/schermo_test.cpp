// Windows fitted to their screen and centred on it: with an estimate of the frame before they are
// shown, with the frame the platform really draws (the offscreen one draws 2 pixels a side) after.
#include "platform/desktop/schermo.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

TEST(Schermo, WindowsAreFittedAndCentredWithTheFrameTheyAreShownIn)
{
    // The size the window was designed at, and whether it is fixed or may be resized.
    struct Caso
    {
        QSize progetto;
        schermo::Misura misura;
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The cases cover one window that fits and three that are too tall or too wide for the screen,
    // some fixed and some resizable.
    for (const Caso& caso : {Caso{{640, 420}, schermo::Misura::Fissa}, Caso{{994, 2000}, schermo::Misura::Fissa},
             Caso{{300, 2000}, schermo::Misura::Variabile}, Caso{{2000, 400}, schermo::Misura::Variabile}}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(caso.progetto.width()).arg(caso.progetto.height()).toStdString());
        QWidget finestra;
        schermo::Adatta(finestra, caso.progetto, caso.misura);
        schermo::CentraAllaComparsa(finestra);
        // Before the window is shown there is no real frame, so Cornice must give the estimate
        // kCornice.
        EXPECT_EQ(schermo::Cornice(finestra), schermo::kCornice);
        // The design size is clamped to the free area less the frame. For example, 994x2000 keeps
        // its width of 994 but takes the area's height minus the frame's height.
        EXPECT_EQ(finestra.size(), caso.progetto.boundedTo(area.size() - schermo::kCornice));
        // A fixed window has equal minimum and maximum sizes. A resizable one does not.
        EXPECT_EQ(finestra.minimumSize() == finestra.maximumSize(), caso.misura == schermo::Misura::Fissa);

        finestra.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
        // The frame really drawn is the outer geometry less the client size.
        const QSize cornice = finestra.frameGeometry().size() - finestra.size();
        ASSERT_EQ(cornice, QSize(4, 4));
        EXPECT_EQ(schermo::Cornice(finestra), cornice);
        // The fit is checked again against the real frame, once the window is on screen.
        EXPECT_EQ(finestra.size(), caso.progetto.boundedTo(area.size() - cornice));
        EXPECT_EQ(finestra.minimumSize() == finestra.maximumSize(), caso.misura == schermo::Misura::Fissa);
        EXPECT_TRUE(area.contains(finestra.frameGeometry()));
        // The centres may differ by one pixel, because an odd leftover cannot be split evenly.
        EXPECT_LE((finestra.frameGeometry().center() - area.center()).manhattanLength(), 1);
    }
}

TEST(Schermo, AWindowMovedAfterItsFirstShowStaysWhereItIsPut)
{
    QWidget finestra;
    schermo::Adatta(finestra, QSize(300, 200), schermo::Misura::Fissa);
    schermo::CentraAllaComparsa(finestra);
    finestra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
    // The user's move must survive a hide and show, so the centring runs only at the first show.
    finestra.move(10, 20);
    finestra.hide();
    finestra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
    EXPECT_EQ(finestra.pos(), QPoint(10, 20));
}

} // namespace
