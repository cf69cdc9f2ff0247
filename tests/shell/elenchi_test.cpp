// The main window's pick-list launchers: a new instance of the table's window beside its working
// window, one pick-list per table at a time.
#include "tests/framework/prova_voci.h"
#include "tests/support/percorsi_di_prova.h"

#include "core/messaggio.h"
#include "framework/finestre.h"
#include "platform/settings/registry.h"
#include "shell/frmmain.h"
#include "shell/mainmodulo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

class ElenchiF4 : public ProvaVoci
{
protected:
    void SetUp() override
    {
        ProvaVoci::SetUp();
        qoSistema::Percorso(0, PercorsoSorgenti(QStringLiteral("tests/framework/programma/")));
        QORegistry::ImpostaArchivio(m_impostazioni.filePath(QStringLiteral("Pelvora.ini")));
        MainModulo::ImpostaCartellaProgramma(m_impostazioni.path() + QStringLiteral("/"));
        m_main = new frmMain;
        // The launchers' windows take their rights from the test, not from the program's accounts.
        finestre::ImpostaAccountInUso({});
        // Clearing both the account and the rights source keeps the program's real accounts out of
        // these tests.
        qoGestioneAccessoMenu::ImpostaFonteDiritti({});
        // Each creation is counted and the newest window kept in m_elenco, so a test can tell a
        // fresh instance from a reused one.
        MainModulo::RegistraFinestra(QStringLiteral("frmIndirizzi"), [this] {
            ++m_create;
            m_elenco = new HostVoci(m_database);
            return m_elenco.data();
        });
    }
    void TearDown() override
    {
        delete m_main;
        MainModulo::AzzeraFinestre();
        shell::AzzeraElenchi();
        MainModulo::ImpostaCartellaProgramma({});
        QORegistry::ImpostaArchivio({});
        ProvaVoci::TearDown();
    }

    void MentreAperto(std::function<void(HostVoci&)> passo) { ProvaVoci::MentreAperto(m_elenco, std::move(passo)); }

    QTemporaryDir m_impostazioni;
    QPointer<frmMain> m_main;
    QPointer<HostVoci> m_elenco;
    int m_create = 0;
    // Code and description widgets that the launchers are given as their targets.
    QLineEdit m_codice;
    QLabel m_descrizione;
};

TEST_F(ElenchiF4, APickListOpensBesideTheWorkingWindowAndOnlyOnceAtATime)
{
    // The first creation is the working window; it is kept in lavoro and m_elenco is cleared, so
    // the next creation is the pick-list.
    ASSERT_TRUE(MainModulo::MostraFinestra(QStringLiteral("frmIndirizzi")));
    QPointer<HostVoci> lavoro = m_elenco;
    m_elenco.clear();
    ASSERT_TRUE(Attendi([&] { return ProvaExplorerBar::SetupConcluso(*lavoro->qoExplorerBar1); }));

    bool aperto = false;
    // The step runs while the pick-list is shown and closes it with Cancel, which lets the
    // launcher call return.
    MentreAperto([&](HostVoci& elenco) {
        aperto = true;
        EXPECT_NE(&elenco, lavoro.data());
        EXPECT_EQ(elenco.windowModality(), Qt::ApplicationModal);
        // A second launch while the list is open, whether through the main window or through
        // ApriElenco, must make no new window: m_create stays 2.
        m_main->ElencoIndirizzi(&m_codice, &m_descrizione); // returns at once
        EXPECT_TRUE(shell::ApriElenco(QStringLiteral("ElencoIndirizzi"), &m_codice, &m_descrizione));
        EXPECT_EQ(m_create, 2);
        elenco.qoExplorerBar1->ButtonANNULLA()->click();
    });
    // The step has run by the time the launcher returns, which aperto checks.
    m_main->ElencoIndirizzi(&m_codice, &m_descrizione);
    EXPECT_TRUE(aperto);
    Scorri();
    EXPECT_TRUE(m_elenco.isNull()) << "the pick-list is gone once it has closed";
    ASSERT_FALSE(lavoro.isNull());
    EXPECT_TRUE(lavoro->isVisible()) << "the working window stays as it was";

    MentreAperto([](HostVoci& elenco) { elenco.qoExplorerBar1->ButtonANNULLA()->click(); });
    m_main->ElencoIndirizzi(&m_codice, &m_descrizione);
    // The closed list is not reused; this third launch builds a new one.
    EXPECT_EQ(m_create, 3) << "a fresh pick-list";
    // The working window is not owned by the main window here, so the test deletes it.
    delete lavoro;
}

// A window registered under the launcher's own name is used instead of the table's window: one
// creation of it and none of frmIndirizzi.
TEST_F(ElenchiF4, AWindowRegisteredUnderTheLaunchersNameComesFirst)
{
    int proprie = 0;
    MainModulo::RegistraFinestra(QStringLiteral("ElencoIndirizzi"), [&] {
        ++proprie;
        return new QWidget;
    });
    m_main->ElencoIndirizzi(&m_codice, &m_descrizione);
    EXPECT_EQ(proprie, 1);
    EXPECT_EQ(m_create, 0);
}

// Each of the six launchers without a window shows one message, in launcher order, with code 0 and
// the launcher's name as its title.
TEST_F(ElenchiF4, AnUnregisteredWindowIsNotAvailable)
{
    qoSistema::RisposteMessaggio messaggi;
    const struct {
        void (frmMain::*lanciatore)(QWidget*, QWidget*);
        const char* nome;
    } casi[] = {{&frmMain::ElencoClassificazioni, "ElencoClassificazioni"},
                {&frmMain::ElencoChiavi, "ElencoChiavi"},
                {&frmMain::ElencoDestinatari, "ElencoDestinatari"},
                {&frmMain::ElencoDescrizioniFrequenti, "ElencoDescrizioniFrequenti"},
                {&frmMain::ElencoProtocolliF4, "ElencoProtocolliF4"},
                {&frmMain::ElencoApriArchivio, "ElencoApriArchivio"}};
    for (const auto& caso : casi)
        (m_main->*caso.lanciatore)(&m_codice, &m_descrizione);
    ASSERT_EQ(messaggi.mostrati().size(), 6);
    for (qsizetype i = 0; i < 6; ++i) {
        EXPECT_EQ(messaggi.mostrati()[i].testo, "Opzione non disponibile in questa versione!");
        EXPECT_EQ(messaggi.mostrati()[i].codice, 0);
        EXPECT_EQ(messaggi.mostrati()[i].titolo, casi[i].nome);
    }
    // The lower-case name is still expected to be accepted.
    EXPECT_TRUE(shell::ApriElenco(QStringLiteral("elencoapriarchivio"), &m_codice, &m_descrizione))
        << "registered by name when the main window was made";
}
