/*
 * Lays out a print job into pages of positioned items measured in millimetres. Calls made between
 * the begin and end of a header or footer are stored as closures and replayed on every page. Each
 * replay saves and restores the body's zone, font and line, while calls outside a part act on
 * line_ at once. Body content opens a page lazily through beginContent, and makeRoom breaks to a
 * new page when a row would pass bodyEnd. Cells wait in line_.cells until their line ends, and
 * finish must come last to flush the last line and draw the final footer.
 */
#include "platform/print/page_layout.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace qoprint {

namespace {

// Positions come with four decimals; rounding must not push a row that fits onto the next page.
constexpr double kTolerance = 0.0001;
constexpr double kDefaultImageDpi = 96;

} // namespace

SheetSize sheetSize(Orientation orientation)
{
    // An A4 sheet: 210 by 297 mm upright, with the sides swapped for landscape.
    return orientation == Orientation::Portrait ? SheetSize{210, 297} : SheetSize{297, 210};
}

void PageLayout::setOrientation(Orientation orientation)
{
    orientation_ = orientation;
}

SheetSize PageLayout::sheet() const
{
    return sheetSize(orientation_);
}

void PageLayout::setMargins(const Margins& margins)
{
    margins_ = margins;
}

void PageLayout::setColumn(int number, double left, double width, int alignment)
{
    // Any alignment other than Right or Centred, unknown numbers included, is stored as Left. A
    // second call for the same number replaces the column.
    const auto known = alignment == int(CellAlignment::Right) || alignment == int(CellAlignment::Centred);
    columns_[number] = Column{left, width, known ? CellAlignment(alignment) : CellAlignment::Left};
}

void PageLayout::setBodyEnd(double y)
{
    bodyEndSetting_ = y;
}

void PageLayout::setBodyStart(double y)
{
    bodyStartSetting_ = y;
}

void PageLayout::newTemplate()
{
    header_.clear();
    footer_.clear();
    // Also ends any part being recorded, so later calls act on the body again.
    recording_ = nullptr;
}

void PageLayout::beginHeader()
{
    beginPart(header_, headerFont_);
}

void PageLayout::endHeader()
{
    recording_ = nullptr;
}

void PageLayout::beginFooter()
{
    beginPart(footer_, footerFont_);
}

void PageLayout::endFooter()
{
    recording_ = nullptr;
}

// The part's starting font is the font current at its begin, so every replay starts from it
// whatever the body font is when the page opens.
void PageLayout::beginPart(Commands& part, FontSpec& startFont)
{
    part.clear();
    startFont = font_;
    recording_ = &part;
}

// Font changes act at once, so that the body goes on with the font the template left, and are
// also recorded, so that each replay of the template changes fonts where it did.
void PageLayout::setFontName(const QString& name)
{
    font_.name = name;
    record([this, name] { font_.name = name; });
}

void PageLayout::setFontSize(double points)
{
    font_.sizePt = points;
    record([this, points] { font_.sizePt = points; });
}

void PageLayout::setFontBold(bool bold)
{
    font_.bold = bold;
    record([this, bold] { font_.bold = bold; });
}

void PageLayout::text(const QString& text, int placement, double y, double x, bool endLine)
{
    // Outside a template part record returns false and the command runs at once. Inside one it is
    // only stored, with its arguments copied, and nothing is placed until a page replays it.
    if (!record([=, this] { placeText(text, placement, y, x, endLine); }))
        placeText(text, placement, y, x, endLine);
}

void PageLayout::cell(int column, const QString& text)
{
    if (!record([=, this] { placeCell(column, text); }))
        placeCell(column, text);
}

void PageLayout::endLine()
{
    if (!record([this] { finishLine(); }))
        finishLine();
}

void PageLayout::line(double x1, double y1, double x2, double y2, bool rectangle)
{
    if (!record([=, this] { placeLine(x1, y1, x2, y2, rectangle); }))
        placeLine(x1, y1, x2, y2, rectangle);
}

void PageLayout::image(const QImage& image, double x, double y, double width, double height)
{
    if (!record([=, this] { placeImage(image, x, y, width, height); }))
        placeImage(image, x, y, width, height);
}

void PageLayout::finish()
{
    // A job with no page at all gets one, so its header and footer are still drawn. A job whose
    // last page is already closed has nothing left to end.
    if (pages_.empty() && !pageOpen_)
        openPage();
    if (!pageOpen_)
        return;
    if (line_.placed || !line_.cells.empty())
        finishLine();
    closePage();
}

bool PageLayout::record(std::function<void()> command)
{
    if (!recording_)
        return false;
    recording_->push_back(std::move(command));
    return true;
}

void PageLayout::placeText(const QString& text, int placement, double y, double x, bool endLine)
{
    beginContent();
    if (y != 0) {
        // Texts already placed keep their place; the line starts afresh at y.
        line_.y = y;
        line_.height = 0;
        line_.placed = false;
    }
    // The page number is substituted before measuring, so the width is that of the text actually
    // shown.
    const QString shown = withPageNumber(text);
    const double height = metrics_.lineHeight(font_);
    // An empty text takes no room and adds no item, but it still raises the line height and moves
    // the cursor to its left edge.
    if (!shown.isEmpty())
        makeRoom(height);
    const double width = metrics_.width(font_, shown);
    double left = x;
    switch (Placement(placement)) {
    case Placement::AtCursor:
        left = line_.x;
        break;
    case Placement::EndingAt:
        left = x - width;
        break;
    case Placement::AtRightMargin:
        // For example, on a portrait sheet with a 10 mm right margin, a text 40 mm wide starts at
        // 210 - 10 - 40 = 160.
        left = sheet().width - margins_.right - width;
        break;
    case Placement::Centred:
        // Centred on the whole sheet width with the margins ignored, so a 50 mm text starts at
        // (210 - 50) / 2 = 80.
        left = (sheet().width - width) / 2;
        break;
    case Placement::StartingAt:
    default:
        break;
    }
    if (!shown.isEmpty()) {
        // The item carries its top y and its baseline, which is the top plus the font's ascent.
        add(TextItem{shown, font_, left, line_.y, line_.y + metrics_.ascent(font_), width});
        line_.placed = true;
    }
    line_.height = std::max(line_.height, height);
    line_.x = left + width;
    if (endLine)
        finishLine();
}

void PageLayout::placeCell(int column, const QString& text)
{
    beginContent(); // opening the page starts a fresh line, which must not drop this cell
    line_.cells[column] = PendingCell{text, font_};
}

void PageLayout::finishLine()
{
    beginContent();
    flushCells();
    // An empty line still advances by one line of the current font, so repeated endLine calls
    // leave blank lines.
    line_.y += line_.height > 0 ? line_.height : metrics_.lineHeight(font_);
    line_.height = 0;
    line_.x = margins_.left;
    line_.placed = false;
}

// Every pending cell is wrapped first, so the row height (the tallest product of line count and
// line height) is known before makeRoom decides on a page break. For example, 3 lines at 4 mm and
// 1 line at 5 mm give a 12 mm row.
void PageLayout::flushCells()
{
    struct Laid {
        const Column* column;
        const PendingCell* cell;
        QStringList lines;
        double lineHeight;
    };
    std::vector<Laid> laid;
    double rowHeight = 0;
    for (const auto& [number, cell] : line_.cells) {
        const auto column = columns_.find(number);
        // Cells of undeclared columns are dropped here.
        if (column == columns_.end())
            continue;
        const QString shown = withPageNumber(cell.text);
        Laid entry{&column->second, &cell, wrap(shown, cell.font, column->second.width),
                   metrics_.lineHeight(cell.font)};
        rowHeight = std::max(rowHeight, entry.lineHeight * double(entry.lines.size()));
        laid.push_back(std::move(entry));
    }
    if (!laid.empty()) {
        makeRoom(rowHeight);
        for (const Laid& entry : laid) {
            double top = line_.y;
            for (const QString& text : entry.lines) {
                const double width = metrics_.width(entry.cell->font, text);
                // Right alignment shifts the text by the spare width: a 20 mm text in a 50 mm
                // column at 30 mm starts at 60.
                double left = entry.column->left;
                if (entry.column->alignment == CellAlignment::Right)
                    left += entry.column->width - width;
                else if (entry.column->alignment == CellAlignment::Centred)
                    left += (entry.column->width - width) / 2;
                // An empty wrapped line still takes its height, so a blank line inside a cell
                // spaces the row.
                if (!text.isEmpty())
                    add(TextItem{text, entry.cell->font, left, top, top + metrics_.ascent(entry.cell->font), width});
                top += entry.lineHeight;
            }
        }
        line_.height = std::max(line_.height, rowHeight);
        line_.placed = true;
    }
    line_.cells.clear();
}

void PageLayout::placeLine(double x1, double y1, double x2, double y2, bool rectangle)
{
    beginContent();
    if (rectangle)
        add(RectItem{QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized()});
    else
        add(LineItem{x1, y1, x2, y2});
}

void PageLayout::placeImage(const QImage& image, double x, double y, double width, double height)
{
    beginContent();
    if (image.isNull())
        return;
    const auto millimetres = [](int pixels, int dotsPerMetre) {
        // A picture without a resolution is taken as 96 dpi, about 3.78 pixels per millimetre.
        const double dotsPerMillimetre = dotsPerMetre > 0 ? dotsPerMetre / 1000.0 : kDefaultImageDpi / 25.4;
        return pixels / dotsPerMillimetre;
    };
    const double ownWidth = millimetres(image.width(), image.dotsPerMeterX());
    const double ownHeight = millimetres(image.height(), image.dotsPerMeterY());
    // When only one side is given, the other follows the picture's proportions: a 400 by 200 pixel
    // image asked to be 50 mm wide becomes 25 mm tall.
    if (width <= 0 && height <= 0) {
        width = ownWidth;
        height = ownHeight;
    } else if (width <= 0) {
        width = height * ownWidth / ownHeight;
    } else if (height <= 0) {
        height = width * ownHeight / ownWidth;
    }
    add(ImageItem{image, QRectF(x, y, width, height)});
}

// Body content opens the page it goes on; template content goes on the page being opened or closed.
void PageLayout::beginContent()
{
    // Outside the body, content goes on the page being opened or closed, so no new page is opened.
    if (zone_ == Zone::Body && !pageOpen_)
        openPage();
}

// A row that would pass the body's end moves to the next page, unless it is the first of its page
// (a row taller than the whole body is printed as it is instead of breaking pages for ever).
void PageLayout::makeRoom(double height)
{
    // Once the line holds a placed text or row, nothing else on it can break the page. Header and
    // footer content never breaks it either.
    if (zone_ != Zone::Body || line_.placed)
        return;
    // For example, with the body ending at 277, a line at 270 and an 8 mm row reach 278, which is
    // past 277.0001. Unless that line is the body's first, the page breaks.
    if (line_.y + height <= bodyEnd() + kTolerance || line_.y <= bodyStart_ + kTolerance)
        return;
    breakPage();
}

void PageLayout::openPage()
{
    // The footer is replayed from 0 only to learn where it ends, which equals its height, and its
    // items are then cut off again. A 15 mm footer with a 10 mm bottom margin then gets a top of
    // 297 - 10 - 15 = 272.
    pages_.emplace_back();
    pageOpen_ = true;
    // The footer's height comes from a trial run whose items are taken away again.
    const auto itemsBefore = pages_.back().items.size();
    const double footerHeight = replay(footer_, footerFont_, 0, Zone::Footer);
    pages_.back().items.resize(itemsBefore);
    footerTop_ = sheet().height - margins_.bottom - footerHeight;

    const double headerEnd = replay(header_, headerFont_, margins_.top, Zone::Header);
    bodyStart_ = bodyStartSetting_ > 0 ? bodyStartSetting_ : headerEnd;
    line_ = freshLine(bodyStart_);
}

void PageLayout::closePage()
{
    replay(footer_, footerFont_, footerTop_, Zone::Footer);
    pageOpen_ = false;
}

void PageLayout::breakPage()
{
    // Closing and opening the page replay the template and reset line_, so the pending cells are
    // moved out first and restored on the new page's line.
    auto cells = std::move(line_.cells);
    closePage();
    openPage();
    line_.cells = std::move(cells);
}

// Runs a template part from `top` down with its own font and line, leaving the body's untouched.
// Returns where the part ended.
double PageLayout::replay(const Commands& commands, const FontSpec& startFont, double top, Zone zone)
{
    // The body's state is set aside so the part runs on its own fresh line and font, and it is
    // restored afterwards.
    const Zone bodyZone = zone_;
    const FontSpec bodyFont = font_;
    Line bodyLine = std::move(line_);
    zone_ = zone;
    font_ = startFont;
    line_ = freshLine(top);
    for (const auto& command : commands)
        command();
    // A part ending on an unfinished line gets that line finished, so its height counts toward
    // where the part ends.
    if (line_.placed || !line_.cells.empty())
        finishLine();
    const double end = line_.y;
    zone_ = bodyZone;
    font_ = bodyFont;
    line_ = std::move(bodyLine);
    return end;
}

double PageLayout::bodyEnd() const
{
    // A setting of 0 means no limit of its own. The footer top always caps the result, so a
    // setting below it is the one that applies.
    const double limit = bodyEndSetting_ > 0 ? bodyEndSetting_ : std::numeric_limits<double>::max();
    return std::min(limit, footerTop_);
}

PageLayout::Line PageLayout::freshLine(double y) const
{
    Line line;
    line.y = y;
    line.x = margins_.left;
    return line;
}

QString PageLayout::withPageNumber(const QString& text) const
{
    static const QString marker = QStringLiteral("[.PAGINA.]");
    if (!text.contains(marker))
        return text;
    // The number is the count of pages so far, which is the open page's own number: 1 on the first
    // page, and during the footer trial run as well.
    return QString(text).replace(marker, QString::number(pages_.size()));
}

// Greedy word wrap; a word wider than the column is cut where it must.
QStringList PageLayout::wrap(const QString& text, const FontSpec& font, double width)
{
    // Each paragraph, split at CR LF, CR or LF, yields at least one line, empty if it has no
    // words. Runs of spaces between words collapse into one.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const auto fits = [&](const QString& candidate) {
        return metrics_.width(font, candidate) <= width + kTolerance;
    };
    QStringList lines;
    for (const QString& paragraph : text.split(lineBreak)) {
        QString current;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (fits(candidate)) {
                current = candidate;
                continue;
            }
            if (!current.isEmpty())
                lines << current;
            current = word;
            // A binary search finds the longest head of the word that fits, at least one
            // character, so every pass shortens the word. The tail left over carries on as the
            // current line.
            while (current.size() > 1 && !fits(current)) {
                qsizetype low = 1, high = current.size() - 1; // the longest head that fits, at least 1
                while (low < high) {
                    const qsizetype middle = (low + high + 1) / 2;
                    if (fits(current.left(middle)))
                        low = middle;
                    else
                        high = middle - 1;
                }
                lines << current.left(low);
                current = current.mid(low);
            }
        }
        lines << current;
    }
    return lines;
}

void PageLayout::add(PageItem item)
{
    // Items go on the last page, so one must exist; beginContent or openPage provides it before
    // any add.
    pages_.back().items.push_back(std::move(item));
}

} // namespace qoprint
