/*
 * Maps a FontSpec to a Qt font and measures it on a one-pixel image whose resolution is fixed at
 * 1200 dpi. The pixel results are then turned into millimetres, so a measure does not depend on
 * the screen or printer attached. FontMetrics builds each QFontMetricsF once, the first time its
 * FontSpec is asked for, and answers width, line height and ascent from that cache afterwards.
 */
#include "platform/print/font_metrics.h"

#include <QImage>

namespace qoprint {

namespace {

constexpr double kReferenceDpi = 1200;
constexpr double kMillimetresPerInch = 25.4;

// The device that metrics are taken on: only its resolution matters.
const QImage& referenceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        // Qt stores resolution per metre: 1200 / 25.4 * 1000 rounds to 47244 dots per metre.
        const int dotsPerMetre = qRound(kReferenceDpi / kMillimetresPerInch * 1000);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

double toMillimetres(qreal referencePixels)
{
    // One reference pixel is 25.4 / 1200 mm, so 1200 pixels make one inch, or 25.4 mm.
    return referencePixels * kMillimetresPerInch / kReferenceDpi;
}

} // namespace

QString resolvedFamily(const QString& name)
{
    static const std::pair<QString, QString> substitutes[] = {
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
    };
    const QString trimmed = name.trimmed();
    for (const auto& [windowsName, liberation] : substitutes) {
        if (trimmed.compare(windowsName, Qt::CaseInsensitive) == 0)
            return liberation;
    }
    return trimmed;
}

QFont qtFont(const FontSpec& wanted)
{
    QFont font(resolvedFamily(wanted.name));
    // A size of zero or less falls back to 10 points.
    font.setPointSizeF(wanted.sizePt > 0 ? wanted.sizePt : 10);
    font.setBold(wanted.bold);
    // Hinting would bend the glyphs to each device's pixel grid and change widths between devices.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double FontMetrics::width(const FontSpec& font, const QString& text)
{
    return toMillimetres(metrics(font).horizontalAdvance(text));
}

double FontMetrics::lineHeight(const FontSpec& font)
{
    return toMillimetres(metrics(font).lineSpacing());
}

double FontMetrics::ascent(const FontSpec& font)
{
    return toMillimetres(metrics(font).ascent());
}

const QFontMetricsF& FontMetrics::metrics(const FontSpec& font)
{
    // A linear search by FontSpec equality, which is enough for the few fonts a job uses. An
    // unseen font is measured once and appended.
    for (const auto& [cached, fontMetrics] : cache_) {
        if (cached == font)
            return fontMetrics;
    }
    return cache_.emplace_back(font, QFontMetricsF(qtFont(font), &referenceDevice())).second;
}

} // namespace qoprint
