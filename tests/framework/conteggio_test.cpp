// A long browse list shows its rows before all their Ids are read, and takes its total when they
// arrive; until its next reread it shows each row of its reading once, whatever others write.
#include "prova_voci.h"

#include "framework/colonneelenco.h"
#include "framework/datielenco.h"
#include "framework/letturaid.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"
#include "tests/support/attesa_processo.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTableView>

#include <algorithm>
#include <iterator>
#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

namespace {

// Larger than what a list reads before it leaves the count to another thread.
constexpr int kVociAggiunte = 2500;
constexpr int kRighe = kVociAggiunte + 5;
const QString kSql = QStringLiteral("SELECT ID AS Id, Descrizione FROM Voci WHERE Numero > 0 ORDER BY Descrizione, ID");

// The description of the row at `posizione` of kSql: Bianchi, D'Amico, Dell'Orto, Esposito, the
// added entries M0000..., Rossi.
QString Descrizione(int posizione)
{
    static const char* const prime[] = {"Bianchi", "D'Amico", "Dell'Orto", "Esposito"};
    if (posizione < 4)
        return QString::fromUtf8(prime[posizione]);
    if (posizione == kRighe - 1)
        return QStringLiteral("Rossi");
    return QStringLiteral("M%1").arg(posizione - 4, 4, 10, QChar(u'0'));
}

} // namespace

class ProvaConteggio : public ProvaVoci
{
protected:
    void SetUp() override
    {
        ProvaVoci::SetUp();
        m_altra = db::Connection::open(m_database + ".mdb", "QO-Pelvora");
        db::Transaction transazione(m_altra);
        for (int i = 0; i < kVociAggiunte; ++i)
            m_altra.execute("INSERT INTO Voci (Codice, Descrizione, Numero) VALUES ('M', ?, ?)",
                            {QStringLiteral("M%1").arg(i, 4, 10, QChar(u'0')), 100 + i});
        transazione.commit();
        m_dati.ImpostaConnessione(m_database + ".mdb", "QO-Pelvora");
        m_dati.setRecordSource(kSql);
    }

    // Lets what `condizione` waits for arrive through the event loop; the bound only ends a hang.
    static bool AttendiEvento(const std::function<bool()>& condizione)
    {
        QDeadlineTimer limite(std::chrono::minutes(2));
        while (!condizione() && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return condizione();
    }

    // Lets the reading arrive through the event loop.
    bool AttendiTotale() { return AttendiEvento([&] { return !m_dati.ConteggioInCorso(); }); }

    int Conta(const QString& sql)
    {
        return db::Recordset::open(m_altra, QStringLiteral("SELECT Count(*) FROM (%1)").arg(sql)).value(0).toInt();
    }

    std::set<int> IdInTabella()
    {
        std::set<int> id;
        for (db::Recordset righe = db::Recordset::open(m_altra, "SELECT ID FROM Voci"); !righe.isEOF(); righe.moveNext())
            id.insert(righe.value(0).toInt());
        return id;
    }

    // The Ids of the list's rows, read from its end as a grid scrolled upwards reads them.
    std::vector<int> IdInElenco()
    {
        std::vector<int> id(std::size_t(m_dati.RecordCount()));
        for (int riga = int(id.size()) - 1; riga >= 0; --riga)
            id[std::size_t(riga)] = m_dati.Valore(riga, "Id").toInt();
        return id;
    }

    // The list shows each row once, as many as its total, among them each of `presenti`; with
    // `possibili`, only rows of those.
    void OgniRigaUnaVolta(const std::set<int>& presenti, const std::set<int>* possibili = nullptr)
    {
        const std::vector<int> mostrate = IdInElenco();
        EXPECT_EQ(m_dati.rowCount(), int(mostrate.size()));
        const std::set<int> distinte(mostrate.begin(), mostrate.end());
        EXPECT_EQ(distinte.size(), mostrate.size()) << "a row shown twice";
        for (const int id : presenti)
            EXPECT_TRUE(distinte.count(id)) << "row " << id << " never shown";
        if (!possibili)
            return;
        for (const int id : distinte)
            EXPECT_TRUE(possibili->count(id)) << "row " << id << " shown without being in the table";
    }

    db::Connection m_altra;
    DatiElenco m_dati;
};

TEST_F(ProvaConteggio, TheListShownFromEitherEndKeepsItsCurrentRecordWhenTheTotalArrives)
{
    // Whether the total comes from the event loop or is asked for (on a query not counted yet).
    for (const bool chiesto : {false, true}) {
        SCOPED_TRACE(chiesto);
        if (chiesto)
            m_dati.setRecordSource(QString(kSql).replace("Numero > 0", "Numero >= 0"));
        m_dati.Refresh();
        ASSERT_TRUE(m_dati.ConteggioInCorso());
        EXPECT_LT(m_dati.rowCount(), kRighe);
        EXPECT_EQ(m_dati.RigaCorrente(), 0);
        EXPECT_EQ(m_dati.Valore(1, "Descrizione").toString(), Descrizione(1));

        m_dati.MoveLast();
        // From here: the checker asks for more rows at every change, which a list shown from its
        // top would read.
        QAbstractItemModelTester regole(&m_dati, QAbstractItemModelTester::FailureReportingMode::Fatal);
        const int mostrate = m_dati.rowCount();
        EXPECT_EQ(m_dati.RigaCorrente(), mostrate - 1);
        EXPECT_EQ(m_dati.ValoreCorrente("Descrizione").toString(), "Rossi");
        EXPECT_EQ(m_dati.Valore(mostrate - 2, "Descrizione").toString(), Descrizione(kRighe - 2));

        if (chiesto)
            EXPECT_EQ(m_dati.RecordCount(), kRighe);
        else
            ASSERT_TRUE(AttendiTotale());
        EXPECT_FALSE(m_dati.ConteggioInCorso());
        EXPECT_EQ(m_dati.rowCount(), kRighe);
        EXPECT_EQ(m_dati.RigaCorrente(), kRighe - 1);
        EXPECT_EQ(m_dati.ValoreCorrente("Descrizione").toString(), "Rossi");
        for (const int riga : {0, 1, kRighe / 2, kRighe - 2})
            EXPECT_EQ(m_dati.Valore(riga, "Descrizione").toString(), Descrizione(riga)) << riga;
    }
}

TEST_F(ProvaConteggio, FindsWorkBeforeTheTotalArrives)
{
    m_dati.Refresh();
    ASSERT_TRUE(m_dati.ConteggioInCorso());
    // A find from the top past the rows shown brings them in.
    const int trovata = m_dati.Trova("Descrizione >= 'M2000'");
    EXPECT_EQ(trovata, 2004);
    EXPECT_GT(m_dati.rowCount(), trovata);
    m_dati.setRigaCorrente(trovata);
    EXPECT_EQ(m_dati.ValoreCorrente("Descrizione").toString(), "M2000");

    // A record near the end is placed from the end; one in the middle waits for the total.
    const auto idDi = [&](const QString& descrizione) {
        return db::Recordset::open(m_altra, "SELECT ID FROM Voci WHERE Descrizione = ?", {descrizione}).value(0).toInt();
    };
    const int vicina = m_dati.TrovaId(idDi(Descrizione(kRighe - 3)));
    EXPECT_TRUE(m_dati.ConteggioInCorso());
    EXPECT_EQ(m_dati.Valore(vicina, "Descrizione").toString(), Descrizione(kRighe - 3));
    EXPECT_EQ(m_dati.TrovaId(idDi("M1500")), 1504);
    EXPECT_FALSE(m_dati.ConteggioInCorso());
    EXPECT_EQ(m_dati.rowCount(), kRighe);
}

TEST_F(ProvaConteggio, AGridScrolledToItsBottomReadsOnAndOneAtItsEndKeepsItsRowsInView)
{
    QTableView griglia;
    griglia.resize(400, 300);
    griglia.setModel(&m_dati);
    colonneElenco::ImpostaGriglia(griglia, m_dati, {});
    griglia.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&griglia));

    // Dragging the bar to the bottom of the rows shown reads the next page, up to the end.
    m_dati.Refresh();
    ASSERT_TRUE(m_dati.ConteggioInCorso());
    while (m_dati.ConteggioInCorso() && m_dati.rowCount() < kRighe) {
        const int prima = m_dati.rowCount();
        griglia.doItemsLayout();
        griglia.verticalScrollBar()->setValue(griglia.verticalScrollBar()->maximum());
        ASSERT_GT(m_dati.rowCount(), prima);
    }
    EXPECT_FALSE(m_dati.ConteggioInCorso());
    EXPECT_EQ(m_dati.rowCount(), kRighe);
    EXPECT_EQ(m_dati.index(kRighe - 1, 1).data().toString(), "Rossi");

    // The list opened at its end: the rows that join above leave the same rows in view.
    m_altra.execute("INSERT INTO Voci (Descrizione, Numero) VALUES ('Zeta', 1)");
    m_dati.Refresh();
    ASSERT_TRUE(m_dati.ConteggioInCorso());
    m_dati.MoveLast();
    griglia.setCurrentIndex(m_dati.index(m_dati.RigaCorrente(), 1));
    griglia.doItemsLayout();
    griglia.scrollToBottom();
    const QString inCima = griglia.indexAt(QPoint(2, 2)).siblingAtColumn(1).data().toString();
    ASSERT_FALSE(inCima.isEmpty());
    ASSERT_TRUE(AttendiTotale());
    EXPECT_EQ(m_dati.rowCount(), kRighe + 1);
    EXPECT_EQ(griglia.indexAt(QPoint(2, 2)).siblingAtColumn(1).data().toString(), inCima);
    EXPECT_EQ(griglia.currentIndex().row(), kRighe);
    EXPECT_EQ(griglia.currentIndex().data().toString(), "Zeta");
}

TEST_F(ProvaConteggio, AQueryChangedWhileCountingGivesTheTotalOfTheNewQueryAndAWriteJoinsAtTheReread)
{
    const struct
    {
        const char* caso;
        const char* poi;        // what the list's query becomes after the first Refresh
        const char* scrittura;  // by another connection, before the total arrives
        int nuove;              // the rows it adds, which join at the next reread
    } casi[] = {
        {"a filter", " AND Numero > 1100 ORDER BY Descrizione, ID", "", 0},
        {"another order", " ORDER BY Descrizione DESC, ID", "", 0},
        {"a new record", "", "INSERT INTO Voci (Descrizione, Numero) VALUES ('Zeta', 1)", 1},
    };
    int caso = 0;
    for (const auto& [nome, poi, scrittura, nuove] : casi) {
        SCOPED_TRACE(nome);
        // Each case on a query of its own, not counted yet.
        const QString base = QStringLiteral("SELECT ID AS Id, Descrizione FROM Voci WHERE Numero > %1").arg(-++caso);
        m_dati.setRecordSource(base + " ORDER BY Descrizione, ID");
        m_dati.Refresh();
        ASSERT_TRUE(m_dati.ConteggioInCorso());
        if (*poi) {
            m_dati.setRecordSource(base + poi);
            m_dati.Refresh();
        }
        const int prima = Conta(DatiElenco::DividiOrdine(m_dati.RecordSource()).base);
        if (*scrittura)
            m_altra.execute(scrittura);
        ASSERT_TRUE(AttendiTotale());
        // The reading holds the rows as they were when it ran, before or after the write.
        const int righe = m_dati.rowCount();
        EXPECT_TRUE(righe == prima || righe == prima + nuove) << righe;
        EXPECT_EQ(int(IdInElenco().size()), righe);
        m_dati.Refresh();
        EXPECT_EQ(m_dati.RecordCount(), prima + nuove);
    }
}

TEST_F(ProvaConteggio, TheTotalArrivesWhileAnotherWorkstationKeepsWriting)
{
    // Another workstation commits a record every few milliseconds, far more often than a reading
    // of the list takes, until the test is over.
    std::atomic<bool> basta = false;
    std::atomic<int> scritte = 0;
    std::thread altra([&, file = m_database + ".mdb"] {
        db::Connection connessione = db::Connection::open(file, "QO-Pelvora");
        while (!basta) {
            try {
                connessione.execute("INSERT INTO Voci (Descrizione, Numero) VALUES ('Altrui', 1)");
                ++scritte;
            } catch (const db::Error&) {
                // A reading that outlasted the wait for the lock, as on a loaded machine: it tries again.
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    ASSERT_TRUE(AttendiEvento([&] { return scritte > 0; }));

    // Through the event loop, and asked for.
    m_dati.Refresh();
    ASSERT_TRUE(m_dati.ConteggioInCorso());
    EXPECT_TRUE(AttendiTotale());
    const int contate = scritte;
    EXPECT_GE(m_dati.rowCount(), kRighe);

    m_dati.setRecordSource(QString(kSql).replace("Numero > 0", "Numero >= 0"));
    m_dati.Refresh();
    ASSERT_TRUE(m_dati.ConteggioInCorso());
    EXPECT_GE(m_dati.RecordCount(), kRighe + contate);
    EXPECT_FALSE(m_dati.ConteggioInCorso());
    basta = true;
    altra.join();
}

// Whatever other workstations add, the list holds every row of the table as of its last reading,
// once, in the list's order; the reread after its own saves brings in what the others wrote meanwhile.
TEST_F(ProvaConteggio, NoRowGoesMissingWhileOtherWorkstationsWrite)
{
    const struct
    {
        const char* caso;
        const char* sql;
    } casi[] = {
        {"a long list by number", "SELECT ID AS Id, Descrizione, Numero FROM Voci WHERE Numero > 0 ORDER BY Numero"},
        {"a long list by name", "SELECT ID AS Id, Descrizione, Numero FROM Voci ORDER BY Descrizione DESC"},
        {"a short list", "SELECT ID AS Id, Descrizione, Numero FROM Voci WHERE Numero < 60 ORDER BY Numero"},
    };
    int altrui = 0;
    // Another workstation's record: one near the top and one near the end of each order.
    const auto scriveAltra = [&] {
        ++altrui;
        m_altra.execute("INSERT INTO Voci (Descrizione, Numero) VALUES (?, ?)",
                        {QStringLiteral("M1250-%1").arg(altrui), 55});
        m_altra.execute("INSERT INTO Voci (Descrizione, Numero) VALUES (?, ?)",
                        {QStringLiteral("A-%1").arg(altrui), 100000 + altrui});
    };
    const auto ultimoId = [&] { return db::Recordset::open(m_altra, "SELECT Max(ID) FROM Voci").value(0).toInt(); };
    for (const auto& [nome, sql] : casi) {
        SCOPED_TRACE(nome);
        const QString query = QString::fromUtf8(sql);
        // The Ids of the query in its order (the Id breaking ties), as the table holds them now.
        const auto tabella = [&] {
            std::vector<int> id;
            const DatiElenco::Query parti = DatiElenco::DividiOrdine(query);
            db::Recordset righe = db::Recordset::open(m_altra, parti.base + " ORDER BY " + parti.ordine + ", ID");
            for (; !righe.isEOF(); righe.moveNext())
                id.push_back(righe.value(0).toInt());
            return id;
        };
        const auto elenco = [&] { return IdInElenco(); };
        m_dati.setRecordSource(query);
        m_dati.Refresh();
        m_dati.MoveLast();
        const std::vector<int> letta = tabella();
        ASSERT_EQ(m_dati.RecordCount(), int(letta.size()));

        scriveAltra();
        EXPECT_EQ(elenco(), letta) << "written by another workstation after the list was read";

        // The list's own save, between two of another workstation.
        scriveAltra();
        m_altra.execute("INSERT INTO Voci (Descrizione, Numero) VALUES ('Propria', 57)");
        const int propria = ultimoId();
        scriveAltra();
        m_dati.Refresh();
        EXPECT_EQ(elenco(), tabella()) << "after the list's own save";

        // Its own change and its own delete, each while another workstation writes.
        scriveAltra();
        m_altra.execute("UPDATE Voci SET Descrizione = 'ZZ', Numero = 58 WHERE ID = ?", {propria});
        m_dati.Refresh();
        EXPECT_EQ(elenco(), tabella()) << "after the list's own change";
        scriveAltra();
        m_altra.execute("DELETE FROM Voci WHERE ID = ?", {propria});
        m_dati.Refresh();
        EXPECT_EQ(elenco(), tabella()) << "after the list's own delete";
    }
}

TEST_F(ProvaConteggio, AReadingGivenUpStopsAtOnceAndNoListWaitsForAnother)
{
    const QString file = m_database + ".mdb";
    // Endless: every entry paired with every other twice over.
    const QString senzaFine = "SELECT a.ID AS Id FROM Voci AS a, Voci AS b, Voci AS c";
    {
        // Given up before it starts, or while it runs (once another reading went through
        // meanwhile): it ends with its object still there.
        LetturaId subito(file, "QO-Pelvora", senzaFine);
        subito.Ferma();
        EXPECT_EQ(subito.Attendi(), nullptr);
        LetturaId lunga(file, "QO-Pelvora", senzaFine);
        LetturaId breve(file, "QO-Pelvora", "SELECT ID FROM Voci");
        ASSERT_NE(breve.Attendi(), nullptr);
        EXPECT_EQ(int(breve.Attendi()->size()), kRighe);
        lunga.Ferma();
        EXPECT_EQ(lunga.Attendi(), nullptr);
    }

    // A list whose reading never ends does not hold up another list's total.
    DatiElenco lunga;
    lunga.ImpostaConnessione(file, "QO-Pelvora");
    lunga.setRecordSource(senzaFine + " ORDER BY a.ID");
    lunga.Refresh();
    ASSERT_TRUE(lunga.ConteggioInCorso());
    m_dati.Refresh();
    EXPECT_EQ(m_dati.RecordCount(), kRighe);
    EXPECT_TRUE(lunga.ConteggioInCorso());
    // Its own new query does not wait for the reading it gave up (whose object goes only once the
    // event loop runs).
    lunga.setRecordSource(QString(kSql).replace("Numero > 0", "Numero > -1"));
    lunga.Refresh();
    EXPECT_EQ(lunga.RecordCount(), kRighe);
}

// Another process holds the file's exclusive lock, so that the open of a reading's connection
// waits for it: given up then, the reading ends at once instead of at the end of the busy timeout
// (10 s), which would keep its thread, its connection and the program's exit waiting.
TEST_F(ProvaConteggio, AReadingGivenUpWhileItsOpenWaitsForAnotherProcesssLockEndsAtOnce)
{
    const QString file = m_database + ".mdb";
    // How many of this process's open files are the archive.
    const auto aperture = [vero = std::filesystem::canonical(file.toStdString())] {
        int aperte = 0;
        std::error_code errore;
        for (const auto& voce : std::filesystem::directory_iterator("/proc/self/fd"))
            aperte += std::filesystem::read_symlink(voce.path(), errore) == vero ? 1 : 0;
        return aperte;
    };
    QProcess altra;
    altra.start(QStringLiteral(BLOCCO_PROVA), {file, "QO-Pelvora"});
    ASSERT_TRUE(AttendiEvento([&] { return altra.canReadLine() || altra.state() == QProcess::NotRunning; }));
    ASSERT_EQ(altra.readLine().trimmed(), "bloccato") << altra.readAllStandardError().toStdString();

    const int prima = aperture();
    LetturaId lettura(file, "QO-Pelvora", "SELECT ID FROM Voci");
    ASSERT_TRUE(AttendiEvento([&] { return aperture() > prima; })); // its connection is being opened
    QElapsedTimer tempo;
    tempo.start();
    lettura.Ferma();
    EXPECT_EQ(lettura.Attendi(), nullptr);
    EXPECT_LT(tempo.elapsed(), 3000);
    altra.write("fine\n");
    EXPECT_TRUE(altra.waitForFinished());
}

TEST_F(ProvaConteggio, TheCardsOwnSaveWhileCountingIsInTheList)
{
    m_dati.Refresh();
    m_dati.MoveLast();
    ASSERT_TRUE(m_dati.ConteggioInCorso());
    m_altra.execute("INSERT INTO Voci (Descrizione, Numero) VALUES ('Nuova', 1)");
    const int id = db::Recordset::open(m_altra, "SELECT ID FROM Voci WHERE Descrizione = 'Nuova'").value(0).toInt();
    m_dati.Refresh();
    m_dati.setRigaCorrente(m_dati.TrovaId(id));
    EXPECT_EQ(m_dati.ValoreCorrente("Descrizione").toString(), "Nuova");
    EXPECT_EQ(m_dati.RecordCount(), kRighe + 1);
    EXPECT_EQ(m_dati.ValoreCorrente("Descrizione").toString(), "Nuova");
}

TEST_F(ProvaConteggio, TheSetUpLeavesALongListOnItsLastRowBeforeAndAfterItsTotal)
{
    HostVoci* host = Apri();
    auto* griglia = host->findChild<QTableView*>("dbgElenco");
    auto* dati = qobject_cast<DatiElenco*>(griglia->model());
    ASSERT_NE(dati, nullptr);
    // Ordered by code: the added entries come last, the last one added at the end.
    const auto sullUltima = [&] {
        return griglia->currentIndex().row() == dati->rowCount() - 1 && dati->RigaCorrente() == dati->rowCount() - 1 &&
               dati->ValoreCorrente("Descrizione").toString() == "M2499";
    };
    EXPECT_TRUE(sullUltima());
    ASSERT_TRUE(AttendiEvento([&] { return !dati->ConteggioInCorso(); }));
    EXPECT_EQ(dati->rowCount(), kRighe);
    EXPECT_TRUE(sullUltima());
}

// Another workstation removes, changes or adds a row while the list is read or after its total:
// until the next reread the list shows each row of its reading once.
TEST_F(ProvaConteggio, EachRowIsShownOnceWhateverAnotherWorkstationWrites)
{
    // %1: a number of the added entries, another for each pass.
    const struct
    {
        const char* caso;
        const char* prima; // before the list is read
        const char* scrittura;
    } casi[] = {
        {"a row removed in the first half", "", "DELETE FROM Voci WHERE Descrizione = 'M06%1'"},
        {"a row removed in the second half", "", "DELETE FROM Voci WHERE Descrizione = 'M20%1'"},
        {"a row changed to come first", "", "UPDATE Voci SET Descrizione = 'AAA' WHERE Descrizione = 'M24%1'"},
        {"a row changed to come last", "", "UPDATE Voci SET Descrizione = 'ZZZ' WHERE Descrizione = 'M01%1'"},
        {"a row added with a freed lower Id", "DELETE FROM Voci WHERE ID = 1%1",
         "INSERT INTO Voci (ID, Codice, Descrizione, Numero) VALUES (1%1, 'M', 'M0000a', 1)"},
    };
    int lettura = 0;
    for (const bool dopoIlTotale : {false, true}) {
        const QString numero = dopoIlTotale ? "11" : "10";
        for (const auto& [nome, prima, scrittura] : casi) {
            SCOPED_TRACE(std::string(nome) + (dopoIlTotale ? ", after the total" : ", while the Ids are read"));
            if (*prima)
                m_altra.execute(QString::fromUtf8(prima).arg(numero));
            // A query of its own, not read yet; both of its ends shown, as the grid does at the top
            // and after End.
            m_dati.setRecordSource(QString(kSql).replace("Numero > 0", QStringLiteral("Numero > %1").arg(-++lettura)));
            const std::set<int> letti = IdInTabella();
            m_dati.Refresh();
            ASSERT_TRUE(m_dati.ConteggioInCorso());
            m_dati.Valore(0, "Descrizione");
            m_dati.MoveLast();
            m_dati.ValoreCorrente("Descrizione");
            if (dopoIlTotale)
                m_dati.RecordCount();
            ASSERT_EQ(m_altra.execute(QString::fromUtf8(scrittura).arg(numero)), 1);
            const std::set<int> scritti = IdInTabella();
            std::set<int> presenti;
            std::set_intersection(letti.begin(), letti.end(), scritti.begin(), scritti.end(),
                                  std::inserter(presenti, presenti.end()));
            std::set<int> possibili = letti;
            possibili.insert(scritti.begin(), scritti.end());
            OgniRigaUnaVolta(presenti, &possibili);
            m_dati.Refresh();
            EXPECT_EQ(m_dati.RecordCount(), int(scritti.size())) << "the reread takes the writes";
        }
    }
}

TEST_F(ProvaConteggio, TenWorkstationsWritingAtOnceLeaveEachRowShownOnce)
{
    std::vector<std::unique_ptr<QProcess>> altre;
    for (int i = 0; i < 10; ++i) {
        auto& altra = altre.emplace_back(std::make_unique<QProcess>());
        altra->start(QStringLiteral(POSTAZIONE_ELENCO),
                     {m_database + ".mdb", "QO-Pelvora", QString::number(i + 1), QString::number(kRighe)});
    }
    for (auto& altra : altre)
        ASSERT_TRUE(AttendiRiga(*altra, "pronta")) << altra->readAllStandardError().toStdString();
    const auto ultimoId = [&] { return db::Recordset::open(m_altra, "SELECT Max(ID) FROM Voci").value(0).toInt(); };
    const int primoId = ultimoId();
    std::set<int> prime;
    for (int id = 1; id <= kRighe; ++id)
        prime.insert(id);
    // At least seven full reads, and until the others have written meanwhile.
    for (int lettura = 1; lettura <= 7 || ultimoId() < primoId + 20; ++lettura) {
        SCOPED_TRACE(lettura);
        m_dati.setRecordSource(QStringLiteral("SELECT ID AS Id, Descrizione FROM Voci WHERE Numero > %1 "
                                              "ORDER BY Descrizione")
                                   .arg(-lettura));
        m_dati.Refresh();
        m_dati.MoveLast();
        m_dati.ValoreCorrente("Descrizione");
        // The first entries are never removed: each of them is shown.
        OgniRigaUnaVolta(prime);
    }
    for (auto& altra : altre) {
        altra->kill();
        altra->waitForFinished(-1);
    }
}

// A list whose Id is null on some rows shows them too, in their place, from either end.
TEST_F(ProvaConteggio, RowsWhoseIdIsNullAreShown)
{
    for (const char* sql : {"SELECT IIf(Numero > 20, ID, Null) AS Id, Descrizione FROM Voci WHERE Numero < 60 "
                            "ORDER BY Descrizione",
                            "SELECT IIf(Numero Mod 7 = 0, Null, ID) AS Id, Descrizione FROM Voci ORDER BY Descrizione"}) {
        SCOPED_TRACE(sql);
        QStringList attese;
        for (db::Recordset righe = db::Recordset::open(m_altra, sql); !righe.isEOF(); righe.moveNext())
            attese << righe.value(1).toString();
        m_dati.setRecordSource(sql);
        m_dati.Refresh();
        m_dati.MoveLast();
        EXPECT_EQ(m_dati.ValoreCorrente("Descrizione").toString(), attese.last());
        ASSERT_EQ(m_dati.RecordCount(), attese.size());
        QStringList mostrate;
        for (int riga = 0; riga < m_dati.rowCount(); ++riga)
            mostrate << m_dati.Valore(riga, "Descrizione").toString();
        EXPECT_EQ(mostrate, attese);
    }
}
