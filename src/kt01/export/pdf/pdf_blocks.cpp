#include "kt01/export/pdf/pdf_blocks.h"

#include <algorithm>
#include <limits>

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

namespace kt {

namespace {

constexpr int kWrapFlags = Qt::TextWordWrap;
// Steps of the search for the scale at which a text fits; the last step is below 0.1 %.
constexpr int kFitSteps = 12;
// The smallest scale at which a text keeps its own lines rather than wrapping its words.
constexpr double kKeepLinesScale = 0.8;

// A wrapped text is wider than its width only when a word is: how far it may stand out unnoticed.
constexpr double kWidthTolerance = 0.01;

QRectF textBounds(const QPainter& painter, const QString& text, const PdfTextStyle& style, double maxWidth)
{
    const QFontMetricsF metrics(style.font, painter.device());
    return metrics.boundingRect(QRectF(0, 0, maxWidth, std::numeric_limits<int>::max()), kWrapFlags, text);
}

// The text as it is shown in that width: a word wider than a line (a name of hundreds of letters
// without a blank) is cut to the line and ends in "…", rather than running over the edge where
// the page or the cell cuts it off unseen.
QString shownText(const QPainter& painter, const QString& text, const PdfTextStyle& style, double width)
{
    if (text.isEmpty() || width <= 0 || textBounds(painter, text, style, width).width() <= width + kWidthTolerance)
        return text;
    const QFontMetricsF metrics(style.font, painter.device());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& word : words) {
            if (metrics.horizontalAdvance(word) > width)
                word = metrics.elidedText(word, Qt::ElideRight, width);
        }
        line = words.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

bool fitsAtScale(
    const QPainter& painter, const QString& text, const PdfTextStyle& style, const QSizeF& box, double scale)
{
    const QRectF bounds = textBounds(painter, text, style, box.width() / scale);
    return bounds.width() * scale <= box.width() + 1e-6 && bounds.height() * scale <= box.height() + 1e-6;
}

double fittingScale(const QPainter& painter, const QString& text, const PdfTextStyle& style, const QSizeF& box)
{
    // A little smaller text reads better than lines broken in the middle ("ESO1: / 1A").
    const QSizeF natural = textBounds(painter, text, style, std::numeric_limits<int>::max()).size();
    const double unbroken = std::min({1.0, box.width() / natural.width(), box.height() / natural.height()});
    if (unbroken >= kKeepLinesScale)
        return unbroken;
    if (fitsAtScale(painter, text, style, box, 1.0))
        return 1.0;
    double low = 0.0;
    double high = 1.0;
    for (int step = 0; step < kFitSteps; ++step) {
        const double middle = (low + high) / 2;
        if (middle > 0 && fitsAtScale(painter, text, style, box, middle))
            low = middle;
        else
            high = middle;
    }
    return low;
}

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
    const double left = std::max(0.0, rect.height() - fixedHeight(painter, rect.width(), items));
    double y = rect.top();
    for (const ColumnItem& item : items) {
        const double height = item.flexible ? left : itemHeight(painter, rect.width(), item);
        if (!item.block.isEmpty())
            item.block.paint(painter, QRectF(rect.left(), y + item.gap, rect.width(), height - item.gap), page);
        y += height;
    }
}

}  // namespace

QRectF paintBox(QPainter& painter, const QRectF& rect, const BoxStyle& style)
{
    if (style.fill)
        painter.fillRect(rect, *style.fill);
    if (style.lines != sideNone && style.lineWidth > 0) {
        painter.save();
        painter.setPen(QPen(style.lineColor, style.lineWidth, Qt::SolidLine, Qt::SquareCap));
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
    return rect.marginsRemoved(style.padding);
}

QSizeF measureText(
    const QPainter& painter, const QString& text, const PdfTextStyle& style, std::optional<double> maxWidth)
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    if (!maxWidth)
        return textBounds(painter, text, style, std::numeric_limits<int>::max()).size();
    return textBounds(painter, shownText(painter, text, style, *maxWidth), style, *maxWidth).size();
}

void paintText(
    QPainter& painter, const QRectF& rect, const QString& text, const PdfTextStyle& style, Qt::Alignment alignment)
{
    painter.save();
    painter.setFont(style.font);
    painter.setPen(style.color);
    painter.drawText(rect, static_cast<int>(alignment) | kWrapFlags, shownText(painter, text, style, rect.width()));
    painter.restore();
}

double fittedTextScale(
    const QPainter& painter, const QString& text, const PdfTextStyle& style, const QSizeF& box, double minimumScale)
{
    if (text.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return 1.0;
    return std::max(fittingScale(painter, text, style, box), minimumScale);
}

double paintFittedText(QPainter& painter, const QRectF& rect, const QString& text, const PdfTextStyle& style,
    Qt::Alignment alignment, double minimumScale)
{
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return 1.0;
    const double scale = fittedTextScale(painter, text, style, rect.size(), minimumScale);
    if (scale <= 0)
        return 0.0;
    painter.save();
    const bool fits = fitsAtScale(painter, text, style, rect.size(), scale);
    if (!fits) {
        // Too long even at the smallest size allowed: what fits is shown, from the top.
        painter.setClipRect(rect, Qt::IntersectClip);
        alignment = (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    }
    painter.translate(rect.topLeft());
    painter.scale(scale, scale);
    paintText(painter, QRectF(QPointF(0, 0), rect.size() / scale), text, style, alignment);
    painter.restore();
    return scale;
}

void paintColumn(QPainter& painter, const QRectF& rect, const std::vector<ColumnItem>& items, const PageContext& page)
{
    const double needed = fixedHeight(painter, rect.width(), items) + minimumFilling(items);
    if (needed <= rect.height() || needed <= 0 || rect.height() <= 0) {
        stackColumn(painter, rect, items, page);
        return;
    }
    const double scale = rect.height() / needed;
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(scale, scale);
    stackColumn(painter, QRectF(0, 0, rect.width() / scale, needed), items, page);
    painter.restore();
}

}  // namespace kt
