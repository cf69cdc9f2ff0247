// The task-panel control and its menu page: page commands, macros and variables, card display.
#include "prova_voci.h"

#include "framework/comandopagina.h"
#include "framework/controlli.h"
#include "framework/qointernalbutton.h"
#include "platform/desktop/opener.h"

#include <QFile>
#include <QPushButton>

// Each row feeds a page title to Decodifica and checks the kind, command and card number it
// yields. The prefix picks the kind: CMD gives 2, HLP 1, WEB 3, DOC 4, and MNU or any unknown
// prefix gives 0. The prefix matches in any case and may follow other text. Only for CMD is one
// trailing digit split off as the card number, so "Scheda12" gives "Scheda1" and 2, while
// "#DOC:Scheda2" keeps its digit.
TEST(ComandoPagina, DecodesThePageTitle)
{
    const struct
    {
        const char* titolo;
        std::int32_t nTipo;
        const char* cComando;
        std::uint8_t nScheda;
    } casi[] = {
        {"#CMD:Scheda2", 2, "Scheda", 2},
        {"#CMD:Scheda12", 2, "Scheda1", 2}, // one digit only: no word of the control
        {"#cmd:Aggiungi", 2, "Aggiungi", 0},
        {"#CMD:aggiungi", 2, "aggiungi", 0}, // words compare with case: no word
        {"#DOC:Scheda2", 4, "Scheda2", 0},
        {"#XYZ:Indirizzi", 0, "Indirizzi", 0}, // an unknown kind is a main-menu command
        {"testo#MNU:Chiavi_2", 0, "Chiavi_2", 0},
        {"#HLP:Voci.HTM", 1, "Voci.HTM", 0},
        {"#WEB:https://www.example.org/", 3, "https://www.example.org/", 0},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.titolo);
        const auto comando = comandoPagina::Decodifica(QString::fromUtf8(caso.titolo));
        ASSERT_TRUE(comando);
        EXPECT_EQ(comando->nTipo, caso.nTipo);
        EXPECT_EQ(comando->cComando, caso.cComando);
        EXPECT_EQ(comando->nScheda, caso.nScheda);
    }
    // A title with no "#XXX:" prefix, or an empty one, yields no command at all.
    EXPECT_FALSE(comandoPagina::Decodifica("Aggiungi"));
    EXPECT_FALSE(comandoPagina::Decodifica(""));
}

// Checks the value each kind of macro takes for a given view (Vista), as text through TestoPagina.
// qoInputN is Vero only on view 2 with input card N-1 in the second member. qoElenco is Vero only
// on view 3. qoStampaN is Vero only on view 4 with print card N-1 in the third member. Any other
// qo name reads Falso. A name_N macro compares a global with N, and a plain name gives the
// global's own value.
TEST(ComandoPagina, MacroValuesAsThePageReadsThem)
{
    mDittaInLinea::DatiGlobali dati;
    // TipoUtente is stored as a 16-bit integer, yet TipoUtente_0 reads Vero, so the suffix is
    // compared by value.
    dati.Imposta("TipoUtente", QVariant::fromValue<qint16>(0));
    dati.Imposta("DocRiservati", 4);
    dati.Imposta("StampaLogo", true);
    dati.Imposta("HTMLDettaglio", "<b>a: b</b>");
    using V = comandoPagina::Vista;
    const struct
    {
        const char* macro;
        V vista;
        const char* valore;
    } casi[] = {
        {"qoInput2", {2, 1, 255}, "Vero"},
        {"qoInput2", {2, 0, 255}, "Falso"},
        {"qoInput2", {3, 255, 255}, "Falso"},
        {"qoElenco", {3, 255, 255}, "Vero"},
        {"qoElenco", {2, 0, 255}, "Falso"},
        {"qoStampa1", {4, 255, 0}, "Vero"},
        {"qoAltro", {3, 255, 255}, "Falso"},
        {"TipoUtente_0", {3, 255, 255}, "Vero"},
        {"TipoUtente_1", {3, 255, 255}, "Falso"},
        {"DocRiservati_4", {3, 255, 255}, "Vero"},
        {"StampaLogo", {3, 255, 255}, "Vero"},
        {"HTMLDettaglio", {3, 255, 255}, "<b>a: b</b>"},
    };
    for (const auto& caso : casi)
        EXPECT_EQ(comandoPagina::TestoPagina(comandoPagina::ValoreMacro(caso.macro, caso.vista, dati)), caso.valore)
            << caso.macro << " " << caso.vista.visualizza;
    // A name_N macro whose global does not exist throws DatoMancante instead of reading Falso.
    EXPECT_THROW(comandoPagina::ValoreMacro("Manca_1", {}, dati), mDittaInLinea::DatoMancante);
    EXPECT_EQ(comandoPagina::TestoPagina(false), "Falso");
}

TEST(ComandoPagina, WebOpensAddressesAndDocumentsOfTheProgramOnly)
{
    QTemporaryDir cartella;
    const QString programma = cartella.path() + "/programma/";
    const QString dati = cartella.path() + "/dati/";
    QDir().mkpath(programma + "Guida");
    QDir().mkpath(dati);
    for (const QString& file : {programma + "Guida/Manuale.pdf", dati + "Nota.pdf", cartella.path() + "/Fuori.pdf"}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A symbolic link inside the program folder that points to a file outside both folders.
    QFile::link(cartella.path() + "/Fuori.pdf", programma + "Collegamento.pdf");

    using T = comandoPagina::DestinazioneWeb::Tipo;
    const struct
    {
        QString comando;
        T tipo;
    } casi[] = {
        {"https://www.example.org/a?b=1", T::Indirizzo},
        {"MAILTO:ufficio@example.org", T::Indirizzo},
        {"http://", T::Rifiutata},
        {"ftp://example.org/x", T::Rifiutata},
        {"javascript:alert(1)", T::Rifiutata},
        {"Guida\\Manuale.pdf", T::Documento},
        {dati + "Nota.pdf", T::Documento},
        {"file://" + dati + "Nota.pdf", T::Documento},
        {"../Fuori.pdf", T::Rifiutata},
        {cartella.path() + "/Fuori.pdf", T::Rifiutata},
        {"Collegamento.pdf", T::Rifiutata}, // a link inside that leads outside
        {"", T::Rifiutata},
    };
    for (const auto& caso : casi)
        EXPECT_EQ(comandoPagina::ValutaWeb(caso.comando, {programma, dati}).tipo, caso.tipo)
            << caso.comando.toStdString();
    // The document is given as its canonical path, whatever separators the command used.
    EXPECT_EQ(comandoPagina::ValutaWeb("Guida/Manuale.pdf", {programma, dati}).documento,
              QFileInfo(programma + "Guida/Manuale.pdf").canonicalFilePath());
}

// Only the display statement of the entry for card 1 changes; itmScheda12 is left as it was, so
// the name must match whole. Showing the entry again restores the original text exactly.
TEST(ComandoPagina, CardEntryStatementsTurnBetweenShownAndHidden)
{
    const QString script = "itmScheda1.style.display = \"block\";\nitmScheda12.style.display = \"block\";\n";
    const QString nascosto = comandoPagina::ScriptVoceScheda(script, 1, false);
    EXPECT_EQ(nascosto, "itmScheda1.style.display = \"none\";\nitmScheda12.style.display = \"block\";\n");
    EXPECT_EQ(comandoPagina::ScriptVoceScheda(nascosto, 1, true), script);
}

// Walks one window through input cards, the internal card, the list and the print card. It checks
// the events, titles, buttons, page entries and focus at each step.
TEST_F(ProvaVoci, CardsListAndPrintCardShowInTurn)
{
    HostVoci* host = Apri();
    qoExplorerBar& barra = *host->qoExplorerBar1;
    auto* titolo = barra.findChild<QLabel*>("etcTitolo");
    // Page commands arrive as title changes and run from the event loop, so each one clears the
    // event log, sets the title and lets events run.
    const auto comando = [&](const QString& testo) {
        host->eventi.clear();
        host->Pagina().setTitle(testo);
        Scorri();
    };
    // The window opens on the list, view 3.
    ASSERT_EQ(barra.Visualizza(), 3);
    EXPECT_FALSE(barra.ButtonOK()->isVisibleTo(&barra)); // a window with input cards: OK opens them
    EXPECT_EQ(barra.ButtonANNULLA()->text(), "&Chiudi");
    EXPECT_FALSE(host->Elemento("parteRighe").isShown());

    comando("#CMD:Scheda2");
    // The one-based "Scheda2" reaches SchedaVisualizza as view 2 with zero-based card 1, after
    // MenuComando has seen the decoded command.
    EXPECT_EQ(host->eventi, (QStringList{"MenuComando:2:Scheda:2", "SchedaVisualizza:2:1"}));
    EXPECT_EQ(barra.Visualizza(), 2);
    EXPECT_EQ(barra.SchedaInput(), 1);
    EXPECT_EQ(titolo->text(), "Righe della voce");
    EXPECT_EQ(barra.ButtonOK()->text(), "&Salva");
    EXPECT_TRUE(barra.ButtonOK()->isVisibleTo(&barra));
    EXPECT_EQ(barra.ButtonANNULLA()->text(), "&Annulla");
    // The highlighted entry of the shown card replaces its plain entry.
    EXPECT_TRUE(host->Elemento("itmONScheda2").isShown());
    EXPECT_FALSE(host->Elemento("itmScheda2").isShown());
    EXPECT_TRUE(host->Elemento("parteRighe").isShown()); // the macro qoInput2
    // The field tagged "*" takes the focus; the other card's fields leave the tab order.
    EXPECT_EQ(host->focusWidget(), host->secondoCampo);
    EXPECT_TRUE(host->primoCampo->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(host->codice->focusPolicy() & Qt::TabFocus);
    // Strip code 3: all three buttons, right-aligned under the card's grid.
    QOInternalButton* striscia = barra.ButtonSchedaInterna();
    auto* griglia = host->findChild<QWidget*>("grdInput1");
    ASSERT_TRUE(striscia->isVisibleTo(host));
    // The strip moves into the shown card, corInput with index 1.
    EXPECT_EQ(striscia->parentWidget(), controlli::Elemento(host, "corInput", 1));
    EXPECT_EQ(striscia->geometry().right(), griglia->geometry().right());
    EXPECT_GT(striscia->y(), griglia->geometry().bottom());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(striscia->cmdButton(i)->isHidden()) << i;

    // Opening the internal card sets operation 2, shows corScheda 1, disables the strip and gives
    // the focus to the row's field. The event checked is the second one, after MenuComando.
    comando("#CMD:AggiungiScheda");
    EXPECT_EQ(host->eventi.value(1), "SchedaInternaVisualizza:1:1");
    EXPECT_EQ(ProvaExplorerBar::OperazioneInterna(barra), 2);
    EXPECT_TRUE(controlli::Elemento(host, "corScheda", 1)->isVisibleTo(host));
    EXPECT_FALSE(striscia->Enabled());
    EXPECT_EQ(host->focusWidget(), host->campoRiga);
    // Closing the internal card hides it, sets the operation back to 0 and enables the strip
    // again.
    comando("#CMD:EliminaScheda");
    EXPECT_EQ(ProvaExplorerBar::OperazioneInterna(barra), 0);
    EXPECT_FALSE(controlli::Elemento(host, "corScheda", 1)->isVisibleTo(host));
    EXPECT_TRUE(striscia->Enabled());

    // Card 1 is zero-based index 0, whose strip code hides the strip.
    comando("#CMD:Scheda1");
    EXPECT_EQ(barra.SchedaInput(), 0);
    EXPECT_FALSE(striscia->isVisibleTo(host)); // strip code 0
    EXPECT_EQ(host->focusWidget(), host->codice);
    EXPECT_TRUE(controlli::Elemento(host, "corInput", 1)->isVisibleTo(host)); // left behind card 0
    EXPECT_FALSE(host->Elemento("parteRighe").isShown());

    host->eventi.clear();
    // Setting the view directly raises only SchedaVisualizza, with 255 for no card, and no
    // MenuComando.
    barra.setVisualizza(3);
    EXPECT_EQ(host->eventi, QStringList{"SchedaVisualizza:3:255"});
    EXPECT_EQ(barra.SchedaInput(), 255);
    EXPECT_EQ(titolo->text(), "Elenco delle voci");
    EXPECT_FALSE(barra.ButtonOK()->isVisibleTo(&barra));
    EXPECT_FALSE(host->Elemento("itmONScheda1").isShown());
    EXPECT_EQ(host->focusWidget(), host->findChild<QTableView*>("dbgElenco"));

    // Stampa1 opens view 4 on print card 0 and turns OK into "&Stampa".
    comando("#CMD:Stampa1");
    EXPECT_EQ(host->eventi, (QStringList{"MenuComando:2:Stampa:1", "SchedaVisualizza:4:0"}));
    EXPECT_EQ(barra.Visualizza(), 4);
    EXPECT_EQ(barra.ButtonOK()->text(), "&Stampa");
    EXPECT_EQ(titolo->text(), "Stampa delle voci");
    // Any command leaves the print card for the list beneath, without a page command or event.
    comando("#CMD:Nessuna");
    EXPECT_EQ(host->eventi, QStringList{"MenuComando:2:Nessuna:0"});
    EXPECT_EQ(barra.Visualizza(), 3);
    EXPECT_EQ(barra.SchedaStampa(), 255);
    EXPECT_EQ(titolo->text(), "Elenco delle voci");
    EXPECT_EQ(barra.ButtonANNULLA()->text(), "&Chiudi");
}

// The host's MenuComando rewrites the kind to 7, so Stampa1 does not switch the view. The macros
// are still read again, so the new HTMLDettaglio text appears and TipoUtente 1 hides the
// administrator part.
TEST_F(ProvaVoci, HostCanTurnACommandIntoNothingAndTheMacrosStillGo)
{
    HostVoci* host = Apri();
    host->tipoImposto = 7;
    mDittaInLinea::ImpostaDatoGlobale("HTMLDettaglio", "<i>nuovo</i>");
    mDittaInLinea::ImpostaDatoGlobale("TipoUtente", 1);
    host->Pagina().setTitle("#CMD:Stampa1");
    Scorri();
    EXPECT_EQ(host->qoExplorerBar1->Visualizza(), 3);
    EXPECT_EQ(host->Elemento("macroHTMLDettaglio").outerText(), "nuovo");
    EXPECT_FALSE(host->Elemento("parteAmministratore").isShown());
}

// A hidden input card keeps its entries hidden and its container disabled when another card is
// shown. After MostraSchedaInput, leaving view 2 and coming back shows its entry again.
TEST_F(ProvaVoci, AHiddenCardEntryStaysHiddenAcrossCardSwitches)
{
    HostVoci* host = Apri();
    qoExplorerBar& barra = *host->qoExplorerBar1;
    barra.NascondiSchedaInput(2);
    EXPECT_FALSE(controlli::Elemento(host, "corInput", 1)->isEnabled());
    host->Pagina().setTitle("#CMD:Scheda1");
    Scorri();
    EXPECT_TRUE(host->Elemento("itmONScheda1").isShown());
    EXPECT_FALSE(host->Elemento("itmScheda2").isShown());
    EXPECT_FALSE(host->Elemento("itmONScheda2").isShown());

    barra.MostraSchedaInput(2);
    barra.setVisualizza(3);
    barra.setVisualizza(2);
    EXPECT_TRUE(host->Elemento("itmScheda2").isShown());
    EXPECT_TRUE(controlli::Elemento(host, "corInput", 1)->isEnabled());
}

// Text that variables and macros write into the page must not change the title or open anything.
// Then, of three #WEB commands, only the https address reaches the launcher, and the other two are
// each answered with a message.
TEST_F(ProvaVoci, PageValuesNeverBecomeCommandsAndWebOpensOnlyWhatIsAllowed)
{
    QList<QUrl> aperti;
    // The launcher records addresses instead of opening them; it is reset at the end of the test.
    apertura::ImpostaLanciatore([&](const QUrl& indirizzo) {
        aperti << indirizzo;
        return true;
    });
    qoSistema::RisposteMessaggio risposte;
    HostVoci* host = Apri();
    const QString titolo = host->Pagina().title();
    mDittaInLinea::ImpostaDatoGlobale("FiltroDettaglio", "#WEB:file:///etc/passwd");
    mDittaInLinea::ImpostaDatoGlobale("HTMLDettaglio",
                                      "<a id=\"txtInterfaceHost\" data-onclick=\"#WEB:file:///etc/passwd\">x</a>");
    host->qoExplorerBar1->RisolviMacro();
    Scorri();
    EXPECT_EQ(host->Pagina().title(), titolo);
    EXPECT_EQ(host->Elemento("varFiltroDettaglio").outerText(), "#WEB:file:///etc/passwd");
    EXPECT_TRUE(aperti.isEmpty());

    for (const char* comando : {"#WEB:https://www.example.org/", "#WEB:/etc/passwd", "#WEB:javascript:alert(1)"}) {
        host->Pagina().setTitle(QString::fromUtf8(comando));
        Scorri();
    }
    EXPECT_EQ(aperti, QList<QUrl>{QUrl("https://www.example.org/")});
    EXPECT_EQ(risposte.mostrati().size(), 2);
    apertura::ImpostaLanciatore({});
}

// The shell's command deletes the window, and a second title arrives before the first command's
// work ends. The control must not touch the deleted window afterwards.
TEST_F(ProvaVoci, AMenuCommandInsideARunningCommandLeavesTheDestroyedWindowAlone)
{
    Apri();
    m_shell.dopoComando = [&](const QString&) { delete m_host.data(); }; // the command unloads every window
    m_host->Pagina().setTitle("#CMD:Scheda1");
    m_host->Pagina().setTitle("#MNU:Indirizzi_2"); // arrives while the first one sends its macros
    Scorri();
    EXPECT_TRUE(m_host.isNull());
    // Only the MNU command reaches the shell, with its "_2" suffix passed as the value 2. The CMD
    // card command stays in the control.
    EXPECT_EQ(m_shell.comandi, (std::vector<std::pair<QString, std::uint8_t>>{{"Indirizzi", 2}}));
    EXPECT_EQ(finestre::Caricate(), QList<QWidget*>{&m_principale});
}

// A short heading returns empty and moves into barTitle. There it gets a leading newline and two
// trailing spaces, and is raised by 150 twips converted to pixels. A 400-character heading goes in
// unchanged at y 0.
TEST_F(ProvaVoci, AShortHeadingIsLiftedIntoTheTitleBar)
{
    HostVoci* host = Apri();
    qoExplorerBar& barra = *host->qoExplorerBar1;
    auto* barTitle = barra.findChild<QLabel*>("barTitle");
    barra.DisponiBarra();
    QString corta = "Voce 12 & C.";
    EXPECT_TRUE(barra.Intestazione(corta).isEmpty());
    EXPECT_EQ(barTitle->text(), "\nVoce 12 & C.  ");
    EXPECT_EQ(barTitle->y(), -150 / barra.TwipPerPixel());
    QString lunga(400, u'x');
    barra.Intestazione(lunga);
    EXPECT_EQ(barTitle->text(), lunga);
    EXPECT_EQ(barTitle->y(), 0);
}
