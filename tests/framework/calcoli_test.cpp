// The task panel's pure arithmetic: placeholders, column widths, layout, the strip's row, the
// keyboard model and the list query's order.
#include "framework/colonneelenco.h"
#include "framework/datielenco.h"
#include "framework/disposizione.h"
#include "framework/qointernalbutton.h"
#include "framework/segnaposto.h"
#include "framework/tastiera.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <QHash>

namespace {

// Resolves "[name]" marks through a QHash, where an unknown name gives QHash::value's empty
// QVariant, and counts the resolver's calls in letture when one is given.
QString Risolvi(const QString& testo, const QHash<QString, QVariant>& valori, int* letture = nullptr)
{
    return segnaposto::Risolvi(testo, u'[', u']', [&](const QString& nome) {
        if (letture)
            ++*letture;
        return valori.value(nome);
    });
}

} // namespace

TEST(Segnaposto, BooleanUsedTwiceAndValuesHoldingMarks)
{
    int letture = 0;
    // "[Vero]" occurs twice, yet the count below is 1: each name is looked up once and its value
    // is reused for the later occurrence.
    EXPECT_EQ(Risolvi("Attivo = [Vero] AND Altro = [Vero]", {{"Vero", true}}, &letture),
              "Attivo = True AND Altro = True");
    EXPECT_EQ(letture, 1);
    EXPECT_EQ(Risolvi("[Falso]", {{"Falso", false}}), "False");
    // A value that holds the marks is final text: nothing inside it is looked up again.
    EXPECT_EQ(Risolvi("Oggetto = '[Filtro]' AND [Altro]", {{"Filtro", "[Altro] e [Filtro"}, {"Altro", 7}}),
              "Oggetto = '[Altro] e [Filtro' AND 7");
    // Here every name resolves to "{a}" and neither copy is rescanned, while the last "{", which
    // has no closing mark, stays as plain text.
    EXPECT_EQ(segnaposto::Risolvi("{a}, {a}{", u'{', u'}', [](const QString&) { return QVariant("{a}"); }),
              "{a}, {a}{");
    EXPECT_EQ(Risolvi("senza segnaposto", {}), "senza segnaposto");
}

TEST(ColonneElenco, WidthsOnTheGridOfNineThousandTwips)
{
    // 15 is the size of one pixel on this 9000-wide grid, and the measuring function gives 100 per
    // character, so the sample "XXXX" measures 400.
    const colonneElenco::Griglia griglia{9000, 15, [](const QString& testo) { return int(testo.size()) * 100; }};
    const std::vector<colonneElenco::Colonna> colonne = {
        colonneElenco::LeggiColonna("Codice][Codice][1000][S]["),
        colonneElenco::LeggiColonna("Esempio][Campo][\"XXXX\"][D][|#,##0.00|"),
        colonneElenco::LeggiColonna("Descrizione][Descrizione][100%][C]["),
    };
    // The 100% column takes what is left after 17 pixels (9000 - 255 = 8745), less the fixed 1000
    // and the 600 of the sample column: 7145.
    EXPECT_EQ(colonneElenco::LarghezzeColonne(colonne, griglia), (std::vector<int>{1000, 600, 8745 - 1000 - 600}));
    EXPECT_EQ(colonne[1].formato, "#,##0.00");
    EXPECT_EQ(colonne[1].allineamento, colonneElenco::Allineamento::Destra);
    EXPECT_TRUE(colonne[0].formato.isEmpty());

    // Two 50% columns share what is left; "-50%" takes half of the grid less 16 pixels and
    // leaves the space of the "%" columns alone.
    const std::vector<colonneElenco::Colonna> quote = {
        colonneElenco::LeggiColonna("A][A][50%][S]["),
        colonneElenco::LeggiColonna("B][B][-50%][S]["),
        colonneElenco::LeggiColonna("C][C][50%][S]["),
    };
    // Each 50% share of 8745 is 4372.5, which rounds to the even 4372; "-50%" gets (9000 - 240) /
    // 2 = 4380 without shrinking that space.
    const int spazio = 9000 - 17 * 15;
    EXPECT_EQ(colonneElenco::LarghezzeColonne(quote, griglia), (std::vector<int>{spazio / 2, (9000 - 240) / 2, spazio / 2}));
    EXPECT_EQ(colonneElenco::LarghezzaColonna("25%", griglia), 100);
}

TEST(ColonneElenco, RoundsHalvesToEvenAndRefusesBadDescriptions)
{
    const colonneElenco::Griglia griglia{1255, 15, {}}; // 1000 twips left for the "%" columns
    const std::vector<colonneElenco::Colonna> colonne = {colonneElenco::LeggiColonna("A][A][0.25%][S]["),
                                                         colonneElenco::LeggiColonna("B][B][0.35%][S][")};
    EXPECT_EQ(colonneElenco::LarghezzeColonne(colonne, griglia), (std::vector<int>{2, 4})); // 2.5 -> 2, 3.5 -> 4

    // The reading call sits inside the checked statement too, so the exception may come from
    // LeggiColonna or from the sizing.
    for (const char* malformata : {"A][A][100][S", "A][A][100][s][", "A][A][largo][S]["}) {
        SCOPED_TRACE(malformata);
        EXPECT_THROW(colonneElenco::LarghezzeColonne({colonneElenco::LeggiColonna(malformata)}, griglia),
                     colonneElenco::ColonnaNonValida);
    }
    // A fixed 2000 is more than the 1000 left for the columns, and the test expects that layout to
    // be refused.
    EXPECT_THROW(colonneElenco::LarghezzeColonne({colonneElenco::LeggiColonna("A][A][2000][S]["),
                                                  colonneElenco::LeggiColonna("B][B][100%][S][")},
                                                 griglia),
                 colonneElenco::ColonnaNonValida);
}

TEST(Disposizione, PlacesTheElementsForEachKindOfHost)
{
    struct Caso
    {
        bool controlBox;
        int finestre;
        bool daComando;
        bool titoli;
        int larghezzaTitolo;
        bool chiudi, minimizza;
        int topSchede, altezzaSchede;
    };
    const int W = 12000, H = 8000;
    // The title narrows by 335 for each visible close or minimise image, giving W - 4070, W - 3735
    // or W - 3400. Every row's card area starts at 1090 with titles and at 715 without, the first
    // row's long sum included, and each ends 150 above the separator at H - 645.
    const Caso casi[] = {
        {true, 2, false, true, W - 3400, false, false, 480 + 100 + 375 + 135, (H - 645) - 480 - 100 - 375 - 15 - 270},
        {false, 2, false, true, W - 4070, true, true, 1090, (H - 645) - 1240},
        {false, 3, false, true, W - 3735, true, false, 1090, (H - 645) - 1240},
        {false, 3, true, false, W - 4070, true, true, 715, (H - 645) - 865},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.finestre);
        disposizione::Ingresso in{W, H, 15, caso.controlBox, caso.finestre, caso.daComando, caso.titoli};
        const disposizione::Risultato r = disposizione::Calcola(in);
        EXPECT_EQ(r.barTitle.width(), caso.larghezzaTitolo);
        EXPECT_EQ(r.chiudiVisibile, caso.chiudi);
        EXPECT_EQ(r.minimizzaVisibile, caso.minimizza);
        EXPECT_EQ(r.areaSchede, QRect(3535, caso.topSchede, W - 3670, caso.altezzaSchede));
        EXPECT_EQ(r.barButton, QRect(3400, 0, W - 3400, 480));
        // Button 0 spans W - 2430 to W - 1335 and button 1 starts 105 after it; the card area
        // keeps 135 both from the help bar's 3400 on the left and from W on the right.
        EXPECT_EQ(r.cmdButton[0], QRect(W - 2430, H - 510, 1095, 375));
        EXPECT_EQ(r.cmdButton[1].left(), W - 1230);
        EXPECT_EQ(r.cmdButton[2].left(), 3535);
        EXPECT_EQ(r.lineButton, QRect(3535, H - 645, W - 3670, 15));
        EXPECT_EQ(r.imgChiudi.left(), W - 335);
        EXPECT_EQ(r.imgMinimizza.left(), W - 670);
        // The help bar overhangs the window by 150 on the left and by 30 above and below, and its
        // width ends 30 past the title bar's 3400 start.
        EXPECT_EQ(r.barHelp, QRect(-150, -30, 3400 + 180, H + 60));
    }
    EXPECT_EQ(disposizione::SinistraBrowser(235), -2);
    EXPECT_EQ(disposizione::SinistraBrowser(218), -10);
    EXPECT_EQ(disposizione::SinistraBrowser(219), -10);
    EXPECT_FALSE(disposizione::SinistraBrowser(220));
}

TEST(QOInternalButton, RowsOfVisibleButtons)
{
    using Riga = std::array<int, 3>;
    struct Caso
    {
        std::array<bool, 3> visibili;
        Riga sinistra;
        int larghezza;
    };
    // Buttons are 900 wide with 80 between the visible ones, so three make 3 * 900 + 2 * 80 =
    // 2860; a hidden one gets -1 and takes no room, and a row with none visible has width -1.
    const Caso casi[] = {{{true, true, true}, {0, 980, 1960}, 2860},
                         {{true, false, true}, {0, -1, 980}, 1880},
                         {{false, true, false}, {-1, 0, -1}, 900},
                         {{false, false, false}, {-1, -1, -1}, -1}};
    for (const Caso& caso : casi) {
        const auto riga = QOInternalButton::CalcolaRiga(caso.visibili, 900, 80);
        EXPECT_EQ(riga.sinistra, caso.sinistra);
        EXPECT_EQ(riga.larghezza, caso.larghezza);
    }
}

TEST(QOInternalButton, SwitchesEnabledStateAndSavedProperties)
{
    QOInternalButton striscia;
    int premuto = -1;
    QObject::connect(&striscia, &QOInternalButton::Click, [&](int n) { premuto = n; });
    striscia.cmdButton(2)->click();
    EXPECT_EQ(premuto, 2);

    // Enabling Modifica on a disabled strip enables only button 1; button 0 and the strip's own
    // Enabled() stay false.
    striscia.setEnabled(false);
    striscia.setQoModificaEnabled(true);
    EXPECT_TRUE(striscia.cmdButton(1)->isEnabled());
    EXPECT_FALSE(striscia.cmdButton(0)->isEnabled());
    EXPECT_FALSE(striscia.Enabled());

    striscia.setQoAggiungiEnabled(false);
    striscia.setQoEliminaVisible(false);
    // Only qoEliminaVisible is written, not the Aggiungi, Modifica or enabled changes, so the
    // reloaded strip keeps Aggiungi enabled.
    const QVariantMap salvate = striscia.ScriviProprieta();
    EXPECT_EQ(salvate, (QVariantMap{{"qoEliminaVisible", false}}));
    QOInternalButton caricata;
    caricata.LeggiProprieta(salvate);
    EXPECT_TRUE(caricata.qoAggiungiEnabled());
    EXPECT_FALSE(caricata.qoEliminaVisible());
}

TEST(Tastiera, KeysOfTheListAndOfTheCards)
{
    tastiera::Stato elenco;
    elenco.visualizza = 3;
    elenco.schedeInput = true;
    elenco.elenco = true;
    elenco.abilitato = true;
    elenco.mnuAggiungi = true;
    const auto insert = tastiera::KeyUp(elenco, Qt::Key_Insert, false);
    EXPECT_TRUE(insert.ingoiato);
    EXPECT_EQ(insert.azione, tastiera::Azione::NuovoRecord);
    EXPECT_EQ(insert.titoloPagina, "Aggiungi");
    EXPECT_FALSE(tastiera::KeyUp(elenco, Qt::Key_Delete, false).ingoiato); // the page has no mnuElimina
    const auto f10 = tastiera::KeyUp(elenco, Qt::Key_F10, false);
    EXPECT_TRUE(f10.ingoiato);
    EXPECT_EQ(f10.azione, tastiera::Azione::Nessuna);
    EXPECT_EQ(tastiera::KeyUp(elenco, Qt::Key_F8, false).titoloPagina, "#CMD:Stampa1");

    // schedaInput counts from zero, so card 1 of 2 is the last one and a plain PageDown has
    // nowhere to go.
    tastiera::Stato scheda = elenco;
    scheda.visualizza = 2;
    scheda.schedaInput = 1;
    scheda.totaleSchedeInput = 2;
    scheda.precedenteAbilitata = false;
    const auto pagSu = tastiera::KeyUp(scheda, Qt::Key_PageUp, false);
    EXPECT_TRUE(pagSu.ingoiato); // towards a disabled card: swallowed, stays
    EXPECT_EQ(pagSu.azione, tastiera::Azione::Nessuna);
    EXPECT_EQ(tastiera::KeyUp(scheda, Qt::Key_PageDown, false).azione, tastiera::Azione::Nessuna); // last card
    EXPECT_EQ(tastiera::KeyUp(scheda, Qt::Key_PageDown, true).azione, tastiera::Azione::RecordSuccessivo);
    // Once the strip offers Aggiungi, Insert goes to the strip instead of opening a new record;
    // F10 presses OK once OK is enabled.
    scheda.strisciaAggiungi = true;
    EXPECT_EQ(tastiera::KeyUp(scheda, Qt::Key_Insert, false).azione, tastiera::Azione::StrisciaAggiungi);
    scheda.okAbilitato = true;
    EXPECT_EQ(tastiera::KeyUp(scheda, Qt::Key_F10, false).azione, tastiera::Azione::PremiOK);
}

TEST(DatiElenco, OrderOfTheQueryReadBackwards)
{
    // Only the ORDER BY that ends the query splits it: the one in square brackets and the one in
    // apostrophes are skipped, and the space before it is dropped from the base.
    const auto query = DatiElenco::DividiOrdine("SELECT ID, [Order By] FROM T WHERE X = 'ORDER BY' ORDER BY Descrizione, ID DESC");
    EXPECT_EQ(query.base, "SELECT ID, [Order By] FROM T WHERE X = 'ORDER BY'");
    EXPECT_EQ(query.ordine, "Descrizione, ID DESC");
    // A term with no direction becomes DESC and a DESC term becomes ASC, so the inverted order
    // reads the list backwards.
    EXPECT_EQ(DatiElenco::InvertiOrdine(query.ordine), "Descrizione DESC, ID ASC");
    EXPECT_EQ(DatiElenco::DividiOrdine("SELECT * FROM T").ordine, "");
    // A name with no extension gains ".mdb", while one that already has an extension keeps it.
    EXPECT_EQ(DatiElenco::FileDatabase("/dati/Protocollo"), "/dati/Protocollo.mdb");
    EXPECT_EQ(DatiElenco::FileDatabase("/dati/Utenti.USR"), "/dati/Utenti.USR");
}
