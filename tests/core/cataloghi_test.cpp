/*
 * Tests for rebuilding the protocol catalogue through mCataloghi. A fake shell supplies only the
 * catalogue's open and close, registering it under kCatalogo from folder entry 11. The fixture
 * points entry 11 at the data folder and installs the fake shell for each test. Teardown closes
 * the catalogue, removes the shell and clears any table creator. The tests cover three things: a
 * rebuild replacing the old rows, a failed rebuild leaving the old rows in place, and a table open
 * with the create flag building a missing table from its declaration.
 */
#include "strutture_fixture.h"

#include "core/cataloghi.h"
#include "core/dichiarazioni.h"
#include "core/servizishell.h"
#include "core/tabelle.h"
#include "platform/db/error.h"
#include "platform/db/schema.h"
#include "platform/help/helpviewer.h"

#include <QTextBrowser>

#include <QFile>

namespace {

// The registry key under which both ApriCatalogo and ChiudiCatalogo find the catalogue database.
const QString kCatalogo = QStringLiteral("dbCatalogoProtocolli");

// The shell's catalogue open and close; nothing else of the shell is used.
class ShellFinta : public shell::ServiziShell
{
public:
    void EseguiOpzione(const QString&, std::uint8_t) override {}
    long CodiceVoceMenu(const QString&) const override { return 0; }
    // Prepares the catalogue structure, then registers CatalogoProtocolli from folder entry 11
    // under kCatalogo.
    void ApriCatalogo() override
    {
        mStruttureMDB::StrutturaCatalogo();
        qoGestioneTabelle::ApriDatabase(11, QStringLiteral("CatalogoProtocolli"), kCatalogo);
    }
    // The DatabaseAperto guard lets a test close the catalogue itself and TearDown close it again
    // without error.
    void ChiudiCatalogo() override
    {
        if (qoGestioneTabelle::DatabaseAperto(kCatalogo))
            qoGestioneTabelle::ChiudiDatabase(kCatalogo);
    }
    void LeggiPercorsoArchivi(const QString&) override {}
    QWidget* FinestraPrincipale() const override { return nullptr; }
    void PannelloAccesso(const QString&, bool) override {}
    int AltezzaBarraStato() const override { return 0; }
    QOHelpViewer& Guida() override { return guida; }

    // Owned by the fake, so the reference returned by Guida lives as long as the shell does.
    QOHelpViewer guida;
};

class Catalogo : public StruttureTest
{
protected:
    void SetUp() override
    {
        StruttureTest::SetUp();
        // Points entry 11 at the data folder, so the catalogue file opened by ApriCatalogo is the
        // same one elenco() reads.
        qoSistema::Percorso(11, qoSistema::Percorso(2));
        shell::ImpostaServiziShell(&finta);
    }

    void TearDown() override
    {
        // The catalogue is closed while the fake shell is still installed, and only then is the
        // shell removed.
        finta.ChiudiCatalogo();
        shell::ImpostaServiziShell(nullptr);
        // Clears any table creator a test turned on, so the next test starts without one.
        qoGestioneTabelle::ImpostaCreatoreTabella({});
        StruttureTest::TearDown();
    }

    // Creates either a folder or an empty file named `nome` under folder entry 4. A failed ASSERT
    // returns from this helper only, not from the test.
    void archivio(const QString& nome, bool cartella = true)
    {
        const QString percorso = qoSistema::Percorso(4) + nome;
        if (cartella)
            ASSERT_TRUE(QDir().mkpath(percorso));
        else
            ASSERT_TRUE(QFile(percorso).open(QIODevice::WriteOnly));
    }

    // Opens the catalogue file directly and returns its rows in ID order, one
    // "Codice|Descrizione|Chiave" per row, joined by ";".
    QString elenco()
    {
        auto connessione = apri(qoSistema::Percorso(2) + QStringLiteral("CatalogoProtocolli.mdb"));
        return righe(connessione, QStringLiteral("SELECT Codice, Descrizione, Chiave FROM ElencoProtocolli ORDER BY ID"));
    }

    ShellFinta finta;
};

TEST_F(Catalogo, RebuildListsEveryArchiveFolderAndFileInPlaceOfTheOldRows)
{
    // The pre-inserted row must be gone after the rebuild.
    finta.ApriCatalogo();
    qoGestioneTabelle::colDatabase(kCatalogo).execute(QStringLiteral(
        "INSERT INTO ElencoProtocolli (Codice, Descrizione, Chiave) VALUES ('DEMO', 'Studio Rossi', 'STUDIOROSSI')"));
    finta.ChiudiCatalogo();
    // Six entries are created. The expectations show only "demo" and NOTE.TXT becoming rows.
    // ARCHIVIOLUNGO and LEGGIMI.TXT are named in the one message, and OLD.BAK and .nascosta appear
    // nowhere.
    archivio(QStringLiteral("demo"));
    archivio(QStringLiteral("OLD.BAK"));
    archivio(QStringLiteral(".nascosta"));
    archivio(QStringLiteral("NOTE.TXT"), false);
    archivio(QStringLiteral("LEGGIMI.TXT"), false);
    archivio(QStringLiteral("ARCHIVIOLUNGO"));

    mCataloghi::AggiornaCatalogo();

    // The folder "demo" is listed as DEMO. Both rows get the same description and key.
    EXPECT_EQ(elenco(), QStringLiteral("DEMO|Archivio dimostrativo|ARCHIVIODIMOSTRATIVO;"
                                       "NOTE.TXT|Archivio dimostrativo|ARCHIVIODIMOSTRATIVO"));
    // The rebuild leaves the catalogue closed.
    EXPECT_FALSE(qoGestioneTabelle::DatabaseAperto(kCatalogo));
    ASSERT_EQ(risposte.mostrati().size(), 1);
    // The names not listed close the message, each after a CRLF and after a blank line.
    EXPECT_TRUE(risposte.mostrati().front().testo.endsWith(QStringLiteral("\r\n\r\nARCHIVIOLUNGO\r\nLEGGIMI.TXT")))
        << risposte.mostrati().front().testo.toStdString();
}

TEST_F(Catalogo, FailedRebuildLeavesTheCatalogueAsItWas)
{
    finta.ApriCatalogo();
    db::Connection& connessione = qoGestioneTabelle::colDatabase(kCatalogo);
    // An index on Codice, together with the folder "demo" and the file "DEMO", makes the rebuild
    // throw db::Error.
    db::Schema(connessione).addIndex(QStringLiteral("ElencoProtocolli"), {QStringLiteral("idxCodice"),
        {QStringLiteral("Codice")}, false, true});
    connessione.execute(QStringLiteral(
        "INSERT INTO ElencoProtocolli (Codice, Descrizione, Chiave) VALUES ('ROSSI', 'Studio Rossi', 'STUDIOROSSI')"));
    archivio(QStringLiteral("demo"));
    archivio(QStringLiteral("DEMO"), false);

    EXPECT_THROW(mCataloghi::RicostruisciCatalogo(), db::Error);

    // After the failure the temporary table tmpElencoAziende is no longer open.
    EXPECT_FALSE(qoGestioneTabelle::TabellaAperta(QStringLiteral("tmpElencoAziende")));
    finta.ChiudiCatalogo();
    // Only the row present before the rebuild remains.
    EXPECT_EQ(elenco(), QStringLiteral("ROSSI|Studio Rossi|STUDIOROSSI"));
}

TEST_F(Catalogo, TableOpenWithCreateFlagCreatesAMissingTableAsDeclared)
{
    // Turns table creation on, creates an empty catalogue file and registers it under kCatalogo.
    mStruttureMDB::AttivaCreazioneTabelle();
    db::Connection::open(qoSistema::Percorso(2) + QStringLiteral("CatalogoProtocolli.mdb"),
        qoGestioneTabelle::PasswordDatabase(), db::OpenMode::CreateIfMissing);
    ASSERT_TRUE(qoGestioneTabelle::ApriDatabase(11, QStringLiteral("CatalogoProtocolli"), kCatalogo));

    const QString sql = QStringLiteral("SELECT * FROM ElencoProtocolli WHERE ID=0");
    // The final true is the create flag. The missing ElencoProtocolli is built so that it equals
    // the declared definition, with no message shown.
    ASSERT_TRUE(qoGestioneTabelle::ApriTabella(kCatalogo, sql, {}, true));
    qoGestioneTabelle::ChiudiTabella(sql);
    EXPECT_EQ(*db::Schema(qoGestioneTabelle::colDatabase(kCatalogo)).table(QStringLiteral("ElencoProtocolli")),
        mStruttureMDB::DefinizioneTabella(
            *mStruttureMDB::TabellaDichiarataDi(mStruttureMDB::kMdbCatalogo, QStringLiteral("ElencoProtocolli"))));
    EXPECT_TRUE(risposte.mostrati().isEmpty());

    // With the create flag set, a query on Protocollo still fails here and shows exactly one
    // message.
    EXPECT_FALSE(qoGestioneTabelle::ApriTabella(kCatalogo, QStringLiteral("SELECT * FROM Protocollo"), {}, true));
    EXPECT_EQ(risposte.mostrati().size(), 1);
}

} // namespace
