/*
 * Checks the recordset layer against a register table built from a declared TableDef: reading,
 * moving, finding, adding, editing and deleting rows, and the field descriptions it reports.
 * protocollo() gives the declaration. SetUp creates the table through Schema and fills four rows,
 * and numberedRows swaps them for a long run when a test needs many rows. Recordsets are opened on
 * m_connection. Some tests open a second connection to the same file to show three things: an open
 * recordset does not block its writes, it gets different auto-numbers, and a field it adds does
 * not shift writes.
 */
#include "db_fixture.h"

namespace {

using db::FieldType;

// The archive's register table as the structure builder declares it, in short.
db::TableDef protocollo()
{
    // The tests rely on this declaration. Sigla must be given and not empty, and Estensione holds
    // 5 characters. IDConfigurazione and Entrata take the defaults 0 and false. ID is the
    // auto-number, and idxNumeroDuplicato is unique over Numero and Duplicato.
    return {"Protocollo",
            {
                {"ID", FieldType::Long, 0, false, true, true, {}, {}},
                {"IDConfigurazione", FieldType::Long, 0, true, true, false, 0, "ID Configurazione"},
                {"Data", FieldType::Date, 0, false, true, false, {}, "Data"},
                {"Numero", FieldType::Long, 0, false, true, false, 0, "Numero"},
                {"Entrata", FieldType::Boolean, 0, false, true, false, false, "Entrata"},
                {"Oggetto", FieldType::Text, 255, false, true, false, {}, "Oggetto"},
                {"Estensione", FieldType::Text, 5, false, true, false, {}, "Estensione"},
                {"Note", FieldType::Memo, 0, false, true, false, {}, "Note"},
                {"Duplicato", FieldType::Text, 2, false, true, false, {}, "Permette 2 o più numeri uguali"},
                {"Sigla", FieldType::Text, 10, true, false, false, {}, "Sigla"},
            },
            {{"idxID", {"ID"}, true, true}, {"idxNumeroDuplicato", {"Numero", "Duplicato"}, false, true}}};
}

class RecordsetTest : public DbTest {
protected:
    void SetUp() override
    {
        m_connection = create();
        db::Schema(m_connection).createTable(protocollo());
        // Every insert fills Sigla, which the declaration refuses when missing or empty. The rows
        // get IDs 1 to 4 in this order.
        const QString entry = "INSERT INTO Protocollo (Numero, Duplicato, Oggetto, Sigla) VALUES (?, ?, ?, 'X')";
        m_connection.execute(entry, {12, "A", "Rossi"});
        m_connection.execute(entry, {13, "", "D'Amico"});
        m_connection.execute(entry, {14, "", QString::fromUtf8("Èrcole")});
        // Duplicato is 'A', '', '' and null for Numero 12 to 15, so later tests can tell null from
        // empty text.
        m_connection.execute(entry, {15, QVariant(), "Zanetti"});
    }
    // The register holding the numbers 1 to `count` alone.
    void numberedRows(int count)
    {
        // Afterwards Numero runs from 1 to count and sits at positions 1 to count once ordered by
        // Numero, which the position tests depend on. The inserts share one transaction, committed
        // after the loop.
        m_connection.execute("DELETE * FROM Protocollo");
        db::Transaction transaction(m_connection);
        for (int numero = 1; numero <= count; ++numero)
            m_connection.execute("INSERT INTO Protocollo (Numero, Sigla) VALUES (?, 'X')", {numero});
        transaction.commit();
    }
    db::Connection m_connection;
};

TEST_F(RecordsetTest, TooLongTextAndMissingRequiredValueAreRefusedEverywhere)
{
    // The limits hold for plain statements as for recordset updates: text too long, a missing
    // Sigla and an empty Sigla each raise their own error.
    EXPECT_EQ(errorNumberOf([&] { m_connection.execute("UPDATE Protocollo SET Estensione = 'abcdef'"); }),
              db::errc::FieldTooSmall);
    EXPECT_EQ(errorNumberOf([&] { m_connection.execute("INSERT INTO Protocollo (Numero) VALUES (20)"); }),
              db::errc::ValueRequired);
    EXPECT_EQ(errorNumberOf([&] { m_connection.execute("INSERT INTO Protocollo (Numero, Sigla) VALUES (20, '')"); }),
              db::errc::ZeroLengthNotAllowed);

    // WHERE ID=0 matches no row, giving an empty recordset to add to.
    auto recordset = db::Recordset::open(m_connection, "SELECT * FROM Protocollo WHERE ID=0");
    recordset.addNew();
    recordset.setValue("Numero", 20);
    // The update fails on the missing Sigla, but the pending row stays, so the next values are set
    // on it.
    EXPECT_EQ(errorNumberOf([&] { recordset.update(); }), db::errc::ValueRequired);
    recordset.setValue("Sigla", "X");
    recordset.setValue("Estensione", "abcdef");
    EXPECT_EQ(errorNumberOf([&] { recordset.update(); }), db::errc::FieldTooSmall);
    recordset.setValue("Estensione", QString::fromUtf8("àèìòù"));  // five characters, ten bytes
    recordset.update();
    // The length limit counts characters, not bytes, and the unset IDConfigurazione takes its
    // default 0.
    EXPECT_EQ(rowsOf(m_connection, "SELECT Estensione, IDConfigurazione FROM Protocollo WHERE Numero = 20"),
              QString::fromUtf8("àèìòù|0"));
}

TEST_F(RecordsetTest, AddNewGivesTheAutoNumberBeforeUpdateAndAPendingRowSurvivesAUniqueViolation)
{
    // The recordset works inside an explicit transaction, committed only after the recordset is
    // closed.
    m_connection.beginTrans();
    auto recordset = db::Recordset::open(m_connection, "SELECT * FROM Protocollo WHERE ID=0");
    EXPECT_TRUE(recordset.isEOF() && recordset.isBOF());
    recordset.addNew();
    const QVariant id = recordset.value("id");
    // addNew already gives the auto-number: 5, after the four rows of SetUp.
    EXPECT_EQ(id, QVariant(5));
    recordset.setValue("Numero", 12);
    recordset.setValue("Duplicato", "a");  // "A" is taken, whatever the case
    recordset.setValue("Sigla", "X");
    // The unique index on Numero and Duplicato ignores case, so (12, 'a') clashes with (12, 'A').
    // After the failed update the recordset is still editing the same new row, ID included.
    EXPECT_EQ(errorNumberOf([&] { recordset.update(); }), db::errc::UniqueViolation);
    EXPECT_TRUE(recordset.isEditing());
    recordset.setValue("Numero", 16);
    recordset.update();
    EXPECT_EQ(recordset.value("ID"), id);
    EXPECT_EQ(recordset.value("Numero"), QVariant(16));
    EXPECT_EQ(recordset.value("Entrata"), QVariant(false));  // the declared default
    recordset.close();
    m_connection.commitTrans();
    // Row 15 keeps its null Duplicato, and the new row keeps the ID 5 it got at addNew.
    EXPECT_EQ(rowsOf(m_connection, "SELECT ID, Numero, Duplicato FROM Protocollo WHERE Numero >= 15 ORDER BY Numero"),
              "4|15|<null>;5|16|a");

    // Another workstation's AddNew meanwhile takes the next number, not the same one.
    auto other = db::Connection::open(pathOf("Prova.mdb"), "chiave");
    auto first = db::Recordset::open(m_connection, "Protocollo");
    auto second = db::Recordset::open(other, "Protocollo");
    first.addNew();
    second.addNew();
    // Both addNew calls are pending at once, yet the numbers differ: each addNew takes the next
    // number even while the other connection holds one.
    EXPECT_EQ(first.value("ID"), QVariant(6));
    EXPECT_EQ(second.value("ID"), QVariant(7));
}

TEST_F(RecordsetTest, ValuesKeepNullApartFromEmptyTextAndEditsWriteBack)
{
    auto recordset = db::Recordset::open(m_connection, "SELECT * FROM Protocollo ORDER BY Numero");
    // find starts from the first row and stops on Numero 13.
    ASSERT_TRUE(recordset.find("Numero = 13"));
    // Empty text reads back as an empty, non-null string, while the unset date reads as null.
    EXPECT_EQ(recordset.value("Duplicato"), QVariant(QString("")));
    EXPECT_FALSE(recordset.value("Duplicato").isNull());
    EXPECT_TRUE(recordset.value("Data").isNull());
    recordset.setValue("Data", QDate(2024, 3, 1));
    recordset.setValue("Entrata", true);
    recordset.setValue("Note", QVariant());
    recordset.update();
    // A date written as a QDate reads back after update as a QDateTime at midnight.
    EXPECT_EQ(recordset.value("Data"), QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    EXPECT_EQ(rowsOf(m_connection, "SELECT Numero FROM Protocollo WHERE Entrata = True AND Data = DateValue('01/03/2024')"),
              "13");

    recordset.moveNext();
    // After deleteCurrent removes Numero 14, reading any value raises NoCurrentRecord until the
    // recordset moves; moveNext then lands on 15.
    recordset.deleteCurrent();
    EXPECT_EQ(errorNumberOf([&] { recordset.value("Numero"); }), db::errc::NoCurrentRecord);
    recordset.moveNext();
    EXPECT_EQ(recordset.value("Numero"), QVariant(15));
    EXPECT_EQ(rowsOf(m_connection, "SELECT Numero FROM Protocollo ORDER BY Numero"), "12;13;15");
    EXPECT_EQ(errorNumberOf([&] { recordset.value("Manca"); }), db::errc::ItemNotFound);
}

TEST_F(RecordsetTest, FieldsReportTheirJetTypeAndDefinedSize)
{
    auto recordset = db::Recordset::open(m_connection, "SELECT ID, Data, Entrata, Oggetto, Estensione, Note,"
                                                       " Numero * 2 AS Doppio FROM Protocollo");
    struct Expected {
        const char* name;
        FieldType type;
        int size;
    };
    // Defined sizes: Long 4, Date 8, Boolean 1, Text its declared length and Memo 0. The computed
    // Doppio is reported as a Long.
    const Expected expected[] = {{"ID", FieldType::Long, 4},         {"Data", FieldType::Date, 8},
                                 {"Entrata", FieldType::Boolean, 1}, {"Oggetto", FieldType::Text, 255},
                                 {"Estensione", FieldType::Text, 5}, {"Note", FieldType::Memo, 0},
                                 {"Doppio", FieldType::Long, 4}};
    ASSERT_EQ(recordset.fieldCount(), int(std::size(expected)));
    for (int i = 0; i < recordset.fieldCount(); ++i) {
        EXPECT_EQ(recordset.field(i).name, expected[i].name);
        EXPECT_EQ(recordset.field(i).type, expected[i].type) << expected[i].name;
        EXPECT_EQ(recordset.field(i).definedSize, expected[i].size) << expected[i].name;
    }
    // fieldIndex ignores case. Both the computed column and the auto-number field refuse writes.
    EXPECT_TRUE(recordset.field(0).autoIncrement);
    EXPECT_EQ(recordset.fieldIndex("oggetto"), 3);
    EXPECT_EQ(errorNumberOf([&] { recordset.setValue("Doppio", 1); }), db::errc::ReadOnly);
    EXPECT_EQ(errorNumberOf([&] { recordset.setValue("ID", 1); }), db::errc::ReadOnly);
}

TEST_F(RecordsetTest, FindTakesTheBrowseListCriteriaFromTheCurrentRow)
{
    struct Case {
        const char* criterion;
        const char* numero;  // of the row found, "" for none
    };
    // Worked: for Duplicato >= 'a', find passes 13 and 14, whose empty text sorts before 'a', and
    // stops at 12 with 'A'; the null of 15 matches nothing. Oggetto >= 'd''amico' finds 13 because
    // case is ignored, and a doubled quote inside the literal stands for one quote.
    const Case cases[] = {
        {"ID = 2", "13"},
        {"Numero >= 14", "14"},
        {"Numero >= 99", ""},
        {"Oggetto >= 'D''Amico'", "13"},
        {"Oggetto >= 'd''amico'", "13"},
        {"[Oggetto] >= 'E'", "14"},  // È sorts with E
        {"Oggetto >= 'S'", "15"},
        {"Oggetto = 'ercole'", ""},  // accents still count for equality
        {"Duplicato >= 'a'", "12"},
        {"oggetto >= 'Zz''z'", ""},
    };
    // In list order: D'Amico 13, Èrcole 14, Rossi 12, Zanetti 15.
    auto recordset = db::Recordset::open(m_connection, "SELECT * FROM Protocollo ORDER BY Oggetto");
    // Each find starts again from the first row, and a miss leaves the recordset at EOF.
    for (const auto& c : cases) {
        recordset.moveFirst();
        const bool found = recordset.find(c.criterion);
        EXPECT_EQ(found, *c.numero != 0) << c.criterion;
        EXPECT_EQ(found ? recordset.value("Numero").toString() : QString(), c.numero) << c.criterion;
        EXPECT_EQ(recordset.isEOF(), !found) << c.criterion;
    }

    // From the current row on: the row found first is not found again once passed.
    recordset.moveFirst();
    // The first find stops on 13, at the first row. After moveNext the second find starts at 14
    // and stops there, since the current row is checked first.
    ASSERT_TRUE(recordset.find("Numero >= 13"));
    recordset.moveNext();
    ASSERT_TRUE(recordset.find("Numero >= 13"));
    EXPECT_EQ(recordset.value("Numero"), QVariant(14));

    // Only one comparison of a field with a literal is accepted. A missing or unterminated value,
    // a lone name, an unknown operator or a second condition each raise InvalidArgument.
    for (const char* malformed : {"Numero >= ", "Numero >= 'x", "Numero", "Numero ~ 3", "Numero >= 3 OR 1 = 1"})
        EXPECT_EQ(errorNumberOf([&] { recordset.find(malformed); }), db::errc::InvalidArgument) << malformed;
    EXPECT_EQ(errorNumberOf([&] { recordset.find("Manca >= 3"); }), db::errc::ItemNotFound);
}

TEST_F(RecordsetTest, RowsAreReadAsTheyAreNeeded)
{
    numberedRows(5000);
    auto recordset = db::Recordset::open(m_connection, "SELECT Numero FROM Protocollo ORDER BY Numero");
    // Of the 5000 rows, fewer than 100 are held at open, and absolutePosition counts from 1.
    EXPECT_LT(recordset.fetchedCount(), 100);
    EXPECT_EQ(recordset.absolutePosition(), 1);

    // Find keeps none of the rows it passes.
    ASSERT_TRUE(recordset.find("Numero >= 2500"));
    // Row 2500 is reached with fewer than 100 rows held, so the rows find passes are dropped;
    // movePrevious still reaches 2499.
    EXPECT_EQ(recordset.absolutePosition(), 2500);
    EXPECT_LT(recordset.fetchedCount(), 100);
    recordset.movePrevious();
    EXPECT_EQ(recordset.value(0), QVariant(2499));

    // A recordset left open holds no lock: another connection can write meanwhile.
    auto other = db::Connection::open(pathOf("Prova.mdb"), "chiave");
    // With a zero busy timeout the update gets no time to wait, so its success shows the open
    // recordset blocks nothing.
    other.setBusyTimeout(0);
    EXPECT_EQ(other.execute("UPDATE Protocollo SET Oggetto = 'x' WHERE Numero = 1"), 1);

    recordset.setAbsolutePosition(4000);
    EXPECT_EQ(recordset.value(0), QVariant(4000));
    // recordCount reads through to the end, after which the recordset reports itself fully
    // fetched.
    EXPECT_EQ(recordset.recordCount(), 5000);
    EXPECT_TRUE(recordset.isFullyFetched());
    recordset.moveLast();
    EXPECT_EQ(recordset.value(0), QVariant(5000));
    recordset.moveNext();
    // Past the last row, EOF is set and absolutePosition is 0. Moving further raises
    // NoCurrentRecord, and movePrevious from the first row sets BOF.
    EXPECT_TRUE(recordset.isEOF());
    EXPECT_EQ(recordset.absolutePosition(), 0);
    EXPECT_EQ(errorNumberOf([&] { recordset.moveNext(); }), db::errc::NoCurrentRecord);
    recordset.moveFirst();
    recordset.movePrevious();
    EXPECT_TRUE(recordset.isBOF());
}

TEST_F(RecordsetTest, RowsFarFromThoseHeldAreReachedInAnyOrder)
{
    numberedRows(5000);
    auto recordset = db::Recordset::open(m_connection, "SELECT Numero, Numero * 2 AS Doppio FROM Protocollo ORDER BY Numero");
    // Positions jump far apart, then to near neighbours (2600 then 2599, 3000 then 2968 and 2969).
    // Each must give its own row, with the computed column matching.
    for (const int position : {4990, 10, 2600, 2599, 1, 5000, 3000, 2968, 2969}) {
        recordset.setAbsolutePosition(position);
        EXPECT_EQ(recordset.absolutePosition(), position);
        EXPECT_EQ(recordset.value(0), QVariant(position));
        EXPECT_EQ(recordset.value(1), QVariant(2 * position));
    }

    // Walking back from a far row, one row at a time, rereads the rows before it a few times only.
    recordset.setAbsolutePosition(4000);
    // Two hundred steps back from 4000 must load fewer than 1000 rows in all, so a step back may
    // not reread everything from the start.
    for (int numero = 3999; numero >= 3800; --numero) {
        recordset.movePrevious();
        ASSERT_EQ(recordset.value(0), QVariant(numero));
    }
    EXPECT_LT(recordset.fetchedCount(), 1000);

    recordset.moveFirst();
    EXPECT_EQ(recordset.value(0), QVariant(1));
    // A failed find leaves EOF set. moveLast and movePrevious still work afterwards, and
    // recordCount stays 5000.
    EXPECT_FALSE(recordset.find("Numero > 9000"));
    EXPECT_TRUE(recordset.isEOF());
    recordset.moveLast();
    EXPECT_EQ(recordset.value(0), QVariant(5000));
    recordset.movePrevious();
    EXPECT_EQ(recordset.value(0), QVariant(4999));
    EXPECT_EQ(recordset.recordCount(), 5000);
}

TEST_F(RecordsetTest, ARowFoundFarFromTheStartIsWrittenAndDeletedInPlace)
{
    numberedRows(3000);
    auto recordset = db::Recordset::open(m_connection, "SELECT * FROM Protocollo ORDER BY Numero");
    ASSERT_TRUE(recordset.find("Numero = 2000"));
    // Row 2000, far from the rows read at open, is changed in place by update.
    recordset.setValue("Oggetto", "modificato");
    recordset.update();
    EXPECT_EQ(recordset.value("Oggetto"), QVariant("modificato"));
    EXPECT_EQ(rowsOf(m_connection, "SELECT Numero FROM Protocollo WHERE Oggetto = 'modificato'"), "2000");

    // Once 2000 is deleted its neighbours close up: moveNext gives 2001, movePrevious gives 1999
    // at position 1999, and the table holds 2999 rows.
    recordset.deleteCurrent();
    recordset.moveNext();
    EXPECT_EQ(recordset.value("Numero"), QVariant(2001));
    recordset.movePrevious();
    EXPECT_EQ(recordset.value("Numero"), QVariant(1999));
    EXPECT_EQ(recordset.absolutePosition(), 1999);
    EXPECT_EQ(rowsOf(m_connection, "SELECT Count(*) FROM Protocollo"), "2999");
}

TEST_F(RecordsetTest, AFieldAddedMeanwhileElsewhereDoesNotMisdirectWrites)
{
    // Sixty more rows make 64, enough that the recordset is not fully fetched at open, so later
    // rows are read after the field is added.
    for (int numero = 100; numero < 160; ++numero)
        m_connection.execute("INSERT INTO Protocollo (Numero, Sigla) VALUES (?, 'X')", {numero});
    auto recordset = db::Recordset::open(m_connection, "SELECT * FROM Protocollo ORDER BY Numero");
    ASSERT_FALSE(recordset.isFullyFetched());

    auto other = db::Connection::open(pathOf("Prova.mdb"), "chiave");
    // A second connection adds a Boolean field while the recordset is open.
    db::Schema(other).addField("Protocollo", {"Riservato", FieldType::Boolean, 0, false, true, false, false, {}});

    ASSERT_TRUE(recordset.find("Numero = 150"));
    recordset.setValue("Oggetto", "modificato");
    recordset.update();
    // The write lands on Oggetto of row 150, and the recordset keeps the ten fields it opened
    // with.
    EXPECT_EQ(rowsOf(m_connection, "SELECT Numero FROM Protocollo WHERE Oggetto = 'modificato'"), "150");
    EXPECT_EQ(recordset.fieldCount(), int(protocollo().fields.size()));
}

TEST_F(RecordsetTest, OnlyRecordsetsOnOneTableCanWrite)
{
    // Two aliases of one table form a join, which cannot write, so addNew and setValue raise
    // ReadOnly. A recordset opened on the table name alone can write and covers all four rows.
    auto joined = db::Recordset::open(m_connection, "SELECT P.Numero FROM Protocollo AS P, Protocollo AS Q");
    EXPECT_FALSE(joined.isUpdatable());
    EXPECT_EQ(errorNumberOf([&] { joined.addNew(); }), db::errc::ReadOnly);
    EXPECT_EQ(errorNumberOf([&] { joined.setValue("Numero", 1); }), db::errc::ReadOnly);
    auto byTable = db::Recordset::open(m_connection, "Protocollo");
    EXPECT_TRUE(byTable.isUpdatable());
    EXPECT_EQ(byTable.recordCount(), 4);
}

} // namespace
