/*
 * Drives the sample menu page the way its host does: sendToPage writes a text into the hidden
 * txtInterfaceHost input and clicks it, and test code clicks elements or dispatches user events.
 * The page answers by changing its title, which is watched through titleChanged, and by changing
 * element display, which is read through shown(). Almost every test loads a fresh page from the
 * source folder, so no state carries over between tests.
 */
#include "platform/page/document.h"

#include "page_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace platform::page;
using namespace platform::page::test;

TEST(PageRuntime, ClickingAnEntryWritesItsCommandIntoTheTitle)
{
    // Each pair is an element id and the exact title its click must produce. Entries, a card item,
    // a checkbox, the search box and a section title are all covered.
    const std::pair<const char*, const char*> cases[] = {
        {"mnuAggiungi", "#CMD:Aggiungi"},
        {"mnuStampa1", "#CMD:Stampa1"},
        {"itmScheda2", "#CMD:Scheda2"},
        {"mnuUtenti", "#MNU:GestioneUtenti"},
        {"mnuGuida", "#HLP:Esempio.HTM"},
        {"chkFiltro", "#CMD:Filtro"},
        {"txtRicerca", "#CMD:RicercaFocus"},
        {"titleDettagli", "#CMD:ExpandCollapse"},
    };
    for (const auto& [id, title] : cases) {
        // A new page is loaded for each case so that the toggles and checks made by earlier clicks
        // cannot change the result.
        const auto page = loadSamplePage();
        QSignalSpy titles(page.get(), &Document::titleChanged);
        page->elementById(id)->click();
        // A click must change the title exactly once; a second change would mean the click ran
        // more than one command.
        ASSERT_EQ(titles.count(), 1) << id;
        EXPECT_EQ(titles.at(0).at(0).toString(), title) << id;
    }
}

// EditMode2 makes card 2 current: its ON entry shows while its plain entry hides, and card 1 shows
// only its plain entry. EditModeOFF then hides every card entry and brings back mnuAggiungi,
// mnuElimina and the search box.
TEST(PageRuntime, CardModeShowsTheOtherCardsAndMarksTheCurrentOne)
{
    const auto page = loadSamplePage();
    sendToPage(*page, "EditMode2");
    EXPECT_TRUE(shown(*page, "itmScheda1"));
    EXPECT_FALSE(shown(*page, "itmONScheda1"));
    EXPECT_FALSE(shown(*page, "itmScheda2"));
    EXPECT_TRUE(shown(*page, "itmONScheda2"));
    EXPECT_TRUE(shown(*page, "mnuPrecedente"));
    EXPECT_TRUE(shown(*page, "mnuElimina"));
    EXPECT_FALSE(shown(*page, "mnuAggiungi"));
    EXPECT_FALSE(shown(*page, "txtRicerca"));

    sendToPage(*page, "EditModeOFF");
    for (const char* id : {"itmScheda1", "itmONScheda1", "itmScheda2", "itmONScheda2", "mnuPrecedente"})
        EXPECT_FALSE(shown(*page, id)) << id;
    for (const char* id : {"mnuAggiungi", "mnuElimina", "txtRicerca"})
        EXPECT_TRUE(shown(*page, id)) << id;

    // InsertMode marks card 1 as current and hides mnuElimina, unlike EditMode2, which showed it.
    sendToPage(*page, "InsertMode");
    EXPECT_TRUE(shown(*page, "itmONScheda1"));
    EXPECT_TRUE(shown(*page, "itmScheda2"));
    EXPECT_FALSE(shown(*page, "mnuElimina"));
    EXPECT_TRUE(shown(*page, "mnuSuccessivo"));
}

// In EditMode1, clicking the plain entry of card 2 must move the current marker to card 2 as well
// as set the title.
TEST(PageRuntime, ClickingACardEntrySwitchesToThatCardBeforeSendingTheCommand)
{
    const auto page = loadSamplePage();
    sendToPage(*page, "EditMode1");
    page->elementById("itmScheda2")->click();
    EXPECT_TRUE(shown(*page, "itmONScheda2"));
    EXPECT_TRUE(shown(*page, "itmScheda1"));
    EXPECT_EQ(page->title(), "#CMD:Scheda2");
}

TEST(PageRuntime, RewrittenCardStatementKeepsTheCardEntryHidden)
{
    const auto page = loadSamplePage();
    sendToPage(*page, "EditMode2");
    // What the control does to hide card 2 for good.
    page->elementById("itmONScheda2")->setDisplay("none");
    page->elementById("itmScheda2")->setDisplay("none");
    // These strings must match the statement in the page script exactly, spaces and quotes
    // included. Otherwise replace changes nothing and the first check below fails.
    const QString shownStatement = "itmScheda2.style.display = \"block\";";
    const QString hiddenStatement = "itmScheda2.style.display = \"none\";";
    // The runtime is expected to act on the script as it now reads. Putting back the original
    // statement at the end shows that the edit alone caused card 2 to stay hidden.
    page->setScriptText(page->scriptText().replace(shownStatement, hiddenStatement));

    // EditMode1 would normally show card 2's plain entry, so keeping it hidden proves the
    // rewritten statement ran.
    sendToPage(*page, "EditMode1");
    EXPECT_FALSE(shown(*page, "itmScheda2"));
    EXPECT_FALSE(shown(*page, "itmONScheda2"));
    EXPECT_TRUE(shown(*page, "itmONScheda1"));

    page->setScriptText(page->scriptText().replace(hiddenStatement, shownStatement));
    sendToPage(*page, "EditMode1");
    EXPECT_TRUE(shown(*page, "itmScheda2"));
}

// A macro text is "macro" plus an element name, a colon and a value. Vero shows the named part and
// Falso hides it.
TEST(PageRuntime, MacrosShowOrHideTheirPartsAndFillTheirValueElement)
{
    const auto page = loadSamplePage();
    sendToPage(*page, "EditMode2");
    sendToPage(*page, "macroqoInput2:Vero");
    EXPECT_TRUE(shown(*page, "mnuAggiungiRecapito"));
    sendToPage(*page, "macroqoInput2:Falso");
    EXPECT_FALSE(shown(*page, "mnuAggiungiRecapito"));

    EXPECT_FALSE(shown(*page, "mnuUtenti"));
    sendToPage(*page, "macroTipoUtente_0:Vero");
    EXPECT_TRUE(shown(*page, "mnuUtenti"));

    // The register's detail block: HTML that may hold ":" and leaves its elements open.
    sendToPage(*page, "macroHTMLDettaglio:<div align=\"center\"><center><table><tr><td>Oggetto: x</td></tr>");
    EXPECT_EQ(page->elementById("macroHTMLDettaglio")->outerText(), "Oggetto: x");
}

TEST(PageRuntime, VariableIsShownAsHtmlOrAsTextAsThePageAsks)
{
    // Each case gives the div's data-format attribute, the innerHtml expected after sending
    // markup, and the outerText expected.
    const struct {
        const char* format;
        const char* html;
        const char* text;
    } cases[] = {
        {" data-format=\"html\"", "<b>x</b>", "x"},
        {" data-format=\"text\"", "&lt;b&gt;x&lt;/b&gt;", "<b>x</b>"},
        {"", "&lt;b&gt;x&lt;/b&gt;", "<b>x</b>"},
    };
    for (const auto& c : cases) {
        // A minimal page holding only the host input and the target div, so that sendToPage has an
        // input to write into and click.
        const auto page = Document::fromHtml(QStringLiteral("<body><input type=\"hidden\" id=\"txtInterfaceHost\">"
                                                            "<div id=\"var1\"%1></div></body>")
                                                 .arg(QString::fromLatin1(c.format))
                                                 .toUtf8());
        sendToPage(*page, "var1:<b>x</b>");
        EXPECT_EQ(page->elementById("var1")->innerHtml(), c.html) << c.format;
        EXPECT_EQ(page->elementById("var1")->outerText(), c.text) << c.format;
    }
}

// The group starts shown, so the first click hides grpDettagli and the second click shows it
// again.
TEST(PageRuntime, SectionTitlesToggleTheirRow)
{
    const auto page = loadSamplePage();
    Element* title = page->elementById("titleDettagli");
    title->click();
    EXPECT_FALSE(shown(*page, "grpDettagli"));
    title->click();
    EXPECT_TRUE(shown(*page, "grpDettagli"));
}

TEST(PageRuntime, SearchAreaSendsItsCommands)
{
    const auto page = loadSamplePage();
    QSignalSpy titles(page.get(), &Document::titleChanged);
    QSignalSpy focus(page.get(), &Document::focusRequested);
    Element* searchBox = page->elementById("txtRicerca");

    // Choosing an order checks opz2, unchecks opz1 and asks for focus on the search box once. The
    // second argument of that request is true.
    page->elementById("opz2")->click();
    EXPECT_EQ(page->title(), "#CMD:Ordine2");
    EXPECT_TRUE(page->elementById("opz2")->checked());
    EXPECT_FALSE(page->elementById("opz1")->checked());
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus.at(0).at(0).value<Element*>(), searchBox);
    EXPECT_TRUE(focus.at(0).at(1).toBool());

    // Each user event on the search box sends its own command: KeyUp sends Ricerca, Enter sends
    // Seleziona and Blur sends RicercaBlur.
    page->dispatch(*searchBox, UserEvent::KeyUp);
    EXPECT_EQ(page->title(), "#CMD:Ricerca");
    page->dispatch(*searchBox, UserEvent::Enter);
    EXPECT_EQ(page->title(), "#CMD:Seleziona");
    page->dispatch(*searchBox, UserEvent::Blur);
    EXPECT_EQ(page->title(), "#CMD:RicercaBlur");

    page->elementById("chkFiltro")->click();
    EXPECT_TRUE(page->elementById("chkFiltro")->checked());
    // The five titles are Ordine2, Ricerca, Seleziona, RicercaBlur and the filter click.
    EXPECT_EQ(titles.count(), 5);
}

TEST(PageRuntime, TextsThePageDoesNotKnowChangeNothing)
{
    const auto page = loadSamplePage();
    // Takes a snapshot of every element's display value, in element order, so that any change of
    // visibility anywhere on the page is caught.
    const auto displays = [&page] {
        QStringList out;
        for (const Element* element : page->elements())
            out << element->display();
        return out;
    };
    const QStringList before = displays();
    QSignalSpy titles(page.get(), &Document::titleChanged);
    // The list covers card number 0, a non-numeric card, a macro and a var without a colon and
    // value, an unknown word and the empty text. None of them may change a display or the title.
    for (const char* text : {"EditMode0", "EditModeX", "macroSenzaValore", "varSenzaValore", "Sconosciuto", ""})
        sendToPage(*page, text);
    EXPECT_EQ(displays(), before);
    EXPECT_EQ(titles.count(), 0);
}

// Markup injected through a macro carries a data-onclick and a second txtInterfaceHost input. Its
// click must send nothing, and looking up txtInterfaceHost by id must still find the input that
// sits directly under the body.
TEST(PageRuntime, InjectedContentIsNeverDriven)
{
    const auto page = loadSamplePage();
    QSignalSpy titles(page.get(), &Document::titleChanged);
    sendToPage(*page, "macroHTMLDettaglio:<a id=\"x\" data-onclick=\"#CMD:Elimina\">x</a>"
                      "<input type=\"hidden\" id=\"txtInterfaceHost\" value=\"EditMode1\">");
    Element* details = page->elementById("macroHTMLDettaglio");
    details->children().front()->click();
    EXPECT_EQ(titles.count(), 0);
    EXPECT_EQ(page->elementById("txtInterfaceHost")->parent(), &page->body());
}
