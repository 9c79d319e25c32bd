// Writes the timetables of a school into one spreadsheet workbook (".xlsx"): first a poster of
// all student groups and one of all teachers, then one sheet per exported item of the selected
// kinds, each sheet closed by a credit line. The items and their timetables come from the same
// item list and extractors as the web timetable bundle, so a sheet shows the sessions of the
// item's web timetable. The school is only read.
//
// The export dialog creates one service per export and awaits it:
//
//     ExcelExportService service;
//     QCoro::Task<QString> run = service.exportWorkbook(school, types, path, strings, onProgress, token);
//     const QString written = co_await std::move(run);
//
// The items, their timetables and the posters are read from the school on the calling (UI) thread,
// a little at a time between turns of the event loop; the sheets are then built, encoded and
// written on a worker thread, which reports each sheet done. The workbook is written atomically: a
// failed write leaves no partial file and keeps an earlier one; a cancelled export (checked between
// sheets and before the writing) raises CancelledException and writes nothing.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/export/excel/excel_strings.h"
#include "kt01/export/export_models.h"
#include "kt01/utils/cancellation_token.h"

namespace kt {

class School;
class WorkerProgress;
class XlsxWorkbook;

class ExcelExportService {
public:
    // (done, total); called once after each sheet is filled, done running 1 … total, where total
    // is the number of items + 2; on the calling thread.
    using ProgressCallback = std::function<void(int done, int total)>;

    // The text of the line under every sheet's content.
    static constexpr const char* kCreditText = "by Kestrune Timetable";

    // Builds the workbook, creates the output path's folder with its missing parents, writes the
    // workbook to the path unchanged (the caller adds ".xlsx") and returns the path. Raises what
    // the extraction, the sheets, the folder or the writing raise (FileSystemException for the
    // file system), CancelledException when the token is cancelled. The school must outlive the
    // run; progress runs on the calling thread.
    QCoro::Task<QString> exportWorkbook(const School& school, std::set<ExportType> selectedTypes, QString outputPath,
        ExcelStrings strings, ProgressCallback progress = {}, CancellationToken token = CancellationToken());

    // The workbook without writing it; the same steps and progress as exportWorkbook.
    QCoro::Task<XlsxWorkbook> buildWorkbook(const School& school, std::set<ExportType> selectedTypes,
        ExcelStrings strings, ProgressCallback progress = {}, CancellationToken token = CancellationToken());

private:
    struct Extracted;

    // Reads what the sheets show from the school, yielding to the event loop now and then.
    static QCoro::Task<std::shared_ptr<const Extracted>> extract(
        const School& school, std::set<ExportType> selectedTypes, ExcelStrings strings, CancellationToken token);
    // Builds the sheets from what was read, reporting each sheet done; reads no model object.
    static XlsxWorkbook assemble(
        const Extracted& extracted, const WorkerProgress& progress, const CancellationToken& token);
    // One item per object of the selected kinds, in the fixed kind order (stand-by adds none).
    static std::vector<ExportItem> _createItems(const School& school, const std::set<ExportType>& selectedTypes);
};

}  // namespace kt
