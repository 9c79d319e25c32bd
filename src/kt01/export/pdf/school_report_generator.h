// Builds the school report: one PDF document showing the week of every teacher (the professor
// report) or every student group, one row per item and one column per distinct time interval of
// each day, each cell the sessions the row's item has there. Wide schools are split over pages:
// every day's columns stay together where they fit, and each band of rows is printed with all
// its column chunks before the next band. No text is printed under 6 points: a band holds as many
// rows as fit with their lines at that size. The export driver creates one generator per report
// with its style manager and saves the returned document; pages keep copies of what they show.
//
//     SchoolReportGenerator generator(school, styles);
//     generator.generateProfessorReport(config).save(path);
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/export/pdf/pdf_blocks.h"
#include "kt01/export/pdf/pdf_document.h"
#include "kt01/export/pdf/pdf_export_config.h"
#include "kt01/export/pdf/pdf_layout_calculator.h"
#include "kt01/utils/cancellation_token.h"

namespace kt {

class ItemSessions;
class KTObject;
class PDFStyleManager;
class School;
class Session;

// One page of a report: the columns [columnStart, columnEnd) of the items [itemStart, itemEnd).
struct ReportPage {
    int columnStart = 0;
    int columnEnd = 0;
    int itemStart = 0;
    int itemEnd = 0;

    bool operator==(const ReportPage&) const = default;
};

// One cell of a report row: the sessions starting in its first column, spanning `span` columns of
// the page, or an empty cell one column wide.
struct ReportCell {
    int span = 1;
    // The first session's colour; none for an empty cell.
    std::optional<QColor> fill;
    QString text;
    QColor textColor = Qt::black;
};

struct ReportRow {
    QString label;
    std::vector<ReportCell> cells;  // left to right, covering every column of the page once
};

class SchoolReportGenerator {
public:
    static constexpr double kLabelWidth = 100;
    static constexpr double kColumnUnit = 46;
    static constexpr double kCellPadding = 4;
    static constexpr int kMaxCellLines = 5;
    // No text of a report is printed smaller than this many points: rows that need more room
    // for their lines go on more pages instead.
    static constexpr double kMinimumTextSize = kMinimumPdfTextSize;
    // The least height of an item row: one line of the smallest text and the cell's padding.
    static constexpr double kRowUnit = 18;
    // The grid's header row: a day and a time on two lines.
    static constexpr double kHeaderRowHeight = 36;

    // Both are kept by reference and must outlive the generator.
    SchoolReportGenerator(const School& school, PDFStyleManager& styles);
    ~SchoolReportGenerator();

    // The report of every teacher, or of every student group course by course. Raise
    // PDFGenerationException "Failed to generate professor report: <error>" (or "... student
    // group report: ...") of the category generation.
    PdfDocument generateProfessorReport(const PDFExportConfig& config);
    PdfDocument generateStudentGroupReport(const PDFExportConfig& config);
    // The same, built a row at a time, yielding to the event loop between rows; raises
    // CancelledException once the token is cancelled. The school must not change meanwhile.
    QCoro::Task<PdfDocument> buildReport(PDFExportConfig config, bool teachers, CancellationToken token);

    // The pages of a report whose rows need `rowHeights` on the layout when a page holds
    // `rowSpace` points of rows: row bands outermost, each as many rows as fit (at least one),
    // each band with every column chunk; one page without columns when there are no columns.
    static std::vector<ReportPage> paginate(
        const SchoolReportLayout& layout, const std::vector<double>& rowHeights, double rowSpace);
    // How many columns one page takes.
    static int columnsPerPage(const PageFormat& format);
    // The width of one time column beside the label column; 46 when the width is unknown.
    static double columnWidth(double maxWidth, int columnCount);
    // What a cell of the size shows: none for a blank text or a box under 9 points either way;
    // else the text, cut to `maxLines` lines when given, the last one then ending in "…".
    static std::optional<QString> fittedText(
        const QString& text, double width, double height, std::optional<int> maxLines = std::nullopt);
    // The smallest scale at which text of the style may be drawn: kMinimumTextSize points.
    static double minimumScale(const PdfTextStyle& style);
    // The height the row needs so that its label and each cell's lines (at most kMaxCellLines)
    // fit at the smallest text size of the cell style, wrapped at the widths of its cells when
    // a time column is `columnWidth` wide; at least kRowUnit. Measured with the painter.
    static double neededRowHeight(
        QPainter& measure, const ReportRow& row, double columnWidth, const PdfTextStyle& cellStyle);

    // The item's name, else its description, else its text form.
    static QString itemLabel(const KTObject& item);
    // The placed sessions of the item by the layout column they start in, in the item's order.
    static std::map<int, std::vector<const Session*>> mapSessionsToColumns(
        const std::vector<Session*>& sessions, const SchoolReportLayout& layout);
    // The item's row on the page's columns, its sessions looked up in the export's index.
    static ReportRow buildRow(
        const KTObject& item, const SchoolReportLayout& layout, const ReportPage& page, const ItemSessions& sessions);

private:
    class Build;

    PdfDocument generateReport(const PDFExportConfig& config, bool teachers);
    std::unique_ptr<Build> start(const PDFExportConfig& config, bool teachers, std::unique_ptr<ItemSessions> sessions);
    // The step's result; an error other than a PDFGenerationException or a cancellation becomes
    // the report's PDFGenerationException.
    template <typename Step>
    auto reportOrError(bool teachers, Step&& step) -> decltype(step());

    const School& m_school;
    PDFStyleManager& m_styles;
    std::optional<QImage> m_logo;
};

}  // namespace kt
