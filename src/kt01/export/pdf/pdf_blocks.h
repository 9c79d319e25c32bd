// The drawing pieces the PDF page builders compose their pages of: text styles, boxes with
// padding, lines and a fill, text that is scaled down to fit its box (never up), blocks that
// measure and paint themselves, and a column that stacks blocks and gaps with one part taking the
// height left over. Units are points, as on every page of a PdfDocument. Free functions and small
// values; the caller owns the painter.
//
//     const QRectF inside = paintBox(painter, cell, BoxStyle::cell(fill));
//     paintFittedText(painter, inside, QStringLiteral("Maths\n1A"), styles.getCellStyle());
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "kt01/export/pdf/pdf_document.h"

class QPainter;

namespace kt {

// A font and a colour for one kind of text on a page.
struct PdfTextStyle {
    QFont font;
    QColor color = Qt::black;

    PdfTextStyle withColor(const QColor& other) const { return {font, other}; }
};

// Which sides of a box carry a line.
enum PdfSide : unsigned { sideNone = 0, sideTop = 1, sideRight = 2, sideBottom = 4, sideLeft = 8, sideAll = 15 };

// The look of a box: an optional fill, lines on some sides and the padding around its content.
struct BoxStyle {
    std::optional<QColor> fill;
    unsigned lines = sideNone;  // PdfSide flags
    QColor lineColor = Qt::black;
    double lineWidth = 1;
    QMarginsF padding;
};

// Fills the rectangle, draws its lines (inside the rectangle, so neighbouring boxes share their
// edge) and returns the rectangle inside the padding.
QRectF paintBox(QPainter& painter, const QRectF& rect, const BoxStyle& style);

// No text of a PDF page is printed under this many points: a text that does not fit its box at
// this size is cut, ending in "…", and a page is never drawn so small that its text would be.
constexpr double kMinimumPdfTextSize = 6;

// The size of the text laid out with line breaks at "\n" and, when maxWidth is given, words
// wrapped at that width (a word wider than the width counts as the width: it is cut there, ending
// in "…"). Measured for the painter's device (points on a PDF page); see PdfTextLayout.
QSizeF measureText(const QPainter& painter, const QString& text, const PdfTextStyle& style,
    std::optional<double> maxWidth = std::nullopt);
// Paints the text inside the rectangle, wrapping words at its width; a word wider than the
// rectangle is cut to it and ends in "…", and lines below the rectangle are left out, the last
// line shown ending in "…".
void paintText(QPainter& painter, const QRectF& rect, const QString& text, const PdfTextStyle& style,
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
// Paints the text inside the rectangle at the largest scale of at most 1 at which it fits: its
// own lines unbroken when that needs no less than 0.8, else words wrapped at the (scaled) width.
// A text that fits is drawn at its own size, never larger. The scale never goes below
// `minimumScale`, nor below kMinimumPdfTextSize points on the page (the painter's own scale
// counted): a text that does not fit even then is drawn at that scale, wrapped, from the top,
// with words wider than the rectangle and its last line shown ending in "…". A word too long for
// the rectangle at the smallest size does not shrink the rest of the text: it is cut. Returns
// the scale used.
double paintFittedText(QPainter& painter, const QRectF& rect, const QString& text, const PdfTextStyle& style,
    Qt::Alignment alignment = Qt::AlignCenter, double minimumScale = 0);
// The scale paintFittedText would draw the text at in a box of the size with the painter.
double fittedTextScale(const QPainter& painter, const QString& text, const PdfTextStyle& style, const QSizeF& box,
    double minimumScale = 0);

// A painter on a one-pixel image at 72 dpi: text measured with it comes out in points, as on a
// PDF page. Page builders measure with it before any page is painted.
class PointMeasure {
public:
    PointMeasure();
    ~PointMeasure();
    PointMeasure(const PointMeasure&) = delete;
    PointMeasure& operator=(const PointMeasure&) = delete;

    QPainter& painter() { return *m_painter; }

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
};

// A piece of a page that knows its size for a width and paints itself into a rectangle. An empty
// block (no painter) takes no room.
struct PdfBlock {
    // The block's size when it may use at most `maxWidth`; the width may be smaller.
    std::function<QSizeF(QPainter&, double maxWidth)> measure;
    std::function<void(QPainter&, const QRectF&, const PageContext&)> paint;

    bool isEmpty() const { return !paint; }
    QSizeF sizeFor(QPainter& painter, double maxWidth) const
    {
        return isEmpty() ? QSizeF(0, 0) : measure(painter, maxWidth);
    }
};

// One entry of a column: a block at its own height, a gap, or the block that takes the height
// the others leave (at most one per column).
struct ColumnItem {
    PdfBlock block;
    double gap = 0;
    bool flexible = false;
    // The least height the flexible item needs to stay readable.
    double minimumHeight = 0;

    static ColumnItem of(PdfBlock block) { return {std::move(block), 0, false, 0}; }
    static ColumnItem spacer(double height) { return {{}, height, false, 0}; }
    static ColumnItem filling(PdfBlock block, double minimumHeight = 0)
    {
        return {std::move(block), 0, true, minimumHeight};
    }
};

// Stacks the items from the top of the rectangle, each as wide as the rectangle; the flexible
// item gets the height the others leave. When that is less than its minimum, the whole column is
// drawn smaller, so that everything fits on the page rather than overlapping, but never smaller
// than `minimumScale`: below it the flexible item gets less than its minimum.
void paintColumn(QPainter& painter, const QRectF& rect, const std::vector<ColumnItem>& items, const PageContext& page,
    double minimumScale = 0);
// The least scale a column of text in the style (its smallest) may be drawn at: at least
// kMinimumPdfTextSize points.
double minimumColumnScale(const PdfTextStyle& smallest);

}  // namespace kt
