#pragma once

// The laid-out pages of a print job: what stands where, in millimetres from the top-left corner
// of the sheet, independent of the device that will draw it.

#include <QImage>
#include <QRectF>
#include <QString>

#include <variant>
#include <vector>

namespace qoprint {

struct FontSpec {
    QString name = QStringLiteral("Arial"); // as the caller named it; resolved when measured or drawn
    double sizePt = 10;
    bool bold = false;

    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

struct TextItem {
    QString text;
    FontSpec font;
    double x = 0;        // left end
    double top = 0;      // top of the line the text stands on
    double baseline = 0; // where the glyphs sit
    double width = 0;
};

struct LineItem {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct RectItem {
    QRectF rect;
};

struct ImageItem {
    QImage image;
    QRectF rect;
};

using PageItem = std::variant<TextItem, LineItem, RectItem, ImageItem>;

struct Page {
    std::vector<PageItem> items;
};

enum class Orientation { Portrait, Landscape };

// A4 in millimetres, turned for landscape.
struct SheetSize {
    double width;
    double height;
};
SheetSize sheetSize(Orientation orientation);

} // namespace qoprint
