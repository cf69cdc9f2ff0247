#pragma once

// The page model of a print job. Callers declare a page template (header and footer), columns and
// limits, then feed texts, cells, lines and pictures; the layout breaks pages where a row would pass
// the body's end and repeats the header and footer on every page. Everything is in millimetres from
// the sheet's top-left corner; "[.PAGINA.]" in a text becomes the number of the page it lands on.

#include "platform/print/font_metrics.h"
#include "platform/print/page_model.h"

#include <functional>
#include <map>
#include <vector>

namespace qoprint {

// Where a text goes on its line.
enum class Placement {
    AtCursor = 0,      // where the previous text of the line ended (the left margin on a new line)
    StartingAt = 1,    // its left end at x
    EndingAt = 2,      // its right end at x
    AtRightMargin = 5, // its right end at the right margin
    Centred = 6,       // centred on the sheet
};

// Cell alignment inside its column; other values align left.
enum class CellAlignment { Left = 1, Right = 2, Centred = 3 };

struct Margins {
    double top = 10;
    double left = 10;
    double right = 10;
    double bottom = 10;
};

class PageLayout {
public:
    PageLayout() = default;
    PageLayout(const PageLayout&) = delete; // recorded template commands point at this object
    PageLayout& operator=(const PageLayout&) = delete;

    void setOrientation(Orientation orientation);
    SheetSize sheet() const;
    void setMargins(const Margins& margins);
    void setColumn(int number, double left, double width, int alignment);
    // The lowest line a body row may reach; 0 (the default) means just above the footer.
    void setBodyEnd(double y);
    // The first body line of each page; 0 (the default) means just under the header.
    void setBodyStart(double y);

    // A new template drops the previous header and footer. What is fed between the begin and end of
    // a part is recorded and replayed on every page: the header from the top margin down, the footer
    // so that it ends at the bottom margin.
    void newTemplate();
    void beginHeader();
    void endHeader();
    void beginFooter();
    void endFooter();
    // True between the begin and end of a template part.
    bool isRecording() const { return recording_ != nullptr; }

    // The font applies to what follows, in the template as in the body.
    const FontSpec& font() const { return font_; }
    void setFontName(const QString& name);
    void setFontSize(double points);
    void setFontBold(bool bold);

    // y 0 keeps the current line, any other y moves the line there. `placement` takes the values of
    // Placement; an unknown one starts at x. Ending the line also prints the pending cells.
    void text(const QString& text, int placement, double y, double x, bool endLine);
    // The column's text on the current line, printed when the line ends; a second cell for the same
    // column replaces the first. Words wrap at the column's width and CR LF starts a new line; the
    // row grows to its tallest cell. Cells of undeclared columns are dropped.
    void cell(int column, const QString& text);
    // Prints the pending cells and moves to the next line (by one line of the current font when the
    // line is empty).
    void endLine();
    void line(double x1, double y1, double x2, double y2, bool rectangle);
    // A width or height of 0 comes from the picture's own size and resolution, keeping its shape.
    void image(const QImage& image, double x, double y, double width, double height);

    // Ends the last page; a job that placed nothing still gets one page with its header and footer.
    void finish();
    const std::vector<Page>& pages() const { return pages_; }

private:
    enum class Zone { Body, Header, Footer };

    struct PendingCell {
        QString text;
        FontSpec font;
    };
    struct Line {
        double y = 0;
        double height = 0; // the tallest thing placed on it so far
        double x = 0;      // where a text at the cursor goes
        bool placed = false;
        std::map<int, PendingCell> cells;
    };
    struct Column {
        double left = 0;
        double width = 0;
        CellAlignment alignment = CellAlignment::Left;
    };
    using Commands = std::vector<std::function<void()>>;

    void beginPart(Commands& part, FontSpec& startFont);
    bool record(std::function<void()> command);
    void placeText(const QString& text, int placement, double y, double x, bool endLine);
    void placeCell(int column, const QString& text);
    void finishLine();
    void flushCells();
    void placeLine(double x1, double y1, double x2, double y2, bool rectangle);
    void placeImage(const QImage& image, double x, double y, double width, double height);

    void beginContent();
    void makeRoom(double height);
    void openPage();
    void closePage();
    void breakPage();
    double replay(const Commands& commands, const FontSpec& startFont, double top, Zone zone);
    double bodyEnd() const;
    Line freshLine(double y) const;
    QString withPageNumber(const QString& text) const;
    QStringList wrap(const QString& text, const FontSpec& font, double width);
    void add(PageItem item);

    FontMetrics metrics_;
    Orientation orientation_ = Orientation::Portrait;
    Margins margins_;
    std::map<int, Column> columns_;
    double bodyEndSetting_ = 0;
    double bodyStartSetting_ = 0;

    Commands header_;
    Commands footer_;
    FontSpec headerFont_;
    FontSpec footerFont_;
    Commands* recording_ = nullptr;

    FontSpec font_;
    Zone zone_ = Zone::Body;
    Line line_;
    std::vector<Page> pages_;
    bool pageOpen_ = false;
    double bodyStart_ = 0; // of the open page
    double footerTop_ = 0; // of the open page
};

} // namespace qoprint
