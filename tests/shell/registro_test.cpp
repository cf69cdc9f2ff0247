// Windows by name: new instances, the default instance and its life.
#include "shell/mainmodulo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

// Each test starts from an empty registry because TearDown clears every registered name, so a
// registration from one test cannot leak into another.
class RegistroFinestre : public ::testing::Test
{
protected:
    void TearDown() override { MainModulo::AzzeraFinestre(); }

    // The factory captures the counter by reference and counts each window it makes. The counter
    // must stay alive for as long as the factory can be called, and it is called only inside the
    // test body.
    void Registra(const QString& nome, int& fatte)
    {
        MainModulo::RegistraFinestra(nome, [&fatte, nome] {
            ++fatte;
            auto* finestra = new QWidget;
            finestra->setObjectName(nome);
            return finestra;
        });
    }
};

TEST_F(RegistroFinestre, NamesCompareWithoutCaseAndALaterRegistrationReplaces)
{
    int prime = 0;
    int seconde = 0;
    Registra("frmIndirizzi", prime);
    EXPECT_TRUE(MainModulo::FinestraRegistrata("FRMINDIRIZZI"));
    EXPECT_FALSE(MainModulo::FinestraRegistrata("frmClassificazioni"));
    EXPECT_EQ(MainModulo::CreaFinestra("frmClassificazioni"), nullptr);
    EXPECT_EQ(MainModulo::IstanzaPredefinita("frmClassificazioni"), nullptr);
    EXPECT_FALSE(MainModulo::MostraFinestra("frmClassificazioni"));

    // This registers the same name again with different case. Creating a window under a third
    // spelling then calls only this later factory, so prime stays 0 and seconde becomes 1.
    Registra("FrmIndirizzi", seconde);
    std::unique_ptr<QWidget> nuova(MainModulo::CreaFinestra("frmindirizzi"));
    EXPECT_EQ(prime, 0);
    EXPECT_EQ(seconde, 1);
}

TEST_F(RegistroFinestre, NewInstancesAreTheCallersAndTheDefaultOneIsKept)
{
    int fatte = 0;
    Registra("frmIndirizzi", fatte);
    // CreaFinestra hands each new instance to the caller, so unique_ptr deletes it at the end of
    // the test.
    std::unique_ptr<QWidget> prima(MainModulo::CreaFinestra("frmIndirizzi"));
    std::unique_ptr<QWidget> seconda(MainModulo::CreaFinestra("frmIndirizzi"));
    EXPECT_NE(prima.get(), seconda.get());

    QPointer<QWidget> predefinita = MainModulo::IstanzaPredefinita("frmIndirizzi");
    ASSERT_TRUE(predefinita);
    EXPECT_TRUE(predefinita->isHidden()) << "made hidden";
    EXPECT_EQ(MainModulo::IstanzaPredefinita("frmIndirizzi"), predefinita.data());
    EXPECT_NE(predefinita.data(), prima.get());
    // The count is three: two calls to CreaFinestra plus one call that built the hidden default
    // instance. Looking up the default instance again made nothing new.
    EXPECT_EQ(fatte, 3);

    EXPECT_TRUE(MainModulo::MostraFinestra("frmIndirizzi"));
    EXPECT_TRUE(predefinita->isVisible());
    EXPECT_TRUE(MainModulo::MostraFinestra("frmIndirizzi"));
    EXPECT_EQ(fatte, 3) << "an open window is only raised";

    // Closing the window and then flushing deferred deletes stands in for the event loop. The
    // default instance is expected to be gone after this, and the next MostraFinestra builds the
    // fourth window.
    predefinita->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(predefinita.isNull()) << "a closed default instance is deleted";
    EXPECT_TRUE(MainModulo::MostraFinestra("frmIndirizzi"));
    EXPECT_EQ(fatte, 4) << "the next call makes a fresh one";
    // The test deletes the fresh default instance itself.
    delete MainModulo::IstanzaPredefinita("frmIndirizzi");
}
