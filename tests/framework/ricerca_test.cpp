// A list-and-card window as a modal pick-list for another window's code field.
#include "prova_voci.h"

#include "framework/decodifica.h"
#include "framework/elencoricerca.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {

// The window that asks: a code box, its description label and the field after them.
struct Chiamante
{
    Chiamante()
    {
        codice = new QLineEdit(&finestra);
        descrizione = new QLabel(&finestra);
        seguente = new QLineEdit(&finestra);
        codice->setFocus();
    }
    QWidget finestra;
    QLineEdit* codice;
    QLabel* descrizione;
    QLineEdit* seguente;
};

} // namespace

class ProvaRicerca : public ProvaVoci
{
protected:
    void SetUp() override
    {
        ProvaVoci::SetUp();
        shell::RegistraElenco("ElencoVoci", elencoRicerca::Lanciatore([this] {
                                  ++m_create;
                                  m_elenco = new HostVoci(m_database);
                                  return m_elenco.data();
                              }));
    }
    void TearDown() override
    {
        shell::AzzeraElenchi();
        ProvaVoci::TearDown();
    }

    void MentreAperto(std::function<void(HostVoci&)> passo) { ProvaVoci::MentreAperto(m_elenco, std::move(passo)); }

    QPointer<HostVoci> m_elenco;
    int m_create = 0;
};

TEST_F(ProvaRicerca, AChosenRowGoesBackIntoTheCodeBoxAndItsLabel)
{
    Chiamante chiamante;
    chiamante.codice->setText("12");
    int trovato = 0;
    QStringList scelte;
    MentreAperto([&](HostVoci& elenco) {
        qoExplorerBar& barra = *elenco.qoExplorerBar1;
        EXPECT_TRUE(elenco.isVisible());
        EXPECT_EQ(elenco.windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(elenco.Elemento("txtRicerca").value(), "12");
        EXPECT_EQ(barra.ButtonOK()->text(), "&Seleziona");
        EXPECT_TRUE(barra.ButtonOK()->isVisibleTo(&barra));
        trovato = barra.IDRecord(); // "    12": the code aligned to the field's size
        // A second request for the same table while the pick-list is open does nothing.
        EXPECT_TRUE(shell::ApriElenco("ElencoVoci", chiamante.codice, chiamante.descrizione));
        EXPECT_EQ(m_create, 1);
        barra.PosizionaRecord(3);
        elenco.scelte = &scelte;
        barra.ButtonOK()->click();
    });
    ASSERT_TRUE(shell::ApriElenco("ElencoVoci", chiamante.codice, chiamante.descrizione));
    EXPECT_EQ(trovato, 2);
    EXPECT_EQ(chiamante.codice->text(), "30"); // without the blanks the code is stored with
    EXPECT_EQ(chiamante.descrizione->text(), "Dell'Orto");
    EXPECT_FALSE(chiamante.descrizione->isHidden());
    EXPECT_EQ(chiamante.descrizione->palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xE0));
    // The Tab after the choice is made before any event runs: a window manager that gives the window
    // back later restores the focus from the window's own focus control.
    EXPECT_EQ(chiamante.finestra.focusWidget(), chiamante.seguente);
    Scorri();
    EXPECT_TRUE(m_elenco.isNull()); // the window is gone once it has closed
    EXPECT_EQ(scelte, QStringList{"30"});

    // The next request opens a new pick-list.
    MentreAperto([](HostVoci& elenco) { elenco.qoExplorerBar1->ButtonANNULLA()->click(); });
    chiamante.seguente->setFocus();
    shell::ApriElenco("ElencoVoci", chiamante.codice, chiamante.descrizione);
    EXPECT_EQ(m_create, 2);
    // Nothing chosen: the code stays, the label hides, the code box gets the focus back.
    EXPECT_EQ(chiamante.codice->text(), "30");
    EXPECT_TRUE(chiamante.descrizione->isHidden());
    EXPECT_EQ(chiamante.finestra.focusWidget(), chiamante.codice);
}

TEST_F(ProvaRicerca, TheLabelOfAChoiceGrowsToItsTextWithinItsPlace)
{
    Chiamante chiamante;
    chiamante.descrizione->resize(300, 20); // the place the window's design gives it
    decodifica::MostraDescrizione(chiamante.descrizione, QStringLiteral("Rossi")); // as a decode left it
    ASSERT_LT(chiamante.descrizione->width(), 300);
    MentreAperto([](HostVoci& elenco) {
        elenco.qoExplorerBar1->PosizionaRecord(3);
        elenco.qoExplorerBar1->ButtonOK()->click();
    });
    ASSERT_TRUE(shell::ApriElenco("ElencoVoci", chiamante.codice, chiamante.descrizione));
    EXPECT_EQ(chiamante.descrizione->text(), "Dell'Orto");
    EXPECT_GE(chiamante.descrizione->width(),
              chiamante.descrizione->fontMetrics().horizontalAdvance(QStringLiteral("Dell'Orto")));
    EXPECT_LE(chiamante.descrizione->width(), 300);
    Scorri();
}

TEST_F(ProvaRicerca, ASecondColumnReturnAndAHostThatKeepsTheTab)
{
    Chiamante chiamante;
    QLineEdit descrizione(&chiamante.finestra);
    m_elenco = new HostVoci(m_database);
    m_elenco->setAttribute(Qt::WA_DeleteOnClose);
    m_elenco->tabDopoScelta = false;
    MentreAperto([](HostVoci& elenco) {
        elenco.qoExplorerBar1->PosizionaRecord(2);
        elenco.findChild<QTableView*>("dbgElenco")->doubleClicked(QModelIndex());
    });
    const std::int32_t id = m_elenco->qoExplorerBar1->Ricerca(5, chiamante.codice, &descrizione, true, 2, "D'Am");
    EXPECT_EQ(id, 2);
    EXPECT_EQ(chiamante.codice->text(), "D'Amico");
    EXPECT_EQ(descrizione.text(), "    12"); // the first column, through the box's text, as it is
    Scorri();
    EXPECT_EQ(chiamante.finestra.focusWidget(), chiamante.codice); // no Tab
}

TEST_F(ProvaRicerca, TheChoiceIsWrittenIntoEveryKindOfBoxAndItsWindowGetsTheKeysBack)
{
    struct Caso
    {
        const char* tipo;
        std::function<QWidget*(QWidget*)> crea;
        std::function<QString(QWidget*)> testo;
    };
    const Caso casi[] = {
        {"multi-line rich box", [](QWidget* p) { return new QTextEdit(p); },
         [](QWidget* w) { return static_cast<QTextEdit*>(w)->toPlainText(); }},
        {"multi-line plain box", [](QWidget* p) { return new QPlainTextEdit(p); },
         [](QWidget* w) { return static_cast<QPlainTextEdit*>(w)->toPlainText(); }},
        {"editable combo box",
         [](QWidget* p) {
             auto* elenco = new QComboBox(p);
             elenco->setEditable(true);
             return elenco;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
    };
    QWidget altra; // the window a window manager may activate when the pick-list goes
    altra.show();
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.tipo);
        Chiamante chiamante;
        QWidget* casella = caso.crea(&chiamante.finestra);
        // The user asks for the list in the field's window.
        chiamante.finestra.show();
        chiamante.finestra.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&chiamante.finestra));
        MentreAperto([&](HostVoci& elenco) {
            elenco.qoExplorerBar1->PosizionaRecord(3);
            elenco.qoExplorerBar1->ButtonOK()->click();
            // As the pick-list goes, the window manager gives the keyboard to another window
            // before the program's request for its own comes.
            QApplication::setActiveWindow(&altra);
        });
        ASSERT_TRUE(shell::ApriElenco("ElencoVoci", casella, chiamante.descrizione));
        EXPECT_EQ(caso.testo(casella), "30");
        EXPECT_EQ(chiamante.descrizione->text(), "Dell'Orto");
        EXPECT_TRUE(QTest::qWaitForWindowActive(&chiamante.finestra)); // the keys go back to the field's window
    }
}
