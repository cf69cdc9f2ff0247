/*
 * Tests the menu-search archive from several sides: a database built from menu entries and fixture
 * pages, the search itself, the dialog that shows the results page and returns a key, and the main
 * window's search box. Each search goes through a working copy kept in a private folder, never
 * through the program-folder file. DatabaseRicerca generates a two-entry menu database for each
 * test, DatabaseCostruito replaces it with the database the build produced, and RicercaDalMenu
 * loads the whole main window. The tests also cover when a newer or delivered file takes over, the
 * permissions of the copy folder, and how a missing file is reported.
 */
#include "tests/core/strutture_fixture.h"
#include "tests/shell/prova_shell.h"
#include "tests/support/percorsi_di_prova.h"

#include "core/sistema.h"
#include "core/tabelle.h"
#include "lookups/archivioricerca.h"
#include "lookups/creaarchivioricerca.h"
#include "lookups/frmricerca.h"
#include "lookups/registra.h"
#include "platform/text/ansi.h"
#include "shell/mainmodulo.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

namespace {

using creaArchivioRicerca::VoceRicerca;
using paginaRicerca::RigaRisultato;
using paginaRicerca::StatoVoce;

// Entries are (parent key, caption, key) triples: Modifica holding Rubrica Indirizzi, and, only
// when lFatture is true, Stampe holding Fatture emesse, so Menu(false) gives a database where
// "emesse" finds nothing.
QList<shell::VoceMenuPrincipale> Menu(bool lFatture = true)
{
    QList<shell::VoceMenuPrincipale> voci{{"", "&Modifica", "mnuModifica"}, {"mnuModifica", "&Rubrica Indirizzi", "Indirizzi"}};
    if (lFatture)
        voci << shell::VoceMenuPrincipale{"", "St&ampe", "mnuStampe"}
             << shell::VoceMenuPrincipale{"mnuStampe", "&Fatture emesse", "StampaFatture"};
    return voci;
}

// A program folder holding the menu-search database of a two-item menu and the fixture page, a
// private folder for the working copy.
class DatabaseRicerca : public StruttureTest
{
protected:
    // The copy folder is set before the database is generated, and the database is generated
    // fresh, so each test starts with the full two-entry menu and no copy.
    void SetUp() override
    {
        StruttureTest::SetUp();
        // The working copy goes into the test's own folder; TearDown sets it back to empty.
        archivioRicerca::ImpostaCartellaCopia(cartella(QStringLiteral("Ricerca/")));
        QDir().mkpath(Programma());
        Genera(Programma() + QStringLiteral("Pelvora.mdb"), Menu());
    }

    void TearDown() override
    {
        archivioRicerca::ImpostaCartellaCopia({});
        StruttureTest::TearDown();
    }

    // Folder 0 is the program folder the search reads its database from.
    static QString Programma() { return qoSistema::Percorso(0); }
    static QString Copia() { return archivioRicerca::CartellaCopia() + QStringLiteral("Pelvora.mdb"); }

    // Builds a search database at file from the menu and the fixture pages kept under
    // tests/lookups/pagine_ricerca.
    static void Genera(const QString& file, const QList<shell::VoceMenuPrincipale>& menu)
    {
        creaArchivioRicerca::Crea(file, creaArchivioRicerca::Voci(menu, PercorsoSorgenti(QStringLiteral("tests/lookups/pagine_ricerca/"))));
    }

    // "path | card | title" of each row found.
    static QStringList Trovate(const QString& testo)
    {
        // Cerca gives an optional list. An archive that cannot be opened fails the EXPECT_TRUE,
        // and value_or then yields no rows instead of a crash.
        const auto righe = archivioRicerca::Cerca(testo);
        EXPECT_TRUE(righe);
        QStringList trovate;
        for (const RigaRisultato& riga : righe.value_or(QList<RigaRisultato>{}))
            trovate << riga.Menu.value_or("-") + " | " + riga.NomeScheda.value_or("-") + " | " + riga.Titolo.value_or("-");
        return trovate;
    }
};

TEST_F(DatabaseRicerca, TheSearchWeighsOnlyItsOwnStems)
{
    // The list fixes both the rows and their order. Each stem may bring rows of a different entry,
    // here the Rubrica cards and the Fatture entry.
    EXPECT_EQ(Trovate("fattura rubrica"),
        (QStringList{"Modifica -> Rubrica Indirizzi |  | Elenco delle attività",
            "Modifica -> Rubrica Indirizzi |  | Aggiungi una fattura",
            "Modifica -> Rubrica Indirizzi | - | Mittente / Destinatario", "Modifica -> Rubrica Indirizzi | - | Etichette",
            "Stampe -> Fatture emesse |  | "}));
    // After the search, the working copy's Chiavi table holds a weight for each stem. Only the two
    // stems of the query weigh 1 and every other stem weighs 0, so weights from an earlier search
    // do not remain.
    db::Connection copia = apri(Copia());
    auto chiavi = db::Recordset::open(copia, "SELECT Chiave, Peso FROM Chiavi");
    for (; !chiavi.isEOF(); chiavi.moveNext()) {
        const QString chiave = chiavi.value("Chiave").toString();
        EXPECT_EQ(chiavi.value("Peso").toInt(), chiave == "fattur" || chiave == "rubric" ? 1 : 0) << chiave.toStdString();
    }
    // Singular and plural give one stem, so the same rows.
    EXPECT_EQ(Trovate("fatture rubrica"), Trovate("fattura rubrica"));
}

TEST_F(DatabaseRicerca, TheEntryFoundByItsPathBringsItsCards)
{
    // Found by its path, the entry brings its cards but not "Aggiungi una fattura", which only the
    // stem of "fattura" matched.
    EXPECT_EQ(Trovate("indirizzi"),
        (QStringList{"Modifica -> Rubrica Indirizzi |  | Elenco delle attività",
            "Modifica -> Rubrica Indirizzi | - | Mittente / Destinatario", "Modifica -> Rubrica Indirizzi | - | Etichette"}));
    // Short common words and a bare number match nothing. The result is still a valid empty list,
    // since Trovate's EXPECT_TRUE passes.
    EXPECT_EQ(Trovate("il la 2024"), QStringList{});
}

TEST_F(DatabaseRicerca, TheProgramFolderFileIsOnlyReadAndTheCopyTakesTheProgramPassword)
{
    // The password stored under the program's registry key is the one the working copy must open
    // with.
    ASSERT_TRUE(QORegistry(QStringLiteral("Software\\Tavolent\\Pelvora"))
                    .ScriviValore(QStringLiteral("PasswordDatabase"), QStringLiteral("Chiave-Ufficio")));
    const QString file = Programma() + QStringLiteral("Pelvora.mdb");
    QFile originale(file);
    ASSERT_TRUE(originale.open(QIODevice::ReadOnly));
    const QByteArray prima = originale.readAll();
    originale.close();
    // The file's bytes and modification time are kept so that two searches can be shown to leave
    // it untouched.
    const QDateTime ora = QFileInfo(file).lastModified();

    EXPECT_EQ(Trovate("emesse").size(), 1);
    // The second search runs against a copy that already exists.
    EXPECT_EQ(Trovate("emesse").size(), 1);
    ASSERT_TRUE(originale.open(QIODevice::ReadOnly));
    EXPECT_EQ(originale.readAll(), prima);
    EXPECT_EQ(QFileInfo(file).lastModified(), ora);
    EXPECT_NO_THROW(db::Connection::open(Copia(), QStringLiteral("Chiave-Ufficio")));
    // The 0x0077 mask keeps the group and other permission bits, and none of them may be set on
    // the copy folder.
    EXPECT_EQ(QFileInfo(archivioRicerca::CartellaCopia()).permissions() & 0x0077, QFileDevice::Permissions());
}

TEST_F(DatabaseRicerca, ANewProgramFolderFileIsSearchedFromTheNextSearchOn)
{
    // A new database arrives either delivered as _Pelvora.mdb beside the old file or written over
    // Pelvora.mdb itself.
    for (const bool lConsegnato : {true, false}) {
        SCOPED_TRACE(lConsegnato ? "delivered" : "overwritten");
        // Each round starts again from the full menu, so the first search copies a database that
        // still finds "emesse".
        Genera(Programma() + QStringLiteral("Pelvora.mdb"), Menu());
        ASSERT_EQ(Trovate("emesse").size(), 1);
        const QString nuovo = Programma() + (lConsegnato ? QStringLiteral("_Pelvora.mdb") : QStringLiteral("Pelvora.mdb"));
        Genera(nuovo, Menu(false));
        // Moving the time a minute ahead makes the new file newer than the copy, even when both
        // were written within the same second.
        QFile(nuovo).setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
        EXPECT_EQ(Trovate("emesse"), QStringList{});
        // A delivered file is taken over: after the search no _Pelvora.mdb is left in the program
        // folder.
        EXPECT_FALSE(QFile::exists(Programma() + QStringLiteral("_Pelvora.mdb")));
        EXPECT_EQ(Trovate("indirizzi").size(), 3);
    }
}

TEST_F(DatabaseRicerca, AMissingDatabaseIsReportedAndChoosesNothing)
{
    ASSERT_TRUE(QFile::remove(Programma() + QStringLiteral("Pelvora.mdb")));
    // With no program-folder file, Cerca gives an empty optional, not an empty list.
    EXPECT_FALSE(archivioRicerca::Cerca("indirizzi"));

    QLineEdit casella(QStringLiteral("indirizzi"));
    // The callback reports every menu key as enabled.
    frmRicerca finestra(casella, [](const QString&) { return StatoVoce::Abilitata; });
    // The failure is shown once, with code 16 and the window's title. exec is rejected, no key
    // comes back and dbRicerca is not left open.
    EXPECT_EQ(finestra.exec(), QDialog::Rejected);
    EXPECT_EQ(finestra.cMenu(), "");
    ASSERT_EQ(risposte.mostrati().size(), 1);
    EXPECT_EQ(risposte.mostrati().at(0).testo, "Impossibile aprire l'archivio della ricerca nei menu.");
    EXPECT_EQ(risposte.mostrati().at(0).codice, 16);
    EXPECT_EQ(risposte.mostrati().at(0).titolo, "Trova Menù");
    EXPECT_FALSE(qoGestioneTabelle::DatabaseAperto("dbRicerca"));
}

TEST_F(DatabaseRicerca, TheWindowShowsThePageAndHandsBackTheClickedKey)
{
    // The box holds "attività " followed by 60 x's, and building the window cuts it back to
    // "attività ", as the next check shows.
    QLineEdit casella(QStringLiteral("attività ") + QString(60, 'x'));
    frmRicerca finestra(casella, [](const QString&) { return StatoVoce::Abilitata; });
    EXPECT_EQ(casella.text(), "attività ");
    EXPECT_EQ(finestra.windowTitle(), "Trova Menù");
    // Building the page leaves neither the search database nor its table open.
    EXPECT_FALSE(qoGestioneTabelle::DatabaseAperto("dbRicerca"));
    EXPECT_FALSE(qoGestioneTabelle::TabellaAperta("rsRicerca"));

    // The page is also written as Pelvora.htm in the temp folder. Its bytes hold the accented
    // letter as a single byte, outside the highlight span of the stem.
    QFile pagina(qoVersioni::CartellaTemp() + QStringLiteral("Pelvora.htm"));
    ASSERT_TRUE(pagina.open(QIODevice::ReadOnly));
    const QByteArray testo = pagina.readAll();
    EXPECT_TRUE(testo.startsWith("E' stata trovata 1 corrispondenza:"));
    EXPECT_TRUE(testo.contains("attivit</span>\xe0</span>")) << testo.toStdString();
    EXPECT_TRUE(finestra.webRicerca()->toPlainText().contains(QStringLiteral("Elenco delle attività")));

    finestra.show();
    // A click on an anchor stores the text after the '#' as cMenu and hides the window.
    emit finestra.webRicerca()->anchorClicked(QUrl(QStringLiteral("#Indirizzi")));
    EXPECT_EQ(finestra.cMenu(), "Indirizzi");
    EXPECT_FALSE(finestra.isVisible());
}

TEST_F(DatabaseRicerca, EscAndTheCloseBoxHideTheWindowWithoutAKey)
{
    // Development mode is on only while the window is built, which adds " - frmRicerca" to the
    // title. It is switched off at once so later tests see the plain title.
    MainModulo::lSviluppo = true;
    QLineEdit casella(QStringLiteral("indirizzi"));
    frmRicerca finestra(casella, [](const QString&) { return StatoVoce::Abilitata; });
    MainModulo::lSviluppo = false;
    EXPECT_EQ(finestra.windowTitle(), "Trova Menù - frmRicerca");
    // Both rounds reuse one window, so after an Esc it must show again and still give no key.
    for (const bool lEsc : {true, false}) {
        finestra.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
        if (lEsc)
            QTest::keyClick(&finestra, Qt::Key_Escape);
        else
            finestra.close();
        EXPECT_FALSE(finestra.isVisible());
        EXPECT_EQ(finestra.cMenu(), "");
    }
}

// The database the build puts into the program folder.
class DatabaseCostruito : public DatabaseRicerca
{
protected:
    void SetUp() override
    {
        DatabaseRicerca::SetUp();
        QFile::remove(Programma() + QStringLiteral("Pelvora.mdb"));
        // The build's database, found through PercorsoProgramma, replaces the generated one.
        ASSERT_TRUE(QFile::copy(PercorsoProgramma(QStringLiteral("Pelvora.mdb")), Programma() + QStringLiteral("Pelvora.mdb")));
    }
};

// Every NomeForm in the Voci table must be a key of the main menu, so no result links to a command
// the menu lacks.
TEST_F(DatabaseCostruito, EveryCommandIsOfTheMenuAndIsFoundByItsWords)
{
    QSet<QString> chiavi;
    for (const auto& voce : shell::VociMenuPrincipale(true))
        chiavi.insert(voce.cChiave);
    db::Connection archivio = db::Connection::open(Programma() + QStringLiteral("Pelvora.mdb"), qoGestioneTabelle::kPasswordPredefinita);
    auto voci = db::Recordset::open(archivio, "SELECT DISTINCT NomeForm FROM Voci");
    for (; !voci.isEOF(); voci.moveNext())
        EXPECT_TRUE(chiavi.contains(voci.value("NomeForm").toString())) << voci.value("NomeForm").toString().toStdString();

    const auto tutte = [](const QString&) { return StatoVoce::Abilitata; };
    // ComponiPagina turns the rows into HTML in which each command is a link to "#key".
    const QString stampa = paginaRicerca::ComponiPagina(*archivioRicerca::Cerca("stampa registro"), tutte, "stampa registro");
    EXPECT_TRUE(stampa.contains("<A HREF='#StampaProtocollo'>Protocollo</A>")) << stampa.toStdString();
    const QString indirizzi = paginaRicerca::ComponiPagina(*archivioRicerca::Cerca("indirizzi"), tutte, "indirizzi");
    EXPECT_TRUE(indirizzi.contains("<A HREF='#Indirizzi'>Rubrica ")) << indirizzi.toStdString();
    EXPECT_TRUE(indirizzi.contains("Scheda <I>Mittente / Destinatario</I>")) << indirizzi.toStdString();
}

// The main window's search box with the windows of this folder registered and the built database.
class RicercaDalMenu : public ProvaShell
{
protected:
    void SetUp() override
    {
        ProvaShell::SetUp();
        // The program path is set before the database is copied into it. lookups::Registra then
        // registers this folder's windows.
        qoSistema::Percorso(0, m_programma);
        archivioRicerca::ImpostaCartellaCopia(m_cartella.filePath(QStringLiteral("Ricerca/")));
        ASSERT_TRUE(QFile::copy(PercorsoProgramma(QStringLiteral("Pelvora.mdb")), m_programma + QStringLiteral("Pelvora.mdb")));
        lookups::Registra();
    }

    void TearDown() override
    {
        archivioRicerca::ImpostaCartellaCopia({});
        // AzzeraPercorsi clears the program path set in SetUp.
        qoSistema::AzzeraPercorsi();
        ProvaShell::TearDown();
    }
};

TEST_F(RicercaDalMenu, TheSearchBoxFindsAndRunsACommand)
{
    frmMain& main = Carica();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    main.txtRicerca()->setFocus();
    main.txtRicerca()->setText(QStringLiteral("informazioni"));
    QString pagina;
    // Return opens frmRicerca modally and does not come back until it closes. This zero-delay
    // timer runs inside the dialog's event loop, reads its page and clicks the anchor.
    QTimer::singleShot(0, [&pagina] {
        auto* ricerca = qobject_cast<frmRicerca*>(QApplication::activeModalWidget());
        ASSERT_TRUE(ricerca);
        pagina = ricerca->webRicerca()->toPlainText();
        emit ricerca->webRicerca()->anchorClicked(QUrl(QStringLiteral("#Informazioni")));
    });
    QTest::keyClick(main.txtRicerca(), Qt::Key_Return);
    EXPECT_TRUE(pagina.contains(QStringLiteral("Informazioni su Pelvora"))) << pagina.toStdString();
    // Comandi lists the commands run: only the one clicked.
    EXPECT_EQ(Comandi(), QStringList{"Informazioni"});
    EXPECT_FALSE(QApplication::activeModalWidget());
}

} // namespace
