#pragma once

// Fonts of a print job: the Windows names the callers use resolve to the metric-compatible
// Liberation faces, and every measure is taken in millimetres at a fixed fine resolution, so a
// layout comes out the same whatever screen or printer is attached.

#include "platform/print/page_model.h"

#include <QFont>
#include <QFontMetricsF>

#include <deque>
#include <utility>

namespace qoprint {

// "Arial" -> "Liberation Sans", "Times New Roman" -> "Liberation Serif",
// "Courier New" -> "Liberation Mono" (any letter case); other names are kept.
QString resolvedFamily(const QString& name);

// The Qt font for a FontSpec, its size in points (the device's resolution turns it into pixels).
QFont qtFont(const FontSpec& wanted);

// Measures in millimetres. Keeps the metrics of the few fonts a job uses.
class FontMetrics {
public:
    double width(const FontSpec& font, const QString& text);
    double lineHeight(const FontSpec& font);
    double ascent(const FontSpec& font);

private:
    const QFontMetricsF& metrics(const FontSpec& font);

    std::deque<std::pair<FontSpec, QFontMetricsF>> cache_; // a deque keeps handed-out references valid
};

} // namespace qoprint
