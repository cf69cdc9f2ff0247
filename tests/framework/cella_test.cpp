// What a grid cell's value goes through: Italian numbers, the VAT-number check, the value in the
// look-up query, and the look-ups of the column's decode rule.
#include "../core/database_fixture.h"

#include "core/datiglobali.h"
#include "core/messaggio.h"
#include "framework/datoscheda.h"
#include "framework/decodificacella.h"
#include "framework/importo.h"
#include "framework/partitaiva.h"

#include <QLabel>
#include <QLineEdit>

// Texts use dots for thousands and a comma for decimals and are stored in ten-thousandths; a text
// that would overflow std::int64_t, such as eighteen nines times 10'000, is refused rather than
// wrapped.
TEST(Importo, ItalianTextsWhateverTheMachinesLocale)
{
    struct Caso
    {
        const char* testo;
        std::optional<std::int64_t> valore; // ten-thousandths
        const char* generale;
        int decimali;
        const char* dueDecimali;
    };
    // "0,00005" is half a ten-thousandth and is stored as 1, while -0,001 formats to two decimals
    // as "0,00" with no sign. FormatoGenerale drops the separators and trailing zeros, and
    // Decimali counts the decimal digits it keeps.
    const Caso casi[] = {
        {"5,75", 57'500, "5,75", 2, "5,75"},
        {"1.234", 12'340'000, "1234", 0, "1.234,00"},
        {" -1.234.567,5 ", -12'345'675'000, "-1234567,5", 1, "-1.234.567,50"},
        {"0,00005", 1, "0,0001", 4, "0,00"},
        {"-0,001", -10, "-0,001", 3, "0,00"},
        {"12", 120'000, "12", 0, "12,00"},
        {"", std::nullopt, "", 0, ""},
        {"1,2,3", std::nullopt, "", 0, ""},
        {"12a", std::nullopt, "", 0, ""},
        {"999999999999999999", std::nullopt, "", 0, ""},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.testo);
        const auto importo = Importo::DaTesto(QString::fromUtf8(caso.testo));
        ASSERT_EQ(importo.has_value(), caso.valore.has_value());
        if (!importo)
            continue;
        EXPECT_EQ(importo->decimillesimi(), *caso.valore);
        EXPECT_EQ(importo->FormatoGenerale(), caso.generale);
        EXPECT_EQ(importo->Decimali(), caso.decimali);
        EXPECT_EQ(importo->Formatta(2), caso.dueDecimali);
    }
    // 1.234.567,89 rounds to "1.234.568" when no decimals are shown.
    EXPECT_EQ(Importo::DaDecimillesimi(12'345'678'900).Formatta(0), "1.234.568");
}

TEST(PartitaIva, ElevenDigitsWithTheirCheckDigit)
{
    for (const char* valida : {"01234567897", "12345678903", "02976480216"})
        EXPECT_TRUE(QOVatCheck::PartitaIvaValida(valida)) << valida;
    // The refused texts are a wrong check digit, ten or twelve digits, a letter, a country prefix
    // and an empty text.
    for (const char* errata : {"01234567890", "0123456789", "012345678970", "0123456789A", "IT01234567897", ""})
        EXPECT_FALSE(QOVatCheck::PartitaIvaValida(errata)) << errata;
}

TEST(InserisciValore, TheValueStaysAValue)
{
    using decodificaCella::InserisciValore;
    // Every @VALORE is replaced, and between apostrophes the value's own apostrophe is doubled.
    EXPECT_EQ(InserisciValore("WHERE C = '@VALORE' OR D = '@VALORE'", "D'Amico"),
              "WHERE C = 'D''Amico' OR D = 'D''Amico'");
    // Standing bare, a signed number is accepted, but "1 OR 1=1" is refused with nullopt, as is a
    // marker after an apostrophe that never closes.
    EXPECT_EQ(InserisciValore("WHERE ID = @VALORE", "-12"), "WHERE ID = -12");
    EXPECT_EQ(InserisciValore("WHERE ID = @VALORE", "1 OR 1=1"), std::nullopt);
    EXPECT_EQ(InserisciValore("WHERE C = '@VALORE", "x"), std::nullopt); // not between apostrophes
    EXPECT_EQ(InserisciValore("SELECT 1", "x"), "SELECT 1");
}

namespace {

class DecodificaCella : public DatabaseTest
{
protected:
    // A table with one plain code and one code holding an apostrophe is opened as "dbProva", and
    // the session value TipoClasse = 1 serves the bracket case.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        auto connessione = db::Connection::open(file(QStringLiteral("Prova.mdb")), qoGestioneTabelle::PasswordDatabase(),
                                                db::OpenMode::CreateIfMissing);
        connessione.execute(QStringLiteral(
            "CREATE TABLE Classi (ID COUNTER PRIMARY KEY, Codice TEXT(10), Descrizione TEXT(50), Sigla TEXT(5), Tipo LONG)"));
        connessione.execute(QStringLiteral("INSERT INTO Classi (Codice, Descrizione, Sigla, Tipo) VALUES "
                                           "('A1', 'Prima', 'SIG', 1), ('D''A', 'Apostrofo', '', 2)"));
        ASSERT_TRUE(apri(QStringLiteral("Prova"), QStringLiteral("dbProva")));
        dato.setControllo(&casella);
        dato.Descrizione = QStringLiteral("Classe");
        mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("TipoClasse"), 1);
    }

    void TearDown() override
    {
        // Session values are cleared before the base teardown, so TipoClasse does not reach other
        // tests.
        mDittaInLinea::colDatiGlobali().Svuota();
        DatabaseTest::TearDown();
    }

    QLineEdit casella;
    QLabel etichetta;
    DatoScheda dato;
};

} // namespace

TEST_F(DecodificaCella, TheSpecificationsKindsAcceptRefuseAndDescribe)
{
    const QString verifica = QStringLiteral("SELECT Codice, Descrizione FROM Classi WHERE Codice = '@VALORE'");
    struct Caso
    {
        const char* nome;
        QVariantList specifica;
        QString valore;
        bool accettato;
        QString descrizione;
        QString valoreDopo;
        QStringList messaggi;
    };
    // The not-found message takes the field's description "Classe"; the alternative code finds an
    // ID by Sigla and writes back Codice "A1", a description-only rule accepts a missing code, and
    // an unknown kind refuses without any message.
    const Caso casi[] = {
        {"no decode rule", {}, "Z9", true, "", "Z9", {}},
        {"a code found", {"VerificaCodice", "dbProva", verifica, "lbl", "Descrizione"}, "A1", true, "Prima", "A1", {}},
        {"a code not found", {"VerificaCodice", "dbProva", verifica, "lbl", "Descrizione"}, "Z9", false, "", "Z9",
         {"Classe inesistente!"}},
        {"a code not found with a fallback description",
         {"VerificaCodice", "dbProva", verifica, "lbl", "Descrizione", "(nessuna)"}, "Z9", true, "(nessuna)", "Z9", {}},
        {"an apostrophe stays inside the value",
         {"VerificaCodice", "dbProva", verifica, "lbl", "Descrizione"}, "D'A", true, "Apostrofo", "D'A", {}},
        {"a session value in brackets",
         {"VerificaCodice", "dbProva", verifica + " AND Tipo = [TipoClasse]", "lbl", "Descrizione"}, "A1", true,
         "Prima", "A1", {}},
        {"an empty value is not looked up", {"VerificaCodice", "dbProva", verifica, "lbl", "Descrizione"}, "", true, "",
         "", {}},
        {"the alternative code gives the code",
         {"VerificaCodiceAlternativo", "dbProva", verifica, "lbl", "Descrizione",
          "SELECT ID FROM Classi WHERE Sigla = '@VALORE'", "Classi", "Codice"},
         "SIG", true, "Prima", "A1", {}},
        {"a description only describes", {"DecodificaCodice", "dbProva", verifica, "lbl", "Descrizione"}, "Z9", true, "",
         "Z9", {}},
        {"an address book the database lacks lets the value pass", {"DecodificaRubrica", "dbProva"}, "Rossi", true, "",
         "Rossi", {}},
        {"an unknown kind refuses", {"Altro", "dbProva", verifica}, "A1", false, "", "A1", {}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Created per case, so mostrati lists only this case's messages.
        qoSistema::RisposteMessaggio risposte;
        DatoScheda campo;
        campo.setControllo(&casella);
        campo.Descrizione = QStringLiteral("Classe");
        QVariantList specifica = caso.specifica;
        campo.ParametriDecodifica(specifica);
        campo.setValore(caso.valore);
        etichetta.clear();

        EXPECT_EQ(decodificaCella::Decodifica(campo, etichetta), caso.accettato);
        EXPECT_EQ(etichetta.text(), caso.descrizione);
        EXPECT_EQ(campo.Valore().toString(), caso.valoreDopo);
        QStringList messaggi;
        for (const auto& mostrato : risposte.mostrati()) {
            messaggi << mostrato.testo;
            EXPECT_EQ(mostrato.codice, 48);
        }
        EXPECT_EQ(messaggi, caso.messaggi);
        // No lookup may leave the temporary "tmpRS" table open, whatever its outcome.
        EXPECT_FALSE(qoGestioneTabelle::TabellaAperta(QStringLiteral("tmpRS")));
    }
}

TEST_F(DecodificaCella, AValueThatCannotStandBareRefusesWithoutRunningTheQuery)
{
    qoSistema::RisposteMessaggio risposte;
    QVariantList specifica{"VerificaCodice", "dbProva", "SELECT Codice, Descrizione FROM Classi WHERE ID = @VALORE",
                           "lbl", "Descrizione"};
    dato.ParametriDecodifica(specifica);
    // A bare "1 OR 1=1" is refused when the value is inserted, so no query runs and no description
    // appears.
    dato.setValore(QStringLiteral("1 OR 1=1"));
    EXPECT_FALSE(decodificaCella::Decodifica(dato, etichetta));
    EXPECT_TRUE(etichetta.text().isEmpty());
    EXPECT_FALSE(qoGestioneTabelle::TabellaAperta(QStringLiteral("tmpRS")));
}
