// The task-panel control on a test host window with its own page and database: the set-up, the
// rights, the unload chain, the keys.
#include "prova_host.h"

#include "core/datiglobali.h"
#include "core/diritti.h"
#include "core/messaggio.h"
#include "core/percorsi.h"
#include "framework/cdatagrid.h"
#include "framework/controlli.h"
#include "framework/finestre.h"
#include "framework/minimize.h"
#include "framework/qointernalbutton.h"
#include "framework/twips.h"
#include "platform/db/connection.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QWindow>

namespace {

// The test host with the record events it receives written down; a deletion is always refused.
class HostTasti : public ProvaHost
{
public:
    using ProvaHost::ProvaHost;

    // Each override records only the event's name. SchedaCarica also records the id of the record
    // being loaded.
    void SchedaAggiungi(bool&) override { eventi << QStringLiteral("SchedaAggiungi"); }
    void SchedaCarica(DatiScheda&, std::int32_t& IDRecord, QString&, std::uint8_t&) override
    {
        eventi << QStringLiteral("SchedaCarica:%1").arg(IDRecord);
    }
    void SchedaConferma(DatiScheda&, std::int32_t&) override { eventi << QStringLiteral("SchedaConferma"); }
    void SchedaElimina(DatiScheda&, std::int32_t&, bool& Annulla) override
    {
        eventi << QStringLiteral("SchedaElimina");
        // Refusing the deletion keeps the record, so the test about the Delete key sees the list
        // unchanged in view 3.
        Annulla = true;
    }
    void PrimaDellaChiusura(bool) override
    {
        // Records the view that was shown when the hook ran, so a test can check the card was
        // still shown.
        eventi << QStringLiteral("PrimaDellaChiusura:%1").arg(qoExplorerBar1->Visualizza());
    }
};

class ExplorerBar : public ProgrammaDiProva
{
protected:
    void SetUp() override
    {
        ProgrammaDiProva::SetUp();
        m_database = m_cartella.path() + "/Prova";
        // Each test gets a new database in its temporary folder.
        auto connessione = db::Connection::open(m_database + ".mdb", "QO-Pelvora", db::OpenMode::CreateIfMissing);
        connessione.execute("CREATE TABLE Esempi (ID COUNTER PRIMARY KEY, Codice TEXT(10), Descrizione TEXT(50))");
        // The index on Descrizione matches the field that the list is ordered by.
        connessione.execute("CREATE INDEX Descrizione ON Esempi (Descrizione)");
        db::Transaction transazione(connessione);
        for (int i = 1; i <= 50; ++i)
            connessione.execute("INSERT INTO Esempi (Codice, Descrizione) VALUES (?, ?)",
                                {QString::number(i), QStringLiteral("Voce %1").arg(i, 3, 10, QLatin1Char('0'))});
        // This row's empty code fails the session filter set below, so the list shows 50 of the 51
        // rows.
        connessione.execute("INSERT INTO Esempi (Codice, Descrizione) VALUES ('', 'esclusa')");
        transazione.commit();
        mDittaInLinea::ImpostaDatoGlobale("Filtro", "Codice <> ''");
    }

    void TearDown() override
    {
        // m_host is a QPointer, so once the host has destroyed itself this deletes a null pointer
        // and does nothing.
        delete m_host;
        ProgrammaDiProva::TearDown();
    }

    ProvaHost* Apri()
    {
        m_host = new ProvaHost(QStringLiteral("frmProvaHost"), m_database);
        // Waits until the panel reports that its set-up has been done, as the page loads
        // asynchronously.
        EXPECT_TRUE(Attendi([&] { return ProvaExplorerBar::SetupFatto(*m_host->qoExplorerBar1); }));
        return m_host;
    }

    // The test host with its record events, shown and active, its events so far forgotten.
    HostTasti* ApriAttiva()
    {
        auto* host = new HostTasti(QStringLiteral("frmProvaHost"), m_database);
        m_host = host;
        // Waits for the whole set-up to finish, then shows and activates the window so that keys
        // and focus behave as for a user.
        EXPECT_TRUE(Attendi([&] { return ProvaExplorerBar::SetupConcluso(*host->qoExplorerBar1); }));
        host->show();
        host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(host));
        // Set-up events are dropped, so each test sees only the events it causes itself.
        host->eventi.clear();
        return host;
    }

    QString m_database;
    QPointer<ProvaHost> m_host;
};

} // namespace

TEST_F(ExplorerBar, SetUpRaisesItsEventsInOrderAndLeavesTheListOnItsLastRow)
{
    ProvaHost* host = Apri();
    qoExplorerBar& barra = *host->qoExplorerBar1;
    // Set-up raises form initialisation first, then input with 2, then the list with 1, and leaves
    // the list shown (view 3).
    EXPECT_EQ(host->eventi, (QStringList{"InizializzaForm", "InizializzaInput:2", "VisualizzaBrowse:1"}));
    EXPECT_EQ(barra.Visualizza(), 3);
    EXPECT_TRUE(host->isEnabled());
    // While the host is open, the window below it is disabled and the host is transient for the
    // main window.
    EXPECT_FALSE(m_principale.isEnabled()); // the window below
    EXPECT_EQ(host->parentWidget(), nullptr); // the host is its own
    ASSERT_NE(host->windowHandle(), nullptr);
    EXPECT_EQ(host->windowHandle()->transientParent(), m_principale.windowHandle()); // above the main window
    EXPECT_EQ(barra.aDatis().size(), 2u);
    EXPECT_EQ(barra.aDati(0)->Controllo(), host->codice);

    EXPECT_EQ(controlli::Titolo(controlli::Elemento(host, "corInput", 0)), "Dati della prova");
    EXPECT_EQ(controlli::Tag(barra.ButtonOK()), "&Salva");
    ASSERT_NE(barra.ButtonSchedaInterna(), nullptr);
    EXPECT_EQ(barra.ButtonSchedaInterna()->objectName(), "cmdGridButton");
    EXPECT_TRUE(barra.ButtonSchedaInterna()->isHidden());
    EXPECT_EQ(m_shell.guida.Argomento(), "ProvaHost.HTM");
    // The status panel's text begins with the authorisations label. The second value is false
    // because accounts are not in use.
    EXPECT_TRUE(m_shell.pannello.first.startsWith("AUTORIZZAZIONI:   "));
    EXPECT_FALSE(m_shell.pannello.second); // accounts not in use

    auto* elenco = host->findChild<QTableView*>("dbgElenco");
    ASSERT_NE(elenco->model(), nullptr);
    EXPECT_EQ(elenco->model()->rowCount(), 50); // the placeholder's condition leaves one row out
    EXPECT_EQ(elenco->model()->headerData(1, Qt::Horizontal).toString(), "Descrizione");
    // After set-up the current row is the last of the 50 rows, which is record 50 ("Voce 050").
    EXPECT_EQ(elenco->currentIndex().row(), 49);
    EXPECT_EQ(elenco->model()->index(49, 1).data().toString(), "Voce 050");
    EXPECT_EQ(elenco->model()->index(0, 1).data().toString(), "Voce 001");
    EXPECT_EQ(barra.IDRecord(), 50);
    EXPECT_EQ(controlli::Tag(elenco), "Elenco delle prove");
    // The page's widths reach the grid: 1000 twips, and the rest of the list's width.
    EXPECT_EQ(elenco->columnWidth(0), twips::InPixel(1000, twips::PerPixel()));
    EXPECT_NE(elenco->columnWidth(1), elenco->horizontalHeader()->defaultSectionSize());
}

TEST_F(ExplorerBar, TheWaitNoticeShowsOnlyWhileTheSetUpRuns)
{
    // The host is created without waiting, so the notice can be checked while the page is still
    // loading.
    m_host = new ProvaHost(QStringLiteral("frmProvaHost"), m_database);
    const auto* attesa = m_host->qoExplorerBar1->findChild<QLabel*>(QStringLiteral("etcAttendere"));
    ASSERT_NE(attesa, nullptr);
    EXPECT_TRUE(attesa->isVisibleTo(m_host)) << "the page is still loading";
    ASSERT_TRUE(Attendi([&] { return ProvaExplorerBar::SetupConcluso(*m_host->qoExplorerBar1); }));
    EXPECT_FALSE(attesa->isVisibleTo(m_host)) << "nothing is waited for: no notch beside the list";
    // The card opened from the list must not bring the wait notice back.
    m_host->qoExplorerBar1->ButtonOK()->click();
    EXPECT_EQ(m_host->qoExplorerBar1->Visualizza(), 2);
    EXPECT_FALSE(attesa->isVisibleTo(m_host)) << "nor beside a card";
}

TEST_F(ExplorerBar, UnloadRunsThePendingCommandOrGivesBackTheWindowBelow)
{
    struct Caso
    {
        QString comando;
        std::vector<std::pair<QString, std::uint8_t>> attesi;
        bool sottoAbilitata;
    };
    // A command with a suffix after an underscore reaches the shell as the name and that number:
    // "Indirizzi_2" gives ("Indirizzi", 2), and "Chiavi" gives 0. With no command, nothing runs
    // and the window below is enabled again.
    const Caso casi[] = {{"Indirizzi_2", {{"Indirizzi", 2}}, false},
                         {"Chiavi", {{"Chiavi", 0}}, false},
                         {"", {}, true}};
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.comando.toStdString());
        m_shell.comandi.clear();
        finestre::ApertoDaComandoMenu = false;
        ProvaHost* host = Apri();
        ProvaExplorerBar::ComandoDopoChiusura(*host->qoExplorerBar1, caso.comando);
        EXPECT_TRUE(host->close());
        EXPECT_EQ(m_shell.comandi, caso.attesi);
        EXPECT_EQ(m_principale.isEnabled(), caso.sottoAbilitata);
        // The flag is set only when the close ran a pending command.
        EXPECT_EQ(finestre::ApertoDaComandoMenu, !caso.comando.isEmpty());
        EXPECT_EQ(finestre::Caricate(), QList<QWidget*>{&m_principale});
        delete m_host;
        // The main window is re-enabled here so that each case starts from the same state.
        m_principale.setEnabled(true);
    }
}

TEST_F(ExplorerBar, EscIsSwallowedOnceWhenDisabledAndEnterSelectsInTheList)
{
    ProvaHost* host = Apri();
    qoExplorerBar& barra = *host->qoExplorerBar1;
    QSignalSpy chiudi(barra.ButtonANNULLA(), &QPushButton::clicked);
    host->show();
    QApplication::setActiveWindow(host);
    auto destinatario = [host] { return QApplication::focusWidget() ? QApplication::focusWidget() : host; };
    // With the flag set, the first Esc is swallowed and clears the flag, so the second Esc works
    // again.
    barra.DisabilitaTastoESC = true;
    QTest::keyClick(destinatario(), Qt::Key_Escape);
    EXPECT_EQ(chiudi.count(), 0);
    EXPECT_FALSE(barra.DisabilitaTastoESC);
    QTest::keyClick(destinatario(), Qt::Key_Return); // opens the current row's card
    EXPECT_EQ(barra.Visualizza(), 2);
    QTest::keyClick(destinatario(), Qt::Key_Escape); // and leaves it
    EXPECT_EQ(chiudi.count(), 1);
    EXPECT_EQ(barra.Visualizza(), 3);

    // Card writes outside their mode are ignored; the current mode written again does nothing.
    barra.setSchedaInput(0);
    barra.setSchedaStampa(0);
    EXPECT_EQ(barra.SchedaInput(), 255);
    EXPECT_EQ(barra.SchedaStampa(), 255);

    // Disabling the panel also disables OK, swaps the close and minimise images to pictures 1 and
    // 3, and gives the host a forbidden cursor. Enabling restores them.
    barra.setEnabled(false);
    EXPECT_FALSE(barra.Enabled());
    EXPECT_FALSE(barra.ButtonOK()->isEnabled());
    EXPECT_EQ(barra.findChild<QWidget*>("imgChiudi")->property("picture").toInt(), 1);
    EXPECT_EQ(barra.findChild<QWidget*>("imgMinimizza")->property("picture").toInt(), 3);
    EXPECT_EQ(host->cursor().shape(), Qt::ForbiddenCursor);
    barra.setEnabled(true);
    EXPECT_EQ(barra.findChild<QWidget*>("imgChiudi")->property("picture").toInt(), 2);
    EXPECT_EQ(host->cursor().shape(), Qt::ArrowCursor);

    // Chiudi on the list closes the window.
    QTest::keyClick(destinatario(), Qt::Key_Escape);
    EXPECT_EQ(chiudi.count(), 2);
    EXPECT_FALSE(host->isVisible());
}

TEST_F(ExplorerBar, PickListTakesTheRightsOfItsOwnMenuCommand)
{
    QWidget registro;
    finestre::Carica(&registro); // a working window below: the host opens as a pick-list would
    // Every other rights byte is all ones, so only the byte at index 4 limits anything.
    QByteArray diritti(254, char(0xFF));
    diritti[4] = char(0b11000000); // position 5: access and add only
    qoGestioneAccessoMenu::ImpostaFonteDiritti([diritti] { return diritti; });
    qoGestioneAccessoMenu::cDirittiOpzione = "11111111"; // the register's command allows everything

    struct Caso
    {
        bool account;
        long codice;
        std::array<bool, 3> attesi;
        bool seleziona;
    };
    // Choosing a row needs only the access right of the pick-list's own command.
    const Caso casi[] = {{true, 10000005, {true, false, false}, true},
                         {true, 0, {false, false, false}, true},
                         {false, 10000005, {true, true, true}, true}};
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.codice);
        finestre::ImpostaAccountInUso([&] { return caso.account; });
        m_shell.codici = {{"ProvaHost", caso.codice}};
        ProvaHost* host = Apri();
        EXPECT_EQ(ProvaExplorerBar::Diritti(*host->qoExplorerBar1), caso.attesi);
        EXPECT_EQ(host->qoExplorerBar1->ButtonOK()->isEnabled(), caso.seleziona);
        // The pick-list does not overwrite the rights of the register's command.
        EXPECT_EQ(qoGestioneAccessoMenu::cDirittiOpzione, "11111111");
        host->close();
        delete m_host;
    }
}

TEST_F(ExplorerBar, AWindowWithoutItsPageIsReportedAndClosed)
{
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK});
    m_host = new ProvaHost(QStringLiteral("frmSenzaPagina"), m_database);
    ProvaHost* host = m_host;
    host->setAttribute(Qt::WA_DeleteOnClose, false); // kept after its close, to be read
    host->show();
    // The message about the missing page is shown and the window closes itself, so the wait ends
    // when both have happened.
    EXPECT_TRUE(Attendi([&] { return !host->isVisible() && risposte.mostrati().size() == 1; }));
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_NE(risposte.mostrati().at(0).testo.indexOf("mnuSenzaPagina.HTM"), -1);
    // The page never loaded, so no set-up event reached the host.
    EXPECT_TRUE(host->eventi.isEmpty());
}

TEST_F(ExplorerBar, ReducingToATileKeepsTheListPositionOrNamesTheCardInTheTitle)
{
    struct Caso
    {
        std::int32_t visualizza;
        QString intestazione;
        QString titolo;
    };
    const Caso casi[] = {{3, "", "Rubrica Indirizzi"},
                         {2, "", "Rubrica Indirizzi"},
                         {2, "Voce 050\r\n", "Rubrica Indirizzi (Voce 050)"}};
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.titolo.toStdString());
        ProvaHost* host = Apri();
        host->setWindowTitle(QStringLiteral("Rubrica Indirizzi"));
        host->show();
        if (caso.visualizza == 2)
            host->qoExplorerBar1->ButtonOK()->click(); // the current row's card
        EXPECT_EQ(host->qoExplorerBar1->Visualizza(), caso.visualizza);
        // The card's header is written directly. Only its first line, "Voce 050", goes into the
        // tile's title, in parentheses, and an empty header leaves the title as it is.
        host->findChild<QLabel*>("barTitle")->setText(caso.intestazione);
        const std::int32_t id = host->qoExplorerBar1->IDRecord(); // the list's row, or the card's record

        host->qoExplorerBar1->RiduciAIcona();
        EXPECT_FALSE(host->isVisible());
        const cFormMinimizzati record = qoMinimize::colFormMinimizzati().last();
        EXPECT_EQ(record.NomeForm, "ProvaHost");
        EXPECT_EQ(record.Visualizza, caso.visualizza);
        EXPECT_EQ(record.Record, id);
        if (caso.visualizza == 3) {
            EXPECT_EQ(record.Record, 50); // the list's current row
            // Position 2 is what the list records when none of the page's order options is ticked.
            EXPECT_EQ(record.Posizione, 2); // no order option ticked of the page's one
        }
        // The tile is found on the main window by the index stored in its record.
        auto* tessera = m_principale.findChild<ctlMinimize*>(QStringLiteral("objFormImage%1").arg(record.Indice));
        ASSERT_NE(tessera, nullptr);
        EXPECT_EQ(tessera->etcTitolo()->toolTip(), caso.titolo);
        // All tiles are closed so the next case starts with none.
        qoMinimize::ChiudiTutteIcone();
        delete m_host;
    }
}

TEST_F(ExplorerBar, EscInAGridCellEndsTheRowWithoutClosingTheWindow)
{
    ProvaHost* host = Apri();
    // A cell grid with one input column and one row, added to the host after set-up and given the
    // focus.
    auto* griglia = new GrigliaCelle(host);
    griglia->setObjectName(QStringLiteral("grdInput1"));
    griglia->setColumnCount(1);
    griglia->setGeometry(300, 100, 300, 200);
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host));
    cDataGrid righe;
    righe.Inizializza(griglia);
    righe.InitColonnaInput(1, true);
    griglia->AddRow();
    griglia->setSelectedRow(1);
    griglia->show();
    griglia->setFocus();
    QSignalSpy chiudi(host->qoExplorerBar1->ButtonANNULLA(), &QPushButton::clicked);

    // Typing 7 starts editing and adds a second row. The panel stays disabled while the cell is
    // being edited.
    QTest::keyClick(griglia, Qt::Key_7);
    QCoreApplication::processEvents();
    EXPECT_EQ(griglia->Rows(), 2);
    EXPECT_FALSE(host->qoExplorerBar1->Enabled()); // while a cell is edited
    // Esc goes to the cell editor: it ends the new row and enables the panel again, without
    // clicking Annulla.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(griglia->Rows(), 1);
    EXPECT_TRUE(host->qoExplorerBar1->Enabled());
    EXPECT_FALSE(host->qoExplorerBar1->DisabilitaTastoESC);
    EXPECT_EQ(chiudi.count(), 0);
    EXPECT_TRUE(host->isVisible());

    // The next Esc is the window's again.
    QTest::keyClick(griglia, Qt::Key_Escape);
    EXPECT_EQ(chiudi.count(), 1);
}

TEST_F(ExplorerBar, TheWindowsKeysWorkInTheTaskPanelButForThoseItsControlsWorkWith)
{
    // No message is expected anywhere in this test; the check is at the end.
    qoSistema::RisposteMessaggio risposte;
    HostTasti* host = ApriAttiva();
    qoExplorerBar& barra = *host->qoExplorerBar1;
    auto* ricerca = host->findChild<QLineEdit*>("txtRicerca");
    auto* aggiungi = host->findChild<QPushButton*>("mnuAggiungi");
    auto* elenco = host->findChild<QTableView*>("dbgElenco");
    ASSERT_TRUE(ricerca && aggiungi && elenco);

    struct Caso
    {
        QWidget* fuoco;
        Qt::Key tasto;
        QStringList eventi;
        std::int32_t visualizza;
    };
    const Caso casi[] = {
        {ricerca, Qt::Key_Delete, {}, 3},                   // the box's: it deletes a character
        {ricerca, Qt::Key_Insert, {"SchedaAggiungi"}, 2},   // the window's: a new record
        {aggiungi, Qt::Key_Insert, {"SchedaAggiungi"}, 2},
        // The page's Seleziona opens the current row (the empty search put the list on its first
        // row); nothing is saved.
        {ricerca, Qt::Key_Return, {"SchedaCarica:1"}, 2},
        {aggiungi, Qt::Key_Return, {"SchedaAggiungi"}, 2},   // the link adds, the current row stays closed
        {elenco, Qt::Key_Delete, {"SchedaElimina"}, 3},      // the host's own control: the keyboard model
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.fuoco->objectName().toStdString() + " " + QKeySequence(caso.tasto).toString().toStdString());
        caso.fuoco->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), caso.fuoco);
        QTest::keyClick(caso.fuoco, caso.tasto);
        if (caso.eventi.isEmpty())
            QCoreApplication::sendPostedEvents(); // what the key queued, had it done anything
        else
            Attendi([&] { return !host->eventi.isEmpty(); });
        EXPECT_EQ(host->eventi, caso.eventi);
        EXPECT_EQ(barra.Visualizza(), caso.visualizza);
        if (ProvaExplorerBar::OperazioneInterna(barra) != 0)
            barra.ButtonANNULLA()->click(); // Insert on a card with rows opens a new row too
        if (barra.Visualizza() == 2) {
            // Esc from the panel leaves the card, as Annulla does.
            QWidget* voce = nullptr;
            // Picks the first visible control of the help panel that takes tab focus, so Esc is
            // pressed from the panel and not from the card.
            for (QWidget* w : host->findChild<QWidget*>("barHelp")->findChildren<QWidget*>())
                if (!voce && w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
                    voce = w;
            ASSERT_NE(voce, nullptr);
            voce->setFocus();
            QTest::keyClick(voce, Qt::Key_Escape);
        }
        // Every case must end back on the list, so the next one starts from view 3.
        EXPECT_EQ(barra.Visualizza(), 3);
        host->eventi.clear();
    }
    EXPECT_TRUE(risposte.mostrati().isEmpty());

    // And closes the window from the list.
    ricerca->setFocus();
    // In the list view, Esc from the search box closes the window.
    QTest::keyClick(ricerca, Qt::Key_Escape);
    EXPECT_FALSE(host->isVisible());
}

TEST_F(ExplorerBar, TheClipboardKeysInTheSearchBoxOnlyEditTheBox)
{
    HostTasti* host = ApriAttiva();
    auto* ricerca = host->findChild<QLineEdit*>("txtRicerca");
    ASSERT_TRUE(ricerca);
    ricerca->setFocus();
    QClipboard& appunti = *QGuiApplication::clipboard();

    const struct
    {
        const char* nome;
        QString prima; // the box's text, all selected
        Qt::Key tasto;
        Qt::KeyboardModifier modificatore;
        bool lasciatoPrima; // the modifier let go before the key
        QString dopo, appunti;
    } casi[] = {
        {"Shift+Insert pastes", {}, Qt::Key_Insert, Qt::ShiftModifier, false, "Voce 01", "Voce 01"},
        {"Shift let go before Insert", {}, Qt::Key_Insert, Qt::ShiftModifier, true, "Voce 01", "Voce 01"},
        {"Ctrl+Insert copies", "Voce 2", Qt::Key_Insert, Qt::ControlModifier, false, "Voce 2", "Voce 2"},
        {"Shift+Delete cuts", "Voce 3", Qt::Key_Delete, Qt::ShiftModifier, false, {}, "Voce 3"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // The clipboard is reset before each case, so a copy or cut shows as a change.
        appunti.setText(QStringLiteral("Voce 01"));
        ricerca->setText(caso.prima);
        ricerca->selectAll();
        QTest::keyPress(ricerca, caso.tasto, caso.modificatore);
        // Releasing the modifier before the key must still count as the combination.
        if (caso.lasciatoPrima) {
            QTest::keyRelease(ricerca, caso.modificatore == Qt::ShiftModifier ? Qt::Key_Shift : Qt::Key_Control);
            QTest::keyRelease(ricerca, caso.tasto);
        } else {
            QTest::keyRelease(ricerca, caso.tasto, caso.modificatore);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(ricerca->text(), caso.dopo);
        EXPECT_EQ(appunti.text(), caso.appunti);
        // No clipboard key reaches the host as a record event, and the list stays shown.
        EXPECT_EQ(host->eventi, QStringList{});
        EXPECT_EQ(host->qoExplorerBar1->Visualizza(), 3);
        ASSERT_EQ(QApplication::focusWidget(), ricerca);
    }
}

TEST_F(ExplorerBar, WithoutTheModifyRightEnterAndDoubleClickOpenTheCardReadOnly)
{
    // These option rights leave out the right that saving a card needs.
    qoGestioneAccessoMenu::cDirittiOpzione = "11011000";
    HostTasti* host = ApriAttiva();
    qoExplorerBar& barra = *host->qoExplorerBar1;
    auto* elenco = host->findChild<QTableView*>("dbgElenco");
    // Enter and double-click are tried in turn. Each must open the current row's card, record 50,
    // read-only.
    const auto apri = std::array<std::function<void()>, 2>{
        [&] { QTest::keyClick(elenco, Qt::Key_Return); },
        [&] { emit elenco->doubleClicked(elenco->currentIndex()); },
    };
    for (const auto& azione : apri) {
        elenco->setFocus();
        azione();
        EXPECT_EQ(barra.Visualizza(), 2);
        EXPECT_EQ(host->eventi, QStringList{"SchedaCarica:50"});
        EXPECT_FALSE(barra.ButtonOK()->isEnabled()); // the card cannot be saved
        barra.ButtonANNULLA()->click();
        host->eventi.clear();
    }
}

TEST_F(ExplorerBar, TheCloseHookRunsBeforeTheControlConcludesTheCard)
{
    HostTasti* host = ApriAttiva();
    // The card is open when the close starts, so the hook must see view 2.
    host->qoExplorerBar1->ButtonOK()->click(); // the card of the current row
    host->eventi.clear();
    EXPECT_TRUE(host->close());
    EXPECT_EQ(host->eventi.value(0), "PrimaDellaChiusura:2");
}

TEST_F(ExplorerBar, AHostClosedBeforeItsPageHasLoadedIsNeverSetUp)
{
    m_host = new ProvaHost(QStringLiteral("frmProvaHost"), m_database);
    ProvaHost* host = m_host;
    host->setAttribute(Qt::WA_DeleteOnClose, false); // kept after its close, to be read
    host->show();
    // The close comes before the page has loaded, and must cancel the set-up that is queued.
    EXPECT_TRUE(host->close());
    // Delivers the set-up event if the close had left it queued, so the checks below would catch
    // it.
    QCoreApplication::sendPostedEvents(); // the queued set-up, had the close left it
    EXPECT_FALSE(ProvaExplorerBar::SetupFatto(*host->qoExplorerBar1));
    EXPECT_TRUE(host->eventi.isEmpty());
}

TEST_F(ExplorerBar, AClosedHostIsDestroyedAndGivesBackTheWindowBelow)
{
    QPointer<ProvaHost> host = Apri();
    QPointer<qoExplorerBar> barra = host->qoExplorerBar1;
    host->show();
    EXPECT_FALSE(m_principale.isEnabled());
    EXPECT_TRUE(host->close());
    // The host deletes itself on close, so running the deferred deletions destroys the host and
    // its panel.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(host.isNull());
    EXPECT_TRUE(barra.isNull());
    EXPECT_TRUE(m_principale.isEnabled());
    EXPECT_EQ(finestre::Caricate(), QList<QWidget*>{&m_principale});
}

TEST_F(ExplorerBar, CardsWiderThanTheirWindowScrollAndBringTheFocusedControlIntoSight)
{
    ProvaHost* host = Apri();
    qoExplorerBar& barra = *host->qoExplorerBar1;
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host));
    // No scroll area exists while every control fits inside its card.
    EXPECT_EQ(host->findChild<QScrollArea*>("areaSchede"), nullptr); // cards that fit stay as they are

    // A control placed for a larger screen, beyond the right edge of the card area.
    auto* scheda = host->findChild<QWidget*>("corInput");
    auto* lontano = new QCheckBox(QStringLiteral("Riservato"), scheda);
    // The check box starts at the host's right edge. The resize that follows makes the host check
    // its cards again and wrap them in a scroll area.
    lontano->setGeometry(host->width(), 10, 80, 20);
    host->resize(host->width() + 1, host->height());
    auto* area = host->findChild<QScrollArea*>("areaSchede");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(scheda->parentWidget(), area->widget());
    // The scrolled widget is made at least wide enough to reach the far control's right edge.
    EXPECT_GE(area->widget()->minimumWidth(), lontano->geometry().right());
    auto* elenco = host->findChild<QWidget*>("dbgElenco");
    // Later children are drawn above earlier ones, so a higher index among the host's children
    // means in front.
    const auto davanti = [host](const QWidget* a, const QWidget* b) {
        return host->children().indexOf(a) > host->children().indexOf(b);
    };
    EXPECT_TRUE(davanti(elenco, area)) << "the list on show stays in front";

    barra.ButtonOK()->click(); // the current row's card
    ASSERT_EQ(barra.Visualizza(), 2);
    EXPECT_TRUE(scheda->isVisible());
    EXPECT_TRUE(davanti(area, elenco));
    // Giving the far control the focus scrolls the area until the control lies wholly inside the
    // viewport.
    lontano->setFocus();
    const QRect inVista(lontano->mapTo(area->viewport(), QPoint()), lontano->size());
    EXPECT_TRUE(area->viewport()->rect().contains(inVista)) << inVista.x() << " in " << area->viewport()->width();

    barra.ButtonANNULLA()->click(); // back to the list
    ASSERT_EQ(barra.Visualizza(), 3);
    // Going back to the list puts the list in front of the scroll area again.
    EXPECT_TRUE(davanti(elenco, area));
}
