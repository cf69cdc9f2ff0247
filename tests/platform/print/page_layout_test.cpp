/*
 * Checks PageLayout, which collects texts, column cells and pictures into Pages whose items are
 * TextItem or ImageItem values placed in millimetres. The tests feed it calls in the program's
 * order (columns, template, header, footer, margins, fonts, rows, then finish) and read positions
 * back from pages(). The sheet is 210 by 297 in portrait, swapped in landscape. A header or footer
 * defined once is repeated on every page, with [.PAGINA.] replaced by the page number.
 */
#include "platform/print/page_layout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qoprint;

namespace {

// Keeps only the text items of a page, in item order, skipping pictures and any other item type.
std::vector<TextItem> texts(const Page& page)
{
    std::vector<TextItem> result;
    for (const PageItem& item : page.items) {
        if (const auto* text = std::get_if<TextItem>(&item))
            result.push_back(*text);
    }
    return result;
}

// Returns the first text item whose text matches exactly, or null when none does.
const TextItem* findText(const Page& page, const QString& text)
{
    for (const PageItem& item : page.items) {
        if (const auto* found = std::get_if<TextItem>(&item); found && found->text == text)
            return found;
    }
    return nullptr;
}

double lineHeight(const FontSpec& font)
{
    // The tests compute the same line height that the layout uses, so that row positions can be
    // predicted.
    FontMetrics metrics;
    return metrics.lineHeight(font);
}

// A list like the program's: a header with the title and page number, one cell per row.
void feedList(PageLayout& layout, int rows)
{
    // Column 1 starts at 15, is 100 wide and uses alignment 1. In these tests alignment 3 centres
    // a cell in its column.
    layout.setColumn(1, 15, 100, 1);
    layout.newTemplate();
    layout.beginHeader();
    layout.setFontBold(true);
    layout.setFontSize(15);
    layout.text("Elenco", 6, 10, 0, true);
    layout.setFontSize(7);
    // Top 0 keeps the text on the flow of lines, so the page number goes on the line after the
    // title placed at 10.
    layout.text("Pag. [.PAGINA.]", 5, 0, 0, true);
    layout.endHeader();
    layout.beginFooter();
    layout.text("piede [.PAGINA.]", 1, 0, 15, true);
    layout.endFooter();
    // The margins are set after the header and footer are defined, yet they govern every page,
    // footer included.
    layout.setMargins({10, 10, 10, 10});
    // Bold and size are reset after the header so that the rows print in Arial 8 not bold. The
    // test below checks that the header's fonts do not leak into the rows on later pages.
    layout.setFontBold(false);
    layout.setFontSize(8);
    for (int row = 1; row <= rows; ++row) {
        layout.cell(1, QString("Riga %1").arg(row));
        layout.endLine();
    }
    layout.finish();
}

} // namespace

TEST(PageLayout, RepeatsHeaderAndFooterOnEveryPageWithItsNumber)
{
    PageLayout layout;
    // 150 rows are enough to need at least two pages, so the repetition on every page is really
    // exercised.
    feedList(layout, 150);
    ASSERT_GE(layout.pages().size(), 2u);
    for (std::size_t index = 0; index < layout.pages().size(); ++index) {
        const Page& page = layout.pages()[index];
        // Pages are numbered from 1, so index 0 must show "Pag. 1" and "piede 1".
        const QString number = QString::number(index + 1);
        ASSERT_NE(findText(page, "Elenco"), nullptr) << "page " << number.toStdString();
        ASSERT_NE(findText(page, "Pag. " + number), nullptr);
        const TextItem* footer = findText(page, "piede " + number);
        ASSERT_NE(footer, nullptr);
        // The footer ends at the bottom margin; the header starts at the top margin.
        EXPECT_NEAR(footer->top + lineHeight(footer->font), 297 - 10, 1e-6);
        const TextItem* pageNumber = findText(page, "Pag. " + number);
        EXPECT_NEAR(pageNumber->x + pageNumber->width, 210 - 10, 1e-6);
        // Header fonts stay in the header; the rows keep theirs after every page break.
        EXPECT_TRUE(findText(page, "Elenco")->font.bold);
        for (const TextItem& text : texts(page)) {
            if (text.text.startsWith("Riga")) {
                EXPECT_EQ(text.font, (FontSpec{"Arial", 8, false})) << text.text.toStdString();
            }
        }
    }
}

TEST(PageLayout, BreaksThePageWhenARowWouldPassTheBodyEnd)
{
    PageLayout layout;
    // The body runs from 30 to 100, so each page has 70 for rows.
    layout.setBodyStart(30);
    layout.setBodyEnd(100);
    feedList(layout, 60);
    const double row = lineHeight({"Arial", 8, false});
    // Rows per page is the body height divided by the row height, rounded down. A row height of
    // 3.5 would give 70 / 3.5 = 20. The 1e-9 keeps a quotient such as 19.9999999 from dropping one
    // row.
    const int perPage = int(std::floor((100 - 30) / row + 1e-9));
    int printed = 0;
    for (const Page& page : layout.pages()) {
        std::vector<TextItem> rows;
        for (const TextItem& text : texts(page)) {
            if (text.text.startsWith("Riga"))
                rows.push_back(text);
        }
        ASSERT_FALSE(rows.empty());
        // Every page, not only the first, starts its rows at the body start.
        EXPECT_DOUBLE_EQ(rows.front().top, 30);
        for (const TextItem& text : rows)
            EXPECT_LE(text.top + row, 100 + 1e-6) << text.text.toStdString();
        // Only the last page may hold fewer rows than a full page.
        if (&page != &layout.pages().back()) {
            EXPECT_EQ(int(rows.size()), perPage);
        }
        // No row is lost or repeated across the break.
        for (const TextItem& text : rows)
            EXPECT_EQ(text.text, QString("Riga %1").arg(++printed));
    }
    EXPECT_EQ(printed, 60);
}

TEST(PageLayout, PlacesTextsByTheirPlacement)
{
    // Each case places one text and checks one edge. NAN marks the edge that is not checked.
    struct Case {
        int placement;
        double x;
        double expectedLeft;  // NAN: checked by the right end
        double expectedRight; // NAN: checked by the left end
    };
    const Case cases[] = {
        {1, 40, 40, NAN},          // starting at x
        {2, 120, NAN, 120},        // ending at x
        {5, 0, NAN, 210 - 12},     // ending at the right margin
    };
    for (const Case& c : cases) {
        PageLayout layout;
        // The third margin is the right one, so placement 5 must end at 210 - 12 = 198.
        layout.setMargins({10, 10, 12, 10});
        layout.text("Testo", c.placement, 50, c.x, true);
        layout.finish();
        const TextItem* text = findText(layout.pages().front(), "Testo");
        ASSERT_NE(text, nullptr);
        EXPECT_DOUBLE_EQ(text->top, 50);
        if (!std::isnan(c.expectedLeft)) {
            EXPECT_NEAR(text->x, c.expectedLeft, 1e-6) << c.placement;
        }
        if (!std::isnan(c.expectedRight)) {
            EXPECT_NEAR(text->x + text->width, c.expectedRight, 1e-6) << c.placement;
        }
    }

    PageLayout layout;
    layout.setOrientation(Orientation::Landscape);
    layout.setMargins({10, 14, 10, 10});
    // Placement 6 centres the text on the landscape sheet, at 297 / 2 = 148.5.
    layout.text("Centro", 6, 20, -1, true);   // centred on the sheet, x not read
    // Top 0 after a line that was ended starts a new line one line height lower, at 20 plus that
    // height. Its x starts at the left margin of 14, not at 99.
    layout.text("Uno", 0, 0, 99, false);      // a new line starts at the left margin
    // The previous text did not end its line, so placement 0 continues at the same top, right
    // where that text ended.
    layout.text("Due", 0, 0, 0, true);        // goes on where the previous text ended
    layout.finish();
    const Page& page = layout.pages().front();
    const TextItem* centred = findText(page, "Centro");
    EXPECT_NEAR(centred->x + centred->width / 2, 297.0 / 2, 1e-6);
    const TextItem* first = findText(page, "Uno");
    const TextItem* second = findText(page, "Due");
    EXPECT_DOUBLE_EQ(first->x, 14);
    EXPECT_DOUBLE_EQ(first->top, 20 + lineHeight({}));
    EXPECT_NEAR(second->x, first->x + first->width, 1e-6);
    EXPECT_DOUBLE_EQ(second->top, first->top);
}

TEST(PageLayout, RowAdvancesByItsTallestCell)
{
    PageLayout layout;
    layout.setColumn(1, 15, 40, 1);
    layout.setColumn(2, 60, 10, 3);
    layout.setColumn(3, 80, 16, 1);
    // An empty text at top 40 sets where the row of cells will print without drawing anything
    // visible.
    layout.text("", 1, 40, 0, false);
    // The CR LF in the cell splits it into two lines, one line height apart.
    layout.cell(1, "note\r\nChiavi: a,b"); // two lines
    layout.cell(2, "X");                  // centred in its column
    layout.cell(3, "parola lunga");       // wraps in a narrow column
    layout.cell(9, "colonna assente");    // an undeclared column is dropped
    // The row advances by its tallest cell, here two lines, so the next text lands at 40 + 2 *
    // row.
    layout.text("", 1, 0, 0, true);       // ending the line prints the pending cells
    layout.text("dopo", 1, 0, 15, true);
    layout.finish();
    const Page& page = layout.pages().front();
    const double row = lineHeight({});
    ASSERT_NE(findText(page, "note"), nullptr);
    EXPECT_DOUBLE_EQ(findText(page, "note")->top, 40);
    EXPECT_DOUBLE_EQ(findText(page, "Chiavi: a,b")->top, 40 + row);
    const TextItem* centred = findText(page, "X");
    // Column 2 starts at 60 and is 10 wide, so the centred cell's middle must sit at 65.
    EXPECT_NEAR(centred->x + centred->width / 2, 65, 1e-6);
    EXPECT_NE(findText(page, "parola"), nullptr);
    // "parola lunga" does not fit in width 16, so its two words become separate text items.
    EXPECT_NE(findText(page, "lunga"), nullptr);
    EXPECT_EQ(findText(page, "colonna assente"), nullptr);
    EXPECT_NEAR(findText(page, "dopo")->top, 40 + 2 * row, 1e-6);
}

TEST(PageLayout, CutsAWordWiderThanItsColumn)
{
    PageLayout layout;
    // The column is only 8 wide, far narrower than the word, so the word must be cut into pieces.
    layout.setColumn(1, 10, 8, 1);
    layout.cell(1, "Precipitevolissimevolmente");
    layout.endLine();
    layout.finish();
    QString joined;
    for (const TextItem& text : texts(layout.pages().front())) {
        EXPECT_LE(text.width, 8 + 1e-6);
        joined += text.text;
    }
    // The pieces joined in item order give back the whole word, so nothing is dropped or added
    // when the word is cut.
    EXPECT_EQ(joined, "Precipitevolissimevolmente");
}

// finish on a job without a body still gives exactly one page, and that page carries the header.
TEST(PageLayout, AnEmptyJobStillGetsOnePageWithItsHeader)
{
    PageLayout layout;
    layout.beginHeader();
    layout.text("Intestazione", 6, 0, 0, true);
    layout.endHeader();
    layout.finish();
    ASSERT_EQ(layout.pages().size(), 1u);
    EXPECT_NE(findText(layout.pages().front(), "Intestazione"), nullptr);
}

TEST(PageLayout, SizesPicturesFromTheirResolutionKeepingTheirShape)
{
    QImage picture(96, 48, QImage::Format_RGB32);
    // 96 pixels at 3780 dots per metre measure 96 / 3780 * 1000 = 25.397 mm, and 48 pixels measure
    // 12.698 mm; both are within the 0.01 tolerance.
    picture.setDotsPerMeterX(3780); // 96 dpi: 25.4 mm by 12.7 mm
    picture.setDotsPerMeterY(3780);
    PageLayout layout;
    layout.image(picture, 5, 5, 0, 0);
    // When only the width (50) is given, the height follows the 2:1 shape: 50 * 48 / 96 = 25.
    layout.image(picture, 5, 40, 50, 0);
    // When only the height (20) is given, the width follows: 20 * 96 / 48 = 40.
    layout.image(picture, 5, 80, 0, 20);
    layout.image(QImage(), 5, 120, 10, 10); // an unreadable picture draws nothing
    layout.finish();
    std::vector<QRectF> placed;
    for (const PageItem& item : layout.pages().front().items) {
        if (const auto* image = std::get_if<ImageItem>(&item))
            placed.push_back(image->rect);
    }
    // The null picture adds no item, so only three rectangles are placed.
    ASSERT_EQ(placed.size(), 3u);
    const QRectF expected[] = {{5, 5, 25.4, 12.7}, {5, 40, 50, 25}, {5, 80, 40, 20}};
    for (std::size_t index = 0; index < placed.size(); ++index) {
        EXPECT_NEAR(placed[index].x(), expected[index].x(), 0.01);
        EXPECT_NEAR(placed[index].y(), expected[index].y(), 0.01);
        EXPECT_NEAR(placed[index].width(), expected[index].width(), 0.01);
        EXPECT_NEAR(placed[index].height(), expected[index].height(), 0.01);
    }
}
