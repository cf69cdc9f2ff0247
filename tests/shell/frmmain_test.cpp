// The main window: its load, the archive-dependent commands, the recently-used items, its clicks and
// its desktop layout.
#include "prova_shell.h"

#include "core/messaggio.h"
#include "core/sistema.h"
#include "framework/controlli.h"
#include "platform/desktop/opener.h"
#include "shell/barramenu.h"
#include "shell/casellaricerca.h"
#include "shell/disposizionedesktop.h"
#include "shell/menuprincipale.h"

#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QUrl>

namespace {

const QStringList kImmagini{"working.gif", "SfondoAbout.bmp", "SfondoProgrammi.gif", "SfondoDesktop.gif"};

// Looks up the indice-th element called nome through controlli::Elemento; qobject_cast yields null
// when that element is missing or is not a QLabel, so callers that dereference the result first
// assert it is not null.
QLabel* Etichetta(const QWidget& finestra, const QString& nome, int indice)
{
    return qobject_cast<QLabel*>(controlli::Elemento(&finestra, nome, indice));
}

// QTest clicks at the centre of the widget when no position is given, which is where the link
// labels and the logo react.
void Clic(QWidget* controllo)
{
    QTest::mouseClick(controllo, Qt::LeftButton);
}

// The addresses the desktop is asked to open while it lives.
struct IndirizziAperti
{
    // Every address the window asks the desktop to open, in the order asked.
    QList<QUrl> aperti;
    // The installed launcher only records the address and reports success, so no browser or mail
    // client is started during the tests.
    IndirizziAperti()
    {
        apertura::ImpostaLanciatore([this](const QUrl& indirizzo) {
            aperti << indirizzo;
            return true;
        });
    }
    // An empty launcher undoes the capture when the recorder goes out of scope. Copies are deleted
    // because the lambda holds this, so a copy would keep filling the original's list.
    ~IndirizziAperti() { apertura::ImpostaLanciatore({}); }
    IndirizziAperti(const IndirizziAperti&) = delete;
    IndirizziAperti& operator=(const IndirizziAperti&) = delete;
};

// The installation names its site and its e-mail address.
void ImpostaIndirizzi()
{
    // Written to the same key that ScriviMRU and the MRU reload use. The links read the site and
    // the e-mail address from these two values.
    QORegistry chiave(QStringLiteral("Software/Tavolent/Pelvora"));
    chiave.ScriviValore("IndirizzoInternet", "https://www.example.org/");
    chiave.ScriviValore("IndirizzoEMail", "assistenza@example.org");
}

} // namespace

// Adds helpers that prepare the program folder and the registry before Carica builds the window,
// and one that reads back a recently-used item of the File menu.
class FinestraPrincipale : public ProvaShell
{
protected:
    // The empty file's presence alone is what switches on MainModulo::lSviluppo, as the
    // development test shows. ASSERT_TRUE here ends only this helper on failure, not the calling
    // test.
    void CreaMarcatore()
    {
        QFile marcatore(m_programma + "BETA4.QO");
        ASSERT_TRUE(marcatore.open(QIODevice::WriteOnly));
    }
    // Always writes all four entries. voci.value returns an empty string past the end, so a
    // two-item list blanks MRU3 and MRU4 instead of leaving older values there.
    void ScriviMRU(const QStringList& voci)
    {
        QORegistry chiave(QStringLiteral("Software/Tavolent/Pelvora"));
        for (int n = 1; n <= 4; ++n)
            chiave.ScriviValore(QStringLiteral("MRU%1").arg(n), voci.value(n - 1));
    }
    // An item of the File menu: caption as set, enabled, shown, marked.
    std::tuple<QString, bool, bool, bool> VoceMRU(int n) const
    {
        const BarraMenu& menu = m_main->barMenu();
        // The menu position comes from the key shell::ChiaveMRU builds for slot n, so the tuple
        // follows the item wherever the menu places it.
        const int i = menu.Indice(shell::ChiaveMRU(n));
        return {menu.Titolo(i), menu.Abilitata(i), menu.Azione(i)->isVisible(), menu.Segno(i)};
    }
};

TEST_F(FinestraPrincipale, LoadUnpacksThePicturesAndBuildsTheWindow)
{
    // The pictures are deleted first, so their presence after Carica proves that the load itself
    // unpacked them.
    const QString temporanea = qoVersioni::CartellaTemp();
    for (const QString& nome : kImmagini)
        QFile::remove(temporanea + nome);
    qoSistema::RisposteMessaggio messaggi;

    frmMain& main = Carica();

    for (const QString& nome : kImmagini)
        EXPECT_TRUE(QFile::exists(temporanea + nome)) << nome.toStdString();
    EXPECT_FALSE(QFile::exists(temporanea + "mnuEsempio.HTM")) << "only the pictures are unpacked";
    EXPECT_FALSE(main.findChild<QLabel*>("imgDesktop")->pixmap().isNull());
    EXPECT_FALSE(main.findChild<QLabel*>("LogoDesktop")->pixmap().isNull());
    EXPECT_EQ(main.windowTitle(), "Pelvora - Archiviazione Documenti");
    EXPECT_TRUE(main.windowState() & Qt::WindowMaximized);
    main.setWindowState(Qt::WindowNoState); // a manager that drops the state still shows the desktop
    // With the maximized state dropped, the window still covers exactly the screen's available
    // area.
    EXPECT_EQ(main.geometry(), main.screen()->availableGeometry());
    EXPECT_EQ(main.objectName(), "frmMain");
    EXPECT_EQ(finestre::Caricate().value(0), &main);
    EXPECT_EQ(frmMain::Istanza(), &main);
    // Without the marker file, development mode is off and the development row is absent, so
    // Indice returns -1.
    EXPECT_FALSE(MainModulo::lSviluppo);
    EXPECT_EQ(main.barMenu().Indice("Protocollo800"), -1);

    // Each action becomes "name:tooltip" and each separator "-", so one comparison checks the
    // buttons, their hints, their order and their grouping.
    QStringList pulsanti;
    for (QAction* azione : main.Toolbar()->actions())
        pulsanti << (azione->isSeparator() ? QStringLiteral("-") : azione->objectName() + ":" + azione->toolTip());
    EXPECT_EQ(pulsanti, QStringList({"Nuovo:Nuovo protocollo", "Apri:Apri protocollo", "ChiudiProtocollo:Chiudi protocollo",
                                     "-", "Protocollo:Gestione Protocollo", "StampaProtocollo:Stampa Protocollo", "-",
                                     "ServizioAssistenza:Servizio Assistenza", "TeleAssistenza:TeleAssistenza", "-",
                                     "Esci:Esce dal programma"}));
    EXPECT_EQ(main.findChild<QMenuBar*>("ToolbarMenu")->actions().size(), 7);
    ASSERT_NE(main.findChild<QWidget*>("picTest"), nullptr);
    ASSERT_NE(Etichetta(main, "imgLogo", 0), nullptr);
    EXPECT_FALSE(Etichetta(main, "imgLogo", 0)->pixmap().isNull());
    EXPECT_EQ(main.Pannello("DITTA")->text(), "*** NESSUN ARCHIVIO IN LINEA ***");
    EXPECT_TRUE(main.Pannello("ACCESSO")->isHidden());
    EXPECT_NE(main.Pannello("USER"), nullptr);
    EXPECT_EQ(main.statusBar()->objectName(), "barStatus");
    // The notice under the logo and the DITTA panel use different wording and different star
    // counts for the same "no archive" state.
    EXPECT_EQ(main.etcSpazioInfo()->text(), "** NESSUN ARCHIVIO IN LINEA **");
    EXPECT_EQ(Etichetta(main, "etcPelvora", 0)->text(), "PELVORA");
    EXPECT_EQ(Etichetta(main, "etcPelvora", 1)->text(), "Archiviazione documenti");
    EXPECT_FALSE(main.imgGrdInput1().isNull());
    // RisposteMessaggio captures the message boxes shown while it lives. An empty list means the
    // load showed none.
    EXPECT_TRUE(messaggi.mostrati().isEmpty());
}

TEST_F(FinestraPrincipale, WithoutThePageArchiveThePicturesStayEmptyAndNothingIsSaid)
{
    // The archive file is removed from the program folder, so the pictures have no source. The
    // load must then leave the two labels without a pixmap and stay silent.
    QFile::remove(m_programma + "Pelvora.dll");
    const QString temporanea = qoVersioni::CartellaTemp();
    for (const QString& nome : kImmagini)
        QFile::remove(temporanea + nome);
    qoSistema::RisposteMessaggio messaggi;

    frmMain& main = Carica();

    EXPECT_TRUE(main.findChild<QLabel*>("imgDesktop")->pixmap().isNull());
    EXPECT_TRUE(main.findChild<QLabel*>("LogoDesktop")->pixmap().isNull());
    EXPECT_TRUE(messaggi.mostrati().isEmpty());
}

TEST_F(FinestraPrincipale, TheDevelopmentMarkerAddsTheDevelopmentRows)
{
    CreaMarcatore();
    frmMain& main = Carica();

    EXPECT_TRUE(MainModulo::lSviluppo);
    // The development row sits directly after the register row, and the technical-notes row exists
    // only in this mode.
    EXPECT_EQ(main.barMenu().Indice("Protocollo800"), main.barMenu().Indice("Protocollo") + 1);
    EXPECT_GE(main.barMenu().Indice("NoteTecnicheMaker"), 0);
}

TEST_F(FinestraPrincipale, ArchiveCommandsFollowTheArchiveTheAccountsAndTheAccessRight)
{
    CreaMarcatore();
    frmMain& main = Carica();
    // Both flags are captured by reference in the callbacks installed below, so setting them
    // before each AttivaOpzione changes what the window sees on that call.
    bool account = false;
    bool accesso = true;
    finestre::ImpostaAccountInUso([&] { return account; });
    qoGestioneAccessoMenu::ImpostaFonteDiritti([&] {
        // 254 bytes of 0xFF grant every right. Writing 0x7F clears only the top bit of byte 7.
        QByteArray diritti(254, char(0xFF));
        if (!accesso)
            diritti[7] = 0x7F; // position 8: the register
        return diritti;
    });
    // The inputs are account, abilita and accesso; the rest are the expected states. Across the
    // five rows, close follows account or abilita, Indirizzi follows abilita, the register follows
    // abilita and accesso, and password change follows account. For example, row three (account in
    // use, option off) enables close and password change only.
    const struct {
        bool account, abilita, accesso;
        bool chiudi, indirizzi, protocollo, cambio;
    } casi[] = {
        {false, true, true, true, true, true, false},
        {false, false, true, false, false, false, false},
        {true, false, true, true, false, false, true},
        {true, true, false, true, true, false, true},
        {false, true, false, true, true, false, false},
    };
    const BarraMenu& menu = main.barMenu();
    const auto menuAbilitato = [&](const char* chiave) { return menu.Abilitata(menu.Indice(chiave)); };
    for (const auto& caso : casi) {
        account = caso.account;
        accesso = caso.accesso;
        // The flags are set before this call because AttivaOpzione is what re-reads them and
        // updates both the menu and the toolbar.
        main.AttivaOpzione(0, caso.abilita);
        SCOPED_TRACE(testing::Message() << "account " << caso.account << " abilita " << caso.abilita << " accesso "
                                        << caso.accesso);
        EXPECT_EQ(menuAbilitato("ChiudiProtocollo"), caso.chiudi);
        EXPECT_EQ(main.PulsanteToolbar("ChiudiProtocollo")->isEnabled(), caso.chiudi);
        EXPECT_EQ(menuAbilitato("Indirizzi"), caso.indirizzi);
        EXPECT_EQ(menuAbilitato("Protocollo"), caso.protocollo);
        EXPECT_EQ(main.PulsanteToolbar("Protocollo")->isEnabled(), caso.protocollo);
        EXPECT_EQ(menuAbilitato("Protocollo800"), caso.protocollo);
        EXPECT_EQ(menuAbilitato("CambioPassword"), caso.cambio);
        // Opening an archive stays available in every combination.
        EXPECT_TRUE(menuAbilitato("Apri"));
    }
    // The states are left from the last case, where abilita was true, so an unchanged Indirizzi
    // shows that option 1 was ignored.
    main.AttivaOpzione(1, false);
    EXPECT_TRUE(menuAbilitato("Indirizzi")) << "only option 0 does anything";
}

TEST_F(FinestraPrincipale, RecentlyUsedItemsShowTheListAndForgetPositionsItNoLongerHolds)
{
    ScriviMRU({"A1 - Primo", "B2 - Secondo", "C3 - Terzo", "D4 - Quarto"});
    frmMain& main = Carica();
    // Captions get an "&n " accelerator prefix before the stored text. The load itself does not
    // mark the first item.
    EXPECT_EQ(VoceMRU(1), std::make_tuple(QString("&1 A1 - Primo"), true, true, false)) << "no mark at load";
    EXPECT_EQ(VoceMRU(4), std::make_tuple(QString("&4 D4 - Quarto"), true, true, false));

    // DisplayMRUList marks only the first item.
    main.DisplayMRUList();
    EXPECT_TRUE(std::get<3>(VoceMRU(1)));
    EXPECT_FALSE(std::get<3>(VoceMRU(2)));

    // Another user's shorter list, holding an archive whose description has an "&".
    ScriviMRU({"ABC - Uffici && Servizi Genera", "B2 - Secondo"});
    // The list is reloaded from the registry before being shown again. The stored "&&" is kept as
    // is in the caption, which Qt menus display as a single ampersand.
    main.MRUList().Carica(QORegistry(QStringLiteral("Software/Tavolent/Pelvora")));
    main.DisplayMRUList();
    EXPECT_EQ(VoceMRU(1), std::make_tuple(QString("&1 ABC - Uffici && Servizi Genera"), true, true, true));
    EXPECT_EQ(VoceMRU(2), std::make_tuple(QString("&2 B2 - Secondo"), true, true, false));
    // Slots the shorter list no longer holds lose their caption and become disabled and hidden,
    // rather than keeping the previous user's entries.
    for (int n : {3, 4})
        EXPECT_EQ(VoceMRU(n), std::make_tuple(QString(), false, false, false)) << n;

    // Clears only the mark; the captions stay.
    main.SegnaPrimaVoceMRU(false);
    EXPECT_FALSE(std::get<3>(VoceMRU(1)));
}

TEST_F(FinestraPrincipale, AtLoadAnEmptyListLeavesEveryRecentlyUsedItemHiddenAndDisabled)
{
    Carica();
    // With no entries stored, all four slots are blank, disabled and hidden.
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(VoceMRU(n), std::make_tuple(QString(), false, false, false)) << n;
}

TEST_F(FinestraPrincipale, ClicksRunTheirCommands)
{
    frmMain& main = Carica();
    main.show();
    // The window must be active for the focus check below to mean anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // Triggering the submenu's own action records no command, as the expected list shows; only
    // Classificazioni does.
    main.barMenu().Azione(main.barMenu().Indice("mnuTabelle"))->trigger();
    main.barMenu().Azione(main.barMenu().Indice("Classificazioni"))->trigger();
    main.PulsanteToolbar("StampaProtocollo")->trigger();
    // After the print command, focus lands in the search box.
    EXPECT_EQ(QApplication::focusWidget(), main.picRicerca());
    // With no archive in line, a click on the notice runs Apri. Once a code is set, the same click
    // runs ChiudiProtocollo instead.
    Clic(main.etcSpazioInfo());
    mDittaInLinea::Codice = "A1";
    Clic(main.etcSpazioInfo());
    EXPECT_EQ(Comandi(), QStringList({"Classificazioni", "StampaProtocollo", "Apri", "ChiudiProtocollo"}));
}

TEST_F(FinestraPrincipale, TabReachesTheArchiveNoticeAndTheLinksWhichEnterOrSpaceRun)
{
    IndirizziAperti indirizzi;
    ImpostaIndirizzi();
    frmMain& main = Carica();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    main.picRicerca()->setFocus(Qt::TabFocusReason);
    // Tab from the search box goes round the window's controls: each link once.
    QList<QWidget*> raggiunti;
    // The walk stops when focus returns to a widget already seen, meaning the tab chain has
    // closed. The 100-step limit stops a chain that never repeats.
    for (int passi = 0; passi < 100 && !raggiunti.contains(QApplication::focusWidget()); ++passi) {
        raggiunti << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget* collegamento : {static_cast<QWidget*>(main.etcSpazioInfo()), static_cast<QWidget*>(Etichetta(main, "etcTavolent", 2)),
                                  static_cast<QWidget*>(Etichetta(main, "etcTavolent", 3))})
        EXPECT_TRUE(raggiunti.contains(collegamento)) << collegamento->objectName().toStdString();

    main.etcSpazioInfo()->setFocus(Qt::TabFocusReason);
    // Return and Space both activate the notice, which picks Apri or ChiudiProtocollo from
    // mDittaInLinea::Codice just as a click does.
    QTest::keyClick(main.etcSpazioInfo(), Qt::Key_Return);
    mDittaInLinea::Codice = "A1";
    QTest::keyClick(main.etcSpazioInfo(), Qt::Key_Space);
    EXPECT_EQ(Comandi(), QStringList({"Apri", "ChiudiProtocollo"}));
    // Return on link 2 opens the site. Return on link 3 opens the e-mail address with a mailto:
    // scheme added in front.
    for (const int indice : {2, 3}) {
        QLabel* collegamento = Etichetta(main, "etcTavolent", indice);
        collegamento->setFocus(Qt::TabFocusReason);
        QTest::keyClick(collegamento, Qt::Key_Return);
    }
    EXPECT_EQ(indirizzi.aperti, QList<QUrl>({QUrl("https://www.example.org/"), QUrl("mailto:assistenza@example.org")}));
}

TEST_F(FinestraPrincipale, TheArchiveLabelShowsADoubledAmpersandAsOneAndUnderlinesUnderThePointer)
{
    frmMain& main = Carica();
    QEvent entra(QEvent::Enter);
    // The events are sent straight to the label, so no pointer movement is needed to test the
    // underline.
    QCoreApplication::sendEvent(main.etcSpazioInfo(), &entra);
    EXPECT_TRUE(main.etcSpazioInfo()->font().underline());
    QEvent esce(QEvent::Leave);
    QCoreApplication::sendEvent(main.etcSpazioInfo(), &esce);
    EXPECT_FALSE(main.etcSpazioInfo()->font().underline());

    // The stored form keeps "&&"; only the label's text shows a single ampersand.
    main.ImpostaSpazioInfo("ABC - Uffici && Servizi");
    EXPECT_EQ(main.etcSpazioInfo()->text(), "ABC - Uffici & Servizi");
    EXPECT_EQ(main.SpazioInfo(), "ABC - Uffici && Servizi");
}

TEST_F(FinestraPrincipale, IsTheMainWindowOfTheArchiveInLineWhileItLives)
{
    frmMain& main = Carica();
    ASSERT_EQ(mDittaInLinea::finestraMain(), &main);
    mDittaInLinea::Codice = QStringLiteral("ABC");
    mDittaInLinea::Descrizione = QStringLiteral("Uffici & Servizi");
    // AggiornaBarraStato reads Codice and Descrizione. It writes "Archivio: code - description" to
    // the panel, and it doubles the ampersand in the stored notice text.
    mDittaInLinea::AggiornaBarraStato();
    EXPECT_EQ(main.Pannello("DITTA")->text(), "Archivio: ABC - Uffici & Servizi");
    EXPECT_EQ(main.SpazioInfo(), "ABC - Uffici && Servizi");
    EXPECT_EQ(main.etcSpazioInfo()->toolTip(), "CLICCA per Chiudere l'Archivio in Linea");
    // Deleting the window clears the archive's reference to it.
    delete m_main;
    EXPECT_EQ(mDittaInLinea::finestraMain(), nullptr);
}

TEST_F(FinestraPrincipale, LinksOpenOnlyTheAddressesOfTheSettings)
{
    IndirizziAperti indirizzi;
    // The reference reads the recorder's list, which outlives the first window deleted below.
    const QList<QUrl>& aperti = indirizzi.aperti;
    {
        frmMain& main = Carica();
        // With no addresses set, both link labels stay hidden. The logo then only warns (code 48,
        // "Avviso") and opens nothing.
        EXPECT_TRUE(Etichetta(main, "etcTavolent", 2)->isHidden());
        EXPECT_TRUE(Etichetta(main, "etcTavolent", 3)->isHidden());
        qoSistema::RisposteMessaggio messaggi;
        Clic(Etichetta(main, "imgLogo", 0));
        ASSERT_EQ(messaggi.mostrati().size(), 1);
        EXPECT_EQ(messaggi.mostrati()[0].testo, "Indirizzo non impostato o non valido.");
        EXPECT_EQ(messaggi.mostrati()[0].codice, 48);
        EXPECT_EQ(messaggi.mostrati()[0].titolo, "Avviso");
        // The window is deleted so that the one loaded next is new and reads the addresses written
        // below.
        delete m_main;
    }
    ImpostaIndirizzi();
    frmMain& main = Carica();
    main.show();
    EXPECT_EQ(Etichetta(main, "etcTavolent", 2)->text(), "https://www.example.org/");
    // The logo and link 2 both open the site, and link 3 opens the mail address, which gives three
    // entries.
    Clic(Etichetta(main, "imgLogo", 0));
    Clic(Etichetta(main, "etcTavolent", 2));
    Clic(Etichetta(main, "etcTavolent", 3));
    EXPECT_EQ(aperti, QList<QUrl>({QUrl("https://www.example.org/"), QUrl("https://www.example.org/"),
                                   QUrl("mailto:assistenza@example.org")}));

    // The setting is changed under the running window. The warning and the unchanged count show
    // that the logo reads the address again at click time and opens none with another scheme.
    QORegistry(QStringLiteral("Software/Tavolent/Pelvora")).ScriviValore("IndirizzoInternet", "file:///etc/passwd");
    qoSistema::RisposteMessaggio messaggi;
    Clic(Etichetta(main, "imgLogo", 0));
    EXPECT_EQ(messaggi.mostrati().size(), 1) << "only http, https and mailto open";
    EXPECT_EQ(aperti.size(), 3);
}

TEST_F(FinestraPrincipale, DesktopPlacesFollowTheWindowSize)
{
    // The inside is 15000 by 9000 with a margin of 900, followed by the sizes of the logo, the
    // lower-left picture and the lower-right picture.
    shell::MisureDesktop misure{QSize(15000, 9000), 900, QSize(3000, 2400), QSize(1800, 1440), QSize(4500, 1500)};
    shell::DisposizioneDesktop posti = shell::DisponiDesktop(misure);
    EXPECT_EQ(posti.logoDesktop, QRect(6000, 2400, 3000, 2400));
    EXPECT_EQ(posti.imgDesktop, QRect(0, 7110, 1800, 1440));
    EXPECT_EQ(posti.imgDesktop2, QRect(10490, 6900, 4500, 1500));
    EXPECT_EQ(posti.etcSpazioInfo, QRect(900, 1300, 14000, 0));

    // Shrinking the inside by 3000 wide and 600 high moves the logo by half of each change
    // (centred). Both pictures move up the full 600, and the right one also moves left the full
    // 3000, which keeps them anchored to the bottom and bottom-right. The notice keeps its 900
    // left edge and stays 1000 narrower than the inside.
    misure.interno = QSize(12000, 8400);
    posti = shell::DisponiDesktop(misure);
    EXPECT_EQ(posti.logoDesktop.topLeft(), QPoint(4500, 2100));
    EXPECT_EQ(posti.imgDesktop.topLeft(), QPoint(0, 6510));
    EXPECT_EQ(posti.imgDesktop2.topLeft(), QPoint(7490, 6300));
    EXPECT_EQ(posti.etcSpazioInfo.width(), 11000);
}
