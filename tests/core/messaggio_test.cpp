/*
 * Checks the message box in two layers: the layout function, fed by fixed measurements so every
 * width and height is an exact number, and the real modal window, driven by a timer that fires
 * once the box's event loop runs. The layout tests cover how a numeric code splits into icon,
 * buttons and default, and how widths, heights, button positions, tab order, captions and titles
 * follow from it. The window tests press keys or close the box, then check the answer and what is
 * left in the global data store, which the fixture empties before and after each test. The last
 * test swaps the window for scripted answers.
 */
#include "core/datiglobali.h"
#include "core/disposizionemessaggio.h"
#include "core/messaggio.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using finestraMessaggio::Pulsante;

// Measurements chosen by the test: every text of the message is `testo` twips wide and takes
// `righe` lines, the title is `titolo` twips wide, and a line is 15 twips per point high.
struct MisureFisse : finestraMessaggio::Misure
{
    int testo = 1000;
    int titolo = 0;
    int numeroRighe = 1;

    // Bold text is taken as the title, so text and title widths can be set apart; the string and
    // the point size are ignored.
    int larghezza(const QString&, int, bool grassetto) const override { return grassetto ? titolo : testo; }
    int altezzaRiga(int punti) const override { return punti * 15; }
    int righe(const QString&, int, int) const override { return numeroRighe; }
};

const QSize kGrande(1280, 1024);
const QSize kPiccolo(1024, 768);

TEST(DisposizioneMessaggio, CodesSplitIntoIconButtonsAndDefault)
{
    const struct
    {
        long codice;
        int icona, pulsanti, predefinito;
    } casi[] = {{0, 0, 0, 1}, {16, 1, 0, 1}, {35, 2, 3, 1}, {50, 3, 2, 1}, {65, 4, 1, 1}, {292, 2, 4, 2}, {515, 0, 3, 3}};
    // Every case fits one split: the low four bits give the buttons, the next four the icon, and
    // the 256s plus one the default. For 292 = 256 + 2·16 + 4 that is icon 2, buttons 4, default
    // 2; for 515 = 2·256 + 3 it is buttons 3, no icon, default 3.
    for (const auto& caso : casi) {
        const auto codice = finestraMessaggio::DecodificaCodice(caso.codice);
        ASSERT_TRUE(codice.has_value()) << caso.codice;
        EXPECT_EQ(codice->icona, caso.icona) << caso.codice;
        EXPECT_EQ(codice->pulsanti, caso.pulsanti) << caso.codice;
        EXPECT_EQ(codice->predefinito, caso.predefinito) << caso.codice;
    }
    // A negative code and the two larger ones give no value, and Disponi throws rather than
    // returning a layout for the same rejected 200.
    for (const long rifiutato : {200L, 40000L, -1L})
        EXPECT_FALSE(finestraMessaggio::DecodificaCodice(rifiutato).has_value()) << rifiutato;
    EXPECT_THROW(finestraMessaggio::Disponi({}, 200, {}, 0, kGrande, MisureFisse{}), std::invalid_argument);
}

TEST(DisposizioneMessaggio, WidthFollowsTextTitleButtonsAndScreen)
{
    const struct
    {
        long codice;
        int testo, titolo;
        QSize schermo;
        int larghezza;
    } casi[] = {
        {35, 1000, 0, kGrande, 5800},      // three buttons need 5800
        {50, 1000, 0, kGrande, 5800},
        {292, 1000, 0, kGrande, 4350},     // two buttons 4350
        {65, 1000, 0, kGrande, 4350},
        {5, 1000, 0, kGrande, 4350},
        {0, 500, 0, kGrande, 2900},        // one button 2900
        {0, 1000, 3000, kGrande, 4700},    // a wider title counts
        {0, 4500, 0, kGrande, 6200},       // above 5800 nothing is raised
        {0, 12000, 0, kPiccolo, 7000},     // too wide for a small screen: fixed width, the text wraps
        {0, 12000, 0, kGrande, 13700},
        {0, 16000, 0, kGrande, 10135},
        {0, 9999, 0, QSize(1920, 768), 11699},
    };
    // Traced through the cases, the width is the wider of text and title plus 1700, raised to a
    // floor set by the number of buttons: 2900 for one, 4350 for two, 5800 for three. Text 1000
    // gives 2700, raised to 5800 for code 35; a 3000 title gives 4700; text 4500 gives 6200 with
    // nothing raised. Past a limit set by the screen, the width no longer follows the text.
    for (const auto& caso : casi) {
        MisureFisse misure;
        misure.testo = caso.testo;
        misure.titolo = caso.titolo;
        const auto d = finestraMessaggio::Disponi(QStringLiteral("x"), caso.codice, QStringLiteral("t"), 0, caso.schermo, misure);
        EXPECT_EQ(d.larghezza, caso.larghezza) << caso.codice << " " << caso.testo;
        // The text area always loses 1700 twips and the title 200, matching the 1700 added to the
        // text above.
        EXPECT_EQ(d.larghezzaTesto, caso.larghezza - 1700);
        EXPECT_EQ(d.larghezzaTitolo, caso.larghezza - 200);
    }
}

TEST(DisposizioneMessaggio, HeightLinesAndFontSize)
{
    MisureFisse misure;
    misure.numeroRighe = 3;
    // Point size 0 falls back to 12, so each of the three lines takes 12 × 15 = 180 twips above a
    // fixed 2100. The button row starts 1000 above the bottom and the band 1150 above it.
    const auto d = finestraMessaggio::Disponi(QStringLiteral("x"), 0, {}, 0, kGrande, misure);
    EXPECT_EQ(d.puntiTesto, 12);
    EXPECT_EQ(d.altezza, 3 * 180 + 2100);
    EXPECT_EQ(d.alloPulsanti, d.altezza - 1000);
    EXPECT_EQ(d.alloBanda, d.altezza - 1150);
    EXPECT_EQ(finestraMessaggio::Disponi(QStringLiteral("x"), 0, {}, 14, kGrande, misure).altezza, 3 * 210 + 2100);
}

TEST(DisposizioneMessaggio, ButtonsCaptionsAndTabOrder)
{
    using enum Pulsante;
    // Left edges step by 1610 twips for three buttons and 1530 for two, centred in the same 5800
    // or 4350 width. Text 2651 gives width 4351, one twip wider, so each position moves half a
    // twip: 645.5 and 2175.5 become 646 and 2176.
    const struct
    {
        long codice;
        int testo;
        QList<Pulsante> pulsanti;
        QList<int> sinistra;
        QList<Pulsante> ordine;
        const char* didascalia;
    } casi[] = {
        {35, 1000, {SI, NO, Annulla}, {565, 2175, 3785}, {SI, NO, Annulla}, "Pelvora"},
        {291, 1000, {SI, NO, Annulla}, {565, 2175, 3785}, {NO, Annulla, SI}, "Pelvora"},
        {292, 1000, {SI, NO}, {645, 2175}, {NO, SI}, "Pelvora"},
        {16, 1000, {OK}, {725}, {OK}, "  E R R O R E!"},
        {48, 1000, {OK}, {725}, {OK}, "  A T T E N Z I O N E!"},
        {64, 1000, {OK}, {725}, {OK}, "  I N F O R M A Z I O N E"},
        {562, 1000, {Interrompi, Riprova, Ignora}, {565, 2175, 3785}, {Ignora, Interrompi, Riprova}, "  A T T E N Z I O N E!"},
        {293, 2651, {Riprova, Annulla}, {646, 2176}, {Annulla, Riprova}, "Pelvora"}, // halves go to the even twip
        {6, 1000, {}, {}, {}, "Pelvora"},
        {80, 1000, {OK}, {725}, {OK}, "Finestra Messaggio"},
        {768 + 4, 1000, {SI, NO}, {645, 2175}, {SI, NO}, "Pelvora"}, // a default beyond the buttons sets no order
    };
    // The tab order starts at the default and wraps round. So 291, default 2 of Sì, No, Annulla,
    // gives No, Annulla, Sì, and 562, default 3, starts from Ignora. Icons 1, 3 and 4 get
    // spaced-out captions; icons 0 and 2 keep the program name; 80, icon 5, gets another caption.
    for (const auto& caso : casi) {
        MisureFisse misure;
        misure.testo = caso.testo;
        const auto d = finestraMessaggio::Disponi(QStringLiteral("x"), caso.codice, {}, 0, kGrande, misure);
        EXPECT_EQ(d.pulsanti, caso.pulsanti) << caso.codice;
        EXPECT_EQ(d.sinistra, caso.sinistra) << caso.codice;
        EXPECT_EQ(d.ordineTab, caso.ordine) << caso.codice;
        EXPECT_EQ(d.didascalia, QString::fromUtf8(caso.didascalia)) << caso.codice;
    }
}

TEST(DisposizioneMessaggio, TitlesLoseTheWindowName)
{
    const struct
    {
        const char* titolo;
        const char* mostrato;
    } casi[] = {{"Indirizzi - frmIndirizzi", "Indirizzi "}, {"frmApri", ""}, {"ab frm", "a"}, {"Errore", "Errore"},
        {"R&D", "R&D"}};
    // The shown title keeps what comes before the first "frm", less two more characters.
    // "Indirizzi - frmIndirizzi" keeps ten characters and "frmApri" keeps none. A title without
    // "frm" stays as typed, ampersand included.
    for (const auto& caso : casi)
        EXPECT_EQ(finestraMessaggio::Disponi({}, 0, QString::fromUtf8(caso.titolo), 0, kGrande, MisureFisse{}).titolo,
            QString::fromUtf8(caso.mostrato))
            << caso.titolo;
}

class FinestraMessaggio : public ::testing::Test
{
protected:
    void SetUp() override { mDittaInLinea::colDatiGlobali().Svuota(); }
    void TearDown() override { mDittaInLinea::colDatiGlobali().Svuota(); }

    // Runs `azione` on the box once it is open, then gives the box's answer.
    std::uint8_t mostra(const QString& testo, long codice, const QString& titolo,
        const std::function<void(frmFinestraMessaggio&)>& azione)
    {
        // The zero-delay timer only fires once Messaggio has opened the box and entered its modal
        // loop, so the active modal widget is the box. The captured references stay valid because
        // Messaggio blocks until the box answers.
        QTimer::singleShot(0, [&] {
            auto* finestra = dynamic_cast<frmFinestraMessaggio*>(QApplication::activeModalWidget());
            ASSERT_NE(finestra, nullptr);
            azione(*finestra);
        });
        // The last argument, 3, is the value later read back as RigheFinestra.
        return qoSistema::Messaggio(testo, codice, titolo, 3);
    }

    static QString testoDi(const QWidget& finestra, const char* nome)
    {
        return finestra.findChild<QLabel*>(QString::fromLatin1(nome))->text();
    }
};

TEST_F(FinestraMessaggio, QuestionAnswersToLowerCaseKeysOnly)
{
    // Code 292 asks Sì or No with the question icon and No as default. So the title is the program
    // name, focus starts on No, and there is no OK button.
    const auto risposta = mostra(QStringLiteral("Eliminare la voce <b>Fatture</b> & i suoi allegati?"), 292,
        QStringLiteral("Archivio - frmApri"), [](frmFinestraMessaggio& finestra) {
            EXPECT_EQ(finestra.windowTitle(), QStringLiteral("Pelvora"));
            EXPECT_EQ(testoDi(finestra, "etcTestoMessaggio"),
                      QStringLiteral("Eliminare la voce <b>Fatture</b> & i suoi allegati?"));
            EXPECT_EQ(finestra.findChild<QLabel*>(QStringLiteral("etcTestoMessaggio"))->textFormat(), Qt::PlainText)
                << "data shown as typed";
            EXPECT_EQ(testoDi(finestra, "etcTitolo"), QStringLiteral("Archivio "));
            EXPECT_TRUE(finestra.pulsante(qoSistema::kSI)->isVisible());
            EXPECT_EQ(finestra.focusWidget(), finestra.pulsante(qoSistema::kNO));
            EXPECT_EQ(finestra.pulsante(qoSistema::kOK), nullptr);
            EXPECT_EQ(finestra.findChild<QLabel*>(QStringLiteral("picImmagine"))->toolTip(), QStringLiteral("Domanda"));
            EXPECT_EQ(finestra.findChild<QFrame*>(QStringLiteral("Shape1"))->geometry().bottom(), finestra.height() - 1)
                << "no white strip below the button band";
            // Shift+S, O and Escape all leave the box open: only a lower-case key answers, and
            // Escape does nothing on a box that asks.
            QTest::sendKeyEvent(QTest::Click, &finestra, Qt::Key_S, QStringLiteral("S"), Qt::ShiftModifier);
            QTest::keyClick(&finestra, Qt::Key_O);
            QTest::keyClick(&finestra, Qt::Key_Escape);
            EXPECT_TRUE(finestra.isVisible());
            // The key goes to the focused No button, yet s still answers Sì.
            QTest::keyClick(finestra.focusWidget(), Qt::Key_S);
        });
    EXPECT_EQ(risposta, qoSistema::kSI);

    // Once the box has closed, only the answer and the row count stay in the store; text, title,
    // parameters and font size come back empty.
    const auto& store = mDittaInLinea::colDatiGlobali();
    EXPECT_EQ(store.Item(QStringLiteral("OutputFinestra")).toInt(), qoSistema::kSI);
    for (const char* chiave : {"MessaggioFinestra", "TitoloFinestra", "ParametriFinestra", "FontSizeFinestra"})
        EXPECT_EQ(store.Item(QString::fromLatin1(chiave)).toString(), QString()) << chiave;
    EXPECT_EQ(store.Item(QStringLiteral("RigheFinestra")).toInt(), 3);
}

TEST_F(FinestraMessaggio, EnterPressesTheDefaultAndClosingAnswersCancel)
{
    // Code 16 has only OK, with the error icon, so Return presses OK.
    EXPECT_EQ(mostra(QStringLiteral("Operazione completata."), 16, QStringLiteral("Errore"),
                  [](frmFinestraMessaggio& finestra) {
                      EXPECT_EQ(finestra.windowTitle(), QStringLiteral("  E R R O R E!"));
                      QTest::keyClick(&finestra, Qt::Key_Return);
                  }),
        qoSistema::kOK);
    // Code 36 asks Sì or No; closing the window without a button answers Annulla even though the
    // box has no Annulla button.
    EXPECT_EQ(mostra(QStringLiteral("Continuare?"), 36, {}, [](frmFinestraMessaggio& finestra) { finestra.close(); }),
        qoSistema::kAnnulla);
}

TEST_F(FinestraMessaggio, EscClosesABoxThatOnlyTellsAsItsOKDoesAndLeavesOneThatAsks)
{
    // These four codes show only OK, with no icon or one of three icons. Escape must answer OK,
    // because closing the window instead would answer Annulla and fail the check.
    for (const long codice : {0L, 16L, 48L, 64L}) {
        SCOPED_TRACE(codice);
        EXPECT_EQ(mostra(QStringLiteral("Indirizzo non impostato o non valido."), codice, {},
                         [](frmFinestraMessaggio& finestra) {
                             QTest::keyClick(finestra.focusWidget(), Qt::Key_Escape);
                             if (finestra.isVisible())
                                 finestra.close(); // which answers Annulla
                         }),
                  qoSistema::kOK);
    }
    // Code 33 asks with buttons 1, so Escape leaves it open and the A key answers Annulla.
    EXPECT_EQ(mostra(QStringLiteral("Continuare?"), 33, {}, [](frmFinestraMessaggio& finestra) {
                  QTest::keyClick(finestra.focusWidget(), Qt::Key_Escape);
                  EXPECT_TRUE(finestra.isVisible());
                  QTest::keyClick(finestra.focusWidget(), Qt::Key_A);
              }),
              qoSistema::kAnnulla);
}

TEST(RisposteMessaggio, ScriptedAnswersInOrderThenCancel)
{
    // While this object lives, Messaggio takes answers from its list in order, without a window,
    // and records each call. Once the list runs out it answers Annulla; the store keeps no text
    // but does keep the last answer.
    qoSistema::RisposteMessaggio risposte({qoSistema::kNO, qoSistema::kSI});
    EXPECT_EQ(qoSistema::Messaggio(QStringLiteral("Uno?"), 36), qoSistema::kNO);
    EXPECT_EQ(qoSistema::Messaggio(QStringLiteral("Due?"), 36, QStringLiteral("Domanda")), qoSistema::kSI);
    EXPECT_EQ(qoSistema::Messaggio(QStringLiteral("Tre?"), 36), qoSistema::kAnnulla);
    ASSERT_EQ(risposte.mostrati().size(), 3);
    EXPECT_EQ(risposte.mostrati()[1].titolo, QStringLiteral("Domanda"));
    EXPECT_EQ(mDittaInLinea::colDatiGlobali().Item(QStringLiteral("MessaggioFinestra")).toString(), QString());
    EXPECT_EQ(mDittaInLinea::colDatiGlobali().Item(QStringLiteral("OutputFinestra")).toInt(), qoSistema::kAnnulla);
}

} // namespace
