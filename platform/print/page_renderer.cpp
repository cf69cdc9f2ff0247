/*
 * Turns the device-independent page model into painting calls: each item's millimetre coordinates
 * are multiplied by the device's pixels per millimetre, and every item is drawn with one shared
 * pen and no brush. renderPages is the common path for any paged device. writePdf wraps it in a
 * PDF writer over a save file, so the file on disk changes only after painting succeeded.
 * preparePrinter gives a printer the same A4 full-sheet, zero-margin layout, so the device origin
 * matches the model's top-left corner.
 */
#include "platform/print/page_renderer.h"

#include "platform/print/font_metrics.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace qoprint {

namespace {

// At 1200 dpi one millimetre is 1200 / 25.4 ≈ 47.24 device units, which sets how finely PDF
// positions are placed.
constexpr int kPdfResolution = 1200;
// Converted to device units in renderPages; in a PDF this gives 0.2 × 47.24 ≈ 9.45 units.
constexpr double kLineWidthMm = 0.2;

QPageLayout::Orientation qtOrientation(Orientation orientation)
{
    return orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
}

class ItemPainter {
public:
    // Every coordinate goes through point(), which multiplies it by scale_, so the items never see
    // device units.
    ItemPainter(QPainter& painter, double pixelsPerMm) : painter_(painter), scale_(pixelsPerMm) {}

    void operator()(const TextItem& item) const
    {
        // The font is set for each text item because consecutive items may use different
        // FontSpecs.
        painter_.setFont(qtFont(item.font));
        // QPainter draws text given a point with its baseline on that point, so the item's
        // baseline is used and its top and width play no part here.
        painter_.drawText(point(item.x, item.baseline), item.text);
    }
    void operator()(const LineItem& item) const { painter_.drawLine(point(item.x1, item.y1), point(item.x2, item.y2)); }
    void operator()(const RectItem& item) const
    {
        // Both corners are converted, so the rectangle's position and size scale together; with
        // NoBrush only its outline is drawn.
        painter_.drawRect(QRectF(point(item.rect.left(), item.rect.top()), point(item.rect.right(), item.rect.bottom())));
    }
    void operator()(const ImageItem& item) const
    {
        const QRectF target(point(item.rect.left(), item.rect.top()), point(item.rect.right(), item.rect.bottom()));
        // The image is stretched to fill the target rectangle, whatever its own size or aspect
        // ratio.
        painter_.drawImage(target, item.image);
    }

private:
    QPointF point(double xMm, double yMm) const { return QPointF(xMm * scale_, yMm * scale_); }

    QPainter& painter_;
    double scale_;
};

} // namespace

void preparePrinter(QPrinter& printer, Orientation orientation)
{
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), qtOrientation(orientation), QMarginsF()));
}

bool renderPages(const std::vector<Page>& pages, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    // The horizontal DPI is used for both axes. For example, 1200 dpi gives about 47.24 units per
    // millimetre.
    const double pixelsPerMm = device.logicalDpiX() / 25.4;
    QPen pen(Qt::black);
    pen.setWidthF(kLineWidthMm * pixelsPerMm);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const ItemPainter draw(painter, pixelsPerMm);
    for (std::size_t index = 0; index < pages.size(); ++index) {
        // The first page is already open after begin(), so newPage is called only before the
        // second and later pages.
        if (index > 0 && !device.newPage())
            return false;
        for (const PageItem& item : pages[index].items)
            std::visit(draw, item);
    }
    return painter.end();
}

bool writePdf(const std::vector<Page>& pages, Orientation orientation, const QString& title, const QString& path,
              QString& error)
{
    // QSaveFile writes beside the target and replaces it only on commit, so an early return leaves
    // any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Impossibile creare il file %1: %2").arg(path, file.errorString());
        return false;
    }
    {
        // The writer lives only in this block and is gone before the file is committed.
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        // This is the same A4, zero-margin layout that preparePrinter uses, so PDF coordinates
        // start at the sheet corner.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), qtOrientation(orientation), QMarginsF()));
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Pelvora"));
        if (!renderPages(pages, writer)) {
            error = QStringLiteral("Impossibile scrivere il documento PDF %1").arg(path);
            return false;
        }
    }
    if (!file.commit()) {
        error = QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace qoprint
