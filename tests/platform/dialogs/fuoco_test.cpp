#include "platform/dialogs/fuoco.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

namespace {

TEST(RitornoFuoco, TheWindowHasAFocusedControlOnceTheModalStepIsOver)
{
    struct Caso
    {
        const char* nome;
        std::function<void(QLineEdit& primo, QLineEdit& secondo)> passo;
        const char* atteso;
    };
    const Caso casi[] = {
        {"the control is disabled and enabled again", [](QLineEdit&, QLineEdit& s) { s.setEnabled(false); s.setEnabled(true); },
         "secondo"},
        {"the control is left disabled", [](QLineEdit&, QLineEdit& s) { s.setEnabled(false); }, "primo"},
        {"the focus moved to another window", [](QLineEdit&, QLineEdit&) {
             auto* altra = new QLineEdit;
             altra->setAttribute(Qt::WA_DeleteOnClose);
             altra->show();
             QApplication::setActiveWindow(altra);
             altra->setFocus();
             altra->close();
         },
         "secondo"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        QWidget finestra;
        auto* strato = new QVBoxLayout(&finestra);
        auto* primo = new QLineEdit(&finestra);
        primo->setObjectName(QStringLiteral("primo"));
        auto* secondo = new QLineEdit(&finestra);
        secondo->setObjectName(QStringLiteral("secondo"));
        strato->addWidget(primo);
        strato->addWidget(secondo);
        finestra.show();
        QApplication::setActiveWindow(&finestra);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
        secondo->setFocus();
        {
            dialoghi::RitornoFuoco ritorno;
            caso.passo(*primo, *secondo);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }));
        EXPECT_EQ(QApplication::focusWidget()->objectName(), caso.atteso);
    }
}

} // namespace
