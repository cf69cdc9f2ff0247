/*
 * Tests two process-wide tables: the global data, keyed by name without regard to case, and the
 * numbered table of paths in qoSistema. Each fixture empties its table before and after every
 * test, so no test sees another's entries. The tests then check, through the public calls alone,
 * how keys that differ only in case merge, how the empty key resets the data, how a read past the
 * end grows the path table, and what a store returns.
 */
#include "core/datiglobali.h"
#include "core/percorsi.h"

#include <gtest/gtest.h>

namespace {

using mDittaInLinea::colDatiGlobali;
using mDittaInLinea::ImpostaDatoGlobale;

class DatiGlobali : public ::testing::Test
{
protected:
    void SetUp() override { colDatiGlobali().Svuota(); }
    void TearDown() override { colDatiGlobali().Svuota(); }
};

TEST_F(DatiGlobali, KeysIgnoreCaseAndTheLastValueWins)
{
    EXPECT_THROW(colDatiGlobali().Item(QStringLiteral("TipoUtente")), mDittaInLinea::DatoMancante);

    QString filtro = QStringLiteral(" Entrata");
    // The leading space is kept, and the value stored is the one the variable held at the call:
    // the reassignment below does not reach the table, which still reads " Entrata".
    ImpostaDatoGlobale(QStringLiteral("Filtro"), filtro);
    filtro = QStringLiteral("True");
    ImpostaDatoGlobale(QStringLiteral("HTMLDettaglio"), QStringLiteral("<p>uno</p>"));
    // This key differs from the previous one only in case, so it replaces that entry, and the last
    // text wins. The table ends with three entries.
    ImpostaDatoGlobale(QStringLiteral("HtmlDettaglio"), QStringLiteral("<p>due</p>"));
    ImpostaDatoGlobale(QStringLiteral("StampaLogo"), true);

    EXPECT_EQ(colDatiGlobali().Count(), 3);
    EXPECT_EQ(colDatiGlobali().Item(QStringLiteral("FILTRO")).toString(), QStringLiteral(" Entrata"));
    EXPECT_EQ(colDatiGlobali().Item(QStringLiteral("htmldettaglio")).toString(), QStringLiteral("<p>due</p>"));
    // A bool is stored as a bool and is not turned into text.
    EXPECT_EQ(colDatiGlobali().Item(QStringLiteral("StampaLogo")).typeId(), QMetaType::Bool);
}

TEST_F(DatiGlobali, TheEmptyKeyLeavesOnlyNobodyLoggedIn)
{
    ImpostaDatoGlobale(QStringLiteral("DocRiservati"), 4);
    // The empty key clears every entry, DocRiservati included, and leaves a single TipoUtente
    // entry that holds the short 255.
    ImpostaDatoGlobale(QString(), QStringLiteral("ignorato"));
    EXPECT_EQ(colDatiGlobali().Count(), 1);
    const QVariant tipo = colDatiGlobali().Item(QStringLiteral("tipoutente"));
    EXPECT_EQ(tipo.typeId(), QMetaType::Short);
    EXPECT_EQ(tipo.toInt(), 255);
    EXPECT_FALSE(colDatiGlobali().Contiene(QStringLiteral("DocRiservati")));
}

class Percorsi : public ::testing::Test
{
protected:
    void SetUp() override { qoSistema::AzzeraPercorsi(); }
    void TearDown() override { qoSistema::AzzeraPercorsi(); }
};

TEST_F(Percorsi, ReadsGrowTheTableAndStoresReturnTheValueBefore)
{
    using qoSistema::Percorso;
    // A store at 11 into the empty table returns the previous value, which is empty, and grows the
    // table to 12 entries. A read at 12 then grows it to 13.
    EXPECT_EQ(Percorso(11, QStringLiteral("/dati/")), QString());
    EXPECT_EQ(qoSistema::NumeroPercorsi(), 12);
    EXPECT_EQ(Percorso(12), QString());
    EXPECT_EQ(qoSistema::NumeroPercorsi(), 13);

    EXPECT_EQ(Percorso(20, QStringLiteral("/x/")), QString());
    EXPECT_EQ(qoSistema::NumeroPercorsi(), 21);
    for (int i = 13; i < 20; ++i)
        EXPECT_EQ(Percorso(i), QString()) << i;

    // Each store returns what was there before: empty the first time, then the path just written.
    EXPECT_EQ(Percorso(5, QStringLiteral("/dati/DIT/NUOVO/")), QString());
    EXPECT_EQ(Percorso(5, QStringLiteral("/dati/DIT/ALTRO/")), QStringLiteral("/dati/DIT/NUOVO/"));
    // Storing back an empty text is a read: the entry stays.
    EXPECT_EQ(Percorso(5, QString()), QStringLiteral("/dati/DIT/ALTRO/"));
    EXPECT_EQ(Percorso(5), QStringLiteral("/dati/DIT/ALTRO/"));
}

TEST_F(Percorsi, NegativeIndexesReadEmptyAndCannotBeStored)
{
    // A negative read returns empty and does not grow the table. A negative store throws, so the
    // count stays 0.
    EXPECT_EQ(qoSistema::Percorso(-1), QString());
    EXPECT_THROW(qoSistema::Percorso(-1, QStringLiteral("/x/")), std::out_of_range);
    EXPECT_EQ(qoSistema::NumeroPercorsi(), 0);
}

} // namespace
