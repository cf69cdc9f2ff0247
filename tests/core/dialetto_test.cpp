/*
 * Runs statements in the archive's SQL dialect against an archive built by StrutturaProtocollo,
 * and checks what comes back, what is refused and what writes store. The fixture builds the
 * archive for ABC, opens it under path 4, and adds three Protocollo rows, two keys and three
 * links. tipizzate flattens a query into one text that shows each value's kind. errore turns a
 * db::Error into its description, so a test can look for the offending word in it. Every test
 * starts from this same archive.
 */
#include "strutture_fixture.h"

#include "core/dichiarazioni.h"
#include "platform/db/error.h"
#include "platform/db/schema.h"

namespace {

using namespace mStruttureMDB;

// An archive made by the structure builder with three entries, two search keys and their links.
class Dialetto : public StruttureTest
{
protected:
    void SetUp() override
    {
        StruttureTest::SetUp();
        // The same call on an existing archive adds what that archive lacks, as the index test at
        // the end shows.
        ASSERT_TRUE(StrutturaProtocollo(QStringLiteral("ABC"), true));
        m_db = apri(qoSistema::Percorso(4) + QStringLiteral("ABC/Protocollo.mdb"));
        const QString voce = QStringLiteral("INSERT INTO Protocollo (IDConfigurazione, IDIndirizzo, IDClassificazione,"
                                            " Numero, Duplicato, Data, Oggetto) VALUES (1, 1, 1, ?, ?, ?, ?)");
        // Row 1 has no Duplicato and an accented capital in Oggetto, row 2 has the lowercase
        // "eta", and row 3 leaves Data and Oggetto Null. The LIKE, & and Null cases below depend
        // on these three rows.
        m_db.execute(voce, {1, QString(), QDate(2024, 1, 5), QStringLiteral("Èta della pietra")});
        m_db.execute(voce, {2, QStringLiteral("A"), QDate(2024, 12, 31), QStringLiteral("eta")});
        m_db.execute(voce, {3, QString(), QVariant(), QVariant()});
        // Key 3 links rows 1 and 2 and key 7 links only row 1, so a filter that needs both keys
        // keeps row 1 alone.
        for (const char* sql : {"INSERT INTO Chiavi (ID, Descrizione) VALUES (3, 'alfa')",
                 "INSERT INTO Chiavi (ID, Descrizione) VALUES (7, 'beta')",
                 "INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (3, 1)",
                 "INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (7, 1)",
                 "INSERT INTO ChiaviLink (IDChiave, IDProtocollo) VALUES (3, 2)"})
            m_db.execute(QString::fromUtf8(sql));
    }

    // The rows with each value's kind: "D:" a date, "N:" a number, "T:" a text, "-" Null.
    QString tipizzate(const QString& sql, const QVariantList& parametri = {})
    {
        // Rows are read one by one until EOF. Cells are joined with | and rows with ;, so an empty
        // result gives an empty text.
        auto recordset = db::Recordset::open(m_db, sql, parametri);
        QStringList righe;
        for (; !recordset.isEOF(); recordset.moveNext()) {
            QStringList celle;
            for (int i = 0; i < recordset.fieldCount(); ++i) {
                const QVariant valore = recordset.value(i);
                // Null is tested first. A date is written as date and time to the minute, and any
                // value that is neither a date nor a text counts as a number.
                if (valore.isNull())
                    celle << QStringLiteral("-");
                else if (valore.typeId() == QMetaType::QDateTime)
                    celle << QStringLiteral("D:") + valore.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
                else if (valore.typeId() == QMetaType::QString)
                    celle << QStringLiteral("T:") + valore.toString();
                else
                    celle << QStringLiteral("N:") + valore.toString();
            }
            righe << celle.join(u'|');
        }
        return righe.join(u';');
    }

    template <typename Lavoro>
    static QString errore(Lavoro lavoro)
    {
        // Returns the error's description, or an empty text when the work throws nothing, so a
        // contains() check on the result fails when nothing was refused.
        try {
            lavoro();
        } catch (const db::Error& e) {
            return QString::fromStdString(e.description());
        }
        return {};
    }

    db::Connection m_db;
};

TEST_F(Dialetto, StatementsGiveWhatJetGives)
{
    struct Caso {
        const char* sql;
        QVariantList parametri;
        const char* righe;
    };
    // The second case gives "N. 2" because Numero + 1 is computed before the join. The third
    // matches row ID 2 because = ignores case, so 'xeta' equals 'XETA'. The HAVING case keeps only
    // protocol 1, the one linked to both keys, and the last case skips row 3, whose Null date
    // passes no comparison.
    const Caso casi[] = {
        // & joins texts, Null taken as empty text; it binds less tightly than arithmetic
        {"SELECT Numero & '/' & Duplicato FROM Protocollo ORDER BY Numero", {}, "T:1/;T:2/A;T:3/"},
        {"SELECT 'N. ' & Numero + 1 AS Etichetta FROM Protocollo WHERE Numero = 1", {}, "T:N. 2"},
        {"SELECT ID FROM Protocollo WHERE 'x' & Oggetto = 'XETA'", {}, "N:2"},
        // LIKE folds the case of every letter; the wildcards are % and _
        {"SELECT Numero FROM Protocollo WHERE Oggetto LIKE 'èta%' ORDER BY Numero", {}, "N:1"},
        {"SELECT Numero FROM Protocollo WHERE Oggetto LIKE '_TA' OR Oggetto LIKE '%PIETRA'", {}, "N:1;N:2"},
        {"SELECT Numero FROM Protocollo WHERE Oggetto LIKE ?", {QStringLiteral("%DELLA%")}, "N:1"},
        // computed columns read as what they hold, whatever the first row
        {"SELECT Max(Data), Min(Numero) FROM Protocollo", {}, "D:2024-12-31 00:00|N:1"},
        {"SELECT DateValue('31/12/2024 10:30'), DateValue('1 gennaio 2025')", {}, "D:2024-12-31 00:00|D:2025-01-01 00:00"},
        {"SELECT IIf(Numero = 1, Null, Numero * 10) FROM Protocollo ORDER BY Numero", {}, "-;N:20;N:30"},
        // the filters the windows write
        {"SELECT Numero FROM Protocollo WHERE Protocollo.ID IN (SELECT IDProtocollo FROM ChiaviLink WHERE IDChiave IN "
         "(3, 7)) ORDER BY Numero",
            {}, "N:1;N:2"},
        {"SELECT Numero FROM Protocollo WHERE Protocollo.ID IN (SELECT IDProtocollo FROM ChiaviLink WHERE IDChiave IN "
         "(3, 7) GROUP BY IDProtocollo HAVING Count(DISTINCT IDChiave) = 2)",
            {}, "N:1"},
        {"SELECT Numero FROM Protocollo WHERE True AND Data >= ? ORDER BY Numero", {QDate(2024, 6, 1)}, "N:2"},
    };
    for (const auto& caso : casi)
        EXPECT_EQ(tipizzate(QString::fromUtf8(caso.sql), caso.parametri), QString::fromUtf8(caso.righe)) << caso.sql;
}

TEST_F(Dialetto, TextIntoADateFieldIsStoredAsADateOnEveryWritePath)
{
    m_db.execute(QStringLiteral("UPDATE Protocollo SET Data = '15/01/2024' WHERE Numero = 1"));
    m_db.execute(QStringLiteral("UPDATE Protocollo SET Oggetto = 'x', Data = ? WHERE Numero = ?"),
        {QStringLiteral("3 feb 2024 10:30"), 2});
    m_db.execute(QStringLiteral("INSERT INTO Protocollo (IDConfigurazione, IDIndirizzo, IDClassificazione, Numero, Data)"
                                " VALUES (1, 1, 1, 4, '2024-03-04')"));
    {
        auto riga = db::Recordset::open(m_db, QStringLiteral("SELECT * FROM Protocollo WHERE Numero = ?"), {3});
        // The recordset write path: "05/06/24" is read day first with a two-digit year, which
        // gives 2024-06-05.
        riga.setValue(QStringLiteral("Data"), QStringLiteral("05/06/24"));
        riga.update();
    }
    // Sorted by Data, the four rows come in calendar order from 15 January to 5 June, and the
    // 10:30 given with row 2 is kept.
    EXPECT_EQ(tipizzate(QStringLiteral("SELECT Numero, Data FROM Protocollo WHERE Data >= DateValue('15/01/2024')"
                                       " ORDER BY Data")),
        QStringLiteral("N:1|D:2024-01-15 00:00;N:2|D:2024-02-03 10:30;N:4|D:2024-03-04 00:00;N:3|D:2024-06-05 00:00"));

    const QString cattiva = QStringLiteral("31/02/2024");
    // An impossible date, whether literal or parameter, is refused with an error that names it.
    // The update has no WHERE, so an accepted value would have changed every row.
    EXPECT_TRUE(errore([&] { m_db.execute(QStringLiteral("UPDATE Protocollo SET Data = '31/02/2024'")); })
                    .contains(cattiva));
    EXPECT_TRUE(errore([&] { m_db.execute(QStringLiteral("UPDATE Protocollo SET Data = ?"), {cattiva}); })
                    .contains(cattiva));
    auto riga = db::Recordset::open(m_db, QStringLiteral("Protocollo"));
    // A recordset refuses the text at setValue itself, before any update.
    EXPECT_TRUE(errore([&] { riga.setValue(QStringLiteral("Data"), QStringLiteral("domani")); }).contains(u"domani"));
    // No row is left without a date: the refused writes changed nothing, and row 3 got its date
    // from the recordset write above.
    EXPECT_EQ(tipizzate(QStringLiteral("SELECT count(*) FROM Protocollo WHERE Data IS NULL")), QStringLiteral("N:0"));
}

TEST_F(Dialetto, ConstructsOutsideTheDialectAreRefusedByName)
{
    struct Caso {
        const char* sql;
        const char* nominato;
    };
    // Each construct must be refused by open and by execute alike, with an error that names it.
    const Caso casi[] = {
        {"SELECT Format(Data, 'yyyy') FROM Protocollo", "Format"},
        {"SELECT Numero || Duplicato FROM Protocollo", "||"},
        {"SELECT Numero FROM Protocollo WHERE Data > #01/01/2024#", "#"},
        {"SELECT Numero FROM Protocollo WHERE Oggetto GLOB 'E*'", "GLOB"},
        {"SELECT Numero FROM Protocollo LIMIT 1", "LIMIT"},
        {"SELECT TOP 1 Numero FROM Protocollo -- il primo", "--"},
        {"SELECT Numero FROM Protocollo /* tutti */", "/*"},
        {"SELECT Numero FROM Protocollo; DELETE FROM Chiavi", ";"},
    };
    for (const auto& caso : casi) {
        const QString sql = QString::fromUtf8(caso.sql);
        EXPECT_TRUE(errore([&] { db::Recordset::open(m_db, sql); }).contains(QString::fromUtf8(caso.nominato))) << caso.sql;
        EXPECT_TRUE(errore([&] { m_db.execute(sql); }).contains(QString::fromUtf8(caso.nominato))) << caso.sql;
    }
    // The DELETE after the ; never ran, since both keys are still there. A single trailing ; is
    // accepted, and TOP 1 after a descending sort gives the highest number, 3.
    EXPECT_EQ(tipizzate(QStringLiteral("SELECT count(*) FROM Chiavi")), QStringLiteral("N:2"));
    EXPECT_EQ(tipizzate(QStringLiteral("SELECT TOP 1 Numero FROM Protocollo ORDER BY Numero DESC;")), QStringLiteral("N:3"));
}

TEST_F(Dialetto, ParametersStayBoundWhileTheRowsAreReadOn)
{
    // The hundred inserts, numbers 10 to 109, go in one transaction that is committed before the
    // read.
    db::Transaction transazione(m_db);
    for (int numero = 10; numero < 110; ++numero)
        m_db.execute(QStringLiteral("INSERT INTO Protocollo (IDConfigurazione, IDIndirizzo, IDClassificazione, Numero,"
                                    " Oggetto) VALUES (1, 1, 1, ?, 'Serie')"),
            {numero});
    transazione.commit();
    // Three parameters are bound: the ? in the select list, the text compared with 'Serie' without
    // regard to case, and the lower bound. Numbers 20 to 109 qualify, which is 90 rows.
    auto serie = db::Recordset::open(m_db,
        QStringLiteral("SELECT Numero, ? AS Segno FROM Protocollo WHERE Oggetto = ? AND Numero >= ? ORDER BY Numero"),
        {QStringLiteral("*"), QStringLiteral("serie"), 20});
    // The search moves through the rows; the count and the last row read afterwards show that the
    // parameters are still bound.
    EXPECT_TRUE(serie.find(QStringLiteral("Numero >= 100")));
    EXPECT_EQ(serie.recordCount(), 90);
    serie.moveLast();
    EXPECT_EQ(serie.value(QStringLiteral("Numero")).toInt(), 109);
    EXPECT_EQ(serie.value(QStringLiteral("Segno")).toString(), QStringLiteral("*"));
    // A row written through the recordset is read back with the same parameters.
    serie.setValue(QStringLiteral("Numero"), 200);
    serie.update();
    EXPECT_EQ(serie.value(QStringLiteral("Segno")).toString(), QStringLiteral("*"));
}

TEST_F(Dialetto, LinkTablesGetTheirIndexOnIDProtocolloAtTheNextOpen)
{
    const QStringList tabelle = {QStringLiteral("ChiaviLink"), QStringLiteral("NominativiLink"),
        QStringLiteral("ProtocolloDettagli")};
    // An archive made before the index: its rows, without it.
    for (const QString& tabella : tabelle) {
        // Finds the index on IDProtocollo through sqlite_master, drops it and removes its record
        // from the table of index names. The schema then reports no idxIDProtocollo, as an older
        // archive would.
        auto indici = db::Recordset::open(m_db,
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql LIKE "
                           "'%IDProtocollo%'"),
            {tabella});
        ASSERT_FALSE(indici.isEOF()) << tabella.toStdString();
        m_db.execute(QStringLiteral("DROP INDEX [") + indici.value(0).toString() + u']');
        m_db.execute(QStringLiteral("DELETE FROM pelvora_indexes WHERE tbl = ? AND name = 'idxIDProtocollo'"), {tabella});
        EXPECT_FALSE(db::Schema(m_db).table(tabella)->index(QStringLiteral("idxIDProtocollo")) != nullptr);
    }
    // The connection is closed before the structure is built again over the same file.
    m_db.close();

    // The second build over the existing archive adds a non-unique idxIDProtocollo on IDProtocollo
    // to each of the three tables.
    ASSERT_TRUE(StrutturaProtocollo(QStringLiteral("ABC"), true));
    m_db = apri(qoSistema::Percorso(4) + QStringLiteral("ABC/Protocollo.mdb"));
    for (const QString& tabella : tabelle) {
        const auto definizione = db::Schema(m_db).table(tabella);
        const auto* indice = definizione->index(QStringLiteral("idxIDProtocollo"));
        ASSERT_TRUE(indice) << tabella.toStdString();
        EXPECT_FALSE(indice->unique);
        EXPECT_EQ(indice->fields, QStringList{QStringLiteral("IDProtocollo")});
    }
    // The link rows survive the rebuild: row 1 still has its two keys.
    EXPECT_EQ(tipizzate(QStringLiteral("SELECT count(*) FROM ChiaviLink WHERE IDProtocollo = 1")), QStringLiteral("N:2"));
}

} // namespace
