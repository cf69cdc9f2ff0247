/*
 * Runs statements written in the dialect against a small archive and checks that each gives the
 * expected rows, or raises the expected error. SetUp creates four tables on the connection, fills
 * Indirizzi, Chiavi and ChiaviLink with literal statements, and adds the Protocollo entries
 * through one parameterised insert, so every test starts from the same three entries. Each TEST_F
 * then does one of three things: it loops over pairs of a statement and its expected rows through
 * rowsOf, checks the changed-row counts that execute returns, or checks the error numbers caught
 * by errorNumberOf. Expected rows join rows with ';' and columns with '|', and show a null as
 * '<null>'.
 */
#include "db_fixture.h"

namespace {

// A small archive: three entries, two correspondents, three search keys and their links.
class JetDialectTest : public DbTest {
protected:
    void SetUp() override
    {
        // The connection returned by create() is kept in m_connection, which every statement below
        // and every test uses.
        m_connection = create();
        // Keys 3, 7 and 9 get explicit IDs so the links can name them: entry 1 links to keys 3 and
        // 7, entry 2 to key 3 alone, and key 9 to nothing. The doubled quote in 'D''Amico' stores
        // one apostrophe, and '  Bianchi ' keeps its spaces for the Trim case.
        for (const char* sql : {
                 "CREATE TABLE Indirizzi (ID COUNTER PRIMARY KEY, DescrizioneUtente TEXT(50))",
                 "CREATE TABLE Protocollo (ID COUNTER PRIMARY KEY, Numero LONG, Duplicato TEXT(2), Entrata BIT,"
                 " Data DATETIME, Oggetto TEXT(255), IDIndirizzo LONG)",
                 "CREATE TABLE Chiavi (ID COUNTER PRIMARY KEY, Descrizione TEXT(20))",
                 "CREATE TABLE ChiaviLink (ID COUNTER PRIMARY KEY, IDChiave LONG, IDProtocollo LONG, FlagElimina BIT)",
                 "INSERT INTO Indirizzi (ID, DescrizioneUtente) VALUES (1, 'Rossi')",
                 "INSERT INTO Indirizzi (ID, DescrizioneUtente) VALUES (2, 'D''Amico')",
                 "INSERT INTO Indirizzi (ID, DescrizioneUtente) VALUES (3, '  Bianchi ')",
                 "INSERT INTO Chiavi (ID, Descrizione) VALUES (3, 'alfa')",
                 "INSERT INTO Chiavi (ID, Descrizione) VALUES (7, 'beta')",
                 "INSERT INTO Chiavi (ID, Descrizione) VALUES (9, 'gamma')",
                 "INSERT INTO ChiaviLink (IDChiave, IDProtocollo, FlagElimina) VALUES (3, 1, False)",
                 "INSERT INTO ChiaviLink (IDChiave, IDProtocollo, FlagElimina) VALUES (7, 1, False)",
                 "INSERT INTO ChiaviLink (IDChiave, IDProtocollo, FlagElimina) VALUES (3, 2, False)",
             })
            m_connection.execute(sql);
        // Placeholders let the dates and the nulls arrive as typed values. The counter IDs come
        // out 1, 2 and 3 in insert order, and the expected rows below rely on that.
        const QString entry = "INSERT INTO Protocollo (Numero, Duplicato, Entrata, Data, Oggetto, IDIndirizzo)"
                              " VALUES (?, ?, ?, ?, ?, ?)";
        m_connection.execute(entry, {1, "", true, QDate(2024, 1, 5), "Fattura luglio", 1});
        m_connection.execute(entry, {2, "", false, QDate(2024, 12, 31), "Richiesta ÈSAME", 2});
        // Entry 3 has a time of day, no Oggetto and no correspondent. It shares Numero 2 with
        // entry 2 and differs only by Duplicato 'A'.
        m_connection.execute(entry, {2, "A", true, QDateTime(QDate(2025, 1, 1), QTime(9, 30)), QVariant(), QVariant()});
    }

    db::Connection m_connection;
};

// One statement and the rows it must give, in rowsOf's format.
struct DialectCase {
    const char* jet;
    const char* rows;
};

TEST_F(JetDialectTest, StatementsGiveTheRowsJetGives)
{
    // Worked cases: ordering by Numero, then Duplicato, descending puts entry 3 (2, 'A') before
    // entry 2 (2, ''). Abs(Numero = 2) gives 0;1;1 because a true comparison is -1. The joined
    // list shows entry 1 once despite its two links, as DISTINCT folds them, so COUNT(*) is 3.
    // Instr(Oggetto,'èsame') is 11 in 'Richiesta ÈSAME'. Instr from position 4 finds no 'r', as
    // the capital R is at 1. Entry 2, stored at midnight, passes Data <= DateValue('31/12/2024').
    const DialectCase cases[] = {
        // TOP n, ORDER BY ... DESC
        {"SELECT TOP 1 Data, Numero FROM Protocollo ORDER BY Numero DESC, Duplicato DESC", "2025-01-01 09:30:00|2"},
        {"SELECT TOP 2 Numero, Duplicato FROM Protocollo ORDER BY Numero DESC, Duplicato DESC", "2|A;2|"},
        {"SELECT Numero FROM (SELECT TOP 1 Numero FROM Protocollo ORDER BY Numero) ORDER BY Numero", "1"},
        // True / False and Booleans stored as -1 / 0
        {"SELECT ID FROM Protocollo WHERE Entrata ORDER BY ID", "1;3"},
        {"SELECT ID FROM Protocollo WHERE NOT Entrata", "2"},
        {"SELECT ID FROM Protocollo WHERE Entrata = False", "2"},
        {"SELECT ID FROM Protocollo WHERE Entrata = TRUE AND TRUE ORDER BY ID", "1;3"},
        {"SELECT Abs(Numero = 2) FROM Protocollo ORDER BY ID", "0;1;1"},
        // IIf, and the register's list query with its parenthesised LEFT JOIN chain
        {"SELECT DISTINCT Protocollo.ID, IIF(Entrata = TRUE,'E','U') AS Verso, DescrizioneUtente FROM (Protocollo"
         "  LEFT JOIN Indirizzi On Protocollo.IdIndirizzo=Indirizzi.Id) LEFT JOIN ChiaviLink ON"
         " ChiaviLink.IDProtocollo=Protocollo.Id WHERE TRUE ORDER BY Protocollo.ID",
         "1|E|Rossi;2|U|D'Amico;3|E|<null>"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT Protocollo.* , IIF(Entrata = TRUE,'E','U') AS Verso,"
         " DescrizioneUtente FROM (Protocollo  LEFT JOIN Indirizzi On Protocollo.IdIndirizzo=Indirizzi.Id) LEFT JOIN"
         " ChiaviLink ON ChiaviLink.IDProtocollo=Protocollo.Id WHERE TRUE)",
         "3"},
        {"SELECT Chiavi.Descrizione FROM (Chiavi LEFT JOIN  ChiaviLink ON ChiaviLink.IDChiave=Chiavi.Id)  WHERE"
         " IDProtocollo=1 ORDER BY Chiavi.Descrizione",
         "alfa;beta"},
        {"SELECT Chiavi.*, ChiaviLink.ID AS IDChiaveLink FROM ChiaviLink LEFT JOIN Chiavi ON"
         " Chiavi.Id=ChiaviLink.IDChiave WHERE IDProtocollo=2",
         "3|alfa|3"},
        // Instr without regard to case, also for accented capitals
        {"SELECT ID FROM Protocollo WHERE Instr(Oggetto,'FATTURA')", "1"},
        {"SELECT Instr(Oggetto,'èsame'), Instr(Oggetto, 'assente'), Instr(4, Oggetto, 'r') FROM Protocollo WHERE ID=2",
         "11|0|0"},
        {"SELECT ID FROM Protocollo WHERE Instr(Oggetto,'luglio') AND Numero = 1", "1"},
        // IsNull, Trim, Left
        {"SELECT ID FROM Protocollo WHERE IsNull(Oggetto)", "3"},
        {"SELECT ID FROM Protocollo WHERE NOT IsNull(IDIndirizzo) ORDER BY ID", "1;2"},
        {"SELECT ID FROM Indirizzi WHERE Trim(DescrizioneUtente)='BIANCHI'", "3"},
        {"SELECT Left(Oggetto, 7) FROM Protocollo WHERE LEFT(Oggetto,7) = 'fattura'", "Fattura"},
        // DateValue in both forms the program writes; a date alone is its midnight
        {"SELECT ID FROM Protocollo WHERE Data >= DateValue('05/01/2024') AND Data <= DateValue('31 dic 2024')"
         " ORDER BY ID",
         "1;2"},
        {"SELECT ID FROM Protocollo WHERE Data <= DateValue('31/12/2024') ORDER BY ID", "1;2"},
        {"SELECT ID FROM Protocollo WHERE Data = DateValue('05 gen 2024')", "1"},
        {"SELECT ID FROM Protocollo WHERE Data >= DateValue('1 gennaio 2025')", "3"},
        // brackets, also around numbers; double-quoted texts; DISTINCT
        {"SELECT [3] FROM (SELECT [Numero] AS [3] FROM [Protocollo]) WHERE [3] = 1", "1"},
        {"SELECT ID FROM Chiavi WHERE Descrizione = \"ALFA\"", "3"},
        {"SELECT DISTINCT Numero FROM Protocollo ORDER BY Numero", "1;2"},
        {"SELECT Descrizione FROM Chiavi WHERE  ID= 3 OR ID= 7 ORDER BY ID", "alfa;beta"},
    };
    // Every case runs even after a failure, and the statement is printed beside any mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(rowsOf(m_connection, c.jet), c.rows) << c.jet;
}

TEST_F(JetDialectTest, SlashDividesAsFloatingPointEvenBetweenWholeNumbers)
{
    // Worked: ID / 2 for ID 3 gives 1.5, not the 1 of whole-number division, and a null operand
    // gives a null. ORDER BY ID / 2 DESC sorts 1.5, 1, 0.5, hence IDs 3;2;1. For ID 1, 1 + ID / 2
    // * 3 is 1 + 0.5 * 3 = 2.5. For ID 2, 12 / ID / 4 is taken left to right: 6 / 4 = 1.5.
    const DialectCase cases[] = {
        {"SELECT ID / 2 FROM Protocollo WHERE ID = 3", "1.5"},
        {"SELECT ID / 3, 7 / 2, 1 / 4 FROM Protocollo WHERE ID = 3", "1|3.5|0.25"},
        {"SELECT ID / 0.5, 2.5 / ID FROM Protocollo WHERE ID = 2", "4|1.25"},
        {"SELECT IDIndirizzo / 2 FROM Protocollo WHERE ID = 3", "<null>"},
        {"SELECT ID FROM Protocollo WHERE ID / 2 > 1", "3"},
        {"SELECT ID FROM Protocollo WHERE Numero / 4 = 0.5 ORDER BY ID", "2;3"},
        {"SELECT ID FROM Protocollo ORDER BY ID / 2 DESC, ID", "3;2;1"},
        // each "/" takes all that is multiplied or divided before it, and no more
        {"SELECT (ID + 1) / 2, ID / (ID + 1), 1 + ID / 2 * 3, ID * 3 / 2 FROM Protocollo WHERE ID = 1",
         "1|0.5|2.5|1.5"},
        {"SELECT 12 / ID / 4, -ID / 4, IIf(ID / 4 > 0, 'più', 'zero') FROM Protocollo WHERE ID = 2",
         "1.5|-0.5|più"},
        // a "/" within a text or a bracketed name is no division
        {"SELECT 'a / b', [Numero/2] FROM (SELECT Numero AS [Numero/2] FROM Protocollo) WHERE [Numero/2] = 1",
         "a / b|1"},
    };
    // fromUtf8 is needed because one expected row holds 'più'.
    for (const auto& c : cases)
        EXPECT_EQ(rowsOf(m_connection, c.jet), QString::fromUtf8(c.rows)) << c.jet;
}

// "*" and "/" bind more tightly than Mod, which binds more tightly than "+" and "-".
TEST_F(JetDialectTest, ModTakesWholeProductsAndQuotientsAsItsOperands)
{
    // Worked: 7 Mod 4 / 2 is 7 Mod 2 = 1, 7 Mod 4 * 2 is 7 Mod 8 = 7, 2 * 7 Mod 4 is 14 Mod 4 = 2,
    // and 1 + 7 Mod 4 * 2 is 1 + 7 = 8. In the WHERE cases, 5 Mod ID * 2 is 5 Mod 2 = 1 and 5 Mod
    // 4 = 1 for IDs 1 and 2, but 5 Mod 6 = 5 for ID 3. Numero Mod 4 / 2 = 0 holds only for Numero
    // 2, which IDs 2 and 3 share.
    const DialectCase cases[] = {
        {"SELECT 7 Mod 4 / 2, 7 Mod 4 * 2, 2 * 7 Mod 4, 7 Mod 4 / 2 * 3", "1|7|2|1"},
        {"SELECT 1 + 7 Mod 4 * 2, 7 Mod 4 - 1, 7 Mod 4 Mod 2, -7 Mod -4 * 1", "8|2|1|-3"},
        {"SELECT 7 Mod (1 + 1) * 2, 7 Mod Abs(-2) * 2, (7 Mod 4) * 2", "3|3|6"},
        {"SELECT ID FROM Protocollo WHERE ID Mod 2 * 2 = ID ORDER BY ID", "1;2;3"},
        {"SELECT ID FROM Protocollo WHERE 5 Mod Protocollo.ID * 2 = 1 ORDER BY ID", "1;2"},
        {"SELECT ID FROM Protocollo WHERE Numero Mod 4 / 2 = 0 ORDER BY ID", "2;3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowsOf(m_connection, c.jet), QString::fromUtf8(c.rows)) << c.jet;
}

// Jet rounds each operand of Mod to a whole number first, a half to the even neighbour; the
// remainder takes the sign of the dividend.
TEST_F(JetDialectTest, ModRoundsItsOperandsToWholeNumbersAndRefusesADivisorOfZero)
{
    // Worked: 12.6 becomes 13, so 13 Mod 5 = 3. -7.6 becomes -8, so -8 Mod 3 = -2. 7 / 2 is 3.5,
    // rounded to 4, so 4 Mod 3 = 1. 2.5 rounds to 2 but 3.5 to 4. 7 Mod 2.5 and 7 Mod 1.5 both
    // divide by 2. The texts '7.6' and '3' are taken as numbers: 8 Mod 3 = 2. A null operand gives
    // a null, even beside a divisor of 0.
    const DialectCase cases[] = {
        {"SELECT 12.6 Mod 5, 10 Mod 3.6, -7.6 Mod 3, 7 / 2 Mod 3", "3|2|-2|1"},
        {"SELECT 2.5 Mod 10, 3.5 Mod 10, -2.5 Mod 10, 7 Mod 2.5, 7 Mod 1.5", "2|4|-2|1|1"},
        {"SELECT 7 Mod -3, -7 Mod 3, 0.4 Mod 3, '7.6' Mod '3'", "1|-1|0|2"},
        {"SELECT ID Mod 2, (ID + 0.5) Mod 2, ID * 0.6 Mod 2 FROM Protocollo WHERE ID = 3", "1|0|0"},
        {"SELECT IDIndirizzo Mod 2, 5 Mod IDIndirizzo, IDIndirizzo Mod 0 FROM Protocollo WHERE ID = 3",
         "<null>|<null>|<null>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowsOf(m_connection, c.jet), QString::fromUtf8(c.rows)) << c.jet;

    // Each statement reaches a zero divisor its own way: a literal 0, 0.5 rounded to the even 0,
    // and an expression that is 0 on every row.
    for (const char* sql : {"SELECT 5 Mod 0", "SELECT ID Mod 0.5 FROM Protocollo", "SELECT 5 Mod (ID - ID) FROM Protocollo"}) {
        SCOPED_TRACE(sql);
        // Reaching ADD_FAILURE means the statement returned rows instead of throwing. The caught
        // error must carry the dialect's own description text.
        try {
            rowsOf(m_connection, sql);
            ADD_FAILURE() << "a divisor of zero gave rows";
        } catch (const db::Error& error) {
            EXPECT_EQ(error.description(), "Divisione per zero");
        }
    }
}

TEST_F(JetDialectTest, DeleteStarAndBooleanUpdatesChangeTheRightRows)
{
    // execute returns how many rows a statement changed: first the two links of entry 1, then the
    // one link to key 7.
    EXPECT_EQ(m_connection.execute("UPDATE ChiaviLink SET FlagElimina=True WHERE IDProtocollo=1"), 2);
    EXPECT_EQ(m_connection.execute("UPDATE ChiaviLink SET FlagElimina=False WHERE IDChiave=7"), 1);
    // A SELECT run through execute reports 0, as it changes no row.
    EXPECT_EQ(m_connection.execute("SELECT * FROM ChiaviLink"), 0);
    // Only link (3, 1) is still flagged here, so link (7, 1), unflagged above, survives the DELETE
    // *.
    EXPECT_EQ(m_connection.execute("DELETE * FROM ChiaviLink WHERE IDProtocollo=1 AND FlagElimina=True"), 1);
    EXPECT_EQ(rowsOf(m_connection, "SELECT IDChiave, IDProtocollo FROM ChiaviLink ORDER BY ID"), "7|1;3|2");
    EXPECT_EQ(m_connection.execute("DELETE * FROM Protocollo"), 3);
}

TEST_F(JetDialectTest, VersionTableStatementsRunAsWritten)
{
    // TEXT (20), with a space before the size, must be accepted as written.
    m_connection.execute("CREATE TABLE QOVersione (Versione TEXT (20))");
    EXPECT_EQ(rowsOf(m_connection, "SELECT COUNT( * ) AS nRecord from QOVersione"), "0");
    m_connection.execute("INSERT INTO  QOVersione (Versione) VALUES ('0.0.0')");
    m_connection.execute("UPDATE QOVersione SET Versione = '1.11.41'");
    EXPECT_EQ(rowsOf(m_connection, "SELECT COUNT( * ) AS nRecord from QOVersione"), "1");
    EXPECT_EQ(rowsOf(m_connection, "SELECT * FROM QOVersione"), "1.11.41");
    // Creating the table again raises ObjectExists. A 21-character text in the 20-character field
    // raises FieldTooSmall instead of being cut short.
    EXPECT_EQ(errorNumberOf([&] { m_connection.execute("CREATE TABLE QOVersione (Versione TEXT (20))"); }),
              db::errc::ObjectExists);
    EXPECT_EQ(errorNumberOf([&] { m_connection.execute("UPDATE QOVersione SET Versione = '123456789012345678901'"); }),
              db::errc::FieldTooSmall);
}

TEST_F(JetDialectTest, TextComparesAndSortsWithoutRegardToCaseAccentsBesideTheirLetter)
{
    // The set-up keys are removed so that only the six words below are sorted.
    m_connection.execute("DELETE * FROM Chiavi");
    for (const char* word : {"Zeta", "àlfa", "Alfa", "èco", "beta", "Alfb"})
        m_connection.execute("INSERT INTO Chiavi (Descrizione) VALUES (?)", {QString::fromUtf8(word)});
    // Accented words sort beside their letter, and after the unaccented word at a tie, so Alfa
    // comes before àlfa. Case alone does not move a word: Zeta still comes last.
    EXPECT_EQ(rowsOf(m_connection, "SELECT Descrizione FROM Chiavi ORDER BY Descrizione"),
              QString::fromUtf8("Alfa;àlfa;Alfb;beta;èco;Zeta"));
    // 'ÈCO' finds 'èco' because case is ignored, but 'ALFA' finds only 'Alfa', since the accent
    // still sets àlfa apart.
    EXPECT_EQ(rowsOf(m_connection, "SELECT Descrizione FROM Chiavi WHERE Descrizione = 'ÈCO'"), QString::fromUtf8("èco"));
    EXPECT_EQ(rowsOf(m_connection, "SELECT Descrizione FROM Chiavi WHERE Descrizione = 'ALFA'"), "Alfa");
    // Between 'ALFA' and 'BETA', both excluded, lie àlfa and Alfb, hence 2.
    EXPECT_EQ(rowsOf(m_connection, "SELECT COUNT(*) FROM Chiavi WHERE Descrizione > 'ALFA' AND Descrizione < 'BETA'"),
              "2");

    // With a unique index on Descrizione, 'ÈCO' counts as a duplicate of 'èco', so the index
    // compares the same way the WHERE clause does.
    db::Schema(m_connection).addIndex("Chiavi", {"idxDescrizione", {"Descrizione"}, false, true});
    EXPECT_EQ(errorNumberOf([&] { m_connection.execute("INSERT INTO Chiavi (Descrizione) VALUES ('ÈCO')"); }),
              db::errc::UniqueViolation);
}

TEST_F(JetDialectTest, ALiteralHoldsEveryCharacterNulIncluded)
{
    const QChar nul(0);
    m_connection.execute("CREATE TABLE Testi (ID COUNTER PRIMARY KEY, Testo TEXT(10))");
    // The texts get IDs 1 to 4: a NUL between a and b, a tab, the control character 1, and plain
    // ab. The literal "a\x01" "b" is split so the hex escape stops before the b.
    for (const QString& text : {QString("a") + nul + "b", QString("a\tb"), QString("a\x01" "b"), QString("ab")})
        m_connection.execute("INSERT INTO Testi (Testo) VALUES (?)", {text});
    // Each sought text is pasted between quotes into the statement, so the literal itself carries
    // the NUL or control character. The third case holds a doubled quote, read as one quote, so
    // NUL, quote, NUL matches no row.
    const struct {
        QString sought;
        const char* ids;
    } cases[] = {
        {QString("A") + nul + "B", "1"},
        {QString(nul), "1"},
        {QString(nul) + "''" + nul, ""},
        {"\t", "2"},
        {"\x01", "3"},
        {"\x02", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowsOf(m_connection, "SELECT ID FROM Testi WHERE Instr(Testo, '" + c.sought + "') ORDER BY ID"),
                  c.ids)
            << c.sought.toStdString();
    // A whole text compares as one, without regard to case.
    EXPECT_EQ(rowsOf(m_connection, QString("SELECT ID FROM Testi WHERE Testo = 'A") + nul + "B'"), "1");
}

TEST_F(JetDialectTest, MalformedDateIsAnErrorNotAnEmptyResult)
{
    // The 31st of February is no date, so DateValue raises a General error instead of matching
    // nothing.
    EXPECT_EQ(errorNumberOf([&] { rowsOf(m_connection, "SELECT ID FROM Protocollo WHERE Data = DateValue('31/02/2024')"); }),
              db::errc::General);
}

} // namespace
