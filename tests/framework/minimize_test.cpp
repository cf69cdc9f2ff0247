// The tiles of minimized windows on a main window: their rows, numbers, titles and the restore.
#include "prova_host.h"

#include "core/datiglobali.h"
#include "framework/finestre.h"
#include "framework/minimize.h"
#include "framework/twips.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

// Fixture whose main window is the shell's principale, so the tiles of minimized windows are
// created among its children, where Tessera looks for them.
class Tessere : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_shell.principale = &m_principale;
        // The shell must point at m_principale before any tile is added; otherwise Tessera would
        // find none.
        shell::ImpostaServiziShell(&m_shell);
        // 11,100 twips wide: four tiles to a row.
        m_principale.resize(twips::InPixel(11100, twips::PerPixel()), 400);
    }

    void TearDown() override
    {
        // The minimized list, the shell, the global data and the window counters outlive a test,
        // so each is cleared here; tile numbers are only ever compared relative to the first one a
        // test gets.
        qoMinimize::Azzera();
        shell::ImpostaServiziShell(nullptr);
        mDittaInLinea::colDatiGlobali().Svuota();
        finestre::Azzera();
    }

    std::int32_t Aggiungi(const QString& titolo = QStringLiteral("Prova"))
    {
        // The new tile's number is read back from the last record in colFormMinimizzati.
        qoMinimize::AggiungiIcona(QStringLiteral("frmProva"), titolo, 3, 1, 0, {});
        return qoMinimize::colFormMinimizzati().last().Indice;
    }

    ctlMinimize* Tessera(std::int32_t indice) const
    {
        // A tile is found by the name objFormImage followed by its number, so a closed tile gives
        // nullptr.
        return m_principale.findChild<ctlMinimize*>(QStringLiteral("objFormImage%1").arg(indice));
    }

    // The tile's top-left corner in twips.
    QPoint Posto(std::int32_t indice) const
    {
        const int px = twips::PerPixel();
        const QPoint p = Tessera(indice)->pos();
        return {twips::DaPixel(p.x(), px), twips::DaPixel(p.y(), px)};
    }

    QWidget m_principale;
    ShellFinta m_shell;
};

} // namespace

// Worked case: width 11000, height 6000, tile 2400 by 465; the bottom row sits at 6000 - 465 =
// 5535 and holds four, since 4 * 2400 = 9600 fits but 12000 does not, so the fifth starts the row
// above at 5535 - 465 = 5070.
TEST(PosizioniIcone, FiveTilesFillTheBottomRowThenTheRowAbove)
{
    EXPECT_EQ(qoMinimize::PosizioniIcone(5, 11000, 6000, 2400, 465),
              (QList<QPoint>{{0, 5535}, {2400, 5535}, {4800, 5535}, {7200, 5535}, {0, 5070}}));
    EXPECT_TRUE(qoMinimize::PosizioniIcone(0, 11000, 6000, 2400, 465).isEmpty());
}

TEST_F(Tessere, TileNumbersGoOnAfterClosingAndARemovedTileLeavesNoGap)
{
    const std::int32_t primo = Aggiungi();
    const std::int32_t secondo = Aggiungi();
    const std::int32_t terzo = Aggiungi();
    EXPECT_EQ(secondo, primo + 1);
    EXPECT_EQ(terzo, primo + 2);
    // Top of the bottom row in twips: the window's height less one tile height of 465; the third
    // tile sits at 2 * 2400 = 4800.
    const int fondo = twips::DaPixel(m_principale.height(), twips::PerPixel()) - 465;
    EXPECT_EQ(Posto(terzo), QPoint(4800, fondo));

    // Closing the middle tile shifts the third left to 2400, yet the next number is primo + 3 and
    // a closed number is not given again.
    qoMinimize::ChiudiIcona(secondo);
    EXPECT_EQ(Tessera(secondo), nullptr);
    EXPECT_EQ(Posto(terzo), QPoint(2400, fondo));
    EXPECT_EQ(Aggiungi(), primo + 3);

    // Even after every tile is closed, numbering goes on at primo + 4, and a new tile is 2400 by
    // 465 twips in pixels.
    qoMinimize::ChiudiTutteIcone();
    EXPECT_TRUE(qoMinimize::colFormMinimizzati().isEmpty());
    EXPECT_TRUE(m_principale.findChildren<ctlMinimize*>(QRegularExpression("^objFormImage")).isEmpty());
    EXPECT_EQ(Aggiungi(), primo + 4);
    EXPECT_EQ(Tessera(primo + 4)->size(),
              QSize(twips::InPixel(2400, twips::PerPixel()), twips::InPixel(465, twips::PerPixel())));
}

TEST_F(Tessere, ALongTitleIsCutWithAnEllipsisAndShownWholeInItsTip)
{
    const QString lungo = QStringLiteral("Registro di protocollo della corrispondenza in arrivo e in partenza");
    QLabel* titolo = Tessera(Aggiungi(lungo))->etcTitolo();
    // The shown title is a prefix of the full one plus U+2026, and shorter than it; a title that
    // fits, like Chiavi, stays whole.
    EXPECT_TRUE(titolo->text().endsWith(QChar(0x2026)));
    EXPECT_TRUE(lungo.startsWith(titolo->text().chopped(1)));
    EXPECT_LT(titolo->text().size(), lungo.size());
    EXPECT_EQ(titolo->toolTip(), lungo);

    EXPECT_EQ(Tessera(Aggiungi(QStringLiteral("Chiavi")))->etcTitolo()->text(), "Chiavi");
}

TEST_F(Tessere, RestoringGivesBackTheSessionValuesAsTextsAndOpensTheWindow)
{
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("TipoUtente"), 1);
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("DocRiservati"), true);
    qoMinimize::AggiungiIcona(QStringLiteral("frmProtocollo"), QStringLiteral("Protocollo"), 2, 1, 0,
                              {QStringLiteral("TipoUtente"), QStringLiteral("DocRiservati")});
    const cFormMinimizzati record = qoMinimize::colFormMinimizzati().last();
    EXPECT_EQ(record.NomeForm, "Protocollo");
    // Each named global is stored as name=value text, a true bool as True; naming a global that is
    // not set throws DatoMancante.
    EXPECT_EQ(record.DatiGlobali, (QStringList{"TipoUtente=1", "DocRiservati=True"}));
    EXPECT_THROW(qoMinimize::AggiungiIcona(QStringLiteral("frmProva"), {}, 3, 0, 0, {QStringLiteral("Manca")}),
                 mDittaInLinea::DatoMancante);

    // TipoUtente is changed before the restore, so reading 1 back proves the stored text is
    // written again, as a string rather than the number.
    mDittaInLinea::ImpostaDatoGlobale(QStringLiteral("TipoUtente"), 2);
    qoMinimize::RipristinaForm(record.Indice);
    EXPECT_EQ(mDittaInLinea::colDatiGlobali().Item(QStringLiteral("TipoUtente")), QVariant(QStringLiteral("1")));
    EXPECT_EQ(mDittaInLinea::colDatiGlobali().Item(QStringLiteral("DocRiservati")), QVariant(QStringLiteral("True")));
    // The counters get the three numbers given to AggiungiIcona, 2, 1 and 0, and the shell gets
    // one command with the form's name.
    EXPECT_EQ(finestre::nRipristinoVisualizza, 2);
    EXPECT_EQ(finestre::nRipristinoPosizione, 1);
    EXPECT_EQ(finestre::nRipristinoRecord, 0); // a new record
    EXPECT_EQ(m_shell.comandi, (std::vector<std::pair<QString, std::uint8_t>>{{"Protocollo", 0}}));
    EXPECT_EQ(Tessera(record.Indice), nullptr);
    EXPECT_TRUE(qoMinimize::colFormMinimizzati().isEmpty());
}
