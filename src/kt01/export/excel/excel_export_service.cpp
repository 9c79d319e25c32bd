#include "kt01/export/excel/excel_export_service.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "kt01/environment/document_file.h"
#include "kt01/export/excel/excel_format_utils.h"
#include "kt01/export/excel/individual_sheet_builder.h"
#include "kt01/export/excel/poster_sheet_builder.h"
#include "kt01/export/excel/sheet_styles.h"
#include "kt01/export/extractors/timecollection_extractor.h"
#include "kt01/export/extractors/timetable_extractor.h"
#include "kt01/import_export/xlsx/xlsx_writer.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/event_loop_yield.h"
#include "kt01/utils/worker_task.h"

namespace kt {

namespace {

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
    for (XlsxSheet* sheet : sheets)
        sheet->setCell(
            sheet->lastRow() + 2, 0, QString::fromLatin1(ExcelExportService::kCreditText), sheet_styles::credit());
}

void createFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw FileSystemException(QStringLiteral("Cannot create the folder of the workbook"), folder);
}

}  // namespace

QCoro::Task<QString> ExcelExportService::exportWorkbook(const School& school, std::set<ExportType> selectedTypes,
    QString outputPath, ExcelStrings strings, ProgressCallback progress, CancellationToken token)
{
    QCoro::Task<XlsxWorkbook> building =
        buildWorkbook(school, std::move(selectedTypes), std::move(strings), std::move(progress), token);
    auto workbook = std::make_shared<XlsxWorkbook>(co_await std::move(building));
    token.throwIfCancelled();
    QCoro::Task<bool> writing = runInWorker<bool>([workbook, outputPath] {
        const QByteArray bytes = workbook->encode();
        createFolderOf(outputPath);
        DocumentFile::writeAtomically(outputPath, bytes);
        return true;
    });
    co_await std::move(writing);
    co_return outputPath;
}

QCoro::Task<XlsxWorkbook> ExcelExportService::buildWorkbook(const School& school, std::set<ExportType> selectedTypes,
    ExcelStrings strings, ProgressCallback progress, CancellationToken token)
{
    const std::vector<ExportItem> items = _createItems(school, selectedTypes);
    QHash<QString, TimeCollectionData> grids;
    for (TimeCollectionData& grid : TimeCollectionExtractor().extractTimeCollections(items))
        grids.insert(grid.id, std::move(grid));
    const TimetableExtractor extractor;
    QCoro::Task<std::vector<TimetableData>> extracting = extractor.extractTimetables(items, token);
    const std::vector<TimetableData> timetables = co_await std::move(extracting);

    XlsxWorkbook workbook;
    QSet<QString> usedNames;
    std::vector<XlsxSheet*> sheets;
    // One step per sheet, in workbook order: the two posters, then the items.
    std::vector<std::function<void(XlsxSheet&)>> steps;
    std::vector<QString> names{strings.studentPosterTitle, strings.teacherPosterTitle};
    steps.emplace_back([&](XlsxSheet& sheet) {
        buildPosterSheet(
            sheet, objects(school.studentGroups()), [](const KTObject& group) { return group.getDescription(); },
            strings.studentGroupsLabel, strings, false);
    });
    steps.emplace_back([&](XlsxSheet& sheet) {
        buildPosterSheet(
            sheet, objects(school.professors()), [](const KTObject& professor) { return professor.getName(); },
            strings.professorsLabel, strings, true);
    });
    for (std::size_t i = 0; i < items.size(); ++i) {
        names.push_back(items[i].name);
        steps.emplace_back([&, i](XlsxSheet& sheet) {
            buildIndividualSheet(sheet, timetables[i], gridsOf(timetables[i], grids), strings);
        });
    }
    const int total = static_cast<int>(steps.size());
    PeriodicYield yield;
    for (int done = 0; done < total; ++done) {
        token.throwIfCancelled();
        sheets.push_back(&workbook.addSheet(sanitizeSheetName(names[static_cast<std::size_t>(done)], usedNames)));
        steps[static_cast<std::size_t>(done)](*sheets.back());
        if (progress)
            progress(done + 1, total);
        if (yield.due()) {
            QCoro::Task<> turn = yield();
            co_await std::move(turn);
        }
    }
    token.throwIfCancelled();
    addCredits(sheets);
    co_return workbook;
}

std::vector<ExportItem> ExcelExportService::_createItems(
    const School& school, const std::set<ExportType>& selectedTypes)
{
    return createExportItems(school, selectedTypes);
}

}  // namespace kt
