/*
 * Checks the text, box and column drawing helpers by painting onto an in-memory image instead of a
 * PDF. Each test makes its own canvas, calls a helper through the canvas's painter, then compares
 * the returned scale or size, the image's pixels, or the rectangles handed to recording blocks.
 * Text widths depend on the installed font, so boxes that must be a little too tight are derived
 * from a measured natural size, not from fixed numbers.
 */
#include "kt01/export/pdf/pdf_blocks.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace kt::test {
namespace {

// A canvas at 72 dpi, so one unit is one point as on a PDF page.
struct PointCanvas {
    PointCanvas()
        : image(600, 400, QImage::Format_RGB32)
    {
        // 72 dots per inch divided by 0.0254 metres per inch is 2834.6, rounded because QImage
        // takes whole dots per metre.
        constexpr int kDotsPerMeterAt72Dpi = 2835;
        image.setDotsPerMeterX(kDotsPerMeterAt72Dpi);
        image.setDotsPerMeterY(kDotsPerMeterAt72Dpi);
        image.fill(Qt::white);
        // Painting begins only after the resolution is set, since the painter takes its font
        // scaling from the device.
        painter.begin(&image);
    }
    ~PointCanvas() { painter.end(); }

    // Declared before the painter so that it is destroyed after it: a paint device must outlive
    // its painter.
    QImage image;
    QPainter painter;
};

PdfTextStyle tenPoint()
{
    QFont font(QStringLiteral("sans-serif"));
    font.setPointSizeF(10);
    return {font, Qt::black};
}

TEST(PdfBlocks, FittedTextIsScaledDownToFitButNeverUp)
{
    PointCanvas canvas;
    const PdfTextStyle style = tenPoint();
    EXPECT_EQ(paintFittedText(canvas.painter, QRectF(0, 0, 300, 100), QStringLiteral("Maths"), style), 1.0);

    const QString longText = QStringLiteral("Mathematics and Natural Sciences\nESO1: 1A\nRoom 101");
    const QRectF small(0, 0, 60, 30);
    const double scale = paintFittedText(canvas.painter, small, longText, style);
    EXPECT_GT(scale, 0.1);
    EXPECT_LT(scale, 1.0);
    // Wrapping happens in unscaled units: at scale 0.5 a box 60 wide wraps its text at 120, and
    // the result is then halved. Measuring at the plain box width would break lines that the
    // painted text keeps.
    const QSizeF scaled = measureText(canvas.painter, longText, style, small.width() / scale) * scale;
    EXPECT_LE(scaled.width(), small.width() + 1e-6);
    EXPECT_LE(scaled.height(), small.height() + 1e-6);
}

TEST(PdfBlocks, FittedTextKeepsItsLinesWhenALittleSmallerIsEnough)
{
    PointCanvas canvas;
    const PdfTextStyle style = tenPoint();
    const QString text = QStringLiteral("History, ESO1: 1A");
    const QSizeF natural = measureText(canvas.painter, text, style);
    // Three lines' height leaves only the width as a limit, so the expected scale is exactly the
    // 0.9 the width was cut by.
    const QRectF tight(0, 0, natural.width() * 0.9, natural.height() * 3);
    EXPECT_NEAR(paintFittedText(canvas.painter, tight, text, style), 0.9, 1e-6);
    // Far too narrow to keep the line: the words wrap at full size, which fits here.
    const QRectF narrow(0, 0, natural.width() * 0.6, natural.height() * 3);
    EXPECT_EQ(paintFittedText(canvas.painter, narrow, text, style), 1.0);
}

TEST(PdfBlocks, MeasuredTextWrapsAtTheWidthAndBreaksAtNewlines)
{
    PointCanvas canvas;
    const PdfTextStyle style = tenPoint();
    const QSizeF oneLine = measureText(canvas.painter, QStringLiteral("one two three four"), style);
    const QSizeF wrapped =
        measureText(canvas.painter, QStringLiteral("one two three four"), style, oneLine.width() / 2);
    EXPECT_GT(wrapped.height(), oneLine.height() * 1.5);
    EXPECT_LE(wrapped.width(), oneLine.width() / 2);
    EXPECT_GT(measureText(canvas.painter, QStringLiteral("a\nb"), style).height(), oneLine.height() * 1.5);
    EXPECT_EQ(measureText(canvas.painter, QString(), style), QSizeF(0, 0));
}

TEST(PdfBlocks, BoxesPaintTheirLinesInsideAndReturnThePaddedContent)
{
    PointCanvas canvas;
    BoxStyle style;
    style.fill = QColor(0xEE, 0xEE, 0xEE);
    style.lines = sideRight | sideBottom;
    style.lineColor = QColor(0xBD, 0xBD, 0xBD);
    style.padding = QMarginsF(5, 5, 5, 5);
    const QRectF content = paintBox(canvas.painter, QRectF(10, 10, 100, 50), style);
    // Painting is finished before the pixels are read back.
    canvas.painter.end();
    EXPECT_EQ(content, QRectF(15, 15, 90, 40));
    EXPECT_EQ(canvas.image.pixelColor(50, 30), QColor(0xEE, 0xEE, 0xEE));
    // The box covers x 10 to 110 and y 10 to 60, so pixel column 109 and row 59 are the last ones
    // inside it. Lines drawn centred on the edge would spill over to 110 and 60.
    EXPECT_EQ(canvas.image.pixelColor(109, 30), QColor(0xBD, 0xBD, 0xBD));
    EXPECT_EQ(canvas.image.pixelColor(50, 59), QColor(0xBD, 0xBD, 0xBD));
    // The left side was not asked for, so its first column shows the fill.
    EXPECT_EQ(canvas.image.pixelColor(10, 30), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(canvas.image.pixelColor(111, 30), QColor(Qt::white));
}

TEST(PdfBlocks, AColumnGivesTheFillingItemTheHeightLeftOver)
{
    PointCanvas canvas;
    std::vector<QRectF> placed;
    // The height is captured by value because the block outlives this call's parameter; the list
    // is captured by reference so that all blocks record into it, in drawing order.
    const auto fixedBlock = [&](double height) {
        return PdfBlock{[height](QPainter&, double width) { return QSizeF(width, height); },
            [&placed](QPainter&, const QRectF& rect, const PageContext&) { placed.push_back(rect); }};
    };
    paintColumn(canvas.painter, QRectF(0, 0, 200, 300),
        {ColumnItem::of(fixedBlock(40)), ColumnItem::spacer(10), ColumnItem::filling(fixedBlock(0)),
            ColumnItem::spacer(10), ColumnItem::of(fixedBlock(20))},
        PageContext{});
    ASSERT_EQ(placed.size(), 3U);
    EXPECT_EQ(placed[0], QRectF(0, 0, 200, 40));
    // The fixed blocks and spacers take 40 + 10 + 10 + 20 = 80 of the 300, which leaves 220,
    // starting below the first block and spacer at 50.
    EXPECT_EQ(placed[1], QRectF(0, 50, 200, 220));
    EXPECT_EQ(placed[2], QRectF(0, 280, 200, 20));
}

TEST(PdfBlocks, AColumnThatCannotGiveTheFillingItemItsMinimumIsDrawnSmaller)
{
    PointCanvas canvas;
    std::vector<std::pair<QRectF, double>> placed;
    const auto block = [&](double height) {
        return PdfBlock{[height](QPainter&, double width) { return QSizeF(width, height); },
            [&placed](QPainter& painter, const QRectF& rect, const PageContext&) {
                // The rectangle is in the column's own units, so the painter's horizontal scale is
                // recorded with it.
                placed.emplace_back(rect, painter.transform().m11());
            }};
    };
    paintColumn(canvas.painter, QRectF(0, 0, 200, 300),
        {ColumnItem::of(block(240)), ColumnItem::spacer(10), ColumnItem::filling(block(0), 100)}, PageContext{});
    ASSERT_EQ(placed.size(), 2U);
    // The column needs 240 + 10 + 100 = 350 units but has 300, so it is drawn at about 0.857.
    EXPECT_DOUBLE_EQ(placed[0].second, 300.0 / 350.0);
    // The width is divided by the same scale, about 233.3 units, so the shrunken column still
    // spans the full 200 on the page.
    EXPECT_EQ(placed[1].first, QRectF(0, 250, 200 * 350.0 / 300.0, 100));
    // The scaling must not leak into whatever is painted next.
    EXPECT_DOUBLE_EQ(canvas.painter.transform().m11(), 1.0);
}

TEST(PdfBlocks, AColumnIsNeverDrawnBelowItsLeastScale)
{
    PointCanvas canvas;
    std::vector<std::pair<QRectF, double>> placed;
    const auto block = [&](double height) {
        return PdfBlock{[height](QPainter&, double width) { return QSizeF(width, height); },
            [&placed](QPainter& painter, const QRectF& rect, const PageContext&) {
                placed.emplace_back(rect, painter.transform().m11());
            }};
    };
    paintColumn(canvas.painter, QRectF(0, 0, 200, 300),
        {ColumnItem::of(block(240)), ColumnItem::spacer(10), ColumnItem::filling(block(0), 100)}, PageContext{}, 0.95);
    ASSERT_EQ(placed.size(), 2U);
    // Fitting everything would take 0.857, which the least scale of 0.95 rules out.
    EXPECT_DOUBLE_EQ(placed[0].second, 0.95);
    // The filling item gets what is left at that scale, less than its minimum.
    EXPECT_NEAR(placed[1].first.height(), 300 / 0.95 - 250, 1e-9);
    EXPECT_LT(placed[1].first.height(), 100);
}

TEST(PdfBlocks, FittedTextNeverGoesBelowSixPointsOnThePage)
{
    PointCanvas canvas;
    const PdfTextStyle style = tenPoint();
    QString many;
    for (int n = 0; n < 80; ++n)
        many += QStringLiteral("Group%1 ").arg(n);
    // Eighty words overflow this box even at the floor, so the scale stops at 6 / 10 points.
    EXPECT_DOUBLE_EQ(paintFittedText(canvas.painter, QRectF(0, 0, 60, 30), many, style), 0.6);
    // A page drawn at half its size leaves the text no room to shrink: 10 points at 0.5 is 5.
    canvas.painter.save();
    canvas.painter.scale(0.5, 0.5);
    EXPECT_DOUBLE_EQ(paintFittedText(canvas.painter, QRectF(0, 0, 60, 30), many, style), 1.0);
    canvas.painter.restore();
}

TEST(PdfBlocks, AWordTooLongForItsBoxIsCutRatherThanShrinkingTheText)
{
    PointCanvas canvas;
    const PdfTextStyle style = tenPoint();
    const QString word = QStringLiteral("Solid") + QString(492, QLatin1Char('x')) + QStringLiteral("END");
    const QRectF box(0, 0, 100, 60);
    // Shrinking a 500-letter word to a width of 100 would go far below the floor, so it does not
    // count towards the scale and the short line keeps its full size.
    EXPECT_DOUBLE_EQ(paintFittedText(canvas.painter, box, QStringLiteral("Maths\n") + word, style), 1.0);
    EXPECT_LE(measureText(canvas.painter, word, style, box.width()).width(), box.width());
    // A word a little too wide is shrunk to fit whole.
    const QString longer = QStringLiteral("Naturwissenschaften");
    const double natural = measureText(canvas.painter, longer, style).width();
    // 0.7 of 10 points is 7, still above the floor of 6, so this word is shrunk and not cut.
    EXPECT_NEAR(paintFittedText(canvas.painter, QRectF(0, 0, natural * 0.7, 60), longer, style), 0.7, 1e-3);
}

TEST(PdfBlocks, MeasuredTextLeavesOutControlCharacters)
{
    PointCanvas canvas;
    const PdfTextStyle style = tenPoint();
    // Only the three control characters go; the "[31m" after the escape is ordinary printable text
    // and stays.
    EXPECT_EQ(measureText(canvas.painter, QStringLiteral("Ctl\x01\x07\x1b[31mRed"), style),
        measureText(canvas.painter, QStringLiteral("Ctl[31mRed"), style));
}

}  // namespace
}  // namespace kt::test
