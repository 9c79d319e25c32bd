/*
 * Turns the content of one report page into a list of three blocks: a header, a grid and a footer.
 * The grid is the flexible block, so the same list serves both to work out the height left for
 * item rows and to paint the page. Within the grid, row heights and the column width are settled
 * first, then rows are painted downwards and their cells from left to right. Painting runs in
 * callbacks, which capture what they need by value.
 */
#include "kt01/export/pdf/school_report_page.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QPainter>

#include "kt01/export/pdf/pdf_blocks.h"
#include "kt01/export/pdf/pdf_branding.h"
#include "kt01/export/pdf/pdf_style_manager.h"

namespace kt {

namespace {

constexpr double kHeaderPadding = 10;
constexpr double kTitleGap = 5;
constexpr double kLogoHeight = 36;
constexpr double kGridLine = 0.5;

// Copies of the two styles, so that the painting callbacks don't have to go back to the style
// manager.
struct ReportStyles {
    PdfTextStyle header;
    PdfTextStyle cell;
};

struct Column {
    double left = 0;
    double width = 0;
};

// The size keeps the image's proportions at a fixed height: 200 by 100 pixels becomes 72 by 36
// points. A missing logo or one without height takes no room, which also avoids dividing by zero.
QSizeF logoSize(const std::optional<QImage>& logo)
{
    if (!logo || logo->height() <= 0)
        return {0, 0};
    return {kLogoHeight * logo->width() / logo->height(), kLogoHeight};
}

PdfBlock headerBlock(
    const QString& schoolName, const QString& title, const std::optional<QImage>& logoImage, const ReportStyles& styles)
{
    // Shared by measuring and painting: the wrapped name, the gap and the wrapped title. It is
    // captured by copy in both callbacks, because they outlive this function.
    const auto textHeight = [=](QPainter& painter, double width) {
        return measureText(painter, schoolName, styles.header, width).height() + kTitleGap
            + measureText(painter, title, styles.cell, width).height();
    };
    PdfBlock block;
    block.measure = [=](QPainter& painter, double maxWidth) {
        const QSizeF logo = logoSize(logoImage);
        // The taller of text and logo decides: 30 points of text beside a 36 point logo give 36,
        // and the padding above and below makes the header 56 high.
        const double inner = std::max(textHeight(painter, maxWidth - logo.width()), logo.height());
        return QSizeF(maxWidth, inner + 2 * kHeaderPadding);
    };
    block.paint = [=](QPainter& painter, const QRectF& rect, const PageContext&) {
        BoxStyle box;
        box.lines = sideBottom;
        box.lineColor = pdf_colors::kLine;
        box.padding = QMarginsF(kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding);
        const QRectF inside = paintBox(painter, rect, box);
        const QSizeF logo = logoSize(logoImage);
        const double width = inside.width() - logo.width();
        const double nameHeight = measureText(painter, schoolName, styles.header, width).height();
        // Name, gap and title are centred as one group, so a short text sits level with the middle
        // of a taller logo.
        const double top = inside.center().y() - textHeight(painter, width) / 2;
        paintText(painter, QRectF(inside.left(), top, width, nameHeight), schoolName, styles.header);
        paintText(
            painter, QRectF(inside.left(), top + nameHeight + kTitleGap, width, inside.height()), title, styles.cell);
        if (logoImage) {
            const QRectF target(
                inside.right() - logo.width(), inside.center().y() - logo.height() / 2, logo.width(), logo.height());
            painter.drawImage(target, *logoImage);
        }
    };
    return block;
}

// A box with lines on its right and bottom and the text fitted inside its padding.
void paintCell(QPainter& painter, const QRectF& rect, const QString& text, const PdfTextStyle& style,
    const QColor& fill, Qt::Alignment alignment, std::optional<int> maxLines = std::nullopt)
{
    // Only the right and bottom lines are drawn, so neighbouring cells don't double a line. The
    // grid's outer frame supplies the left and top edges.
    BoxStyle box;
    box.fill = fill;
    box.lines = sideRight | sideBottom;
    box.lineColor = pdf_colors::kLine;
    box.lineWidth = kGridLine;
    const double padding = SchoolReportGenerator::kCellPadding;
    box.padding = QMarginsF(padding, padding, padding, padding);
    const QRectF inside = paintBox(painter, rect, box);
    // The fill and lines are already painted here, so a blank text or a tiny box still leaves a
    // visible cell. The fit is decided on the cell's full size, the text is then drawn inside the
    // padding.
    if (const std::optional<QString> shown =
            SchoolReportGenerator::fittedText(text, rect.width(), rect.height(), maxLines))
        paintFittedText(painter, inside, *shown, style, alignment, SchoolReportGenerator::minimumScale(style));
}

void paintRow(QPainter& painter, double top, double height, double columnWidth, const Column& label,
    const ReportRow& row, const ReportStyles& styles)
{
    paintCell(painter, QRectF(label.left, top, label.width, height), row.label, styles.cell, pdf_colors::kHeaderFill,
        Qt::AlignLeft | Qt::AlignVCenter);
    double left = label.left + label.width;
    for (const ReportCell& cell : row.cells) {
        // A cell covers its whole span: with columns 50 wide, a span of 2 is 100 wide and the next
        // cell starts 100 further right. The spans must therefore add up to the page's columns, or
        // later cells no longer line up with the column labels.
        const QRectF rect(left, top, cell.span * columnWidth, height);
        paintCell(painter, rect, cell.text, styles.cell.withColor(cell.textColor),
            cell.fill.value_or(pdf_colors::kEmptyCell), Qt::AlignCenter, SchoolReportGenerator::kMaxCellLines);
        left += rect.width();
    }
}

// The rows' heights on the page: each row the height it needs (the smallest row height when the
// content does not say) and an even share of what is left.
std::vector<double> rowHeights(const ReportPageContent& content, double height)
{
    std::vector<double> heights = content.rowHeights;
    // Gives rows without a stated height the smallest one and drops heights that have no row, so
    // the result has exactly one entry per row.
    heights.resize(content.rows.size(), SchoolReportGenerator::kRowUnit);
    double needed = 0;
    for (const double row : heights)
        needed += row;
    // One point is kept back so that rounding never pushes the last row off the space.
    const double left = height - 1 - needed;
    // With 201 points for rows needing 40, 60 and 40, the spare 60 gives each row 20 more: 60, 80
    // and 60. When nothing is left, or the height is infinite, the rows keep their needed heights.
    // The empty check guards the division.
    if (!heights.empty() && std::isfinite(left) && left > 0) {
        for (double& row : heights)
            row += left / static_cast<double>(heights.size());
    }
    return heights;
}

void paintGrid(QPainter& painter, const QRectF& rect, const ReportPageContent& content, const ReportStyles& styles)
{
    const double headerHeight = SchoolReportGenerator::kHeaderRowHeight;
    const std::vector<double> heights = rowHeights(content, rect.height() - headerHeight);
    const double columnWidth =
        SchoolReportGenerator::columnWidth(rect.width(), static_cast<int>(content.columnLabels.size()));
    const double width = SchoolReportGenerator::kLabelWidth + columnWidth * content.columnLabels.size();
    // A grid narrower than the area is centred: 600 points in 700 start 50 from the left. One that
    // is wider starts at the left edge instead of before it.
    const Column label{rect.left() + std::max(0.0, (rect.width() - width) / 2), SchoolReportGenerator::kLabelWidth};
    paintCell(painter, QRectF(label.left, rect.top(), label.width, headerHeight), QString(), styles.header,
        pdf_colors::kHeaderFill, Qt::AlignCenter);
    for (int column = 0; column < content.columnLabels.size(); ++column) {
        const QRectF cell(label.left + label.width + column * columnWidth, rect.top(), columnWidth, headerHeight);
        paintCell(painter, cell, content.columnLabels[column], styles.header, pdf_colors::kHeaderFill, Qt::AlignCenter);
    }
    double top = rect.top() + headerHeight;
    for (std::size_t row = 0; row < content.rows.size(); ++row) {
        paintRow(painter, top, heights[row], columnWidth, label, content.rows[row], styles);
        top += heights[row];
    }
    // Painted last, over the cells, and ending at the bottom of the last row rather than at the
    // bottom of the area.
    BoxStyle frame;
    frame.lines = sideAll;
    frame.lineColor = pdf_colors::kLine;
    frame.lineWidth = kGridLine;
    paintBox(painter, QRectF(label.left, rect.top(), width, top - rect.top()), frame);
}

// Both the measuring and the painting of a page start from this list, so a block added here is
// also taken off the space for rows.
std::vector<ColumnItem> pageItems(const ReportPageContent& content, const PDFStyleManager& styles)
{
    const ReportStyles reportStyles{styles.getHeaderStyle(), styles.getCellStyle()};
    // Copies of the paint callback share this one content instead of each copying all rows.
    const auto shared = std::make_shared<const ReportPageContent>(content);
    // The grid asks for no height of its own, since its height is whatever the other blocks leave.
    const PdfBlock grid{[](QPainter&, double maxWidth) { return QSizeF(maxWidth, 0); },
        [shared, reportStyles](QPainter& painter, const QRectF& rect, const PageContext&) {
            paintGrid(painter, rect, *shared, reportStyles);
        }};
    return {ColumnItem::of(headerBlock(content.schoolName, content.title, content.logo, reportStyles)),
        ColumnItem::filling(grid),
        ColumnItem::of(buildPageFooter(styles, content.exportDate, content.labels,
            QMarginsF(kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding)))};
}

}  // namespace

double schoolReportRowSpace(
    QPainter& measure, const PageFormat& format, const ReportPageContent& content, const PDFStyleManager& styles)
{
    const QRectF area = format.contentRect();
    double space = area.height() - SchoolReportGenerator::kHeaderRowHeight;
    // Rows and their heights have no influence here, because the grid is skipped; the names, logo,
    // date and labels must already be set. In an area 500 high, a grid header of 36, a page header
    // of 56 and a footer of 30 leave 378, less any gaps. The result is not clamped, so a very
    // small page can give a negative space.
    for (const ColumnItem& item : pageItems(content, styles)) {
        if (!item.flexible)
            space -= item.gap + item.block.sizeFor(measure, area.width()).height();
    }
    return space;
}

void addSchoolReportPage(
    PdfDocument& document, const PageFormat& format, const ReportPageContent& content, const PDFStyleManager& styles)
{
    // The blocks and the scale limit are worked out now and captured by value, so the callback
    // doesn't refer to the caller's content or style manager.
    const std::vector<ColumnItem> items = pageItems(content, styles);
    const double floor = minimumColumnScale(styles.getFooterStyle());
    document.addPage(format, [format, items, floor](QPainter& painter, const PageContext& page) {
        paintColumn(painter, format.contentRect(), items, page, floor);
    });
}

}  // namespace kt
