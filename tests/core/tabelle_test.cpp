/*
 * Tests qoGestioneTabelle's registry of recordsets keyed by alias, over a database opened under
 * the key "dbProva". It covers opening, reusing and closing aliases, and the current alias and key
 * that empty arguments fall back to. It also covers transactions, ScriviRecord's pattern of adding
 * or changing a row, and the guards that close aliases and transactions. Further tests cover the
 * table-creation fallback set with ImpostaCreatoreTabella, plus stored queries and dropped tables.
 * The data holds Indirizzi rows 1 to 3 named "Nome 1" to "Nome 3".
 */
#include "database_fixture.h"

#include "core/messaggio.h"
#include "platform/db/schema.h"

namespace {

using namespace qoGestioneTabelle;

// Database key used by every call in these tests, either passed directly or picked up as the
// current key.
const QString kChiave = QStringLiteral("dbProva");

class TabelleTest : public DatabaseTest
{
protected:
    // Each test gets a freshly created Prova database opened under kChiave. A failed ASSERT here
    // stops the test before its body runs.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        creaDatabase(QStringLiteral("Prova"));
        ASSERT_TRUE(apri(QStringLiteral("Prova"), kChiave));
    }

    // Returns the names in ID order joined by ';', as in "Nome 1;Nome 2;Nome 3".
    static QString nomi() { return righe(kChiave, QStringLiteral("SELECT Nome FROM Indirizzi ORDER BY ID")); }
};

TEST_F(TabelleTest, AliasRules)
{
    const QString& configurazione = alias(QStringLiteral("TabConfigurazione"));
    ASSERT_TRUE(ApriTabella(kChiave, QStringLiteral("SELECT * FROM Indirizzi WHERE ID=2"), configurazione));
    // Open again without a close: the new text is never run, and the alias becomes current.
    const QString& altro = alias(QStringLiteral("rsAltro"));
    ASSERT_TRUE(ApriTabella(kChiave, QStringLiteral("SELECT * FROM Indirizzi"), altro));
    // The alias is found without regard to case, so this open succeeds even though the table is
    // missing. The spelling passed here becomes the current alias, and the recordset still holds
    // row 2.
    EXPECT_TRUE(ApriTabella(kChiave, QStringLiteral("SELECT * FROM Manca"), QStringLiteral("tabconfigurazione")));
    EXPECT_EQ(cTabellaCorrente(), QStringLiteral("tabconfigurazione"));
    EXPECT_EQ(colTabelle(configurazione).value(QStringLiteral("Nome")).toString(), QStringLiteral("Nome 2"));

    // No alias: the SQL text is the alias. A query without rows opens at its end.
    const QString& vuota = alias(QStringLiteral("SELECT * FROM Indirizzi WHERE ID=0"));
    ASSERT_TRUE(ApriTabella(kChiave, vuota));
    EXPECT_TRUE(TabellaAperta(vuota));
    EXPECT_TRUE(colTabelle(vuota).isEOF());
    // Opening an alias that is already open again returns true.
    EXPECT_TRUE(ApriTabella(kChiave, vuota));

    // A failed open registers nothing and keeps the current alias.
    EXPECT_FALSE(ApriTabella(kChiave, QStringLiteral("SELECT * FROM Manca"), QStringLiteral("rsManca")));
    EXPECT_FALSE(TabellaAperta(QStringLiteral("rsManca")));
    EXPECT_EQ(cTabellaCorrente(), vuota);
    // An unknown database key makes the open fail.
    EXPECT_FALSE(ApriTabella(QStringLiteral("dbNonAperto"), QStringLiteral("Indirizzi"), QStringLiteral("rsManca")));

    // Closing any alias empties the current one, so a step with an empty alias fails.
    ChiudiTabella(QStringLiteral("RSALTRO"));
    EXPECT_EQ(cTabellaCorrente(), QString());
    // With no current alias the update throws ItemNotFound. Closing an alias that is already
    // closed throws ItemNotFound as well.
    EXPECT_EQ(numeroErrore([] { AggiornaRecordTabella(); }), db::errc::ItemNotFound);
    EXPECT_EQ(numeroErrore([] { ChiudiTabella(QStringLiteral("rsAltro")); }), db::errc::ItemNotFound);
}

TEST_F(TabelleTest, EmptyArgumentsTakeTheCurrentAliasAndKeyIntoTheCallersVariable)
{
    const QString& indirizzi = alias(QStringLiteral("TabIndirizzi"));
    ASSERT_TRUE(ApriTabella(kChiave, QStringLiteral("SELECT * FROM Indirizzi WHERE ID=0"), indirizzi));
    QString chiave;
    // An empty variable is filled with the current key. NuovoRecordTabella fills its variable with
    // the current alias in the same way.
    IniziaTransazione(chiave);
    EXPECT_EQ(chiave, kChiave);
    QString tabella;
    NuovoRecordTabella(tabella);
    EXPECT_EQ(tabella, indirizzi);
    colTabelle(tabella).setValue(QStringLiteral("Nome"), QStringLiteral("Annullato"));
    AggiornaRecordTabella();
    ChiudiTabella(tabella);
    QString annulla;
    // The rollback discards the updated row. Afterwards there is no transaction left, so
    // committing throws NoTransaction.
    AnnullaTransazione(annulla);
    EXPECT_EQ(annulla, kChiave);
    EXPECT_EQ(nomi(), QStringLiteral("Nome 1;Nome 2;Nome 3"));
    EXPECT_EQ(numeroErrore([] { ConfermaTransazione(); }), db::errc::NoTransaction);
}

TEST_F(TabelleTest, WritePatternAddsAndChangesRowsAndRollsBackAFailedUpdate)
{
    const QString tab = QStringLiteral("TabIndirizzi");
    // ID 0 adds a row and returns its new ID, 4 here. A non-zero ID changes that row and returns
    // the same ID. Either way the alias is closed afterwards and no transaction is left open.
    const int nuovo = ScriviRecord(kChiave, QStringLiteral("Indirizzi"), 0, tab,
        [](db::Recordset& riga) { riga.setValue(QStringLiteral("Nome"), QStringLiteral("Quarto")); });
    EXPECT_EQ(nuovo, 4);
    EXPECT_EQ(ScriviRecord(kChiave, QStringLiteral("Indirizzi"), 2, tab,
                  [](db::Recordset& riga) { riga.setValue(QStringLiteral("Nome"), QStringLiteral("Secondo")); }),
        2);
    EXPECT_EQ(nomi(), QStringLiteral("Nome 1;Secondo;Nome 3;Quarto"));
    EXPECT_FALSE(TabellaAperta(tab));
    EXPECT_EQ(colDatabase(kChiave).transactionLevel(), 0);

    // A refused update (a name longer than its field, a missing one) leaves no row and no alias.
    for (const QVariant& nome : {QVariant(QStringLiteral("Un nome troppo lungo per il campo")), QVariant()}) {
        // A failed update throws db::Error. It still leaves the alias closed and the transaction
        // level at 0, so no half-written row remains.
        EXPECT_THROW(ScriviRecord(kChiave, QStringLiteral("Indirizzi"), 0, tab,
                         [&](db::Recordset& riga) { riga.setValue(QStringLiteral("Nome"), nome); }),
            db::Error);
        EXPECT_FALSE(TabellaAperta(tab));
        EXPECT_EQ(colDatabase(kChiave).transactionLevel(), 0);
    }
    // A row that is gone is not written as a new one.
    EXPECT_EQ(numeroErrore([&] { ScriviRecord(kChiave, QStringLiteral("Indirizzi"), 9, tab, [](db::Recordset&) {}); }),
        db::errc::NoCurrentRecord);

    // Inside the caller's transaction, which decides in the end.
    {
        // The guard is destroyed without a commit, and the row written inside it is gone
        // afterwards.
        GuardiaTransazione esterna(kChiave);
        ScriviRecord(kChiave, QStringLiteral("Indirizzi"), 0, tab,
            [](db::Recordset& riga) { riga.setValue(QStringLiteral("Nome"), QStringLiteral("Mai")); });
    }
    EXPECT_EQ(nomi(), QStringLiteral("Nome 1;Secondo;Nome 3;Quarto"));

    // An alias already open would give the rows of its own query.
    ASSERT_TRUE(ApriTabella(kChiave, QStringLiteral("Indirizzi"), alias(tab)));
    // ScriviRecord refuses an alias that is already open and throws std::logic_error.
    EXPECT_THROW(ScriviRecord(kChiave, QStringLiteral("Indirizzi"), 0, tab, [](db::Recordset&) {}), std::logic_error);
}

TEST_F(TabelleTest, TableGuardClosesTheAliasOnEveryPath)
{
    try {
        // The guard closes its alias when the exception leaves the block.
        GuardiaTabella tabella(QStringLiteral("rsElenco"));
        ASSERT_TRUE(ApriTabella(kChiave, QStringLiteral("Indirizzi"), tabella.alias()));
        throw std::runtime_error("interrotto");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(TabellaAperta(QStringLiteral("rsElenco")));
    // An alias that never opened is nothing to close.
    EXPECT_NO_THROW({ GuardiaTabella mai(QStringLiteral("rsMai")); });
}

// The table-creation fallback: the structure builder creates a missing table from its declarations.
class CreazioneTabellaTest : public TabelleTest
{
protected:
    void SetUp() override
    {
        TabelleTest::SetUp();
        // Each request is recorded as "file:table". The creator builds Chiavi whole, adds only the
        // Note field to Indirizzi, and throws ItemNotFound for any other table.
        ImpostaCreatoreTabella([this](db::Connection& connessione, const QString& tabella) {
            m_richieste << QFileInfo(connessione.path()).fileName() + QLatin1Char(':') + tabella;
            db::Schema schema(connessione);
            if (tabella.compare(QStringLiteral("Chiavi"), Qt::CaseInsensitive) == 0)
                schema.createTable({QStringLiteral("Chiavi"),
                    {{QStringLiteral("ID"), db::FieldType::Long, 0, false, true, true, {}, {}},
                        {QStringLiteral("Chiave"), db::FieldType::Text, 30, false, true, false, {}, {}}},
                    {}});
            else if (tabella == QStringLiteral("Indirizzi"))
                schema.addField(tabella, {QStringLiteral("Note"), db::FieldType::Text, 50, false, true, false, {}, {}});
            else
                throw db::Error(db::errc::ItemNotFound, "creazione", "tabella non dichiarata");
        });
    }

    QStringList m_richieste;
};

TEST_F(CreazioneTabellaTest, MissingTableIsBuiltFromTheDeclarations)
{
    qoSistema::RisposteMessaggio risposte;
    const int id = ScriviRecord(kChiave, QStringLiteral("Chiavi"), 0, QStringLiteral("TabChiavi"),
        [](db::Recordset& riga) { riga.setValue(QStringLiteral("Chiave"), QStringLiteral("urgente")); });
    // The missing table is requested once, then created, and the row is written into it as ID 1.
    EXPECT_EQ(id, 1);
    EXPECT_EQ(m_richieste, QStringList{QStringLiteral("Prova.mdb:Chiavi")});
    EXPECT_EQ(righe(kChiave, QStringLiteral("SELECT ID, Chiave FROM Chiavi")), QStringLiteral("1|urgente"));

    // The query is opened again, not the whole table: a row asked for by a field the builder has
    // just added is that row or none, never the table's first row.
    ASSERT_TRUE(ApriTabella(kChiave, QStringLiteral("SELECT * FROM [Indirizzi] WHERE Note='x'"), alias(QStringLiteral("rsNote")), true));
    // Indirizzi lacks Note, so the creator adds it and the same query runs again, matching no row.
    EXPECT_TRUE(colTabelle(QStringLiteral("rsNote")).isEOF());
    EXPECT_TRUE(risposte.mostrati().isEmpty());
}

TEST_F(CreazioneTabellaTest, FailedCreationIsReportedWithTheSqlText)
{
    qoSistema::RisposteMessaggio risposte;
    // The creator's exception makes the open fail without registering the alias. The message shows
    // the SQL text and "Errore <number> <description>", with code 0 and an empty title.
    EXPECT_FALSE(ApriTabella(kChiave, QStringLiteral("SELECT * FROM Ignota WHERE ID=0"), alias(QStringLiteral("rsIgnota")), true));
    EXPECT_FALSE(TabellaAperta(QStringLiteral("rsIgnota")));
    ImpostaCreatoreTabella({});
    // Once the creator is removed, a failure with the create flag is still reported. The recorded
    // requests stay at one.
    EXPECT_FALSE(ApriTabella(kChiave, QStringLiteral("Ignota"), {}, true));
    // Without the create flag nothing is shown.
    EXPECT_FALSE(ApriTabella(kChiave, QStringLiteral("Ignota")));

    ASSERT_EQ(risposte.mostrati().size(), 2);
    EXPECT_EQ(risposte.mostrati()[0].testo, QStringLiteral("Errore nella creazione della tabella 'SELECT * FROM Ignota WHERE ID=0'"
                                                           "\r\nErrore 3265 tabella non dichiarata"));
    EXPECT_EQ(risposte.mostrati()[0].codice, 0);
    EXPECT_EQ(risposte.mostrati()[0].titolo, QString());
    EXPECT_TRUE(risposte.mostrati()[1].testo.startsWith(QStringLiteral("Errore nella creazione della tabella 'Ignota'\r\nErrore 3265 ")));
    EXPECT_EQ(m_richieste, QStringList{QStringLiteral("Prova.mdb:Ignota")});
}

TEST_F(TabelleTest, StoredQueriesAndDroppedTables)
{
    // A second CreaVista with the same name replaces the query, so ID > 1 gives "Nome 2;Nome 3". A
    // crosstab query is accepted. Bad SQL and a missing file raise nothing, and the missing file
    // is not created.
    const QString percorso = file(QStringLiteral("Prova.mdb"));
    CreaVista(percorso, QStringLiteral("ElencoNomi"), QStringLiteral("SELECT Nome FROM Indirizzi WHERE ID < 3"));
    CreaVista(percorso, QStringLiteral("ElencoNomi"), QStringLiteral("SELECT Nome FROM Indirizzi WHERE ID > 1"));
    CreaVista(percorso, QStringLiteral("NomiPivot"),
        QStringLiteral("TRANSFORM Count(ID) SELECT Nome FROM Indirizzi GROUP BY Nome PIVOT ID"));
    CreaVista(percorso, QStringLiteral("Sbagliata"), QStringLiteral("SELECT FROM"));
    CreaVista(file(QStringLiteral("Manca.mdb")), QStringLiteral("ElencoNomi"), QStringLiteral("SELECT 1"));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Manca.mdb"))));

    // The database is closed and opened again under the same key before the views are read.
    ChiudiDatabase(kChiave);
    ASSERT_TRUE(apri(QStringLiteral("Prova"), kChiave));
    EXPECT_EQ(righe(kChiave, QStringLiteral("SELECT * FROM ElencoNomi ORDER BY Nome")), QStringLiteral("Nome 2;Nome 3"));
    // Each PIVOT value becomes a column named after an ID, and cells with no count come back
    // empty.
    EXPECT_EQ(righe(kChiave, QStringLiteral("SELECT Nome, [1], [3] FROM NomiPivot ORDER BY Nome")),
        QStringLiteral("Nome 1|1|;Nome 2||;Nome 3||1"));
    EXPECT_FALSE(ApriTabella(kChiave, QStringLiteral("Sbagliata")));

    ChiudiDatabase(kChiave);
    // Dropping a table that is already gone raises nothing.
    EliminaTabella(percorso, QStringLiteral("Indirizzi"));
    EliminaTabella(percorso, QStringLiteral("Indirizzi"));
    ASSERT_TRUE(apri(QStringLiteral("Prova"), kChiave));
    // After the drop, opening Indirizzi fails.
    EXPECT_FALSE(ApriTabella(kChiave, QStringLiteral("Indirizzi")));
}

} // namespace
