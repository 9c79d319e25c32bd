// Paints one page of the school report: the header with the school's name, the report's title and
// the logo, the grid of item rows by time columns filling the height between header and footer,
// and the footer. The school report generator works out the rows; this only draws them.
#pragma once

#include <optional>
#include <vector>

#include <QImage>
#include <QString>
#include <QStringList>

#include "kt01/export/pdf/pdf_document.h"
#include "kt01/export/pdf/pdf_strings.h"
#include "kt01/export/pdf/school_report_generator.h"

namespace kt {

class PDFStyleManager;

// What one report page shows, worked out from the model before any painting.
struct ReportPageContent {
    QString schoolName;
    // "Professor Schedule Report" or "Student Group Schedule Report".
    QString title;
    std::optional<QImage> logo;
    QStringList columnLabels;
    std::vector<ReportRow> rows;
    // The height each row needs (its lines at the smallest text size); the rows share the
    // height the page has left over.
    std::vector<double> rowHeights;
    QString exportDate;
    // The words of the footer.
    PdfStrings labels;
};

// The height a page of the format leaves the grid's item rows: its content area less the header,
// the footer and the grid's header row, measured with the painter (one unit a point).
double schoolReportRowSpace(
    QPainter& measure, const PageFormat& format, const ReportPageContent& content, const PDFStyleManager& styles);

// Appends one page in the format (unturned) showing the content. The page keeps copies of the
// content and the styles, so neither needs to outlive the call.
void addSchoolReportPage(
    PdfDocument& document, const PageFormat& format, const ReportPageContent& content, const PDFStyleManager& styles);

}  // namespace kt
