// Code look-ups of card fields: values as SQL literals, the VAT check, the kinds of decode rule.
#include "core/database.h"
#include "core/datiglobali.h"
#include "core/messaggio.h"
#include "core/tabelle.h"
#include "framework/datoscheda.h"
#include "framework/decodifica.h"
#include "framework/partitaiva.h"
#include "platform/db/connection.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

// The valid cases agree with the standard check digit of an Italian VAT number, which works on the
// first ten digits. For "01234567897", the digits in odd places (0,2,4,6,8) add to 20. The digits
// in even places (1,3,5,7,9) are doubled to 2,6,10,14,18 and reduced by 9 above nine, giving
// 2,6,1,5,9, which add to 23. The total is 43 and (10 - 43 % 10) % 10 = 7, the last digit.
TEST(Decodifica, VatNumbersNeedElevenDigitsWithTheirCheckDigit)
{
    // The invalid cases cover a wrong check digit, ten digits, a letter, and a country prefix,
    // which makes the text longer than eleven characters.
    const std::pair<const char*, bool> casi[] = {{"01234567897", true},  {"12345678903", true},
                                                 {"01234567890", false},
                                                 {"1234567890", false},  {"0123456789A", false},
                                                 {"IT01234567897", false}};
    for (const auto& [valore, valido] : casi)
        EXPECT_EQ(QOVatCheck::PartitaIvaValida(QString::fromLatin1(valore)), valido) << valore;
}

namespace {

class Ricerca : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database file is created inside the temporary folder, so each test starts from these
        // rows alone.
        auto connessione =
            db::Connection::open(m_cartella.path() + "/Codici.mdb", "QO-Pelvora", db::OpenMode::CreateIfMissing);
        connessione.execute("CREATE TABLE Codici (ID COUNTER PRIMARY KEY, Codice TEXT(20), Descrizione TEXT(50))");
        // The stored code O'B doubles its apostrophe inside the SQL literal. N1 has a NULL
        // description, which later shows as an empty label.
        connessione.execute("INSERT INTO Codici (Codice, Descrizione) VALUES ('A1', 'Alfa & Co'), ('O''B', 'Irlanda'), "
                            "('N1', NULL)");
        connessione.execute("CREATE TABLE Rubrica (Codice LONG, RagioneSociale TEXT(50), PartitaIva TEXT(11), "
                            "ChiaveRicerca TEXT(20))");
        connessione.execute("INSERT INTO Rubrica VALUES (12, 'Rossi Srl', '01234567897', 'ROSSI')");
        connessione.close();
        // The file is opened under the name "dbProva", and each decode specification names it as
        // its second parameter.
        ASSERT_TRUE(qoGestioneTabelle::ApriDatabase(0, "Codici", "dbProva", m_cartella.path() + "/"));
        m_campo.setControllo(&m_codice);
        m_campo.Descrizione = QStringLiteral("Codice");
        // The label's size here is the design width that the decode must never exceed.
        m_etichetta.resize(40, 20);
    }
    void TearDown() override { qoGestioneTabelle::ChiudiDatabase("dbProva"); }

    // Puts the value in the field's control, then runs the decode with the message title "Prove"
    // and a callback that stores the id of a record the decode opens. Only the CodiceEsistente
    // test passes a place for that id.
    std::uint8_t Esegui(const QString& valore, QVariantList parametri, std::int32_t* aperto = nullptr)
    {
        m_codice.setText(valore);
        const std::uint8_t esito = decodifica::Esegui(
            parametri, m_campo, {QStringLiteral("Prove"), [aperto](std::int32_t id) { *aperto = id; }});
        // Whatever the outcome, the recordset that the decode opens as "tmpRS" must be closed
        // again by the time it returns.
        EXPECT_FALSE(qoGestioneTabelle::TabellaAperta("tmpRS"));
        return esito;
    }

    // Parameter layout: kind of decode, database name, query with the @VALORE placeholder, label
    // that shows the result, and column that fills the label.
    QVariantList Verifica(const char* tipo = "VerificaCodice")
    {
        return {QString::fromLatin1(tipo), "dbProva", "SELECT Descrizione FROM Codici WHERE Codice = '@VALORE'",
                QVariant::fromValue<QObject*>(&m_etichetta), "Descrizione"};
    }

    QTemporaryDir m_cartella;
    QLineEdit m_codice;
    QLabel m_etichetta;
    DatoScheda m_campo;
};

} // namespace

TEST_F(Ricerca, VerificaCodiceShowsTheDescriptionOrReportsAMissingCode)
{
    // The cases put the value in quotes the way the query's '@VALORE' expects. "O'B" is found, so
    // the value's apostrophe is doubled. The injection-style text is looked up as one literal and
    // is not found.
    const struct
    {
        const char* valore;
        std::uint8_t esito;
        const char* etichetta;
    } casi[] = {
        {"A1", decodifica::kPassa, "Alfa & Co"},
        {"O'B", decodifica::kPassa, "Irlanda"},
        {"N1", decodifica::kPassa, ""},
        {"ZZ", decodifica::kFallito, "**** Codice inesistente! ****"},
        {"x' OR '1'='1", decodifica::kFallito, "**** Codice inesistente! ****"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.valore);
        // Each case gets its own message record, so only messages from that case are counted.
        qoSistema::RisposteMessaggio risposte;
        EXPECT_EQ(Esegui(QString::fromLatin1(caso.valore), Verifica()), caso.esito);
        EXPECT_EQ(m_etichetta.text(), QString::fromLatin1(caso.etichetta));
        // The label's tooltip repeats its text, so a description cut short by the 40-pixel width
        // can still be read in full.
        EXPECT_EQ(m_etichetta.toolTip(), m_etichetta.text());
        EXPECT_FALSE(m_etichetta.isHidden());
        EXPECT_LE(m_etichetta.width(), 40); // never wider than its design width
        if (caso.esito == decodifica::kFallito) {
            ASSERT_EQ(risposte.mostrati().size(), 1);
            EXPECT_EQ(risposte.mostrati().at(0).testo, "Codice inesistente!");
            // The code is the one the decode passes to the message box for a missing code, and the
            // title is the one Esegui supplies.
            EXPECT_EQ(risposte.mostrati().at(0).codice, 48);
            EXPECT_EQ(risposte.mostrati().at(0).titolo, "Prove");
        } else {
            EXPECT_TRUE(risposte.mostrati().isEmpty());
        }
    }

    // Without a value nothing is looked up; DecodificaCodice reports nothing.
    EXPECT_EQ(Esegui("", Verifica()), decodifica::kPassa);
    // With an empty value the label is emptied and hidden, not left showing the previous lookup.
    EXPECT_TRUE(m_etichetta.isHidden());
    EXPECT_TRUE(m_etichetta.text().isEmpty());
    qoSistema::RisposteMessaggio risposte;
    // With the DecodificaCodice kind, a missing code still writes the marker text in the label but
    // passes, and shows no message.
    EXPECT_EQ(Esegui("ZZ", Verifica("DecodificaCodice")), decodifica::kPassa);
    EXPECT_EQ(m_etichetta.text(), "**** Codice inesistente! ****");
    EXPECT_TRUE(risposte.mostrati().isEmpty());
}

TEST_F(Ricerca, BracketedSessionValuesAndMalformedSpecificationsAreHandled)
{
    // The session value "Tabella" replaces the bracketed [Tabella] in the query before it runs.
    mDittaInLinea::ImpostaDatoGlobale("Tabella", "Codici");
    QVariantList parametri = Verifica();
    parametri[2] = QStringLiteral("SELECT Descrizione FROM [Tabella] WHERE Codice = '@VALORE'");
    EXPECT_EQ(Esegui("A1", parametri), decodifica::kPassa);
    EXPECT_EQ(m_etichetta.text(), "Alfa & Co");

    qoSistema::RisposteMessaggio risposte;
    // A bracketed name with no session value, and a specification cut to four items, each show one
    // message but still let the field pass.
    parametri[2] = QStringLiteral("SELECT Descrizione FROM [Manca] WHERE Codice = '@VALORE'");
    EXPECT_EQ(Esegui("A1", parametri), decodifica::kPassa);
    EXPECT_EQ(Esegui("A1", Verifica().mid(0, 4)), decodifica::kPassa); // no description column
    ASSERT_EQ(risposte.mostrati().size(), 2);
    EXPECT_EQ(risposte.mostrati().at(0).codice, 16);
    // Session values are global, so they are cleared here to keep later tests from finding
    // "Tabella".
    mDittaInLinea::colDatiGlobali().Svuota();
}

TEST_F(Ricerca, CodiceEsistenteOffersToOpenTheRecordThatHasTheCode)
{
    // The Id alias names the column whose value is handed to the open-record callback.
    const QVariantList parametri{"CodiceEsistente", "dbProva", "SELECT ID AS Id FROM Codici WHERE Codice = '@VALORE'"};
    for (const std::uint8_t risposta : {qoSistema::kSI, qoSistema::kNO}) {
        // The message record answers the "modify it?" question with this case's answer.
        qoSistema::RisposteMessaggio risposte({risposta});
        std::int32_t aperto = 0;
        EXPECT_EQ(Esegui("A1", parametri, &aperto), decodifica::kGestito);
        EXPECT_EQ(risposte.mostrati().at(0).testo, "Codice esistente. Vuoi modificarlo?");
        // A1 was the first row inserted, so its counter ID is 1. Only the yes answer opens that
        // record, and both answers report kGestito.
        EXPECT_EQ(aperto, risposta == qoSistema::kSI ? 1 : 0);
    }
    // A code that does not exist asks nothing and lets the field pass.
    EXPECT_EQ(Esegui("nuovo", parametri), decodifica::kPassa);
}

TEST_F(Ricerca, AddressBookLooksUpByVatNumberCodeOrSearchKey)
{
    const struct
    {
        const char* valore;
        const char* valoreDopo;
        std::uint8_t esito;
    } casi[] = {{"01234567897", "12", decodifica::kPassa},
                {"C12", "C00012", decodifica::kPassa},
                {"rossi", "12", decodifica::kPassa},
                {"99", "99", decodifica::kPassa},
                {"bianchi", "bianchi", decodifica::kFallito}};
    const QVariantList parametri{"DecodificaRubricaConto", "dbProva", QVariant::fromValue<QObject*>(&m_etichetta)};
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.valore);
        EXPECT_EQ(Esegui(QString::fromLatin1(caso.valore), parametri), caso.esito);
        EXPECT_EQ(m_codice.text(), QString::fromLatin1(caso.valoreDopo));
    }
}
