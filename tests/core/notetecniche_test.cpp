/*
 * Builds the technical notes from a copy of the design database, then checks the HTML pages, the
 * index page against a saved fixture, and the rows written to StrutturaTabelle. The fixture copies
 * the design database into folder 0 before each test. The builder runs twice to show a second run
 * gives the same files and the same 79 rows instead of adding to them. A second test removes the
 * database and checks that the failure is reported once and that other structures can still be
 * built.
 */
#include "strutture_fixture.h"
#include "tests/support/percorsi_di_prova.h"

#include "core/dichiarazioni.h"
#include "core/notetecniche.h"

#include <QFile>

namespace {

// Gives an empty array when the file cannot be opened, so a missing fixture becomes an empty
// expected value, which the test rejects.
QByteArray contenuto(const QString& percorso)
{
    QFile file(percorso);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class NoteTecniche : public StruttureTest
{
protected:
    void SetUp() override
    {
        StruttureTest::SetUp();
        QDir().mkpath(qoSistema::Percorso(0));
        ASSERT_TRUE(QFile::copy(PercorsoProgramma(QStringLiteral("ProgettoPelvora.mdb")), progetto()));
    }

    QString progetto() const { return qoSistema::Percorso(0) + QStringLiteral("ProgettoPelvora.mdb"); }
    QString note() const { return cartella(QStringLiteral("Programma/NoteTecniche/")); }

    // Opens the copied design database through the base fixture and returns the rows in the joined
    // text form the expected values use.
    QString righeStruttura(const QString& sql)
    {
        auto connessione = apri(progetto());
        return righe(connessione, sql);
    }
};

TEST_F(NoteTecniche, RunWritesOnePagePerTableAndOneRowPerDatabaseTableAndField)
{
    QDir().mkpath(note());
    // Stray files: a plain text file, a page whose name only contains "__", and a "__" page of no
    // declared table. After the run only the last one is gone.
    for (const char* estraneo : {"LEGGIMI.TXT", "x__Altro.htm", "__Vecchia.htm"}) {
        QFile file(note() + QString::fromLatin1(estraneo));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QStringList datiPrima = QDir(qoSistema::Percorso(2)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    for (int run = 0; run < 2; ++run) {
        // The folder is passed here without its trailing slash, and with one in the next test.
        mStruttureMDB::CreaNoteTecniche(cartella(QStringLiteral("Programma/NoteTecniche")));

        QStringList pagine;
        for (const auto& tabella : mStruttureMDB::TabelleDichiarate(mStruttureMDB::kMdbProtocollo))
            pagine << QStringLiteral("__") + tabella.nome + QStringLiteral(".HTM");
        pagine << QStringLiteral("__ElencoProtocolli.HTM") << QStringLiteral("LEGGIMI.TXT")
               << QStringLiteral("x__Altro.htm");
        pagine.sort();
        EXPECT_EQ(QDir(note()).entryList(QDir::Files, QDir::Name), pagine);
        const QByteArray atteso = contenuto(PercorsoSorgenti(QStringLiteral("tests/core/fixtures/__ElencoProtocolli.HTM")));
        ASSERT_FALSE(atteso.isEmpty());
        EXPECT_EQ(contenuto(note() + QStringLiteral("__ElencoProtocolli.HTM")), atteso);

        // IDs 1 to 79 on both runs show the table is refilled from 1, not appended to.
        EXPECT_EQ(righeStruttura(QStringLiteral("SELECT COUNT(*), MIN(ID), MAX(ID) FROM StrutturaTabelle")),
            QStringLiteral("79|1|79"));
    }

    // Empty descriptive cells hold a single ellipsis character, U+2026, rather than a null.
    const QString vuoto(QChar(0x2026));
    EXPECT_EQ(righeStruttura(QStringLiteral("SELECT ChiaveStruttura, MDB, Tabella, Campo FROM StrutturaTabelle WHERE ID <= 2")),
        QStringLiteral("Protocollo|Protocollo|<null>|<null>;Protocollo__Classificazioni|Protocollo|Classificazioni|<null>"));
    EXPECT_EQ(righeStruttura(QStringLiteral("SELECT Descrizione, Formato, ExCampo, Commento FROM StrutturaTabelle"
                                            " WHERE ChiaveStruttura = 'Protocollo__Protocollo__ID'")),
        vuoto + QStringLiteral("|Long |") + vuoto + u'|' + vuoto);
    EXPECT_EQ(righeStruttura(QStringLiteral("SELECT Formato, Commento FROM StrutturaTabelle"
                                            " WHERE ChiaveStruttura = 'Protocollo__ProtocolloDettagli__Sequenza'")),
        QStringLiteral("Long |Identifica l'allegato nell'ambito dello stesso IDProtocollo"));
    const QByteArray dettagli = contenuto(note() + QStringLiteral("__ProtocolloDettagli.HTM"));
    EXPECT_TRUE(dettagli.contains("<td width='40%'>Identifica l'allegato nell'ambito dello stesso IDProtocollo</td>"));
    EXPECT_TRUE(contenuto(note() + QStringLiteral("__Protocollo.HTM")).contains("Permette 2 o pi\xf9 numeri uguali"));

    // The run touched no database of the program.
    EXPECT_EQ(QDir(qoSistema::Percorso(2)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), datiPrima);
    EXPECT_TRUE(QDir(qoSistema::Percorso(4)).isEmpty());
    // The builder's flag is off again and no message was shown.
    EXPECT_FALSE(mStruttureMDB::NoteTecniche());
    EXPECT_TRUE(risposte.mostrati().isEmpty());
}

TEST_F(NoteTecniche, MissingDesignDatabaseIsReportedAndTheBuilderWorksAgain)
{
    ASSERT_TRUE(QFile::remove(progetto()));

    mStruttureMDB::CreaNoteTecniche(note());

    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_TRUE(risposte.mostrati().front().testo.startsWith(
        QStringLiteral("Impossibile scrivere le note tecniche nel database di progetto:")));
    // After the failure the flag is off, and another structure can still be built into folder 2.
    EXPECT_FALSE(mStruttureMDB::NoteTecniche());
    mStruttureMDB::StrutturaCatalogo();
    EXPECT_TRUE(QFile::exists(qoSistema::Percorso(2) + QStringLiteral("CatalogoProtocolli.mdb")));
}

} // namespace
