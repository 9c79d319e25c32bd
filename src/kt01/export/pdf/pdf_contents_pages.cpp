/*
 * Splits the contents entries into pages of a fixed number of rows and draws each page as a name,
 * a heading, a rule and its rows. The number of pages is settled when they are added, from the
 * size of the list at that moment, while labels and page numbers are read only when the document
 * is written. The list should therefore have its final length before the pages are added, though
 * its values may still change afterwards.
 */
#include "kt01/export/pdf/pdf_contents_pages.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "kt01/export/pdf/pdf_blocks.h"
#include "kt01/export/pdf/pdf_style_manager.h"
#include "kt01/export/printable_text.h"

namespace kt {

namespace {

constexpr double kNameGap = 8;
constexpr double kHeadingGap = 16;
constexpr double kRuleGap = 8;
constexpr double kHeadingPointSize = 18;
constexpr double kPageNumberGap = 12;
// The height the school name, the heading, the rule and their gaps take above the rows, and the
// room kept below them, as the row count reckons it.
constexpr double kHeadingSpace = 80;
constexpr double kReservedSpace = 90;

// Each page's paint function keeps a copy of these, so the style manager is not needed when the
// document is written.
struct ContentsStyles {
    PdfTextStyle name;
    PdfTextStyle heading;
    PdfTextStyle row;
};

// The label on one line, cut where it would run into the page number.
void paintRow(QPainter& painter, const QRectF& row, const ContentsEntry& entry, const PdfTextStyle& style)
{
    // An entry without a page shows no number, and its label may use the whole row.
    const QString page = entry.page ? QString::number(*entry.page) : QString();
    // Metrics for the painter's own device give widths in the units the row is drawn in.
    const QFontMetricsF metrics(style.font, painter.device());
    const double pageWidth = page.isEmpty() ? 0 : metrics.horizontalAdvance(page) + kPageNumberGap;
    const double labelWidth = std::max(0.0, row.width() - pageWidth);
    // Line breaks become spaces first, since the label has to stay on one line of fixed height.
    const QString label = metrics.elidedText(
        printableText(entry.label).replace(QLatin1Char('\n'), QLatin1Char(' ')), Qt::ElideRight, labelWidth);
    painter.save();
    painter.setFont(style.font);
    painter.setPen(style.color);
    painter.drawText(QRectF(row.left(), row.top(), labelWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, page);
    painter.restore();
}

// Draws the entries from first up to but not including end; equal values give a page with a
// heading and no rows.
void paintContentsPage(QPainter& painter, const QRectF& area, const QString& schoolName, const QString& heading,
    const std::vector<ContentsEntry>& entries, std::size_t first, std::size_t end, const ContentsStyles& styles)
{
    const QRectF inside = area.adjusted(PDFContentsPages::kPadding, PDFContentsPages::kPadding,
        -PDFContentsPages::kPadding, -PDFContentsPages::kPadding);
    double y = inside.top();
    // The name and the heading may wrap, so their real heights are measured and everything below
    // moves down with them.
    const double nameHeight = measureText(painter, schoolName, styles.name, inside.width()).height();
    paintText(painter, QRectF(inside.left(), y, inside.width(), nameHeight), schoolName, styles.name);
    y += nameHeight + kNameGap;
    const double headingHeight = measureText(painter, heading, styles.heading, inside.width()).height();
    paintText(painter, QRectF(inside.left(), y, inside.width(), headingHeight), heading, styles.heading);
    y += headingHeight + kHeadingGap;
    BoxStyle rule;
    rule.lines = sideTop;
    rule.lineColor = pdf_colors::kLine;
    paintBox(painter, QRectF(inside.left(), y, inside.width(), 1), rule);
    y += 1 + kRuleGap;
    for (std::size_t index = first; index < end; ++index) {
        paintRow(painter, QRectF(inside.left(), y, inside.width(), PDFContentsPages::kRowHeight), entries[index],
            styles.row);
        y += PDFContentsPages::kRowHeight;
    }
}

}  // namespace

// A page 842 points high without margins leaves 842 - 80 - 90 = 672 points, which is 37 rows of
// 18, less the one kept back: 36. A page too small for that still gets 1, so paging moves forward.
int PDFContentsPages::rowsPerPage(const PageFormat& format)
{
    const double free = format.height - format.marginTop - format.marginBottom - kHeadingSpace - kReservedSpace;
    return std::max(1, static_cast<int>(std::floor(free / kRowHeight)) - 1);
}

int PDFContentsPages::pageCount(int entryCount, int rowsPerPage)
{
    const long long rows = std::max(1, rowsPerPage);
    // Adding rows - 1 rounds the division up: 73 entries at 36 rows give 108 / 36 = 3 pages. The
    // sum is done in long long so that it cannot overflow an int.
    const long long pages = (std::max(0, entryCount) + rows - 1) / rows;
    return static_cast<int>(std::clamp<long long>(pages, 1, kMaxPages));
}

int PDFContentsPages::addPages(PdfDocument& document, const PageFormat& format, const QString& schoolName,
    std::shared_ptr<const std::vector<ContentsEntry>> entries, const PDFStyleManager& styles, const PdfStrings& labels)
{
    const int rows = rowsPerPage(format);
    const int pages = pageCount(static_cast<int>(entries->size()), rows);
    PdfTextStyle heading{document.theme().bold, pdf_colors::kText};
    // Only this copy of the theme's bold font is resized; the document's theme stays as it is.
    heading.font.setPointSizeF(kHeadingPointSize);
    const ContentsStyles contentsStyles{styles.getHeaderStyle(), heading, styles.getCellStyle()};
    const QString title = labels.contentsHeading;
    for (int page = 0; page < pages; ++page) {
        const std::size_t first = static_cast<std::size_t>(page) * static_cast<std::size_t>(rows);
        // The capture by value shares ownership of the entries, which keeps the list alive until
        // the page is painted.
        document.addPage(format, [=](QPainter& painter, const PageContext&) {
            // The end is worked out from the list's size at painting time: with 73 entries the
            // third page covers 72 to 73, not 72 to 108. Should the list have become shorter,
            // first is lowered to end and no row is read past it.
            const std::size_t end = std::min(entries->size(), first + static_cast<std::size_t>(rows));
            paintContentsPage(
                painter, format.contentRect(), schoolName, title, *entries, std::min(first, end), end, contentsStyles);
        });
    }
    return pages;
}

}  // namespace kt
