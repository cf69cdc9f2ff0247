/*
 * Checks that TaskPanel mirrors a Document as child widgets named after the element ids. Changes
 * in the document show, hide, fill or rebuild those widgets, and mouse and key input on them
 * reaches the document as clicks, values and titles. The fixture builds the panel over the sample
 * page, shows it and waits until it is the active window, so that focus and key events reach its
 * widgets. A separate test builds its own page in a temporary folder to check which pictures may
 * be loaded.
 */
#include "platform/page/task_panel.h"

#include "page_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform::page;
using namespace platform::page::test;

namespace {

// The page is declared before the panel, so the panel is destroyed first, while the document it
// was built from still exists.
class TaskPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = loadSamplePage();
        panel = std::make_unique<TaskPanel>(*page);
        panel->resize(230, 600);
        panel->show();
        QApplication::setActiveWindow(panel.get());
        // The focus and key tests depend on the window being active; without this wait setFocus
        // and key events could be ignored.
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    }

    bool visible(const char* name) const
    {
        const auto* widget = panel->findChild<QWidget*>(QString::fromLatin1(name));
        // Visibility is judged relative to the panel, so hidden ancestors inside the panel count.
        // A widget that does not exist counts as not visible.
        return widget && widget->isVisibleTo(panel.get());
    }

    std::unique_ptr<Document> page;
    std::unique_ptr<TaskPanel> panel;
};

} // namespace

TEST_F(TaskPanelTest, ShowsAndHidesEntriesAsTheDomChanges)
{
    EXPECT_TRUE(visible("mnuAggiungi"));
    EXPECT_TRUE(visible("txtRicerca"));
    EXPECT_FALSE(visible("mnuPrecedente"));
    EXPECT_FALSE(visible("itmScheda1"));

    // The panel follows the same card-mode changes that the runtime test checks on the document,
    // this time as widget visibility.
    sendToPage(*page, "EditMode2");
    EXPECT_FALSE(visible("mnuAggiungi"));
    EXPECT_FALSE(visible("txtRicerca"));
    EXPECT_TRUE(visible("mnuPrecedente"));
    EXPECT_TRUE(visible("itmScheda1"));
    EXPECT_FALSE(visible("itmScheda2"));

    // Collapsing the section through the document hides its entries in the panel, and the title
    // button keeps ending with the section name.
    page->elementById("titleAttivita")->click();
    EXPECT_FALSE(visible("mnuPrecedente"));
    EXPECT_TRUE(panel->findChild<QPushButton*>("titleAttivita")->text().endsWith("Attività"));
}

TEST_F(TaskPanelTest, MouseAndKeyboardWorkTheEntries)
{
    QTest::mouseClick(panel->findChild<QPushButton*>("mnuAggiungi"), Qt::LeftButton);
    EXPECT_EQ(page->title(), "#CMD:Aggiungi");

    auto* print = panel->findChild<QPushButton*>("mnuStampa1");
    print->setFocus();
    // Return on a focused entry button must work like a mouse click and send that entry's command.
    QTest::keyClick(print, Qt::Key_Return);
    EXPECT_EQ(page->title(), "#CMD:Stampa1");
}

TEST_F(TaskPanelTest, OnlyAKeyPressedInTheSearchBoxSearchesWhenReleasedThereNotTheTabThatBroughtTheFocusIn)
{
    // Only Ricerca titles are counted, because focus changes may send other commands in between.
    auto* searchBox = panel->findChild<QLineEdit*>("txtRicerca");
    searchBox->setFocus();
    QSignalSpy titles(page.get(), &Document::titleChanged);
    const auto searches = [&] {
        return std::count_if(titles.begin(), titles.end(),
                             [](const QList<QVariant>& title) { return title.at(0).toString() == "#CMD:Ricerca"; });
    };
    // A release whose press happened outside the box, as Tab and Backtab do when they move focus
    // in, must not search.
    QTest::keyRelease(searchBox, Qt::Key_Tab); // pressed in the control before
    QTest::keyRelease(searchBox, Qt::Key_Backtab, Qt::ShiftModifier);
    // A Tab pressed here takes the focus away; the next one brings it back.
    QTest::keyPress(searchBox, Qt::Key_Tab);
    ASSERT_FALSE(searchBox->hasFocus());
    searchBox->setFocus();
    // The focus is back after a Tab press that left the box, and the release of that Tab still
    // must not search.
    QTest::keyRelease(searchBox, Qt::Key_Tab);
    EXPECT_EQ(searches(), 0);
    // A full press and release of a key inside the box sends exactly one search.
    QTest::keyClick(searchBox, Qt::Key_A);
    EXPECT_EQ(searches(), 1);
}

TEST_F(TaskPanelTest, SearchBoxTypingReachesTheDomAndSendsItsCommands)
{
    QSignalSpy titles(page.get(), &Document::titleChanged);
    auto* searchBox = panel->findChild<QLineEdit*>("txtRicerca");
    QTest::mouseClick(searchBox, Qt::LeftButton);
    // Each typed key searches once, so two keys give two Ricerca titles, and the typed text is
    // copied into the element's value.
    QTest::keyClicks(searchBox, "ab");
    EXPECT_EQ(page->elementById("txtRicerca")->value(), "ab");
    QTest::keyClick(searchBox, Qt::Key_Return);
    QStringList sent;
    for (const auto& arguments : titles)
        sent << arguments.at(0).toString();
    // The order is the mouse click that brings focus in, one search per key, then Return.
    EXPECT_EQ(sent, QStringList({"#CMD:RicercaFocus", "#CMD:Ricerca", "#CMD:Ricerca", "#CMD:Seleziona"}));

    // Choosing an order puts the focus back into the search box with its text selected.
    panel->findChild<QPushButton*>("mnuAggiungi")->setFocus();
    QTest::mouseClick(panel->findChild<QRadioButton*>("opz2"), Qt::LeftButton);
    EXPECT_EQ(page->title(), "#CMD:Ordine2");
    EXPECT_TRUE(page->elementById("opz2")->checked());
    EXPECT_TRUE(searchBox->hasFocus());
    EXPECT_EQ(searchBox->selectedText(), "ab");

    // The copy goes the other way too: a value set in the document appears in the line edit.
    page->elementById("txtRicerca")->setValue("dal programma");
    EXPECT_EQ(searchBox->text(), "dal programma");
}

// The same markup is sent to two labels. One is drawn as rich text, the other as plain text
// showing the literal tags.
TEST_F(TaskPanelTest, ValuesAreDrawnAsHtmlOrAsText)
{
    sendToPage(*page, "macroHTMLDettaglio:<b>x</b>");
    sendToPage(*page, "varFiltroDettaglio:<b>x</b>");
    const auto* html = panel->findChild<QLabel*>("macroHTMLDettaglio");
    const auto* text = panel->findChild<QLabel*>("varFiltroDettaglio");
    EXPECT_EQ(html->textFormat(), Qt::RichText);
    EXPECT_EQ(html->text(), "<b>x</b>");
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(text->text(), "<b>x</b>");
}

TEST_F(TaskPanelTest, ReplacedContentIsDrawnAnew)
{
    // Replacing the group's content with plain text hides the old entry at once.
    page->elementById("grpAttivita")->setInnerText("Nessuna attività");
    EXPECT_FALSE(visible("mnuAggiungi"));
    // The old button is removed only after pending events run, and a visible label then shows the
    // new text.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->findChild<QPushButton*>("mnuAggiungi"), nullptr);
    bool found = false;
    for (const QLabel* label : panel->findChildren<QLabel*>())
        found = found || (label->text() == "Nessuna attività" && label->isVisibleTo(panel.get()));
    EXPECT_TRUE(found);
}

// Destroying the document while the panel is alive must remove the widgets built from it.
TEST_F(TaskPanelTest, PanelOutlivingItsDocumentEmptiesItself)
{
    page.reset();
    EXPECT_EQ(panel->findChild<QPushButton*>("mnuAggiungi"), nullptr);
}

// Pictures may come only from regular files inside the page's folder. The folder holds a real
// picture, a fifo and a symlink to a picture outside it, and a second copy of the picture lies one
// level up.
TEST(TaskPanelPictures, ComeOnlyFromRegularFilesOfThePageFolder)
{
    QTemporaryDir temp;
    const QString folder = temp.filePath("pagina");
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder + "/logo.png"));
    ASSERT_TRUE(picture.save(temp.filePath("fuori.png")));
    // A fifo named like a picture, whose reading would not return plain file data.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/tubo.png").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(temp.filePath("fuori.png"), folder + "/collegamento.png"));

    // The refused sources are a device, the fifo, a path leaving the folder, an absolute path
    // outside it, the symlink and a file URL to a device.
    const QStringList refused{"/dev/zero", "tubo.png", "../fuori.png", temp.filePath("fuori.png"),
                              "collegamento.png", "file:///dev/zero"};
    QByteArray html = "<html><body><img id=\"buona\" src=\"logo.png\"><div id=\"valore\" data-format=\"html\">";
    for (const QString& name : refused)
        html += "<img src=\"" + name.toUtf8() + "\">";
    html += "</div>";
    // Each refused source is also given as a plain picture with its own id, so that every case is
    // checked by name both outside and inside the html value.
    for (int i = 0; i < refused.size(); ++i)
        html += "<img id=\"rifiutata" + QByteArray::number(i) + "\" src=\"" + refused[i].toUtf8() + "\">";
    html += "</body></html>";
    // The second argument makes folder the page's own folder, against which relative picture
    // sources are resolved.
    auto page = Document::fromHtml(html, folder);
    TaskPanel panel(*page);
    panel.resize(230, 600);
    panel.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel.grab().isNull());  // drawn, so every picture was looked up

    // The accepted picture keeps its 4 by 3 pixel size; every refused one leaves its label without
    // a pixmap.
    EXPECT_EQ(panel.findChild<QLabel*>("buona")->pixmap().size(), QSize(4, 3));
    for (int i = 0; i < refused.size(); ++i)
        EXPECT_TRUE(panel.findChild<QLabel*>("rifiutata" + QString::number(i))->pixmap().isNull()) << refused[i].toStdString();
    // In a value, the page's own picture is given inline and the others are left out.
    page->elementById("valore")->setInnerHtml("<b>a</b><img src=\"logo.png\" width=\"8\"><img src=\"/dev/zero\">"
                                              "<img src=\"tubo.png\">");
    QCoreApplication::processEvents();
    const QString shown = panel.findChild<QLabel*>("valore")->text();
    EXPECT_TRUE(shown.startsWith("<b>a</b><img src=\"data:image/png;base64,")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("\" width=\"8\">")) << shown.toStdString();
    // Of the three img tags set, only logo.png survives, inlined as base64 PNG data with its width
    // attribute kept.
    EXPECT_EQ(shown.count("<img"), 1);
    EXPECT_FALSE(panel.grab().isNull());
}
