// The browse list of a task-panel window: order, search, filter, reread and positioning.
#include "prova_voci.h"

#include "framework/datielenco.h"
#include "framework/finestre.h"
#include "framework/sqlelenco.h"
#include "platform/db/recordset.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QTest>

TEST(SqlElenco, SearchKeyFilterAndPositioningCriterion)
{
    // The search key is the first field of the order, with its direction removed.
    EXPECT_EQ(sqlElenco::ChiaveRicerca("Descrizione DESC, ID"), "Descrizione");
    EXPECT_EQ(sqlElenco::ChiaveRicerca("Indirizzi.DescrizioneUtente"), "Indirizzi.DescrizioneUtente");
    // The positioning field drops the table prefix that the search key keeps.
    EXPECT_EQ(sqlElenco::CampoPosizione("Indirizzi.DescrizioneUtente"), "DescrizioneUtente");
    // The filter text's apostrophe is doubled inside Instr, and the window's own condition is kept
    // in parentheses after it.
    EXPECT_EQ(sqlElenco::SqlFiltro("ID, Nome", "Indirizzi", "Attivo", "Indirizzi.Nome, ID", "Indirizzi.Nome", "D'Am"),
              "SELECT ID, Nome FROM Indirizzi WHERE Instr(Indirizzi.Nome,'D''Am') AND (Attivo) ORDER BY Indirizzi.Nome, ID");
    // With an empty condition and no order, the WHERE clause holds only Instr and no ORDER BY
    // follows.
    EXPECT_EQ(sqlElenco::SqlFiltro("ID", "T", "", "", "Nome", "x"), "SELECT ID FROM T WHERE Instr(Nome,'x')");

    // Only the type and size of these field descriptions matter to CriterioPosizione here.
    const db::FieldInfo testo{"", db::FieldType::Text, 6, false, {}, {}};
    const db::FieldInfo fiscale{"", db::FieldType::Text, 16, false, {}, {}};
    const db::FieldInfo numero{"", db::FieldType::Long, 4, false, {}, {}};
    const struct
    {
        const char* campo;
        const db::FieldInfo& tipo;
        const char* testo;
        const char* criterio;
    } casi[] = {
        {"Codice", testo, "12", "Codice >= '    12'"},
        {"Codice", testo, " a1", "Codice >= 'A1'"},
        {"CodiceFiscale", fiscale, "rss 12", "CodiceFiscale >= 'rss 12'"},
        {"Chiave", testo, "ab-1 c", "Chiave >= 'AB1C'"},
        {"Descrizione", testo, "D'Amico", "Descrizione >= 'D''Amico'"},
        {"Numero", numero, "25", "Numero >= 25"},
        {"Numero", numero, "", "Numero >= "},
    };
    for (const auto& caso : casi)
        EXPECT_EQ(sqlElenco::CriterioPosizione(caso.campo, caso.tipo, caso.testo), caso.criterio) << caso.campo;
}

TEST_F(ProvaVoci, ChoosingAnOrderPositionsOnTheSearchText)
{
    // The window opened by the fixture, with its page already set up.
    HostVoci* host = Apri();
    qoExplorerBar& barra = *host->qoExplorerBar1;
    const struct
    {
        int ordine;
        const char* testo;
        int id;
    } casi[] = {
        {1, "12", 2},       // a code aligned to the field's six characters
        {1, "a1", 4},       // and upper-cased
        {1, "13", 3},       // the first code not below it
        {3, "ab-1 d", 5},   // a search key of a table-qualified field: letters and digits only
        {2, "C", 5},        // descending: the top row when the text is not above it
        {2, "Z", 1},        // nothing found: the last row
        {4, "25", 3},       // a number key
        {4, "", 1},         // a number key and no text: the list stays on its first row
        {5, "D'Amico", 2},  // apostrophes position like any other text
        {5, "dell'", 3},
        {5, "zzz", 5},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(std::string(caso.testo) + " / " + std::to_string(caso.ordine));
        // Each case starts from record 4, so a case that finds a different row really moved the
        // list.
        barra.PosizionaRecord(4);
        Ordina(caso.ordine, QString::fromUtf8(caso.testo));
        EXPECT_EQ(barra.IDRecord(), caso.id);
        // Positioning never filters: all five rows stay in the list.
        EXPECT_EQ(Righe(), 5);
    }

    // Typing goes on in the search box: each key positions again, without requerying.
    host->Elemento("txtRicerca").setValue("Dell'");
    host->Pagina().dispatch(host->Elemento("txtRicerca"), platform::page::UserEvent::KeyUp);
    Scorri();
    // This agrees with the "dell'" case above: record 3 is the first row not below the text in
    // order 5.
    EXPECT_EQ(barra.IDRecord(), 3);
}

TEST_F(ProvaVoci, WhatIsTypedInTheSearchBoxReplacesItsSelectedText)
{
    HostVoci* host = Apri();
    // The host must be shown and active for focus and text selection to be checked.
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host));
    auto* casella = host->findChild<QLineEdit*>("txtRicerca");
    ASSERT_TRUE(casella);

    // Choosing an order selects the search text; the search that follows leaves it selected.
    Ordina(5, "Dell'");
    // Choosing an order moves the focus to the search box and selects its whole text.
    EXPECT_EQ(QApplication::focusWidget(), casella);
    EXPECT_EQ(casella->selectedText(), "Dell'");
    // The typed keys replace the selection, and the list positions on the new text.
    QTest::keyClicks(casella, "Ros");
    Scorri();
    EXPECT_EQ(casella->text(), "Ros");
    EXPECT_EQ(host->qoExplorerBar1->IDRecord(), 5);

    // Ctrl+A is a key like any other to the page: its search keeps the selection too.
    QTest::keyClick(casella, Qt::Key_A, Qt::ControlModifier);
    Scorri();
    QTest::keyClicks(casella, "Esp");
    Scorri();
    EXPECT_EQ(casella->text(), "Esp");
    EXPECT_EQ(host->qoExplorerBar1->IDRecord(), 4);
}

TEST_F(ProvaVoci, TheFilterListsTheRowsHoldingTheTextUntilItIsRemoved)
{
    HostVoci* host = Apri();
    qoExplorerBar& barra = *host->qoExplorerBar1;
    platform::page::Element& ricerca = host->Elemento("txtRicerca");
    // Typing in the filter is simulated by setting the box's value, dispatching key-up, and
    // letting the queued work run.
    const auto digita = [&](const QString& testo) {
        ricerca.setValue(testo);
        host->Pagina().dispatch(ricerca, platform::page::UserEvent::KeyUp);
        Scorri();
    };

    // A lone apostrophe as filter text goes into Instr as a doubled literal, and does not end the
    // string early.
    Ordina(5, "'");
    host->Elemento("chkFiltro").click();
    Scorri();
    EXPECT_EQ(Righe(), 2); // D'Amico and Dell'Orto: the apostrophe is a literal
    digita("ell'");
    // The filter is rebuilt from the whole new text, not narrowed from the previous rows.
    EXPECT_EQ(Righe(), 1);
    digita("");
    EXPECT_EQ(Righe(), 5); // an empty text brings the whole list back, at its top
    EXPECT_EQ(barra.IDRecord(), 1);

    // A table-qualified key filters on the qualified name; clearing the box positions on the text.
    Ordina(3, "ab");
    // With the filter still on, order 3 filters on the table-qualified key, and only three rows
    // hold "ab".
    EXPECT_EQ(Righe(), 3);
    // A second click turns the filter off. The full list comes back positioned on the search text,
    // not on its top.
    host->Elemento("chkFiltro").click();
    Scorri();
    EXPECT_EQ(Righe(), 5);
    EXPECT_EQ(barra.IDRecord(), 1); // AB1C
}

TEST_F(ProvaVoci, APastedTextFiltersExactlyWhateverItsCharacters)
{
    // A NUL character is stored inside the description of record 5, between "Ros" and "si".
    const QChar nul(0);
    db::Connection::open(m_database + ".mdb", "QO-Pelvora", db::OpenMode::Existing)
        .execute("UPDATE Voci SET Descrizione = ? WHERE ID = 5", {QString("Ros") + nul + "si"});
    HostVoci* host = Apri();
    // The filter starts narrowed to one row, so each case below shows whether its text keeps or
    // loses record 5.
    Ordina(5, "Bianchi");
    host->Elemento("chkFiltro").click();
    Scorri();
    ASSERT_EQ(Righe(), 1);
    const struct
    {
        QString testo;
        int righe;
    } casi[] = {{QString("s") + nul + "S", 1}, {QString(nul), 1}, {QString(nul) + "'", 0}, {"\x01", 0}, {"\t", 0}};
    platform::page::Element& ricerca = host->Elemento("txtRicerca");
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.testo.toStdString());
        ricerca.setValue(caso.testo);
        host->Pagina().dispatch(ricerca, platform::page::UserEvent::KeyUp);
        Scorri();
        EXPECT_EQ(Righe(), caso.righe);
        EXPECT_EQ(host->qoExplorerBar1->IDRecord(), caso.righe ? 5 : 0);
    }
}

TEST_F(ProvaVoci, RereadKeepsTheCurrentRowAndTakesChangedSessionValues)
{
    HostVoci* host = Apri();
    qoExplorerBar& barra = *host->qoExplorerBar1;
    // A second connection writes rows behind the list, so the reread must pick them up.
    auto connessione = db::Connection::open(m_database + ".mdb", "QO-Pelvora");

    ASSERT_TRUE(barra.PosizionaRecord(3));
    // The new code's leading spaces sort it before every other code, so it appears above the
    // current row.
    connessione.execute("INSERT INTO Voci (Codice, Descrizione, Chiave, Numero) VALUES ('     1', 'Abate', 'A', 60)");
    barra.RileggeDatabase();
    EXPECT_EQ(Righe(), 6);
    EXPECT_EQ(barra.IDRecord(), 3); // a row added above it does not move it

    // The filter comes from a session value that is read again at each reread. The count drops to
    // five, so one of the original rows has Numero of 10 or less.
    mDittaInLinea::ImpostaDatoGlobale("FiltroVoci", "Numero > 10");
    barra.RileggeDatabase();
    EXPECT_EQ(Righe(), 5);
    EXPECT_EQ(barra.IDRecord(), 3);

    connessione.execute("DELETE * FROM Voci WHERE ID = 3");
    barra.RileggeDatabase();
    EXPECT_EQ(Righe(), 4);
    // The current row is gone, so the list goes back to its first row, the row with the code "
    // 1" added above.
    EXPECT_EQ(barra.IDRecord(), 6); // the current row was deleted: the list starts at its top

    // A failed positioning clears the current record to 0 and reports false.
    EXPECT_FALSE(barra.PosizionaRecord(3));
    EXPECT_EQ(barra.IDRecord(), 0);
    EXPECT_TRUE(barra.PosizionaRecord(5));
    EXPECT_EQ(barra.IDRecord(), 5);

    auto* griglia = host->findChild<QTableView*>("dbgElenco");
    // Home and End on the grid move the current record to the list's first and last rows.
    QTest::keyClick(griglia, Qt::Key_Home);
    EXPECT_EQ(barra.IDRecord(), 6); // "     1", the first code
    QTest::keyClick(griglia, Qt::Key_End);
    EXPECT_EQ(barra.IDRecord(), 5);
}

TEST_F(ProvaVoci, ARereadThatCannotRunIsReportedAndLeavesTheList)
{
    // The message box is answered with OK, and the test checks that exactly one is shown.
    qoSistema::RisposteMessaggio risposte({qoSistema::kOK});
    HostVoci* host = Apri();
    qoExplorerBar& barra = *host->qoExplorerBar1;
    ASSERT_TRUE(barra.PosizionaRecord(2));
    mDittaInLinea::ImpostaDatoGlobale("FiltroVoci", "NoSuchField > 0");
    // The filter names an unknown column, so the reread's query cannot run.
    barra.RileggeDatabase();
    ASSERT_EQ(risposte.mostrati().size(), 1u);
    // The failed reread keeps the rows from before.
    EXPECT_EQ(Righe(), 5);
}

TEST_F(ProvaVoci, TheListModelKeepsTheRulesOfItemModels)
{
    DatiElenco dati;
    // The tester checks every change the model signals and stops the test at the first rule it
    // breaks.
    QAbstractItemModelTester controllo(&dati, QAbstractItemModelTester::FailureReportingMode::Fatal);
    dati.ImpostaConnessione(m_database + ".mdb", "QO-Pelvora");
    dati.setRecordSource("SELECT ID, Codice, Descrizione FROM Voci ORDER BY Descrizione DESC");
    dati.Refresh();
    EXPECT_EQ(dati.rowCount(), 5);
    EXPECT_EQ(dati.columnCount(), 3);
    // The column list replaces the query's three columns with the two described. Column 0 then
    // shows Descrizione, which is "Rossi" on row 0 of the descending order.
    dati.ImpostaColonne({colonneElenco::LeggiColonna("Nome][Descrizione][100%][S]["),
                         colonneElenco::LeggiColonna("Codice][Codice][1000][D][")});
    EXPECT_EQ(dati.columnCount(), 2);
    EXPECT_EQ(dati.index(0, 0).data().toString(), "Rossi");
    // TrovaId gives the row of a record id: record 1 is in row 4, the last row.
    EXPECT_EQ(dati.TrovaId(1), 4); // Bianchi, last
    dati.setRecordSource("SELECT ID, Codice FROM Voci WHERE Numero > 100");
    dati.Refresh();
    EXPECT_EQ(dati.rowCount(), 0);
    // After a query with no rows, the model has no current row and reports -1.
    EXPECT_EQ(dati.RigaCorrente(), -1);
    dati.Chiudi();
    EXPECT_EQ(dati.rowCount(), 0);
}

TEST_F(ProvaVoci, RowsReadInAnyOrderAndRefreshedAfterOthersWriteFollowTheList)
{
    auto altra = db::Connection::open(m_database + ".mdb", "QO-Pelvora");
    {
        db::Transaction transazione(altra);
        // The 400 descriptions are M000 to M399, written out of order. Because 7 and 400 share no
        // factor, i*7 mod 400 gives each number exactly once: i=1 gives M007, and i=58 gives 406
        // mod 400 = 6, which is M006.
        for (int i = 0; i < 400; ++i)
            altra.execute("INSERT INTO Voci (Codice, Descrizione, Numero) VALUES ('M', ?, ?)",
                          {QStringLiteral("M%1").arg((i * 7) % 400, 3, 10, QChar(u'0')), 100 + i});
        transazione.commit();
    }
    const QString sql = "SELECT ID AS Id, Descrizione FROM Voci WHERE Numero > 0 ORDER BY Descrizione DESC";
    // Reads the whole query directly through the other connection, giving the expected order to
    // compare rows against.
    const auto inOrdine = [&] {
        QStringList righe;
        for (auto rs = db::Recordset::open(altra, sql); !rs.isEOF(); rs.moveNext())
            righe << rs.value(1).toString();
        return righe;
    };
    DatiElenco dati;
    dati.ImpostaConnessione(m_database + ".mdb", "QO-Pelvora");
    dati.setRecordSource(sql);
    dati.Refresh();
    QStringList attese = inOrdine();
    ASSERT_EQ(dati.rowCount(), attese.size());
    // Jumps across the list, back and forth, as a grid scrolled by its bar asks for them.
    for (int passo = 0; passo < attese.size(); ++passo) {
        // Steps of 211 rows modulo the count make each request land far from the previous one, as
        // a scroll bar dragged back and forth would.
        const int riga = int((passo * 211LL) % attese.size());
        ASSERT_EQ(dati.Valore(riga, "Descrizione").toString(), attese[riga]) << riga;
    }

    // A write by another connection is counted at the next Refresh; a Refresh of unchanged rows
    // keeps the count.
    for (const char* scrittura : {"INSERT INTO Voci (Codice, Descrizione, Numero) VALUES ('Z', 'Zeta', 1)",
                                  "DELETE FROM Voci WHERE Descrizione IN ('Zeta', 'M200', 'M201')"}) {
        SCOPED_TRACE(scrittura);
        altra.execute(scrittura);
        dati.Refresh();
        attese = inOrdine();
        EXPECT_EQ(dati.rowCount(), attese.size());
        // A second Refresh with nothing changed must give the same count, and the ends of the list
        // must match the direct read.
        dati.Refresh();
        EXPECT_EQ(dati.rowCount(), attese.size());
        EXPECT_EQ(dati.Valore(0, "Descrizione").toString(), attese.first());
        EXPECT_EQ(dati.Valore(dati.rowCount() - 1, "Descrizione").toString(), attese.last());
    }
    // The same file under another query counts that query's rows.
    dati.setRecordSource("SELECT ID AS Id, Descrizione FROM Voci WHERE Numero > 300 ORDER BY Descrizione");
    dati.Refresh();
    EXPECT_EQ(dati.rowCount(), db::Recordset::open(altra, "SELECT Count(*) FROM Voci WHERE Numero > 300").value(0).toInt());
}

TEST_F(ProvaVoci, TheRereadAfterTheCardsOwnSaveFollowsThatRecordAndFindsRowsAnywhere)
{
    auto connessione = db::Connection::open(m_database + ".mdb", "QO-Pelvora");
    db::Transaction transazione(connessione);
    // All 300 inserts happen in one transaction, so the list sees them together. The 5 earlier
    // rows take IDs 1 to 5, so M000 gets ID 6 and M150 gets ID 156.
    for (int i = 0; i < 300; ++i)
        connessione.execute("INSERT INTO Voci (Codice, Descrizione, Numero) VALUES ('M', ?, ?)",
                            {QStringLiteral("M%1").arg(i, 3, 10, QChar(u'0')), 100 + i});
    transazione.commit();
    DatiElenco dati;
    dati.ImpostaConnessione(m_database + ".mdb", "QO-Pelvora");
    dati.setRecordSource("SELECT ID AS Id, Descrizione FROM Voci WHERE Numero > 0 ORDER BY Descrizione");
    dati.Refresh();
    // 300 added rows plus the 5 rows that start with Numero above 0.
    ASSERT_EQ(dati.rowCount(), 305);
    // A row far from both ends (D'Amico, Dell'Orto, Esposito, then M000...).
    EXPECT_EQ(dati.Valore(dati.TrovaId(6 + 150), "Descrizione").toString(), "M150");

    const auto idDi = [&](const QString& descrizione) {
        db::Recordset riga = db::Recordset::open(connessione, "SELECT ID FROM Voci WHERE Descrizione = ?", {descrizione});
        return riga.isEOF() ? 0 : riga.value(0).toInt();
    };
    const struct
    {
        const char* operazione;
        const char* descrizione; // of the record
        const char* sql;
        int righe;
        bool nellElenco; // after the reread
    } casi[] = {
        {"a new matching record", "Zeta", "INSERT INTO Voci (Descrizione, Numero) VALUES ('Zeta', 1)", 306, true},
        {"a new record outside the filter", "Fuori", "INSERT INTO Voci (Descrizione, Numero) VALUES ('Fuori', -1)",
         306, false},
        {"a record changed out of the filter", "M150", "UPDATE Voci SET Numero = -1 WHERE Descrizione = 'M150'", 305,
         false},
        {"a record changed into the list", "Fuori", "UPDATE Voci SET Numero = 5 WHERE Descrizione = 'Fuori'", 306,
         true},
        {"a record removed", "Rossi", "DELETE FROM Voci WHERE Descrizione = 'Rossi'", 305, false},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.operazione);
        // The id is read before the write so that a deleted record can still be looked up. For an
        // insert it is 0 here, and is read again after the write.
        int record = idDi(caso.descrizione);
        connessione.execute(caso.sql);
        if (record == 0)
            record = idDi(caso.descrizione);
        dati.Refresh();
        EXPECT_EQ(dati.rowCount(), caso.righe);
        // A record that left the list, or never entered it, must give -1 and not a stale row.
        const int riga = dati.TrovaId(record);
        if (caso.nellElenco)
            EXPECT_EQ(dati.Valore(riga, "Descrizione").toString(), caso.descrizione);
        else
            EXPECT_EQ(riga, -1);
        // The reread list agrees with a full count.
        DatiElenco contati;
        contati.ImpostaConnessione(m_database + ".mdb", "QO-Pelvora");
        contati.setRecordSource(dati.RecordSource());
        contati.Refresh();
        EXPECT_EQ(contati.rowCount(), caso.righe);
    }
}

TEST_F(ProvaVoci, RestoringAWindowTicksTheOrderOfItsListButNotOfItsCard)
{
    struct Caso
    {
        std::int32_t visualizza;
        std::uint8_t posizione; // the list's order option, or the card
        std::int32_t schedaInput;
    };
    const Caso casi[] = {{3, 5, 255}, {2, 1, 1}};
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.visualizza);
        // The restore values are read when the window opens. In view 3 the position is the ticked
        // order option, in view 2 the card, and the record restored is 3.
        finestre::nRipristinoVisualizza = caso.visualizza;
        finestre::nRipristinoPosizione = caso.posizione;
        finestre::nRipristinoRecord = 3;
        HostVoci* host = Apri();
        qoExplorerBar& barra = *host->qoExplorerBar1;
        EXPECT_EQ(barra.Visualizza(), caso.visualizza);
        EXPECT_EQ(barra.SchedaInput(), caso.schedaInput);
        EXPECT_EQ(barra.IDRecord(), 3);
        // In the card view the order option is not taken from the restore data, so the page's own
        // option 1 stays ticked.
        const int ordine = caso.visualizza == 3 ? caso.posizione : 1; // the card keeps the page's own
        EXPECT_TRUE(host->Elemento(QStringLiteral("opz%1").arg(ordine)).checked());
        // Opening the window consumes the restore value, so the next window does not restore as
        // well.
        EXPECT_EQ(finestre::nRipristinoVisualizza, 0);
        // The host is deleted before the next case opens another one.
        delete m_host;
    }
}
