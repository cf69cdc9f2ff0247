// The keyboard rules the test main sets on the application, as the program does at start.
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <ostream>

#include <gtest/gtest.h>

inline void PrintTo(const QString& testo, std::ostream* uscita)
{
    *uscita << testo.toStdString();
}

namespace {

QString Nome(const QWidget* w)
{
    return w ? w->objectName() : QStringLiteral("(nessuno)");
}

// A window of two fields, "primo" and "secondo", active with the focus in "secondo".
struct Finestra
{
    QWidget finestra;
    QLineEdit* primo;
    QLineEdit* secondo;

    Finestra()
        : finestra(nullptr, Qt::Dialog)
    {
        finestra.setObjectName(QStringLiteral("finestra"));
        auto* strato = new QVBoxLayout(&finestra);
        primo = new QLineEdit(&finestra);
        primo->setObjectName(QStringLiteral("primo"));
        secondo = new QLineEdit(&finestra);
        secondo->setObjectName(QStringLiteral("secondo"));
        strato->addWidget(primo);
        strato->addWidget(secondo);
        finestra.show();
        finestra.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&finestra));
        secondo->setFocus();
    }
};

// Shows `dialogo` modal and runs `passo` while it is up, then closes it as its OK would.
void Modale(QDialog& dialogo, const std::function<void()>& passo)
{
    QTimer::singleShot(0, &dialogo, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialogo));
        passo();
        dialogo.accept();
    });
    dialogo.exec();
}

TEST(RitornoFuoco, AWindowThatClosesGivesTheKeyboardBackToTheWindowAndControlTheUserCameFrom)
{
    struct Caso
    {
        const char* nome;
        std::function<void(Finestra&)> passo;
        const char* controllo;
    };
    const Caso casi[] = {
        {"nothing changes meanwhile", [](Finestra&) {}, "secondo"},
        {"the control is disabled and enabled again", [](Finestra& f) {
             f.secondo->setEnabled(false);
             f.secondo->setEnabled(true);
         },
         "secondo"},
        {"the control is left disabled", [](Finestra& f) { f.secondo->setEnabled(false); }, "primo"},
        {"the whole window is disabled and enabled again", [](Finestra& f) {
             f.finestra.setEnabled(false);
             f.finestra.setEnabled(true);
         },
         "secondo"},
    };
    // The dialog belongs to another window, as a task-panel window belongs to the main window:
    // the window manager gives the keyboard back to that one, or to none.
    QWidget principale;
    principale.setObjectName(QStringLiteral("principale"));
    principale.show();
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        Finestra f;
        QDialog dialogo(&principale);
        Modale(dialogo, [&] { caso.passo(f); });
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }));
        EXPECT_EQ(Nome(QApplication::activeWindow()), "finestra");
        EXPECT_EQ(Nome(QApplication::focusWidget()), caso.controllo);
    }
}

TEST(RitornoFuoco, AfterAChainOfWindowsTheKeyboardGoesBackToTheFirstOneStillOpen)
{
    Finestra f;
    // The second window opens from the first, which closes while the second is up.
    QPointer<QDialog> primo = new QDialog(&f.finestra);
    primo->setAttribute(Qt::WA_DeleteOnClose);
    primo->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(primo));
    QDialog secondo;
    Modale(secondo, [&] {
        primo->close();
        EXPECT_EQ(QApplication::activeWindow(), &secondo) << "a window closing in the background takes no keyboard";
    });
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(Nome(QApplication::activeWindow()), "finestra");
    EXPECT_EQ(Nome(QApplication::focusWidget()), "secondo");
}

// The first step of a wizard: only its buttons, the first of them Annulla, the default one Avanti;
// the field of a later step is there, hidden.
TEST(RitornoFuoco, ADialogOfButtonsOnlyOpensOnItsDefaultButtonWhichEnterPresses)
{
    QDialog dialogo;
    auto* strato = new QHBoxLayout(&dialogo);
    (new QLineEdit(&dialogo))->hide();
    int avanti = 0;
    for (const char* nome : {"annulla", "avanti"}) {
        auto* pulsante = new QPushButton(QString::fromLatin1(nome), &dialogo);
        pulsante->setObjectName(QString::fromLatin1(nome));
        pulsante->setAutoDefault(false);
        strato->addWidget(pulsante);
        if (qstrcmp(nome, "avanti") == 0) {
            pulsante->setDefault(true);
            QObject::connect(pulsante, &QPushButton::clicked, [&avanti] { ++avanti; });
        } else {
            QObject::connect(pulsante, &QPushButton::clicked, &dialogo, &QDialog::reject);
        }
    }
    bool aperto = false;
    Modale(dialogo, [&] {
        EXPECT_EQ(Nome(QApplication::focusWidget()), "avanti");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        aperto = dialogo.isVisible();
    });
    EXPECT_EQ(avanti, 1);
    EXPECT_TRUE(aperto) << "Enter closed the dialog";
}

TEST(RitornoFuoco, AnActiveWindowEnabledAgainAfterAWaitGetsBackTheControlThatHadTheFocus)
{
    Finestra f;
    // A wait without a window of its own (a scan): the window is disabled, which takes the focus
    // from its control, and enabled again.
    f.finestra.setEnabled(false);
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    f.finestra.setEnabled(true);
    EXPECT_EQ(Nome(QApplication::focusWidget()), "secondo");
}

TEST(TabMultiriga, TabAndCtrlTabLeaveEveryMultiLineBoxWithoutTypingATab)
{
    const std::function<QWidget*(QWidget*)> caselle[] = {
        [](QWidget* padre) { return new QPlainTextEdit(QStringLiteral("testo"), padre); },
        [](QWidget* padre) { return new QTextEdit(QStringLiteral("testo"), padre); },
    };
    struct Tasto
    {
        const char* nome;
        Qt::Key tasto;
        Qt::KeyboardModifiers modificatori;
        const char* destinazione;
    };
    const Tasto tasti[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "dopo"},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "prima"},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, "dopo"},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "prima"},
    };
    for (const auto& crea : caselle) {
        QWidget finestra;
        auto* strato = new QVBoxLayout(&finestra);
        auto* prima = new QLineEdit(&finestra);
        prima->setObjectName(QStringLiteral("prima"));
        QWidget* casella = crea(&finestra);
        auto* dopo = new QLineEdit(&finestra);
        dopo->setObjectName(QStringLiteral("dopo"));
        for (QWidget* w : {static_cast<QWidget*>(prima), casella, static_cast<QWidget*>(dopo)})
            strato->addWidget(w);
        finestra.show();
        finestra.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
        for (const Tasto& t : tasti) {
            SCOPED_TRACE(std::string(casella->metaObject()->className()) + " " + t.nome);
            casella->setFocus();
            QTest::keyClick(casella, t.tasto, t.modificatori);
            EXPECT_EQ(Nome(QApplication::focusWidget()), t.destinazione);
            const auto* semplice = qobject_cast<QPlainTextEdit*>(casella);
            EXPECT_EQ(semplice ? semplice->toPlainText() : static_cast<QTextEdit*>(casella)->toPlainText(), "testo");
        }
    }
}

} // namespace
