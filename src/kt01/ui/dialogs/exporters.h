// The three exports as the export dialog runs them (PDF files, the web bundle, the workbook), behind
// one interface so that tests hand the dialog fakes that record the calls, report progress and wait
// for Cancel. `SchoolExporters` runs the real ones over one school.
//
// Ownership: the dialog shares the exporters with every run it starts, so a run still going when
// the dialog is closed keeps them alive; the school belongs to the caller and outlives both.
#pragma once

#include <functional>
#include <set>
#include <vector>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "kt01/export/excel/excel_strings.h"
#include "kt01/export/export_models.h"
#include "kt01/export/pdf/pdf_export_config.h"
#include "kt01/export/pdf/pdf_generator.h"
#include "kt01/utils/cancellation_token.h"

namespace kt {

class School;

class Exporters {
public:
    // (done, total) after every PDF item or workbook sheet.
    using Progress = std::function<void(int done, int total)>;
    using BundleProgress = std::function<void(const ExportProgress&)>;

    virtual ~Exporters() = default;

    // As PDFGenerator::generatePDFs and PDFGenerator::generateCombinedPDF: the paths written, in
    // order (after a cancellation, those finished before it).
    virtual QCoro::Task<QStringList> generatePDFs(
        PDFExportConfig config, Progress progress, CancellationToken token) = 0;
    virtual QCoro::Task<QStringList> generateCombinedPDF(
        std::vector<ExportType> types, PDFExportConfig config, Progress progress, CancellationToken token) = 0;
    // As PDFGenerator::takeWarnings: what the PDF runs since the last take have to tell besides
    // their files.
    virtual QStringList takePdfWarnings() { return {}; }
    // As ExportOrchestrator::exportBundle; `progress` sees every event before the result arrives.
    virtual QCoro::Task<ExportResult> exportBundle(
        ExportConfig config, BundleProgress progress, CancellationToken token) = 0;
    // As ExcelExportService::exportWorkbook: the written path, or CancelledException.
    virtual QCoro::Task<QString> exportWorkbook(
        std::set<ExportType> types, QString path, ExcelStrings strings, Progress progress, CancellationToken token) = 0;
};

class SchoolExporters : public Exporters {
public:
    explicit SchoolExporters(const School& school);

    QCoro::Task<QStringList> generatePDFs(PDFExportConfig config, Progress progress, CancellationToken token) override;
    QCoro::Task<QStringList> generateCombinedPDF(
        std::vector<ExportType> types, PDFExportConfig config, Progress progress, CancellationToken token) override;
    QStringList takePdfWarnings() override { return m_pdf.takeWarnings(); }
    QCoro::Task<ExportResult> exportBundle(
        ExportConfig config, BundleProgress progress, CancellationToken token) override;
    QCoro::Task<QString> exportWorkbook(std::set<ExportType> types, QString path, ExcelStrings strings,
        Progress progress, CancellationToken token) override;

private:
    const School& m_school;
    // One generator for every PDF run of the dialog, so its fonts are loaded once.
    PDFGenerator m_pdf;
};

}  // namespace kt
