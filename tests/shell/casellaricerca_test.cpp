// The main window's search box: its placeholder, the menu search it runs and the command chosen there.
#include "prova_shell.h"

#include "core/messaggio.h"
#include "shell/casellaricerca.h"
#include "shell/ricercamenu.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// The menu search: notes the words it was given, then closes with its choice ("" none).
class RicercaFinta : public QDialog, public shell::RicercaMenu
{
public:
    // The work is deferred to the event loop, so it runs once the search window is showing. It
    // records the box text at that moment, then rejects when the choice is empty, or else only
    // hides, leaving the choice in cMenu().
    RicercaFinta(const QString& scelta, QStringList& parole)
    {
        QTimer::singleShot(0, this, [this, scelta, &parole] {
            parole << frmMain::Istanza()->txtRicerca()->text();
            m_cMenu = scelta;
            if (scelta.isEmpty())
                reject();
            else
                hide();
        });
    }
    // Returns an empty string until the deferred work has run.
    QString cMenu() const override { return m_cMenu; }

private:
    QString m_cMenu;
};

} // namespace

// The suite carries the widget's name; the namespace keeps the two apart.
namespace prova {

// The main window is shown and activated because the placeholder depends on focus moving in and
// out of the box.
class CasellaRicerca : public ProvaShell
{
protected:
    void SetUp() override
    {
        ProvaShell::SetUp();
        frmMain& main = Carica();
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        m_txt = main.txtRicerca();
    }
    void RegistraRicerca(const QString& scelta)
    {
        // Each opening increments m_aperte, and the last window is kept in a QPointer so a test
        // can see that it was deleted.
        MainModulo::RegistraFinestra("frmRicerca", [this, scelta] {
            ++m_aperte;
            auto* finestra = new RicercaFinta(scelta, m_parole);
            m_ultima = finestra;
            return finestra;
        });
    }
    // The box gets focus before its text is set, as a user would type into it.
    void Digita(const QString& testo)
    {
        m_txt->setFocus();
        m_txt->setText(testo);
    }
    // The placeholder shows in grey (C0C0C0); typed text does not.
    bool Grigio() const { return m_txt->palette().color(QPalette::Text) == QColor(0xC0, 0xC0, 0xC0); }
    bool FuocoAllaStriscia() const
    {
        // Focus moves after queued events, so Attendi polls until the strip holds it.
        return Attendi([this] { return m_main->focusWidget() == m_main->picRicerca(); });
    }

    QLineEdit* m_txt = nullptr;
    int m_aperte = 0;
    QStringList m_parole;
    QPointer<QDialog> m_ultima;
};

TEST_F(CasellaRicerca, ThePlaceholderStandsInAnEmptyBoxWithoutFocus)
{
    EXPECT_EQ(m_txt->text(), "Cerca...");
    EXPECT_TRUE(Grigio());
    m_txt->setFocus();
    EXPECT_EQ(m_txt->text(), "");
    EXPECT_FALSE(Grigio());
    m_main->picRicerca()->setFocus();
    EXPECT_EQ(m_txt->text(), "Cerca...");
    EXPECT_TRUE(Grigio());

    Digita("indirizzi");
    // Escape moves focus to the strip; only the placeholder is replaced on focus-in, so typed
    // words survive.
    QTest::keyClick(m_txt, Qt::Key_Escape);
    EXPECT_TRUE(FuocoAllaStriscia());
    EXPECT_EQ(m_txt->text(), "indirizzi") << "typed words stay";
    m_txt->setFocus();
    EXPECT_EQ(m_txt->text(), "indirizzi");
}

// Neither Return on blanks nor the magnifier on the placeholder opens the search: m_aperte stays
// 0.
TEST_F(CasellaRicerca, BlanksAndThePlaceholderSearchNothing)
{
    RegistraRicerca("Indirizzi");
    Digita("   ");
    QTest::keyClick(m_txt, Qt::Key_Return);
    m_main->picRicerca()->setFocus();
    QTest::mouseClick(m_main->picRicerca()->imgRicerca(), Qt::LeftButton);
    EXPECT_EQ(m_aperte, 0);
    EXPECT_TRUE(Comandi().isEmpty());
}

TEST_F(CasellaRicerca, TheChosenCommandRunsOnceAfterTheBoxIsEmptied)
{
    RegistraRicerca("Indirizzi");
    // dopoComando records the box text when the command runs; "box:Cerca..." shows the box was
    // reset before that.
    m_shell.dopoComando = [this](const QString&) { m_parole << "box:" + m_txt->text(); };
    Digita("rubrica");
    QTest::keyClick(m_txt, Qt::Key_Return);

    EXPECT_EQ(m_aperte, 1);
    // The null QPointer shows the search window was deleted, not just hidden.
    EXPECT_TRUE(m_ultima.isNull()) << "the search window is deleted";
    EXPECT_EQ(m_parole, QStringList({"rubrica", "box:Cerca..."}));
    EXPECT_EQ(Comandi(), QStringList{"Indirizzi"});
    EXPECT_TRUE(FuocoAllaStriscia());

    m_txt->setFocus();
    m_txt->setText("rubrica");
    m_main->picRicerca()->setFocus();
    QTest::mouseClick(m_main->picRicerca()->imgRicerca(), Qt::LeftButton);
    EXPECT_EQ(m_aperte, 2) << "the magnifier searches the words too";
}

TEST_F(CasellaRicerca, ClosingTheSearchWithoutAChoiceRunsNothing)
{
    // An empty choice makes the search window reject.
    RegistraRicerca({});
    Digita("xyz");
    QTest::keyClick(m_txt, Qt::Key_Return);
    EXPECT_EQ(m_aperte, 1);
    EXPECT_TRUE(Comandi().isEmpty());
    EXPECT_TRUE(FuocoAllaStriscia());
    EXPECT_EQ(m_txt->text(), "Cerca...");
}

// No frmRicerca is registered, so the user gets the message titled "Ricerca" and no command runs.
TEST_F(CasellaRicerca, WithoutTheMenuSearchTheUserIsTold)
{
    qoSistema::RisposteMessaggio messaggi;
    Digita("rubrica");
    QTest::keyClick(m_txt, Qt::Key_Return);
    ASSERT_EQ(messaggi.mostrati().size(), 1);
    EXPECT_EQ(messaggi.mostrati()[0].testo, "Opzione non disponibile in questa versione!");
    EXPECT_EQ(messaggi.mostrati()[0].codice, 0);
    EXPECT_EQ(messaggi.mostrati()[0].titolo, "Ricerca");
    EXPECT_TRUE(Comandi().isEmpty());
    EXPECT_TRUE(FuocoAllaStriscia());
}

} // namespace prova
