/*
 * Lays out a finished TimetablePageContent as one or more PDF pages. Header band, grid, details
 * and footer are blocks that can measure and paint themselves; addIndividualTimetablePage stacks
 * them into columns, and each column is painted through a callback given to the document. Because
 * that callback may run after this code has returned, the blocks hold copies of their texts and
 * styles, and the grid shares ownership of a copy of the content. The details are measured
 * beforehand by spreadDetails, which decides how many follow the grid and how many go onto further
 * pages.
 */
#include "kt01/export/pdf/individual_timetable_page.h"

#include <algorithm>
#include <memory>

#include <QPainter>

#include "kt01/export/pdf/individual_timetable_generator.h"
#include "kt01/export/pdf/pdf_blocks.h"
#include "kt01/export/pdf/pdf_branding.h"
#include "kt01/export/pdf/pdf_layout_calculator.h"
#include "kt01/export/pdf/pdf_style_manager.h"

namespace kt {

namespace {

// Used by the header band and the details box, on all four sides; spreadDetails counts it when it
// works out the room for details.
constexpr double kBandPadding = 10;
constexpr double kTitleGap = 5;
constexpr double kCellPadding = 5;
// Applied at the left, top and right of the message that replaces a missing grid, not at the
// bottom.
constexpr double kMissingGridPadding = 20;
constexpr double kDetailsHeadingGap = 10;
constexpr double kDetailsRowGap = 8;
// Occurs twice on every page, below the header and above the footer, which is why spreadDetails
// reserves it two times.
constexpr double kSectionGap = 10;
// Separates the grid from the details under it, so it counts only on the first page.
constexpr double kDetailsGap = 20;
// Below this a grid row no longer holds a line of cell text at the smallest size; a page whose
// grid would get less is drawn smaller as a whole, but never below the smallest text size.
constexpr double kMinimumRowHeight = 18;
// The details share the grid's page only while its rows keep this height (three lines of the
// smallest text and the padding); the rest continue on pages of their own, so a long details
// list never squeezes the grid.
constexpr double kSharedRowHeight = 32;

// The text styles a page paints with, copied from the export's style manager.
struct PageStyles {
    PdfTextStyle header;
    PdfTextStyle cell;
    PdfTextStyle subtitle;
};

// The lines argument is a set of side flags. Grid cells ask for right and bottom only, so
// neighbours share one line instead of drawing two; paintGrid adds the missing outer edges with a
// last box on all sides.
BoxStyle framed(std::optional<QColor> fill, unsigned lines, double padding)
{
    BoxStyle style;
    style.fill = std::move(fill);
    style.lines = lines;
    style.lineColor = pdf_colors::kLine;
    style.padding = QMarginsF(padding, padding, padding, padding);
    return style;
}

// Puts title and subtitle on the left and the school's identity on the right. Both callbacks
// capture by value, so they remain usable after the arguments are gone.
PdfBlock headerBand(const QString& title, const QString& subtitle, const PageStyles& styles, PdfBlock identity)
{
    const auto titleHeight = [=](QPainter& painter, double width) {
        return measureText(painter, title, styles.header, width).height() + kTitleGap
            + measureText(painter, subtitle, styles.subtitle, width).height();
    };
    PdfBlock block;
    block.measure = [=](QPainter& painter, double maxWidth) {
        // The identity gets at most half the width, which leaves the rest for the title; the
        // taller of the two sides sets the height of the band.
        const QSizeF side = identity.sizeFor(painter, maxWidth / 2);
        const double inner = std::max(titleHeight(painter, maxWidth - side.width()), side.height());
        return QSizeF(maxWidth, inner + 2 * kBandPadding);
    };
    block.paint = [=](QPainter& painter, const QRectF& rect, const PageContext& page) {
        const QRectF inside = paintBox(painter, rect, framed(pdf_colors::kHeaderFill, sideAll, kBandPadding));
        const QSizeF side = identity.sizeFor(painter, inside.width() / 2);
        const double textWidth = inside.width() - side.width() - kBandPadding;
        // Centres title and subtitle as one group: if the inside is 50 high and the group 40, the
        // title starts 5 below the inside's top.
        const double titleTop = inside.center().y() - titleHeight(painter, textWidth) / 2;
        const double titleLine = measureText(painter, title, styles.header, textWidth).height();
        paintText(painter, QRectF(inside.left(), titleTop, textWidth, titleLine), title, styles.header);
        paintText(painter, QRectF(inside.left(), titleTop + titleLine + kTitleGap, textWidth, inside.height()),
            subtitle, styles.subtitle);
        if (!identity.isEmpty()) {
            const QRectF sideRect(
                inside.right() - side.width(), inside.center().y() - side.height() / 2, side.width(), side.height());
            identity.paint(painter, sideRect, page);
        }
    };
    return block;
}

// Serves the corner, the time labels and the day names alike. Without a fill, as for the time
// labels, only the lines and the text are asked for.
void headerCell(QPainter& painter, const QRectF& rect, const QString& text, const PdfTextStyle& style,
    const std::optional<QColor>& fill)
{
    const QRectF inside = paintBox(painter, rect, framed(fill, sideRight | sideBottom, kCellPadding));
    paintFittedText(painter, inside, text, style);
}

void dayColumn(
    QPainter& painter, const QRectF& column, double rowHeight, const TimetableDayColumn& day, const PageStyles& styles)
{
    headerCell(painter, QRectF(column.left(), column.top(), column.width(), rowHeight), day.dayName, styles.header,
        pdf_colors::kHeaderFill);
    for (const TimetableCell& cell : day.cells) {
        // Row 0 of the column holds the day name, so every cell sits one row lower than its
        // firstRow. With a row height of 30, a cell with firstRow 2 and rowSpan 2 starts 90 below
        // the column's top and is 60 high.
        const QRectF rect(
            column.left(), column.top() + (cell.firstRow + 1) * rowHeight, column.width(), cell.rowSpan * rowHeight);
        const QRectF inside = paintBox(
            painter, rect, framed(cell.fill.value_or(pdf_colors::kEmptyCell), sideRight | sideBottom, kCellPadding));
        paintFittedText(painter, inside, cell.text, styles.cell.withColor(cell.textColor));
    }
}

// The row height that fills the grid's space; the layout's when the page leaves none.
double gridRowHeight(const TimetablePageContent& content, double height)
{
    // The row of day names counts as a row too: 9 time labels make 10 rows.
    const int rows = static_cast<int>(content.rowLabels.size()) + 1;
    const double fitting = PDFLayoutCalculator::fittingRowHeight(rows, height);
    // The fallback goes through the same helper, given the height the grid would have at the
    // layout's own row height, so both cases follow the same sizing rule.
    return fitting > 0 ? fitting : PDFLayoutCalculator::fittingRowHeight(rows, content.layoutRowHeight * rows);
}

void paintGrid(QPainter& painter, const QRectF& rect, const TimetablePageContent& content, const PageStyles& styles)
{
    // Without a time collection there are no rows to draw, so the message takes the place of the
    // whole grid.
    if (!content.hasTimeCollection) {
        const QRectF inside = rect.adjusted(kMissingGridPadding, kMissingGridPadding, -kMissingGridPadding, 0);
        paintText(painter, inside, content.labels.noTimeCollection, styles.cell);
        return;
    }
    const double rowHeight = gridRowHeight(content, rect.height());
    const int rows = static_cast<int>(content.rowLabels.size());
    // The height follows from the row height rather than from the rectangle, so the frame closes
    // right below the last row even if the rows do not use all the space.
    const QRectF grid(rect.left(), rect.top(), rect.width(), (rows + 1) * rowHeight);
    const QRectF timeColumn(grid.left(), grid.top(), IndividualTimetableGenerator::kTimeColumnWidth, grid.height());
    headerCell(painter, QRectF(timeColumn.topLeft(), QSizeF(timeColumn.width(), rowHeight)), content.labels.time,
        styles.header, pdf_colors::kHeaderFill);
    for (int row = 0; row < rows; ++row) {
        const QRectF cell(timeColumn.left(), grid.top() + (row + 1) * rowHeight, timeColumn.width(), rowHeight);
        headerCell(painter, cell, content.rowLabels[row], styles.header, std::nullopt);
    }
    // At least one day is assumed, which avoids a division by zero when the list is empty. A grid
    // 780 wide with a time column of 80 and 5 days gives each day 140.
    const double dayWidth = (grid.width() - timeColumn.width()) / std::max<std::size_t>(1, content.days.size());
    for (std::size_t day = 0; day < content.days.size(); ++day) {
        const QRectF column(timeColumn.right() + day * dayWidth, grid.top(), dayWidth, grid.height());
        dayColumn(painter, column, rowHeight, content.days[day], styles);
    }
    // Painted last so that the frame lies on top of the cells' fills and supplies the left and top
    // edges they leave out.
    paintBox(painter, grid, framed(std::nullopt, sideAll, 0));
}

PdfBlock gridBlock(const std::shared_ptr<const TimetablePageContent>& content, const PageStyles& styles)
{
    // Reports no height of its own: the grid is placed as a filling item and takes the rectangle
    // the column gives it.
    return {[](QPainter&, double maxWidth) { return QSizeF(maxWidth, 0); },
        [content, styles](
            QPainter& painter, const QRectF& rect, const PageContext&) { paintGrid(painter, rect, *content, styles); }};
}

// The height of one details row: the "* " mark and the wrapped description beside it.
double detailsRowHeight(QPainter& painter, const QString& text, const PageStyles& styles, double width)
{
    // The text wraps in the width that remains beside the mark. Measuring, painting and spreading
    // all use this function, so they agree on where the lines break.
    const double mark = measureText(painter, QStringLiteral("* "), styles.cell).width();
    return std::max(measureText(painter, QStringLiteral("* "), styles.cell).height(),
        measureText(painter, text, styles.cell, width - mark).height());
}

PdfBlock detailsBlock(const QStringList& details, const QString& heading, const PageStyles& styles)
{
    PdfBlock block;
    // Adds up heading, rows and padding, with a row gap after the last row too. A heading of 14
    // and two rows of 12 give 14 + 10 + 2 * (12 + 8) + 2 * 10 = 84. spreadDetails repeats this sum
    // in its own terms, so a change here has to be made there as well.
    block.measure = [=](QPainter& painter, double maxWidth) {
        const double inner = maxWidth - 2 * kBandPadding;
        double height = measureText(painter, heading, styles.header, inner).height() + kDetailsHeadingGap;
        for (const QString& text : details)
            height += detailsRowHeight(painter, text, styles, inner) + kDetailsRowGap;
        return QSizeF(maxWidth, height + 2 * kBandPadding);
    };
    block.paint = [=](QPainter& painter, const QRectF& rect, const PageContext&) {
        const QRectF inside = paintBox(painter, rect, framed(pdf_colors::kDetailsFill, sideAll, kBandPadding));
        paintText(painter, inside, heading, styles.header);
        double y =
            inside.top() + measureText(painter, heading, styles.header, inside.width()).height() + kDetailsHeadingGap;
        const double mark = measureText(painter, QStringLiteral("* "), styles.cell).width();
        for (const QString& text : details) {
            // A description longer than a whole page is cut at its bottom, ending in "…".
            const double height =
                std::min(detailsRowHeight(painter, text, styles, inside.width()), inside.bottom() - y);
            // Nothing is left below this point, so the remaining descriptions could not be painted
            // either.
            if (height <= 0)
                break;
            paintText(painter, QRectF(inside.left(), y, mark, height), QStringLiteral("* "), styles.cell);
            paintText(painter, QRectF(inside.left() + mark, y, inside.width() - mark, height), text, styles.cell);
            y += height + kDetailsRowGap;
        }
    };
    return block;
}

// The details as they are spread over the pages: first those that fit under the grid while its
// rows keep kSharedRowHeight, then as many pages of their own as they fill. A description the
// list holds already (two lessons of one shared group in a week) tells the reader nothing new and
// is printed once. Measured in points before any page is painted.
std::vector<QStringList> spreadDetails(const TimetablePageContent& content, const PageFormat& format,
    const PageStyles& styles, const PdfBlock& header, const PdfBlock& footer)
{
    // Owns the painter used below and therefore has to live as long as the reference to it.
    PointMeasure measure;
    QPainter& painter = measure.painter();
    const QRectF area = format.contentRect();
    // What a page needs besides grid and details: the header, the footer and the gaps next to
    // them.
    const double frame = header.sizeFor(painter, area.width()).height() + footer.sizeFor(painter, area.width()).height()
        + 2 * kSectionGap;
    const double inner = area.width() - 2 * kBandPadding;
    const double heading = 2 * kBandPadding
        + measureText(painter, content.labels.multiSessionDetails, styles.header, inner).height() + kDetailsHeadingGap;
    const double grid = static_cast<double>(content.rowLabels.size() + 1) * kSharedRowHeight;
    // For a content area 800 high, a frame of 100, 10 grid rows and a heading text of 14, the room
    // is 800 - 100 - 320 - 20 - 44 = 316. With many rows it can be negative; the first description
    // then opens a second page and the grid's page shows no details.
    double room = area.height() - frame - grid - kDetailsGap - heading;
    // The first list belongs to the grid's page and exists even if it stays empty, so callers may
    // always read front().
    std::vector<QStringList> pages(1);
    double used = 0;
    // Works on a copy because the content is const; the first of several equal texts keeps its
    // place.
    QStringList distinct = content.details;
    distinct.removeDuplicates();
    for (const QString& text : distinct) {
        const double row = detailsRowHeight(painter, text, styles, inner) + kDetailsRowGap;
        const bool freshPage = pages.size() > 1 && pages.back().isEmpty();
        // A row that fills the room exactly still fits. Once a page has been opened, later texts
        // do not go back to an earlier one, so the order of the details is kept.
        if (used + row > room && !freshPage) {
            pages.emplace_back();
            used = 0;
            // A page of details has neither grid nor details gap, so with the numbers above its
            // room grows to 800 - 100 - 44 = 656.
            room = area.height() - frame - heading;
        }
        // Also reached straight after a page is opened, without a second check, so a text taller
        // than the whole room is still placed.
        pages.back() << text;
        used += row;
    }
    return pages;
}

// The callback owns its format and items, since the document may call it long after the arguments
// are gone. The floor is the smallest scale to which the column may shrink when its items do not
// fit.
void addColumnPage(PdfDocument& document, const PageFormat& format, std::vector<ColumnItem> items, double floor)
{
    document.addPage(format, [format, items = std::move(items), floor](QPainter& painter, const PageContext& page) {
        paintColumn(painter, format.contentRect(), items, page, floor);
    });
}

}  // namespace

void addIndividualTimetablePage(
    PdfDocument& document, const PageFormat& format, const TimetablePageContent& content, const PDFStyleManager& styles)
{
    const PageStyles pageStyles{
        styles.getHeaderStyle(), styles.getCellStyle(), styles.getCellStyle(pdf_colors::kSubtitle)};
    // One copy of the content is shared with the grid's paint callback, so the caller may change
    // or drop its own.
    const auto shared = std::make_shared<const TimetablePageContent>(content);
    const PdfBlock header = headerBand(
        content.title, content.subtitle, pageStyles, buildSchoolIdentity(styles, content.schoolName, content.logo));
    const PdfBlock footer = buildPageFooter(styles, content.exportDate, content.labels);
    const double floor = minimumColumnScale(styles.getFooterStyle());
    // Without details nothing has to be measured; a single empty list keeps the code below the
    // same for both cases.
    const std::vector<QStringList> details = content.details.isEmpty()
        ? std::vector<QStringList>(1)
        : spreadDetails(content, format, pageStyles, header, footer);
    // The grid takes what the other items leave, with 18 per row as its minimum: 9 labels and the
    // day names ask for at least 180.
    std::vector<ColumnItem> items{ColumnItem::of(header), ColumnItem::spacer(kSectionGap),
        ColumnItem::filling(gridBlock(shared, pageStyles), (content.rowLabels.size() + 1) * kMinimumRowHeight)};
    const QString& heading = content.labels.multiSessionDetails;
    // Skips the gap and the box together, so a page without details has no empty box under its
    // grid.
    if (!details.front().isEmpty()) {
        items.push_back(ColumnItem::spacer(kDetailsGap));
        items.push_back(ColumnItem::of(detailsBlock(details.front(), heading, pageStyles)));
    }
    items.push_back(ColumnItem::spacer(kSectionGap));
    items.push_back(ColumnItem::of(footer));
    addColumnPage(document, format, std::move(items), floor);
    // The details that did not fit under the grid, under the same header on pages of their own.
    for (std::size_t page = 1; page < details.size(); ++page) {
        // The empty filling item takes up the space that is left and so keeps the footer at the
        // bottom of the page. Header and footer are the same blocks as on the grid's page,
        // matching the frame that spreadDetails measured.
        addColumnPage(document, format,
            {ColumnItem::of(header), ColumnItem::spacer(kSectionGap),
                ColumnItem::of(detailsBlock(details[page], heading, pageStyles)), ColumnItem::filling(PdfBlock{}),
                ColumnItem::spacer(kSectionGap), ColumnItem::of(footer)},
            floor);
    }
}

}  // namespace kt
