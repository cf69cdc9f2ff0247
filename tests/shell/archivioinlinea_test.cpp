/*
 * Tests of the archive in line: setting and closing it, opening it from the catalogue window, the
 * key handler and the recently-used list, refusing malformed codes, keys typed before the password
 * dialog appears, the catalogue used as a pick list, the focus after the login, and failures
 * writing the in-use marker or the users' database. ArchivioInLinea adds to ArchiviTest a
 * catalogue window created on demand and deleted in TearDown. Password dialogs are answered by
 * RispondiDialogo from a timer, scheduled before the call that opens the archive, because the
 * result is checked as soon as that call returns.
 */
#include "archivi_fixture.h"

#include "framework/elencoricerca.h"
#include "platform/accounts/qouseraccounts.h"
#include "platform/files/bloccouso.h"
#include "shell/finestrearchivi.h"
#include "shell/frmapri.h"
#include "shell/frmpassword.h"

#include <QFile>
#include <QKeyEvent>
#include <QTableView>
#include <QLabel>

namespace {

// Fixture that owns the catalogue window of each test, through a QPointer that becomes null if the
// window is destroyed elsewhere.
class ArchivioInLinea : public ArchiviTest
{
protected:
    // The catalogue window, set up, with its list on the row of `codice`.
    frmApri* Catalogo(const QString& codice)
    {
        // A new window is created on each call, so a test that calls Catalogo again must delete
        // the previous one first.
        m_apri = new frmApri();
        m_apri->show();
        // FinestraPronta runs the event loop until the window is visible and set up, and gives
        // nullptr if that never happens.
        frmApri* pronta = FinestraPronta<frmApri>(QStringLiteral("frmApri"));
        // An empty code leaves the list on the row it starts on.
        if (pronta && !codice.isEmpty())
            pronta->qoExplorerBar1->PosizionaRecord(IdCatalogo(codice));
        return pronta;
    }

    // Selects the current row, as OK on the list does.
    void Seleziona()
    {
        bool annulla = false;
        QString menu;
        // annulla and menu are outputs of the handler, which these tests do not read.
        m_apri->ElencoSeleziona(annulla, menu);
    }

    static int IdCatalogo(const QString& codice)
    {
        auto rs = db::Recordset::open(qoGestioneTabelle::colDatabase(QStringLiteral("dbCatalogoProtocolli")),
                                      QStringLiteral("SELECT ID FROM ElencoProtocolli WHERE Codice = '%1'").arg(codice));
        // 0 when no catalogue row has the code, and PosizionaRecord receives it as it is.
        return rs.isEOF() ? 0 : rs.value(0).toInt();
    }

    void TearDown() override
    {
        // close runs first, then delete, but only when the QPointer still points at a live window.
        if (m_apri) {
            m_apri->close();
            delete m_apri.data();
        }
        // The window goes before the base TearDown closes the archive and the catalogue it reads.
        ArchiviTest::TearDown();
    }

    QPointer<frmApri> m_apri;
};

TEST_F(ArchivioInLinea, SettingTheArchiveKeepsItInFoldersAndRegistryAndDropsEveryTile)
{
    // A minimized tile added before setting the archive must be dropped by ImpostaDittaInLinea.
    qoMinimize::AggiungiIcona(QStringLiteral("frmIndirizzi"), QStringLiteral("Rubrica"), 3, 1, 0, {});
    mDittaInLinea::ImpostaDittaInLinea(QStringLiteral("ABC"));
    EXPECT_TRUE(qoMinimize::colFormMinimizzati().isEmpty());
    // Folder 5 is the archive's folder and folder 10 its Allegati subfolder.
    EXPECT_EQ(qoSistema::Percorso(5), archivi() + "ABC/");
    EXPECT_EQ(qoSistema::Percorso(10), archivi() + "ABC/Allegati/");
    QORegistry registro(QStringLiteral("Software\\Tavolent\\Pelvora"));
    // The code is stored with a trailing space; the other value is checked only for its four
    // characters.
    EXPECT_EQ(registro.Valore("DittaInLineaCodice"), "ABC ");
    EXPECT_EQ(registro.Valore("DittaInLineaEsercizio").size(), 4);

    qoMinimize::AggiungiIcona(QStringLiteral("frmIndirizzi"), QStringLiteral("Rubrica"), 3, 1, 0, {});
    // Closing also drops tiles; with no code, folder 5 becomes archivi() plus "/", both registry
    // values become a single space and the description says none is in line.
    mDittaInLinea::ChiudiArchivio(true, true);
    EXPECT_TRUE(qoMinimize::colFormMinimizzati().isEmpty());
    EXPECT_EQ(qoSistema::Percorso(5), archivi() + "/");
    EXPECT_EQ(registro.Valore("DittaInLineaCodice"), " ");
    EXPECT_EQ(registro.Valore("DittaInLineaEsercizio"), " ");
    EXPECT_EQ(mDittaInLinea::Descrizione, "NESSUN ARCHIVIO IN LINEA");
}

TEST_F(ArchivioInLinea, MissingDatabaseIsReportedFromTheCatalogueAndSilentForF8)
{
    // The archive folder and its catalogue row exist, but no Protocollo.mdb, so selecting the row
    // must fail.
    QDir().mkpath(archivi() + "ABC");
    qoGestioneTabelle::colDatabase(QStringLiteral("dbCatalogoProtocolli"))
        .execute(QStringLiteral("INSERT INTO ElencoProtocolli (Codice, Descrizione, Chiave) VALUES ('ABC', 'Uno', 'UNO')"));
    ASSERT_NE(Catalogo(QStringLiteral("ABC")), nullptr);
    {
        qoSistema::RisposteMessaggio risposte;
        // Selecting from the catalogue reports the missing data once, leaves no code in line and
        // resets the main window's panel.
        Seleziona();
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_EQ(risposte.mostrati()[0].testo, "Impossibile aprire l'archivio con codice 'ABC', dati non trovati!");
        EXPECT_EQ(risposte.mostrati()[0].titolo, "Errore apertura archivio");
        EXPECT_EQ(mDittaInLinea::Codice, "");
        EXPECT_EQ(m_main.pannello, "** NESSUN ARCHIVIO IN LINEA **");
    }
    QORegistry registro(QStringLiteral("Software\\Tavolent\\Pelvora"));
    // Each stored value, a valid code with its trailing space, a blank, a path-like code or a code
    // with a hyphen, must make the key handler open nothing and show no message, leaving the
    // catalogue open.
    for (const char* codice : {"ABC ", " ", "../X ", "A-B"}) {
        SCOPED_TRACE(codice);
        registro.ScriviValore(QStringLiteral("DittaInLineaCodice"), QString::fromLatin1(codice));
        qoSistema::RisposteMessaggio risposte;
        // The handler is called directly with a key code, without going through event delivery.
        m_apri->Form_KeyDown(119);
        EXPECT_TRUE(risposte.mostrati().isEmpty());
        EXPECT_EQ(mDittaInLinea::Codice, "");
        EXPECT_TRUE(qoGestioneTabelle::DatabaseAperto(QStringLiteral("dbCatalogoProtocolli")));
    }
}

TEST_F(ArchivioInLinea, F8AndTheCatalogueOpenTheArchive)
{
    // Only the Gestore password is set, and the catalogue row is created too.
    CreaArchivio(QStringLiteral("ABC"), QStringLiteral("Archivio Uno"), {QStringLiteral("Gestore1"), {}, {}, {}});
    ASSERT_NE(Catalogo(QStringLiteral("ABC")), nullptr);
    // The answer is scheduled before Seleziona, whose dialog the timer then finds and fills.
    RispondiDialogo<frmPassword>(QStringLiteral("frmPassword"), QStringLiteral("Gestore1"));
    Seleziona();
    EXPECT_EQ(mDittaInLinea::Codice, "ABC");
    // TipoUtente is -1 when the global data has no entry; 0 is expected after the Gestore
    // password.
    EXPECT_EQ(TipoUtente(), 0);

    // The second opening, through the key handler, asks for the password again.
    RispondiDialogo<frmPassword>(QStringLiteral("frmPassword"), QStringLiteral("Gestore1"));
    m_apri->Form_KeyDown(119);
    EXPECT_EQ(mDittaInLinea::Codice, "ABC");
    EXPECT_TRUE(qoGestioneTabelle::DatabaseAperto(mDittaInLinea::kConnessione));
}

TEST_F(ArchivioInLinea, InvalidCodesOpenNothingAndBuildNoPath)
{
    // The codes: one climbing out of the folder, one with a hyphen, one of eleven characters and
    // one in lower case.
    const QStringList codici = {QStringLiteral("../X"), QStringLiteral("A-B"), QStringLiteral("ABCDEFGHIJK"),
                                QStringLiteral("abc")};
    // The "abc" folder exists, so the lower-case code must be refused for its form rather than for
    // missing data.
    QDir().mkpath(archivi() + "abc");
    for (const QString& codice : codici) {
        SCOPED_TRACE(codice.toStdString());
        qoSistema::RisposteMessaggio risposte;
        // From the recently-used list each bad code gives exactly one message and leaves no code
        // in line.
        mDittaInLinea::ApriArchivioDaMRU(codice + QStringLiteral(" - Descrizione"));
        EXPECT_EQ(mDittaInLinea::Codice, "");
        EXPECT_EQ(risposte.mostrati().size(), 1);

        // Setting the code directly must build no path: folder 5 stays at its empty-code form.
        mDittaInLinea::ImpostaDittaInLinea(codice);
        EXPECT_EQ(mDittaInLinea::Codice, "");
        EXPECT_EQ(qoSistema::Percorso(5), archivi() + "/");

        if (codice.size() <= 10) // the catalogue holds no longer code
            qoGestioneTabelle::colDatabase(QStringLiteral("dbCatalogoProtocolli"))
                .execute(QStringLiteral("INSERT INTO ElencoProtocolli (Codice, Descrizione, Chiave) VALUES (?, 'x', 'x')"),
                         {codice});
    }
    qoSistema::RisposteMessaggio risposte;
    // An entry without " - " opens nothing and, unlike a bad code, shows no message.
    mDittaInLinea::ApriArchivioDaMRU(QStringLiteral("ABC senza trattino"));
    EXPECT_TRUE(risposte.mostrati().isEmpty());

    // The catalogue opens on its first row; each accepted code is then selected by its ID.
    ASSERT_NE(Catalogo({}), nullptr);
    for (const QString& codice : codici) {
        // The eleven-character code was never inserted, so it has no row to select.
        if (codice.size() > 10)
            continue;
        m_apri->qoExplorerBar1->PosizionaRecord(IdCatalogo(codice));
        Seleziona();
        EXPECT_EQ(mDittaInLinea::Codice, "");
    }
    // Nothing was created outside the archives, no database was made in "abc", and no archive
    // connection is open.
    EXPECT_FALSE(QDir(dati() + "X").exists());
    EXPECT_FALSE(QFileInfo::exists(archivi() + "abc/Protocollo.mdb"));
    EXPECT_FALSE(qoGestioneTabelle::DatabaseAperto(mDittaInLinea::kConnessione));
}

// Enter on the catalogue's row, the password and Enter again, typed before the login has shown:
// the window system queues the keys to the list, which has the focus as they are typed. The first
// open compacts the archive (it has no copy of the day yet), the second does not.
TEST_F(ArchivioInLinea, KeysTypedRightAfterEnterInTheCatalogueGoIntoTheLogin)
{
    CreaArchivio(QStringLiteral("ABC"), QStringLiteral("Archivio Uno"), {QStringLiteral("Gestore1"), {}, {}, {}});
    for (const bool compatta : {true, false}) {
        SCOPED_TRACE(compatta ? "con compattazione" : "senza compattazione");
        // The first pass compacts the archive, so the second must find no compaction due.
        EXPECT_EQ(fileDatabase::CompattazioneDovuta(archivi() + "ABC/Protocollo"), compatta);
        ASSERT_NE(Catalogo(QStringLiteral("ABC")), nullptr);
        auto* elenco = m_apri->findChild<QTableView*>(QStringLiteral("dbgElenco"));
        // The catalogue is made active and the list takes the focus, so the posted keys are
        // delivered to the list.
        QApplication::setActiveWindow(m_apri);
        elenco->setFocus();
        // Each key is posted as a press and a release; they wait in the queue until the event loop
        // runs inside Attendi.
        const auto tasto = [&](int codice, const QString& testo) {
            for (const QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(elenco, new QKeyEvent(tipo, codice, Qt::NoModifier, testo));
        };
        tasto(Qt::Key_Return, QStringLiteral("\r"));
        for (const QChar c : QStringLiteral("Gestore1"))
            tasto(c.toUpper().unicode(), QString(c)); // Qt's code of a letter or digit key
        tasto(Qt::Key_Return, QStringLiteral("\r"));

        // A login that the keys did not reach is closed once it has the focus and every key left
        // waiting has run; what it holds then is kept for the message.
        QString rimasta;
        // The timer polls every millisecond for a login that holds the focus.
        auto* controllo = new QTimer(&OggettiDelTest());
        QObject::connect(controllo, &QTimer::timeout, [controllo, &rimasta] {
            frmPassword* login = FinestraAperta<frmPassword>(QStringLiteral("frmPassword"));
            if (!login || !login->isAncestorOf(QApplication::focusWidget()))
                return;
            controllo->stop();
            controllo->deleteLater();
            // Two nested zero-delay shots let every waiting key run first; if the keys reached the
            // login, Enter has already closed it and nothing is read, so rimasta stays empty.
            QTimer::singleShot(0, [&rimasta] {
                QTimer::singleShot(0, [&rimasta] {
                    if (frmPassword* aperta = FinestraAperta<frmPassword>(QStringLiteral("frmPassword"))) {
                        rimasta = aperta->findChild<QLineEdit*>(QStringLiteral("txtPwd"))->text();
                        aperta->close();
                    }
                });
            });
        });
        controllo->start(1);
        // The catalogue window hides or is destroyed once the archive has been opened.
        ASSERT_TRUE(Attendi([&] { return !m_apri || !m_apri->isVisible(); }));
        // An empty rimasta together with the code in line and the Gestore type shows that the
        // typed password reached the login.
        EXPECT_EQ(rimasta, "");
        EXPECT_EQ(mDittaInLinea::Codice, "ABC");
        EXPECT_EQ(TipoUtente(), 0);
        // The archive is closed and the window deleted, so the next pass starts from a new
        // catalogue.
        mDittaInLinea::ChiudiArchivio(true, true);
        delete m_apri.data();
    }
}

TEST_F(ArchivioInLinea, ArchivePickListHandsTheRowToTheFieldAndOpensNothing)
{
    CreaArchivio(QStringLiteral("ABC"), QStringLiteral("Archivio Uno"), {QStringLiteral("Gestore1"), {}, {}, {}});
    // Registering the archive windows lets CreaFinestra build "ElencoApriArchivio".
    shell::RegistraFinestreArchivi();
    QLineEdit codice;
    QLabel descrizione;
    // The zero-delay shot runs once the launcher waits on the list, then chooses the row of ABC
    // and presses OK.
    QTimer::singleShot(0, [&] {
        frmApri* elenco = FinestraPronta<frmApri>(QStringLiteral("frmApri"));
        ASSERT_NE(elenco, nullptr);
        elenco->qoExplorerBar1->PosizionaRecord(IdCatalogo(QStringLiteral("ABC")));
        elenco->qoExplorerBar1->ButtonOK()->click();
    });
    // The launcher creates the list and, once a row is chosen, writes its code and description
    // into the two widgets.
    elencoRicerca::Lanciatore([] { return MainModulo::CreaFinestra(QStringLiteral("ElencoApriArchivio")); })(
        &codice, &descrizione);
    EXPECT_EQ(codice.text(), "ABC");
    EXPECT_EQ(descrizione.text(), "Archivio Uno");
    // A pick only fills the fields: no archive is set or opened.
    EXPECT_EQ(mDittaInLinea::Codice, "");
    EXPECT_FALSE(qoGestioneTabelle::DatabaseAperto(mDittaInLinea::kConnessione));
    MainModulo::AzzeraFinestre();
}

TEST_F(ArchivioInLinea, TheWindowActiveAtTheOpenIsUnloadedWhenHiddenAndTheAboutBoxGetsTheFocus)
{
    CreaArchivio(QStringLiteral("ABC"), QStringLiteral("Archivio Uno"), {QStringLiteral("Gestore1"), {}, {}, {}});
    // Each case gives the object name of the window that was active when the archive was opened,
    // and what must happen to it.
    struct Caso {
        const char* nome;
        bool nascosta; // hidden while the login is up
        bool scaricata; // else it is the active window again, with the focus
    };
    for (const Caso& caso : {Caso{"frmRubrica", true, true}, Caso{"frmAbout", false, false}}) {
        SCOPED_TRACE(caso.nome);
        // A QLineEdit with that object name stands in for the active window; the QPointer shows
        // whether it was deleted.
        QPointer<QWidget> attiva = new QLineEdit;
        attiva->setObjectName(QString::fromUtf8(caso.nome));
        attiva->show();
        QApplication::setActiveWindow(attiva);
        ASSERT_TRUE(Attendi([&] { return QApplication::activeWindow() == attiva; }));
        // Once the login is set up, the callback may hide the window and always activates the main
        // window, so the focus has left it.
        RispondiDialogo<frmPassword>(QStringLiteral("frmPassword"), QStringLiteral("Gestore1"), [&] {
            if (caso.nascosta)
                attiva->hide();
            m_main.finestra.show();
            QApplication::setActiveWindow(&m_main.finestra);
        });
        mDittaInLinea::ImpostaDittaInLinea(QStringLiteral("ABC"));
        mDittaInLinea::ApriArchivio(true, true, false);
        EXPECT_EQ(mDittaInLinea::Codice, "ABC");
        // Posted deletions are run so that an unloaded window is really destroyed before the
        // QPointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(attiva.isNull(), caso.scaricata);
        if (attiva) {
            EXPECT_TRUE(attiva->isEnabled());
            // A window that was kept must become active again and hold the focus.
            EXPECT_TRUE(Attendi([&] { return QApplication::activeWindow() == attiva && attiva->hasFocus(); }));
        }
        // The window is deleted if it is still alive, the main window hidden and the archive
        // closed before the next case.
        delete attiva.data();
        m_main.finestra.hide();
        mDittaInLinea::ChiudiArchivio(true, true);
    }
}

TEST_F(ArchivioInLinea, AnArchiveThatCannotBeMarkedInUseOrLoggedTellsWhy)
{
    CreaArchivio(QStringLiteral("ABC"), QStringLiteral("Archivio Uno"), {QStringLiteral("Gestore1"), {}, {}, {}});
    // The path of the in-use marker inside the archive's folder.
    const QString marcatore = archivi() + "ABC/" + BloccoUso::kNomeFile;
    // The marker cannot be created: a folder stands in its place (a read-only folder gives the
    // same refusal, to anybody but root).
    ASSERT_TRUE(QDir().mkpath(marcatore));
    {
        qoSistema::RisposteMessaggio risposte;
        mDittaInLinea::ApriArchivioDaMRU(QStringLiteral("ABC - Archivio Uno"));
        ASSERT_EQ(risposte.mostrati().size(), 1);
        EXPECT_TRUE(risposte.mostrati()[0].testo.startsWith(
            "Impossibile aprire l'archivio con codice 'ABC': il file \"Protocollo.uso\" non può essere creato "
            "nella cartella dell'archivio ("))
            << risposte.mostrati()[0].testo.toStdString();
        EXPECT_EQ(risposte.mostrati()[0].titolo, "Errore apertura archivio");
        EXPECT_EQ(mDittaInLinea::Codice, "");
        EXPECT_EQ(m_main.pannello, "** NESSUN ARCHIVIO IN LINEA **");
    }
    // The folder is removed so the second part gets past the marker step.
    ASSERT_TRUE(QDir(marcatore).removeRecursively());

    // Accounts on, and the users' database unreadable when the opening is logged.
    QOUserAccounts conti;
    // The users' database is created empty with its key, then the accounts are initialized,
    // switched on and Admin logs in.
    conti.ImpostaNomeDatabase(QStringLiteral("Utenti.mdb"));
    conti.ImpostaPercorsoDatabase(m_radice.path());
    conti.ImpostaChiaveDatabase(QStringLiteral("chiave"));
    db::Connection::open(m_radice.filePath(QStringLiteral("Utenti.mdb")), QStringLiteral("chiave"),
                         db::OpenMode::CreateIfMissing)
        .close();
    conti.Inizializza();
    conti.AttivaAccount(QStringLiteral("Admin"), QStringLiteral("Admin-segreta1"));
    ASSERT_TRUE(conti.Accedi(QStringLiteral("Admin"), QStringLiteral("Admin-segreta1")));
    // The module uses conti only for the next call, and the pointer is cleared before any
    // assertion can return early and leave it pointing at this local object.
    MainModulo::ImpostaAccount(&conti);
    {
        // 4096 bytes of 'x' overwrite the users' database; the inner block closes the file before
        // the archive is opened.
        QFile utenti(m_radice.filePath(QStringLiteral("Utenti.mdb")));
        ASSERT_TRUE(utenti.open(QIODevice::WriteOnly | QIODevice::Truncate));
        utenti.write(QByteArray(4096, 'x'));
    }
    qoSistema::RisposteMessaggio risposte;
    mDittaInLinea::ApriArchivioDaMRU(QStringLiteral("ABC - Archivio Uno"));
    MainModulo::ImpostaAccount(nullptr);
    ASSERT_EQ(risposte.mostrati().size(), 1);
    // The failure to log the opening is reported with its own prefix, the style checked as a
    // number, and no archive is left open.
    EXPECT_TRUE(risposte.mostrati()[0].testo.startsWith(
        "Impossibile aprire l'archivio con codice 'ABC': Archivio degli utenti non accessibile: "))
        << risposte.mostrati()[0].testo.toStdString();
    EXPECT_EQ(risposte.mostrati()[0].codice, 16);
    EXPECT_EQ(mDittaInLinea::Codice, "");
    EXPECT_FALSE(qoGestioneTabelle::DatabaseAperto(mDittaInLinea::kConnessione));
}

} // namespace
