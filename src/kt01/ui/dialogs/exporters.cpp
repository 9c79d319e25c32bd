/*
 * Runs the exports of the dialog for one school: each method forwards its arguments to the class
 * that does the work and awaits the task it returns. The PDF methods share the generator held as a
 * member, while the bundle and workbook methods create their service as a local. Such a local
 * lives in the coroutine frame, so it stays alive until the awaited export ends.
 */
#include "kt01/ui/dialogs/exporters.h"

#include "kt01/export/excel/excel_export_service.h"
#include "kt01/export/web/export_orchestrator.h"

namespace kt {

SchoolExporters::SchoolExporters(const School& school)
    : m_school(school)
    , m_pdf(school)
{
}

QCoro::Task<QStringList> SchoolExporters::generatePDFs(
    PDFExportConfig config, Progress progress, CancellationToken token)
{
    QCoro::Task<QStringList> running = m_pdf.generatePDFs(std::move(config), std::move(progress), token);
    co_return co_await std::move(running);
}

QCoro::Task<QStringList> SchoolExporters::generateCombinedPDF(
    std::vector<ExportType> types, PDFExportConfig config, Progress progress, CancellationToken token)
{
    QCoro::Task<QStringList> running =
        m_pdf.generateCombinedPDF(std::move(types), std::move(config), std::move(progress), token);
    co_return co_await std::move(running);
}

QCoro::Task<ExportResult> SchoolExporters::exportBundle(
    ExportConfig config, BundleProgress progress, CancellationToken token)
{
    ExportOrchestrator orchestrator;
    // Connected before the export is started, since events emitted earlier would reach nobody.
    // With the orchestrator as context too, the connection ends with it.
    QObject::connect(&orchestrator, &ExportOrchestrator::progress, &orchestrator, std::move(progress));
    QCoro::Task<ExportResult> running = orchestrator.exportBundle(std::move(config), m_school, token);
    co_return co_await std::move(running);
}

QCoro::Task<QString> SchoolExporters::exportWorkbook(
    std::set<ExportType> types, QString path, ExcelStrings strings, Progress progress, CancellationToken token)
{
    ExcelExportService service;
    QCoro::Task<QString> running = service.exportWorkbook(
        m_school, std::move(types), std::move(path), std::move(strings), std::move(progress), token);
    co_return co_await std::move(running);
}

}  // namespace kt
