// The entry of the PDF export: validates the settings and the school, picks the items, drives the
// page builders (individual timetables, contents pages, school reports), names and writes the
// files, reports progress and stops when asked. The pages' contents are worked out from the school
// on the calling (UI) thread, a little at a time between turns of the event loop; the finished
// documents, which hold copies of what they show, are then painted and written on a worker
// thread, so the window stays responsive and a Cancel is noticed before every page. The export
// dialog creates one generator per export for the open document's school and keeps it, and the
// school, alive until the awaited call has ended. It only reads the school.
//
//     PDFGenerator generator(school);
//     const QStringList paths = co_await generator.generatePDFs(config, progress, token);
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "kt01/export/pdf/pdf_export_config.h"
#include "kt01/export/pdf/pdf_style_manager.h"
#include "kt01/utils/cancellation_token.h"

namespace kt {

class KTObject;
class School;

// Called after every item with (items done, items in all).
using PDFProgressCallback = std::function<void(int done, int total)>;

class PDFGenerator {
public:
    // A sanitised file-name part is cut to this many UTF-16 code units.
    static constexpr int kMaxNameLength = 120;
    // A written file above this size (in KB) is noted in the log.
    static constexpr qint64 kLargeFileKb = 5120;

    // Keeps the school by reference; it must outlive the generator and its calls.
    explicit PDFGenerator(const School& school, LogoStore logos = LogoStore::applicationStore());

    // Individual timetables of config.exportType (one file per item, or one combined file when
    // config.combinePdfs is set) or one school report, by config.reportType. Returns the paths
    // written, in order; after a cancellation, the files finished before it (a combined file or
    // a report is written only when complete). Progress counts the items whose pages are painted
    // (a report's pages). Raises PDFGenerationException: the validation's, a page builder's
    // unchanged, any other error wrapped as "An unexpected error occurred during PDF generation:
    // <error>".
    QCoro::Task<QStringList> generatePDFs(
        PDFExportConfig config, PDFProgressCallback onProgress, std::optional<CancellationToken> token = {});
    // Every item of every given type, in the order of the list, in one file named
    // "<school>_Timetables.pdf"; returns its path. Errors reach the caller as raised.
    QCoro::Task<QStringList> generateCombinedPDF(std::vector<ExportType> types, PDFExportConfig config,
        PDFProgressCallback onProgress, std::optional<CancellationToken> token = {});

    // The warnings of the calls since the last take, in the words of their labels, each once:
    // every item whose title no installed font can show whole (its missing characters print as
    // empty boxes). Taking them empties the list.
    QStringList takeWarnings() { return std::exchange(m_warnings, {}); }

    // Checks a given save location: not blank, created when missing, writable (a probe file is
    // written and removed). Raises PDFGenerationException of the category configuration.
    static void validateConfig(const PDFExportConfig& config);
    // Checks that the school has a time grid with a slot (a school without a name is printed under
    // the labels' untitled name). Raises PDFGenerationException of the category data.
    static void validateData(const School& school);
    // The items of a type in the school's order; student groups course by course.
    static std::vector<const KTObject*> itemsForExport(const School& school, ExportType type);
    // The contents row of an item: its description unless blank, else its name.
    static QString itemLabel(const KTObject& item);
    // The item's name unless empty, else its text form.
    static QString itemName(const KTObject& item);
    // The part of an item's own file name after its kind: its name made safe, else (a blank
    // name, or one of nothing but characters a file name cannot keep) its id ("Room_21.pdf").
    static QString fileStem(const KTObject& item);
    // One safe file-name part: control characters dropped, < > : " / \ | ? * made "_", each run
    // of white space one "_", trimmed and cut to kMaxNameLength.
    static QString sanitizeFilename(const QString& name);
    // The application documents folder, else a new temporary folder "pdf_export…".
    static QString defaultSaveLocation();

private:
    class Export;

    QCoro::Task<QStringList> individualTimetables(
        Export& run, PDFProgressCallback onProgress, std::optional<CancellationToken> token);
    QCoro::Task<QStringList> combinedFile(Export& run, std::vector<const KTObject*> items, QString fileName,
        PDFProgressCallback onProgress, std::optional<CancellationToken> token);
    QCoro::Task<QStringList> schoolReport(
        Export& run, PDFProgressCallback onProgress, std::optional<CancellationToken> token);
    // The school's name on the pages and in the file names: the untitled name while it has none.
    QString schoolTitle(const PDFExportConfig& config) const;

    // Adds a warning for each item whose title the fonts cannot show.
    void noteUnprintableTitles(const std::vector<const KTObject*>& items, const PdfStrings& labels);

    const School& m_school;
    PDFStyleManager m_styles;
    QStringList m_warnings;
};

}  // namespace kt
