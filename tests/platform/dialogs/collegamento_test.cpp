// A label that works as a link: for the mouse, and for the keyboard (Tab reaches it, its focus
// shows, Enter or Space runs it).
#include "platform/dialogs/collegamento.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using dialoghi::Collegamento;

// A window with a field, a link and a field below it, active with the focus in the first field; a
// picture beside the link; the releases that reach the window itself are counted.
struct Finestra : QWidget
{
    QLineEdit* primo;
    Collegamento* collegamento;
    QLabel* immagine;
    QLineEdit* secondo;
    // Counts the mouse releases that no child accepted and that went on up to the window.
    int rilasciAllaFinestra = 0;

    Finestra()
    {
        auto* strato = new QVBoxLayout(this);
        primo = new QLineEdit(this);
        collegamento = new Collegamento(QStringLiteral("Importa documento da file"), this);
        immagine = new QLabel(QStringLiteral("[]"), this);
        secondo = new QLineEdit(this);
        for (QWidget* w : {static_cast<QWidget*>(primo), static_cast<QWidget*>(collegamento),
                           static_cast<QWidget*>(immagine), static_cast<QWidget*>(secondo)})
            strato->addWidget(w);
        // The picture is joined to the link, so clicks on it count as clicks on the link.
        collegamento->AggiungiImmagine(immagine);
        show();
        activateWindow();
        // The focus is set only once the window is active, or it would not take.
        EXPECT_TRUE(QTest::qWaitForWindowActive(this));
        primo->setFocus();
    }

protected:
    // Called only for releases that the link or the picture let pass up.
    void mouseReleaseEvent(QMouseEvent*) override { ++rilasciAllaFinestra; }
};

TEST(Collegamento, TabReachesItBetweenTheFieldsAndAClickLeavesTheFocusWhereItWas)
{
    Finestra f;
    QTest::keyClick(f.primo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.collegamento);
    QTest::keyClick(f.collegamento, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.secondo);
    // Shift+Tab arrives as Key_Backtab with the Shift modifier, as the keyboard sends it.
    QTest::keyClick(f.secondo, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.collegamento);

    f.secondo->setFocus();
    // Clicking runs the link without taking the focus from the field the user was in.
    QTest::mouseClick(f.collegamento, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), f.secondo);
}

TEST(Collegamento, EnterOrSpaceRunsItOnceAndNoOtherKeyDoes)
{
    Finestra f;
    // The focus is given as if by Tab, as a user reaching the link from the keyboard would give
    // it.
    f.collegamento->setFocus(Qt::TabFocusReason);
    QSignalSpy eseguito(f.collegamento, &Collegamento::clicked);
    struct Caso
    {
        const char* nome;
        Qt::Key tasto;
        Qt::KeyboardModifiers modificatori;
        // Marks the event as an autorepeat, which is what a key held down sends.
        bool ripetuto;
        int esecuzioni;
    };
    const Caso casi[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, false, 1},
        {"Enter of the keypad", Qt::Key_Enter, Qt::KeypadModifier, false, 1},
        {"Space", Qt::Key_Space, Qt::NoModifier, false, 1},
        {"Enter held down", Qt::Key_Return, Qt::NoModifier, true, 0},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, false, 0},
        {"Shift+Space", Qt::Key_Space, Qt::ShiftModifier, false, 0},
        {"a letter", Qt::Key_A, Qt::NoModifier, false, 0},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, false, 0},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        eseguito.clear();
        QKeyEvent tasto(QEvent::KeyPress, caso.tasto, caso.modificatori, QString(), caso.ripetuto);
        // The event is sent straight to the link, so each case tests only the link's own handling
        // of keys.
        QApplication::sendEvent(f.collegamento, &tasto);
        EXPECT_EQ(eseguito.size(), caso.esecuzioni);
        // No key, whether it runs the link or not, may move the focus.
        EXPECT_EQ(QApplication::focusWidget(), f.collegamento);
    }
}

TEST(Collegamento, ALeftClickOnTheLinkOrItsPictureRunsItAndNoClickGoesOnToTheWindow)
{
    Finestra f;
    QSignalSpy eseguito(f.collegamento, &Collegamento::clicked);
    QTest::mouseClick(f.collegamento, Qt::LeftButton);
    // A left click on the picture runs the link just as a click on its text does.
    QTest::mouseClick(f.immagine, Qt::LeftButton);
    EXPECT_EQ(eseguito.size(), 2);
    QTest::mouseClick(f.collegamento, Qt::RightButton);
    QTest::mouseClick(f.immagine, Qt::RightButton);
    EXPECT_EQ(eseguito.size(), 2);
    // No release reaches the window, not even the right-button ones that run nothing.
    EXPECT_EQ(f.rilasciAllaFinestra, 0);

    f.collegamento->setEnabled(false);
    QTest::mouseClick(f.immagine, Qt::LeftButton);
    // Neither a click on the picture nor a call from the code may run the link while it is
    // disabled.
    f.collegamento->click();
    EXPECT_EQ(eseguito.size(), 2) << "a disabled link runs nothing";
    // Disabling leaves Tab focus in the policy, so the link is back in the Tab order when it is
    // enabled again.
    EXPECT_EQ(f.collegamento->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

TEST(Collegamento, ItsFocusShowsAsAFrameRoundItsText)
{
    Finestra f;
    // The picture without focus, to compare with the focused one.
    const QImage senza = f.collegamento->grab().toImage();
    f.collegamento->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(f.collegamento->hasFocus());
    const QImage con = f.collegamento->grab().toImage();
    EXPECT_NE(con, senza);
    // The frame lies round the text, not along the whole label.
    f.collegamento->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // With left alignment and three times the text's width, the right part of the label holds no
    // text.
    f.collegamento->resize(f.collegamento->sizeHint().width() * 3, f.collegamento->height());
    const QImage largo = f.collegamento->grab().toImage();
    // The last column must be all one colour, so the focus frame ends at the text and does not
    // reach the label's edge.
    const int x = largo.width() - 1;
    for (int y = 0; y < largo.height(); ++y)
        EXPECT_EQ(largo.pixel(x, y), largo.pixel(x, 0)) << "row " << y;
}

} // namespace
