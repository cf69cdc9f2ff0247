/*
 * Tests the page Document: a parsed HTML page whose elements are found by id. Each element is read
 * or changed through its outer text, value, checked state, display and inner HTML. changed fires
 * only when a value really differs, while every title write fires titleChanged. Content injected
 * with setInnerHtml is displayed but kept out of the id lookup. An unreadable or empty page throws
 * PageError.
 */
#include "platform/page/document.h"

#include "page_fixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::page;
using platform::page::test::loadSamplePage;

// The key elements are hidden, so isShown is false for each. Their outerText holds the page's data
// as plain text.
TEST(PageDocument, SamplePageKeysAreReadByIdWithTheirOuterText)
{
    const auto page = loadSamplePage();
    const std::pair<const char*, const char*> keys[] = {
        {"TotaleSchedeInput", "2"},
        {"ComandoSchedeInput", "&Salva"},
        {"PulsantiSchedaInput2", "3*"},
        {"SqlSelect", "ID, Codice, Descrizione, {StampaLogo} AS Logo"},
        {"SqlWhere", "Codice <> '' AND [Filtro]"},
        {"ColumnGrid1", "Codice][Codice][\"XXXXXXXX\"][S]["},
        {"Macro2", "TipoUtente_0"},
    };
    for (const auto& [id, value] : keys) {
        const Element* key = page->elementById(QString::fromLatin1(id));
        ASSERT_NE(key, nullptr) << id;
        EXPECT_EQ(key->outerText(), QString::fromUtf8(value)) << id;
        EXPECT_FALSE(key->isShown()) << id;
    }
    EXPECT_EQ(page->elementById("NonEsiste"), nullptr);
    EXPECT_EQ(page->title(), "Esempio");
    EXPECT_TRUE(page->scriptText().contains("itmScheda2.style.display = \"block\";"));
    EXPECT_EQ(page->elementById("txtInterfaceHost")->value(), "");
    EXPECT_TRUE(page->elementById("opz1")->checked());
    EXPECT_EQ(page->elementById("mnuPrecedente")->display(), "none");
}

TEST(PageDocument, OuterTextCollapsesBlanksAndKeepsLineBreaks)
{
    // Runs of blanks and newlines become one space, br becomes a line break, entities are decoded
    // and the ends are trimmed.
    const auto page = Document::fromHtml("<body><p id='p'>  uno\n   <b>due</b>  tre<br> quattro &amp; cinque </p></body>");
    EXPECT_EQ(page->elementById("p")->outerText(), "uno due tre\nquattro & cinque");
}

TEST(PageDocument, ChangesAreReportedOnlyWhenSomethingChanges)
{
    const auto page = loadSamplePage();
    QSignalSpy changed(page.get(), &Document::changed);
    Element* entry = page->elementById("mnuAggiungi");
    entry->setDisplay("none");
    entry->setDisplay("none");
    page->elementById("txtRicerca")->setValue("abc");
    page->elementById("chkFiltro")->setChecked(true);
    // Four calls, three signals: the second setDisplay("none") changes nothing.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_FALSE(entry->isShown());

    // Ticking an option button clears the others of its group.
    page->elementById("opz2")->setChecked(true);
    EXPECT_FALSE(page->elementById("opz1")->checked());
}

TEST(PageDocument, EveryTitleWriteIsReportedEvenWithTheSameText)
{
    const auto page = loadSamplePage();
    QSignalSpy titles(page.get(), &Document::titleChanged);
    // The same text twice still gives two signals, so a listener sees a repeated command title.
    page->setTitle("#CMD:Aggiungi");
    page->setTitle("#CMD:Aggiungi");
    ASSERT_EQ(titles.count(), 2);
    EXPECT_EQ(titles.at(1).at(0).toString(), "#CMD:Aggiungi");
    EXPECT_EQ(page->title(), "#CMD:Aggiungi");
}

TEST(PageDocument, FirstScriptTextIsWrittenBack)
{
    const auto page = Document::fromHtml("<html><head><script>a.style.display = \"block\";</script>"
                                         "<script>other</script></head><body></body></html>");
    // Only the first script element is replaced, and scriptText reads that same one.
    page->setScriptText("a.style.display = \"none\";");
    EXPECT_EQ(page->scriptText(), "a.style.display = \"none\";");
}

TEST(PageDocument, InjectedContentIsShownButNeverFoundById)
{
    const auto page = loadSamplePage();
    Element* details = page->elementById("macroHTMLDettaglio");
    details->setInnerHtml("<span id=\"TotaleSchedeInput\">9</span><b>x &amp; y</b>");
    // The lookup still finds the page's own hidden element, not the injected span with the same
    // id.
    EXPECT_EQ(page->elementById("TotaleSchedeInput")->outerText(), "2");
    EXPECT_EQ(details->outerText(), "9x & y");
    EXPECT_EQ(details->innerHtml(), "<span id=\"TotaleSchedeInput\">9</span><b>x &amp; y</b>");

    details->setInnerText("<b>");
    // setInnerText escapes markup, so the stored HTML is the entity form.
    EXPECT_EQ(details->innerHtml(), "&lt;b&gt;");
}

TEST(PageDocument, UnreadablePagesAreReportedToTheCaller)
{
    QTemporaryDir dir;
    EXPECT_THROW(Document::fromFile(dir.filePath("mnuMancante.HTM")), PageError);
    // An empty string is refused just like a missing file.
    EXPECT_THROW(Document::fromHtml(""), PageError);
}
