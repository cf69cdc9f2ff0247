/*
 * Checks schema changes and file compaction. It creates tables from TableDef declarations, adds
 * fields, indexes, relations and views, and reads the definitions back. It also copies the file
 * compacted, with its rows, definitions and key. SetUp creates Chiavi and ChiaviLink through
 * Schema and fills them with three keys and five links. keysToLinks gives the relation between the
 * two tables, which several tests add. The compaction tests close m_connection before copying,
 * then open the copy through a new connection.
 */
#include "db_fixture.h"

#include "platform/db/compaction.h"

namespace {

using db::FieldType;

db::TableDef keysTable()
{
    return {"Chiavi",
            {{"ID", FieldType::Long, 0, false, true, true, {}, {}},
             {"Descrizione", FieldType::Text, 20, false, true, false, {}, "Descrizione"}},
            {{"idxID", {"ID"}, true, true}}};
}

db::TableDef linksTable()
{
    return {"ChiaviLink",
            {{"ID", FieldType::Long, 0, false, true, true, {}, {}},
             {"IDChiave", FieldType::Long, 0, true, true, false, 0, "ID Voce Ricerca"},
             {"IDProtocollo", FieldType::Long, 0, true, true, false, 0, "ID Protocollo"},
             {"FlagElimina", FieldType::Boolean, 0, false, true, false, false, "Flag Elimina"}},
            {}};
}

class SchemaTest : public DbTest {
protected:
    void SetUp() override
    {
        m_connection = create();
        db::Schema schema(m_connection);
        schema.createTable(keysTable());
        schema.createTable(linksTable());
        // Key 3 links to entries 15, 40 and 41, key 7 to 15 and 40, and key 9 to none. The links
        // get IDs 1 to 5 in this order.
        for (const char* sql : {"INSERT INTO Chiavi (ID, Descrizione) VALUES (3, 'alfa')",
                                "INSERT INTO Chiavi (ID, Descrizione) VALUES (7, 'beta')",
                                "INSERT INTO Chiavi (ID, Descrizione) VALUES (9, 'gamma')",
                                "INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (3, 15)",
                                "INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (7, 15)",
                                "INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (3, 40)",
                                "INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (7, 40)",
                                "INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (3, 41)"})
            m_connection.execute(sql);
    }

    // Relation from Chiavi.ID to ChiaviLink.IDChiave. The tests below show deletes and key changes
    // in Chiavi carried over to the links.
    db::RelationDef keysToLinks() const { return {"relChiaviChiaviLink", "Chiavi", "ID", "ChiaviLink", "IDChiave", true, true}; }

    db::Connection m_connection;
};

TEST_F(SchemaTest, WhatIsDeclaredIsReadBack)
{
    db::Schema schema(m_connection);
    schema.addField("Chiavi", {"Peso", FieldType::Long, 0, false, true, false, 0, "Peso"});
    schema.addField("Chiavi", {"Nota", FieldType::Memo, 0, true, false, false, {}, "Nota"});
    schema.addIndex("Chiavi", {"idxDescrizione", {"Descrizione"}, false, true});
    schema.addIndex("ChiaviLink", {"idxDescrizione", {"IDChiave", "IDProtocollo"}, false, false});
    schema.addRelation(keysToLinks());

    // The expected definitions are the declarations plus what was added, in the order of addition.
    db::TableDef expected = keysTable();
    expected.fields.push_back({"Peso", FieldType::Long, 0, false, true, false, 0, "Peso"});
    expected.fields.push_back({"Nota", FieldType::Memo, 0, true, false, false, {}, "Nota"});
    expected.indexes.push_back({"idxDescrizione", {"Descrizione"}, false, true});
    // Table names are found without regard to case, and each table keeps its own index called
    // idxDescrizione.
    EXPECT_EQ(schema.table("chiavi"), expected);
    db::TableDef expectedLinks = linksTable();
    expectedLinks.indexes.push_back({"idxDescrizione", {"IDChiave", "IDProtocollo"}, false, false});
    EXPECT_EQ(schema.table("ChiaviLink"), expectedLinks);
    EXPECT_EQ(schema.tableNames(), QStringList({"Chiavi", "ChiaviLink"}));
    EXPECT_EQ(schema.relations(), std::vector<db::RelationDef>{keysToLinks()});
    EXPECT_FALSE(schema.table("Manca").has_value());

    // ObjectExists is raised for a relation added twice, for a field whose name differs only in
    // case, and for an index named IDXID beside idxID.
    EXPECT_EQ(errorNumberOf([&] { schema.addRelation(keysToLinks()); }), db::errc::ObjectExists);
    EXPECT_EQ(errorNumberOf([&] { schema.addField("Chiavi", {"peso", FieldType::Long, 0, false, true, false, {}, {}}); }), db::errc::ObjectExists);
    EXPECT_EQ(errorNumberOf([&] { schema.addIndex("Chiavi", {"IDXID", {"ID"}, true, true}); }), db::errc::ObjectExists);
}

TEST_F(SchemaTest, FieldsAddedToATableWithRowsFollowTheirDeclaration)
{
    db::Schema schema(m_connection);
    schema.addField("Chiavi", {"Codice", FieldType::Text, 3, false, true, false, {}, {}});
    // The new field reads as null in the existing rows, and its length of 3 is enforced on later
    // writes.
    EXPECT_EQ(rowsOf(m_connection, "SELECT * FROM Chiavi WHERE ID = 3"), "3|alfa|<null>");
    EXPECT_EQ(errorNumberOf([&] { m_connection.execute("UPDATE Chiavi SET Codice = 'abcd' WHERE ID = 3"); }),
              db::errc::FieldTooSmall);
    // A unique index over IDChiave cannot be built while keys 3 and 7 repeat, and the failed index
    // is not left behind.
    EXPECT_EQ(errorNumberOf([&] { schema.addIndex("ChiaviLink", {"idxIDChiave", {"IDChiave"}, false, true}); }),
              db::errc::UniqueViolation);
    EXPECT_FALSE(schema.table("ChiaviLink")->index("idxIDChiave"));
}

TEST_F(SchemaTest, RelationAddedToFilledTablesCascadesAndGuardsItsRows)
{
    db::Schema schema(m_connection);
    schema.addRelation(keysToLinks());

    // Deleting key 3 deletes its three links, leaving 7|15;7|40. Changing ID 7 to 8 then carries
    // the links along.
    EXPECT_EQ(m_connection.execute("DELETE * FROM Chiavi WHERE ID = 3"), 1);
    EXPECT_EQ(rowsOf(m_connection, "SELECT IDChiave, IDProtocollo FROM ChiaviLink ORDER BY ID"), "7|15;7|40");
    m_connection.execute("UPDATE Chiavi SET ID = 8 WHERE ID = 7");
    EXPECT_EQ(rowsOf(m_connection, "SELECT DISTINCT IDChiave FROM ChiaviLink"), "8");

    // A link to a missing key is refused on insert and on update alike.
    EXPECT_EQ(errorNumberOf([&] { m_connection.execute("INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (99, 1)"); }),
              db::errc::RelatedRecordRequired);
    EXPECT_EQ(errorNumberOf([&] { m_connection.execute("UPDATE ChiaviLink SET IDChiave = 99"); }),
              db::errc::RelatedRecordRequired);

    // Rows that already break a relation keep it from being added.
    db::TableDef entries{"Protocollo", {{"ID", FieldType::Long, 0, false, true, true, {}, {}}}, {}};
    schema.createTable(entries);
    // The links point to entries 15, 40 and 41, none of them in the new, empty Protocollo, so the
    // relation is refused and not recorded.
    EXPECT_EQ(errorNumberOf([&] {
                  schema.addRelation({"relProtocolloChiaviLink", "Protocollo", "ID", "ChiaviLink", "IDProtocollo", true, true});
              }),
              db::errc::RelatedRecordRequired);
    EXPECT_EQ(schema.relations().size(), 1u);

    // Dropping a table takes its relations along; the other table works on.
    schema.dropTable("Chiavi");
    EXPECT_TRUE(schema.relations().empty());
    // With Chiavi and its relation gone, a link to key 99 is accepted.
    EXPECT_EQ(m_connection.execute("INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (99, 1)"), 1);
}

TEST_F(SchemaTest, StoredCrosstabAnswersTheAllKeysQuery)
{
    // The crosstab counts links per entry, with one column per key ID: 3, 7 and 9. Key 9 has no
    // link, so the LEFT JOIN adds a row with a null IDProtocollo. An entry has every chosen key
    // when those keys' columns are not null: 15 and 40 have both 3 and 7, while 41 has only 3.
    const QString crosstab = "TRANSFORM Count(IDProtocollo) SELECT IDProtocollo FROM Chiavi LEFT JOIN ChiaviLink ON"
                             " ChiaviLink.IDChiave=Chiavi.Id GROUP BY IDProtocollo PIVOT Chiavi.Id";
    db::Schema schema(m_connection);
    schema.createView("ChiaviPivot", crosstab);
    EXPECT_EQ(rowsOf(m_connection, "SELECT * FROM ChiaviPivot ORDER BY IDProtocollo"),
              "<null>|<null>|<null>|<null>;15|1|1|<null>;40|1|1|<null>;41|1|<null>|<null>");
    EXPECT_EQ(rowsOf(m_connection, "SELECT IDProtocollo FROM ChiaviPivot WHERE NOT IsNull(IDProtocollo) AND "
                                   " NOT IsNull([3]) ORDER BY IDProtocollo"),
              "15;40;41");
    EXPECT_EQ(rowsOf(m_connection, "SELECT IDProtocollo FROM ChiaviPivot WHERE NOT IsNull(IDProtocollo) AND "
                                   " NOT IsNull([3]) AND NOT IsNull([7]) ORDER BY IDProtocollo"),
              "15;40");

    // Written again, the view has a column for a key added since.
    m_connection.execute("INSERT INTO Chiavi (ID, Descrizione) VALUES (12, 'delta')");
    m_connection.execute("INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (12, 40)");
    // The columns are fixed when the view is written, so key 12 gets a column only after
    // createView runs again under the same name.
    schema.createView("ChiaviPivot", crosstab);
    EXPECT_EQ(rowsOf(m_connection, "SELECT IDProtocollo FROM ChiaviPivot WHERE NOT IsNull(IDProtocollo) AND "
                                   " NOT IsNull([12])"),
              "40");
    EXPECT_EQ(schema.viewNames(), QStringList{"ChiaviPivot"});
    schema.dropView("ChiaviPivot");
    EXPECT_TRUE(schema.viewNames().isEmpty());
}

TEST_F(SchemaTest, CompactionKeepsEveryRowTheKeyAndTheDefinitions)
{
    // The relation is added and link 5 deleted before compaction, so the copy must keep both. The
    // connection is closed first.
    db::Schema(m_connection).addRelation(keysToLinks());
    m_connection.execute("DELETE * FROM ChiaviLink WHERE IDProtocollo = 41");
    m_connection.close();

    db::compactCopy(pathOf("Prova.mdb"), pathOf("Prova.mdb_"), "chiave");
    // A second copy onto the existing file is refused, and the copy does not open without the key.
    EXPECT_EQ(errorNumberOf([&] { db::compactCopy(pathOf("Prova.mdb"), pathOf("Prova.mdb_"), "chiave"); }),
              db::errc::ObjectExists);
    EXPECT_EQ(errorNumberOf([&] { db::Connection::open(pathOf("Prova.mdb_"), ""); }), db::errc::NotValidPassword);
    db::compactInPlace(pathOf("Prova.mdb_"), "chiave");

    auto copy = db::Connection::open(pathOf("Prova.mdb_"), "chiave");
    // Link IDs survive unchanged, gap included, and the relation still cascades in the copy.
    EXPECT_EQ(rowsOf(copy, "SELECT ID, IDChiave, IDProtocollo FROM ChiaviLink ORDER BY ID"), "1|3|15;2|7|15;3|3|40;4|7|40");
    db::Schema schema(copy);
    EXPECT_EQ(schema.table("Chiavi"), keysTable());
    EXPECT_EQ(schema.relations(), std::vector<db::RelationDef>{keysToLinks()});
    EXPECT_EQ(copy.execute("DELETE * FROM Chiavi WHERE ID = 3"), 1);
    EXPECT_EQ(rowsOf(copy, "SELECT COUNT(*) FROM ChiaviLink"), "2");

    // The auto-number goes on after the highest number ever given, as before the copy.
    auto recordset = db::Recordset::open(copy, "ChiaviLink");
    recordset.addNew();
    // The result is 6, not 5: the number of the deleted link is not given again.
    EXPECT_EQ(recordset.value("ID"), QVariant(6));
}

TEST_F(SchemaTest, CopyUnderAnotherKeyOpensWithTheNewKeyOnly)
{
    m_connection.close();
    // The trailing argument gives the copy a new key, after which the old key is refused.
    db::compactCopy(pathOf("Prova.mdb"), pathOf("Nuova.mdb"), "chiave", QStringLiteral("nuova chiave"));
    EXPECT_EQ(errorNumberOf([&] { db::Connection::open(pathOf("Nuova.mdb"), "chiave"); }), db::errc::NotValidPassword);
    auto copy = db::Connection::open(pathOf("Nuova.mdb"), "nuova chiave");
    EXPECT_EQ(rowsOf(copy, "SELECT count(*) FROM ChiaviLink"), "5");
    EXPECT_EQ(db::Schema(copy).table("Chiavi"), keysTable());
}

} // namespace
