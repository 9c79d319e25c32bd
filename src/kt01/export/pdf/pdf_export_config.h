// The settings of one PDF export, chosen in the export dialog and read by the PDF generators:
// which items, which report, the paper, the logo and where the files go. An immutable value.
#pragma once

#include <optional>

#include <QString>

#include "kt01/export/export_models.h"
#include "kt01/export/pdf/pdf_strings.h"

namespace kt {

enum class ReportType { individualTimetables, schoolProfessorReport, schoolStudentGroupReport };
enum class PageSize { a0, a4, letter };
enum class PageOrientation { landscape, portrait };

// The value names as the text forms write them ("individualTimetables", "a4", ...); the item
// type's is beside it in export_models.h.
QString toString(ReportType type);
QString toString(PageSize size);
QString toString(PageOrientation orientation);

struct PDFExportConfig {
    ExportType exportType = ExportType::professors;
    ReportType reportType = ReportType::individualTimetables;
    PageSize pageSize = PageSize::a4;
    PageOrientation orientation = PageOrientation::portrait;
    // Whether the page headers show the school logo.
    bool includeSchoolLogo = true;
    // The folder of the output files; none means the default folder.
    std::optional<QString> saveLocation;
    // Individual timetables go into one file.
    bool combinePdfs = false;
    // A combined file starts with contents pages.
    bool includeTableOfContents = false;
    // The words printed on the pages, in the interface language.
    PdfStrings labels;

    // "PDFExportConfig(exportType: professors, reportType: individualTimetables, ...)", the eight
    // fields in order; an absent save location reads "null".
    QString toString() const;

    bool operator==(const PDFExportConfig&) const = default;
};

}  // namespace kt
