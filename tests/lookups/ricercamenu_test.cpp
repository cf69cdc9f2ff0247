/*
 * Checks the helpers behind the menu search page with tables of cases. It covers how a text is
 * split into word and stem keys, which letters survive filtering, how the search text is cut, the
 * weight statement built from the stems, the marking of words in titles, and the HTML page built
 * from the result rows. Each helper is a pure function called directly. The page composer is
 * handed a lambda that looks up a menu key's state in a fixed hash. The PrintTo overloads make
 * gtest show QString and ChiaveRicerca values readably when an expectation fails.
 */
#include "lookups/indicizzazionetesti.h"
#include "lookups/paginaricerca.h"

#include <QHash>

#include <gtest/gtest.h>

#include <ostream>

using qoIndicizzazioneTesti::ChiaveRicerca;
using paginaRicerca::RigaRisultato;
using paginaRicerca::StatoVoce;

// Lets gtest print a QString in failure messages as quoted text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace qoIndicizzazioneTesti {
// Sits in the namespace of ChiaveRicerca so gtest's argument-dependent lookup finds it, and prints
// a key as (word, stem).
inline void PrintTo(const ChiaveRicerca& chiave, std::ostream* out)
{
    *out << '(' << chiave.cParola.toStdString() << ", " << chiave.cRadice.toStdString() << ')';
}
} // namespace qoIndicizzazioneTesti

namespace {

// The opening tag the highlighter puts around each marked part; every expected highlighted string
// below is built from it.
const QString kSegno = QStringLiteral("<span style='background-color: #CCFFCC'>");

// Gives n default keys, which are the empty entries the extractor yields for pieces of the text
// that give no word.
QList<ChiaveRicerca> Vuote(int n)
{
    return QList<ChiaveRicerca>(n);
}

// Upper-case accented letters act differently from lower-case ones: "PIÙ" and "più" give different
// counts of empty keys, and "CITTÀ" loses its last letter while "città" keeps it. Otherwise upper,
// lower and mixed case give the same lower-case keys.
TEST(IndicizzazioneTesti, WordsAndStemsFollowTheRulesOfTheText)
{
    const QList<ChiaveRicerca> stampaRegistro{{"stampa", "stamp"}, {"registro", "registr"}};
    // The optional separates "no list at all", which comes from an empty or digits-only text, from
    // a list made only of empty keys, such as the one for stop words like "il la gli".
    const struct {
        QString testo;
        std::optional<QList<ChiaveRicerca>> atteso;
    } casi[] = {
        {"", std::nullopt},
        {"5", std::nullopt},
        {"12", std::nullopt},
        {"1 nuovo", QList<ChiaveRicerca>{{"nuovo", "nuov"}}},
        {"123 archivio", QList<ChiaveRicerca>{{"archivio", "archivi"}} + Vuote(2)},
        {"Dell'archivio", QList<ChiaveRicerca>{{"archivio", "archivi"}} + Vuote(1)},
        {"l'IVA", QList<ChiaveRicerca>{{"iva", "iv"}} + Vuote(1)},
        // The digits become blanks: five blanks give six pieces.
        {"ANNO 2024", QList<ChiaveRicerca>{{"anno", "ann"}} + Vuote(5)},
        {"PIÙ fatture", QList<ChiaveRicerca>{{"fatture", "fattur"}} + Vuote(2)},
        {"più fatture", QList<ChiaveRicerca>{{"fatture", "fattur"}} + Vuote(1)},
        {"già", Vuote(1)},
        {"GIÀ", Vuote(2)},
        {"CITTÀ", QList<ChiaveRicerca>{{"citt", "cit"}} + Vuote(1)},
        {"città", QList<ChiaveRicerca>{{"città", "citt"}}},
        {"banche", QList<ChiaveRicerca>{{"banche", "banc"}}},
        {"che", QList<ChiaveRicerca>{{"che", "c"}}},
        {"luoghi del luogo", QList<ChiaveRicerca>{{"luoghi", "luog"}, {"luogo", "luog"}} + Vuote(1)},
        {"il la gli", Vuote(3)},
        {"stampa stampa", QList<ChiaveRicerca>{{"stampa", "stamp"}, {"stampa", "stamp"}}},
        {"stampa registro", stampaRegistro},
        {"STAMPA REGISTRO", stampaRegistro},
        {"Stampa Registro", stampaRegistro},
    };
    // The text is streamed after the expectation, so a failure names the case that broke.
    for (const auto& caso : casi)
        EXPECT_EQ(qoIndicizzazioneTesti::EstraiChiaviRicerca(caso.testo), caso.atteso) << caso.testo.toStdString();
}

// The 300 repetitions end with a blank, so one more empty key follows the last word. That gives
// 301 keys, and index 299 is the last real word.
TEST(IndicizzazioneTesti, ATextOfAnyLengthIsAccepted)
{
    const auto chiavi = qoIndicizzazioneTesti::EstraiChiaviRicerca(QStringLiteral("archivio ").repeated(300));
    ASSERT_TRUE(chiavi);
    ASSERT_EQ(chiavi->size(), 301);
    EXPECT_EQ(chiavi->at(299), (ChiaveRicerca{"archivio", "archivi"}));
    EXPECT_EQ(chiavi->at(300), ChiaveRicerca{});
}

// The result always has the input's length: every character outside the accepted set becomes a
// blank. For example, "Città, PIÙ" keeps "à" but blanks the comma and "Ù".
TEST(IndicizzazioneTesti, OnlyLettersOfTheSetStayInTheirPlaces)
{
    const struct {
        QString testo, atteso;
    } casi[] = {
        {"l'IVA 2024 è", "l IVA      è"},
        {"Città, PIÙ", "Città  PI "},
        {"ñ-ö_ç", "     "},
        {"", ""},
    };
    for (const auto& caso : casi)
        EXPECT_EQ(qoIndicizzazioneTesti::SoloLettere(caso.testo), caso.atteso);
}

// A 49-character text stays whole. A longer text is cut after the last blank within its first 50
// characters, and the blank is kept. For example, 30 a, a blank and 19 b give the 30 a plus the
// blank, while 60 a with no blank are cut to 50.
TEST(RicercaMenu, TheSearchTextIsCutAtAWordBoundaryAndItsStemsMakeTheStatement)
{
    const struct {
        QString testo, taglio;
    } tagli[] = {
        {QString(49, 'a'), QString(49, 'a')},
        {QString(30, 'a') + ' ' + QString(19, 'b'), QString(30, 'a') + ' '},
        {QString(41, 'a') + ' ' + QString(18, 'b'), QString(41, 'a') + ' '},
        {QString(60, 'a'), QString(50, 'a')},
    };
    for (const auto& caso : tagli)
        EXPECT_EQ(paginaRicerca::TagliaTestoRicerca(caso.testo), caso.taglio);

    // Each stem becomes one equality and the equalities are joined with OR. ABS turns the truth
    // value into a 0 or 1 weight. A text with no stems gives ABS( 0 ), so every key gets weight 0.
    const struct {
        QString testo, sql;
    } pesi[] = {
        {"stampa registro", "UPDATE Chiavi SET Peso = ABS( Chiave = 'stamp' OR Chiave = 'registr' )"},
        {"l'archivio d'Italia", "UPDATE Chiavi SET Peso = ABS( Chiave = 'archivi' OR Chiave = 'itali' )"},
        {"il la gli", "UPDATE Chiavi SET Peso = ABS( 0 )"},
        {"2024", "UPDATE Chiavi SET Peso = ABS( 0 )"},
    };
    for (const auto& caso : pesi)
        EXPECT_EQ(paginaRicerca::SqlPesi(caso.testo), caso.sql);
}

// The title is HTML-escaped first. Each search word gets an outer span and its stem an inner span
// inside it, matched regardless of case. A blank search text leaves the title unchanged.
TEST(RicercaMenu, WordsAndThenStemsAreMarkedOnThePlainTitle)
{
    const QString S = kSegno, F = QStringLiteral("</span>");
    const struct {
        QString titolo, testo, atteso;
    } casi[] = {
        {"Stampa del registro", "stampa", S + S + "Stamp" + F + "a" + F + " del registro"},
        {"Fatture emesse", "fattura", S + "Fattur" + F + "e emesse"},
        // Words that are also words of the inserted markup mark only the title.
        {"Colore della spanna", "span colore", S + S + "Color" + F + "e" + F + " della " + S + S + "spa" + F + "n" + F + "na"},
        {"Ricevute & <note>", "note", "Ricevute &amp; &lt;" + S + S + "not" + F + "e" + F + ">"},
        // "stro" and its stem "str" would cut the mark of "gist": the later occurrence is taken.
        {"registro", "gist stro", "re" + S + S + "gis" + F + "t" + F + "ro"},
        {"registro stro", "gist stro", "re" + S + S + "gis" + F + "t" + F + "ro " + S + S + "str" + F + "o" + F},
        {"Stampa", "  ", "Stampa"},
    };
    for (const auto& caso : casi)
        EXPECT_EQ(paginaRicerca::EvidenziaParole(caso.titolo, caso.testo), caso.atteso) << caso.titolo.toStdString();
}

// A null menu path becomes nullopt; in the page such a row continues the entry before it instead
// of starting a new one.
RigaRisultato Riga(const char* menu, const char* chiave, std::optional<QString> scheda, std::optional<bool> lScheda,
    const char* titolo)
{
    return {menu ? std::optional<QString>(QString::fromUtf8(menu)) : std::nullopt, QString::fromUtf8(chiave),
        std::move(scheda), lScheda, QString::fromUtf8(titolo)};
}

// Rows whose key is absent from the menu are dropped, and the heading counts entries rather than
// rows: the "cards and fields" case has five rows but one correspondence. A disabled key prints
// its path without a link. A row with a card name adds "Scheda <I>name</I>:" before its title, and
// a later row of the same card adds only its title. A row with lScheda true is a card itself. The
// null-path row is appended with ", Nota" even though its key "Altro" is absent.
TEST(RicercaMenu, ThePageListsTheEntriesTheMenuHolds)
{
    const QHash<QString, StatoVoce> menu{{"StampaProtocollo", StatoVoce::Abilitata},
        {"Indirizzi", StatoVoce::Abilitata}, {"Protocollo", StatoVoce::Disabilitata},
        {"Classificazioni", StatoVoce::Abilitata}, {"Indirizzi'x", StatoVoce::Abilitata}};
    // Stands in for the menu: any key not in the hash counts as Assente.
    const auto stato = [&](const QString& chiave) { return menu.value(chiave, StatoVoce::Assente); };
    const QString S = kSegno, F = QStringLiteral("</span>");
    const RigaRisultato stampe = Riga("Stampe -> Protocollo", "StampaProtocollo", QString(), false, "Stampa del registro");
    const RigaRisultato rubrica = Riga("Modifica -> Rubrica Indirizzi", "Indirizzi", QString(), false, "Elenco");
    const RigaRisultato mancante = Riga("Strumenti -> Altro", "Altro", QString(), false, "Stampa altro");
    // The expected block for the stampe row: two breaks, the path with its last step as the link,
    // then the title with "Stampa" marked. Several cases reuse it.
    const QString lineaStampe = "<BR><BR><B>Stampe -> <A HREF='#StampaProtocollo'>Protocollo</A></B>" + S + S + "Stamp"
                                + F + "a" + F + " del registro";
    const struct {
        const char* caso;
        QList<RigaRisultato> righe;
        QString atteso;
    } casi[] = {
        {"one entry", {stampe}, "E' stata trovata 1 corrispondenza:<BR>" + lineaStampe},
        {"disabled item", {Riga("Gestione -> Archivio Documenti", "Protocollo", QString(), false, "Stampa")},
            "E' stata trovata 1 corrispondenza:<BR><BR><BR><B>Gestione -> Archivio Documenti</B>" + S + S + "Stamp" + F
                + "a" + F},
        {"missing key", {mancante, stampe}, "E' stata trovata 1 corrispondenza:<BR>" + lineaStampe},
        {"none", {}, "Nessuna corrispondenza trovata!"},
        {"only missing keys", {mancante}, "Nessuna corrispondenza trovata!"},
        {"three entries",
            {stampe, rubrica, Riga("Tabelle -> Classificazioni", "Classificazioni", QString(), false, "Elenco")},
            "Sono state trovate 3 corrispondenze:<BR>" + lineaStampe
                + "<BR><BR><B>Modifica -> <A HREF='#Indirizzi'>Rubrica Indirizzi</A></B>Elenco"
                  "<BR><BR><B>Tabelle -> <A HREF='#Classificazioni'>Classificazioni</A></B>Elenco"},
        {"cards and fields",
            {rubrica, Riga("Modifica -> Rubrica Indirizzi", "Indirizzi", "Recapiti", false, "Telefono"),
                Riga("Modifica -> Rubrica Indirizzi", "Indirizzi", "Recapiti", false, "Fax"),
                Riga("Modifica -> Rubrica Indirizzi", "Indirizzi", std::nullopt, true, "Mittente"),
                Riga("Modifica -> Rubrica Indirizzi", "Indirizzi", std::nullopt, true, "Etichette")},
            "E' stata trovata 1 corrispondenza:<BR><BR><BR><B>Modifica -> <A HREF='#Indirizzi'>Rubrica Indirizzi</A></B>"
            "Elenco<BR>Scheda <I>Recapiti</I>: Telefono, Fax, <BR>Scheda <I>Mittente</I>, <BR>Scheda <I>Etichette</I>"},
        {"null path continues the entry", {rubrica, Riga(nullptr, "Altro", QString(), false, "Nota")},
            "E' stata trovata 1 corrispondenza:<BR><BR><BR><B>Modifica -> <A HREF='#Indirizzi'>Rubrica Indirizzi</A></B>"
            "Elenco, Nota"},
        {"texts of the rows escaped",
            {Riga("Modifica -> A & <b>", "Indirizzi'x", QString(), false, "<i>")},
            "E' stata trovata 1 corrispondenza:<BR><BR><BR><B>Modifica -> <A HREF='#Indirizzi&#39;x'>A &amp; &lt;b></A></B>"
            "&lt;i>"},
    };
    // The search text "stampa" is why only titles holding "Stampa" come out marked.
    for (const auto& caso : casi)
        EXPECT_EQ(paginaRicerca::ComponiPagina(caso.righe, stato, QStringLiteral("stampa")), caso.atteso) << caso.caso;
}

} // namespace
