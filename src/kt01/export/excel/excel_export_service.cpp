/*
 * Turns a school into a workbook in two stages that meet in one Extracted value. extract() fills
 * it on the calling thread, giving the event loop turns between its steps, and assemble() makes
 * the sheets from it inside runInWorker(). The worker holds only that shared, const value, so the
 * school is no longer read once extract() has finished. exportWorkbook() and buildWorkbook() share
 * both stages; only the first goes on to encode the result and write it to disk. The same
 * cancellation token is passed through both stages.
 */
#include "kt01/export/excel/excel_export_service.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

#include "kt01/environment/document_file.h"
#include "kt01/export/excel/excel_format_utils.h"
#include "kt01/export/excel/individual_sheet_builder.h"
#include "kt01/export/excel/poster_sheet_builder.h"
#include "kt01/export/excel/sheet_styles.h"
#include "kt01/export/extractors/timecollection_extractor.h"
#include "kt01/export/extractors/timetable_extractor.h"
#include "kt01/export/printable_text.h"
#include "kt01/export/timetable_item.h"
#include "kt01/import_export/xlsx/xlsx_writer.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/event_loop_yield.h"
#include "kt01/utils/worker_task.h"

namespace kt {

namespace {

// Copies the pointers into a list of the base type, since a vector of Professor pointers does not
// convert to one of KTObject pointers. The objects themselves are not copied or owned.
template <typename Item>
std::vector<const KTObject*> objects(const std::vector<Item*>& list)
{
    return {list.begin(), list.end()};
}

// The time grids an item's timetable names, in its order; ids without extracted data are skipped.
std::vector<TimeCollectionData> gridsOf(
    const TimetableData& timetable, const QHash<QString, TimeCollectionData>& extracted)
{
    std::vector<TimeCollectionData> grids;
    for (const QString& id : timetable.timeCollectionIds) {
        if (const auto found = extracted.constFind(id); found != extracted.constEnd())
            grids.push_back(*found);
    }
    return grids;
}

// One empty row between each sheet's content and its credit.
void addCredits(const std::vector<XlsxSheet*>& sheets)
{
    // With the last used row at 10, the credit goes to row 12 and row 11 stays empty.
    for (XlsxSheet* sheet : sheets)
        sheet->setCell(
            sheet->lastRow() + 2, 0, QString::fromLatin1(ExcelExportService::kCreditText), sheet_styles::credit());
}

// A turn of the event loop after a step of the reading that runs in one piece, so that the window
// is never held for two of them in a row.
QCoro::Task<> afterStep(CancellationToken token)
{
    // Checked before the turn, so a cancel that arrives during the turn is noticed at the next
    // check, not here.
    token.throwIfCancelled();
    QCoro::Task<> turn = yieldToEventLoop();
    co_await std::move(turn);
}

void createFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath() also succeeds when the folder already exists, so only a real failure throws.
    if (!QDir().mkpath(folder))
        throw FileSystemException(QStringLiteral("Cannot create the folder of the workbook"), folder);
}

}  // namespace

// What the sheets of one workbook are built from, read from the school on the UI thread: the
// items, their time grids and timetables, and both posters. Building the sheets from it reads no
// model object, so it runs on a worker.
struct ExcelExportService::Extracted {
    // timetables runs parallel to this list: assemble() pairs the two by index, so their order and
    // length must match.
    std::vector<ExportItem> items;
    QHash<QString, TimeCollectionData> grids;
    std::vector<TimetableData> timetables;
    // Optional because the posters are constructed only late in extract(); assemble() dereferences
    // both without a test, so they must be filled by then.
    std::optional<PosterData> students;
    std::optional<PosterData> teachers;
    ExcelStrings strings;
};

QCoro::Task<QString> ExcelExportService::exportWorkbook(const School& school, std::set<ExportType> selectedTypes,
    QString outputPath, ExcelStrings strings, ProgressCallback progress, CancellationToken token)
{
    QCoro::Task<std::shared_ptr<const Extracted>> extracting =
        extract(school, std::move(selectedTypes), std::move(strings), token);
    std::shared_ptr<const Extracted> extracted = co_await std::move(extracting);
    // The lambda captures the shared pointer, the path and the token by value, so the worker has
    // its own hold on them.
    QCoro::Task<bool> writing = runInWorker<bool>(
        [extracted, outputPath, token](const WorkerProgress& reporter) {
            const XlsxWorkbook workbook = assemble(*extracted, reporter, token);
            const QByteArray bytes = workbook.encode();
            // The last check before the disk is touched: a cancel seen here leaves neither a new
            // folder nor a file, and a later one no longer stops the export.
            token.throwIfCancelled();
            createFolderOf(outputPath);
            DocumentFile::writeAtomically(outputPath, bytes);
            return true;
        },
        std::move(progress));
    co_await std::move(writing);
    co_return outputPath;
}

QCoro::Task<XlsxWorkbook> ExcelExportService::buildWorkbook(const School& school, std::set<ExportType> selectedTypes,
    ExcelStrings strings, ProgressCallback progress, CancellationToken token)
{
    QCoro::Task<std::shared_ptr<const Extracted>> extracting =
        extract(school, std::move(selectedTypes), std::move(strings), token);
    std::shared_ptr<const Extracted> extracted = co_await std::move(extracting);
    // The workbook itself is handed back, neither encoded nor written.
    QCoro::Task<XlsxWorkbook> building = runInWorker<XlsxWorkbook>(
        [extracted, token](const WorkerProgress& reporter) { return assemble(*extracted, reporter, token); },
        std::move(progress));
    co_return co_await std::move(building);
}

QCoro::Task<std::shared_ptr<const ExcelExportService::Extracted>> ExcelExportService::extract(
    const School& school, std::set<ExportType> selectedTypes, ExcelStrings strings, CancellationToken token)
{
    auto extracted = std::make_shared<Extracted>();
    extracted->strings = std::move(strings);
    extracted->items = _createItems(school, selectedTypes);
    // One set of sessions serves the grid extractor, the timetable extractor and both posters, and
    // it is prepared before the first of them uses it.
    ItemSessions sessions(&school);
    QCoro::Task<> preparing = sessions.prepare(token);
    co_await std::move(preparing);
    QCoro::Task<> turn1 = afterStep(token);
    co_await std::move(turn1);
    for (TimeCollectionData& grid : TimeCollectionExtractor().extractTimeCollections(extracted->items, &sessions))
        extracted->grids.insert(grid.id, std::move(grid));
    // Grids are keyed by id, so a later grid with the same id replaces the earlier one.
    QCoro::Task<> turn2 = afterStep(token);
    co_await std::move(turn2);
    const TimetableExtractor extractor;
    QCoro::Task<std::vector<TimetableData>> extracting =
        extractor.extractTimetables(extracted->items, token, &sessions);
    extracted->timetables = co_await std::move(extracting);
    QCoro::Task<> turn3 = afterStep(token);
    co_await std::move(turn3);
    // Constructing a poster does not finish it: its rows are read in the loop at the end, which
    // must run before the worker calls write().
    extracted->students.emplace(
        objects(school.studentGroups()), [](const KTObject& group) { return group.getDescription(); },
        extracted->strings, false, sessions);
    QCoro::Task<> turn4 = afterStep(token);
    co_await std::move(turn4);
    extracted->teachers.emplace(
        objects(school.professors()), [](const KTObject& professor) { return professor.getName(); }, extracted->strings,
        true, sessions);
    QCoro::Task<> turn5 = afterStep(token);
    co_await std::move(turn5);
    PeriodicYield yield;
    // Reads all student rows, then all teacher rows. The token is checked before each further row,
    // but the event loop gets a turn only when one is due, which keeps the cost of yielding low.
    for (PosterData* poster : {&*extracted->students, &*extracted->teachers}) {
        while (poster->readRow()) {
            token.throwIfCancelled();
            if (yield.due()) {
                QCoro::Task<> turn = yield();
                co_await std::move(turn);
            }
        }
    }
    co_return extracted;
}

XlsxWorkbook ExcelExportService::assemble(
    const Extracted& extracted, const WorkerProgress& progress, const CancellationToken& token)
{
    const ExcelStrings& strings = extracted.strings;
    XlsxWorkbook workbook;
    // Shared by every call of sanitizeSheetName(), so a name can be checked against those already
    // taken in this workbook.
    QSet<QString> usedNames;
    // The pointers are used again for the credits after further sheets were added, so they depend
    // on the workbook keeping its sheets in place.
    std::vector<XlsxSheet*> sheets;
    // The two posters count as sheets too: 3 items give a total of 5.
    const int total = static_cast<int>(extracted.items.size()) + 2;
    const auto addSheet = [&](const QString& name) -> XlsxSheet& {
        // Every sheet starts with this check, so a cancel takes effect at the next sheet and not
        // in the middle of one.
        token.throwIfCancelled();
        sheets.push_back(&workbook.addSheet(sanitizeSheetName(printableText(name), usedNames)));
        // The workbook prints what the PDF pages and the web bundle print.
        sheets.back()->setTextFilter(printableText);
        return *sheets.back();
    };
    extracted.students->write(addSheet(strings.studentPosterTitle), strings.studentGroupsLabel);
    progress.report(1, total);
    extracted.teachers->write(addSheet(strings.teacherPosterTitle), strings.professorsLabel);
    progress.report(2, total);
    for (std::size_t i = 0; i < extracted.items.size(); ++i) {
        const TimetableData& timetable = extracted.timetables[i];
        buildIndividualSheet(
            addSheet(extracted.items[i].name), timetable, gridsOf(timetable, extracted.grids), strings);
        // Steps 1 and 2 were the posters, so the item at index 0 reports 3; with 3 items the last
        // one reports 5 of 5.
        progress.report(static_cast<int>(i) + 3, total);
    }
    // Catches a cancel made while the last sheet was being filled, which addSheet can no longer
    // see.
    token.throwIfCancelled();
    // Left until all sheets are filled, because the credit's row is computed from the last row of
    // the content.
    addCredits(sheets);
    return workbook;
}

std::vector<ExportItem> ExcelExportService::_createItems(
    const School& school, const std::set<ExportType>& selectedTypes)
{
    return createExportItems(school, selectedTypes);
}

}  // namespace kt
