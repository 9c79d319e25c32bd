/*
 * Measures and paints boxes, texts and stacked columns with the caller's painter. Measuring,
 * fitting and painting a text all go through a PdfTextLayout made for the same painter and font,
 * so the sizes worked out for a layout match what is drawn. A column is measured first, then
 * stacked either at its own size or under a scaled painter. The fitted text functions read the
 * painter's transform, so a text inside a shrunk column still keeps the minimum printed size.
 */
#include "kt01/export/pdf/pdf_blocks.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPen>

#include "kt01/export/pdf/pdf_text_layout.h"

namespace kt {

namespace {

// The smallest scale at which a text keeps its own lines rather than wrapping its words.
constexpr double kKeepLinesScale = 0.8;

// The smallest scale at which text of the font may be drawn by the painter: no text of a page is
// printed under kMinimumPdfTextSize points, whatever the painter's own scale (a page drawn a
// little smaller to fit).
double floorScale(const QPainter& painter, const QFont& font, double minimumScale)
{
    // The determinant is the product of the horizontal and vertical scales, so its root is the
    // painter's overall scale: a 10-point font under a painter scaled by 0.8 is drawn at 8 points,
    // and the floor is 6 / 8 = 0.75.
    const double drawn = font.pointSizeF() * std::sqrt(std::abs(painter.worldTransform().determinant()));
    const double floor = drawn > kMinimumPdfTextSize ? kMinimumPdfTextSize / drawn : 1.0;
    return std::clamp(std::max(floor, minimumScale), 0.0, 1.0);
}

// A flexible item counts as 0 here because its height is known only once the others are summed.
double itemHeight(QPainter& painter, double width, const ColumnItem& item)
{
    return item.flexible ? 0 : item.gap + item.block.sizeFor(painter, width).height();
}

double fixedHeight(QPainter& painter, double width, const std::vector<ColumnItem>& items)
{
    double height = 0;
    for (const ColumnItem& item : items)
        height += itemHeight(painter, width, item);
    return height;
}

double minimumFilling(const std::vector<ColumnItem>& items)
{
    double height = 0;
    for (const ColumnItem& item : items)
        height += item.flexible ? item.minimumHeight : 0;
    return height;
}

void stackColumn(QPainter& painter, const QRectF& rect, const std::vector<ColumnItem>& items, const PageContext& page)
{
    // When the fixed items alone are higher than the rectangle, the flexible item gets 0 rather
    // than a negative height.
    const double left = std::max(0.0, rect.height() - fixedHeight(painter, rect.width(), items));
    double y = rect.top();
    for (const ColumnItem& item : items) {
        const double height = item.flexible ? left : itemHeight(painter, rect.width(), item);
        // A spacer has an empty block: it paints nothing and only moves y on.
        if (!item.block.isEmpty())
            item.block.paint(painter, QRectF(rect.left(), y + item.gap, rect.width(), height - item.gap), page);
        y += height;
    }
}

}  // namespace

PointMeasure::PointMeasure()
    : m_image(1, 1, QImage::Format_RGB32)
    , m_painter(std::make_unique<QPainter>())
{
    // 72 dots per inch is 72 / 0.0254 = 2834.6 dots per metre, rounded. The density is set before
    // the painter begins on the image.
    constexpr int kDotsPerMeterAt72Dpi = 2835;
    m_image.setDotsPerMeterX(kDotsPerMeterAt72Dpi);
    m_image.setDotsPerMeterY(kDotsPerMeterAt72Dpi);
    m_painter->begin(&m_image);
}

PointMeasure::~PointMeasure()
{
    // The painter holds a pointer to the image, so painting ends while the image still exists.
    m_painter->end();
}

QRectF paintBox(QPainter& painter, const QRectF& rect, const BoxStyle& style)
{
    if (style.fill)
        painter.fillRect(rect, *style.fill);
    if (style.lines != sideNone && style.lineWidth > 0) {
        painter.save();
        painter.setPen(QPen(style.lineColor, style.lineWidth, Qt::SolidLine, Qt::SquareCap));
        // A pen is centred on its path, so the path moves in by half the width: a 1-point line
        // along y = 0 runs at 0.5 and covers 0 to 1. The square caps extend each end by the same
        // half, which fills the corners.
        const double half = style.lineWidth / 2;
        const QRectF edge = rect.adjusted(half, half, -half, -half);
        if (style.lines & sideTop)
            painter.drawLine(edge.topLeft(), edge.topRight());
        if (style.lines & sideRight)
            painter.drawLine(edge.topRight(), edge.bottomRight());
        if (style.lines & sideBottom)
            painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        if (style.lines & sideLeft)
            painter.drawLine(edge.topLeft(), edge.bottomLeft());
        painter.restore();
    }
    // The padding counts from the outer edge, not from the inner side of the lines, so it has to
    // include their width.
    return rect.marginsRemoved(style.padding);
}

QSizeF measureText(
    const QPainter& painter, const QString& text, const PdfTextStyle& style, std::optional<double> maxWidth)
{
    const PdfTextLayout layout(painter, text, style.font);
    if (layout.isEmpty())
        return QSizeF(0, 0);
    return maxWidth ? layout.wrappedSize(*maxWidth) : layout.naturalSize();
}

void paintText(
    QPainter& painter, const QRectF& rect, const QString& text, const PdfTextStyle& style, Qt::Alignment alignment)
{
    painter.save();
    painter.setPen(style.color);
    PdfTextLayout(painter, text, style.font).paint(painter, rect, alignment);
    painter.restore();
}

double fittedTextScale(
    const QPainter& painter, const QString& text, const PdfTextStyle& style, const QSizeF& box, double minimumScale)
{
    return PdfTextLayout(painter, text, style.font)
        .fittingScale(box, floorScale(painter, style.font, minimumScale), kKeepLinesScale);
}

double paintFittedText(QPainter& painter, const QRectF& rect, const QString& text, const PdfTextStyle& style,
    Qt::Alignment alignment, double minimumScale)
{
    const PdfTextLayout layout(painter, text, style.font);
    // Nothing is drawn here, and 1.0 tells the caller that nothing was shrunk.
    if (layout.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return 1.0;
    const double scale =
        layout.fittingScale(rect.size(), floorScale(painter, style.font, minimumScale), kKeepLinesScale);
    painter.save();
    painter.setPen(style.color);
    layout.paint(painter, rect, alignment, scale);
    painter.restore();
    return scale;
}

void paintColumn(QPainter& painter, const QRectF& rect, const std::vector<ColumnItem>& items, const PageContext& page,
    double minimumScale)
{
    // The width matters too, since blocks may wrap and grow higher in a narrower column.
    const double needed = fixedHeight(painter, rect.width(), items) + minimumFilling(items);
    if (needed <= rect.height() || needed <= 0 || rect.height() <= 0) {
        stackColumn(painter, rect, items, page);
        return;
    }
    // Below its least scale the column is not drawn any smaller: the filling item gets less than
    // its minimum instead, and its text is cut where it does not fit.
    const double scale = std::max(rect.height() / needed, std::min(minimumScale, 1.0));
    // With 500 points needed in a height of 400 the scale is 0.8, and the rectangle in scaled
    // units is 400 / 0.8 = 500 high and wider by the same factor, so it still covers the given
    // rectangle. stackColumn measures the items again at that wider width.
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(scale, scale);
    stackColumn(painter, QRectF(0, 0, rect.width() / scale, rect.height() / scale), items, page);
    painter.restore();
}

double minimumColumnScale(const PdfTextStyle& smallest)
{
    const double size = smallest.font.pointSizeF();
    // An 8-point style gives 6 / 8 = 0.75; a style of 6 points or less gives 1, so its column is
    // not shrunk.
    return size > kMinimumPdfTextSize ? kMinimumPdfTextSize / size : 1.0;
}

}  // namespace kt
