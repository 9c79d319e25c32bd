/*
 * Turns a school into PDF files: one per item, one combined file, or a school report. Settings and
 * time grid are checked first, then the pages are built on the calling thread, with turns given to
 * the event loop, and at last a worker thread paints and writes the finished documents. An Export
 * object, owned by the public call and passed by reference, carries the settings, the folder and
 * the names in use through the steps. Cancelling does not raise an error to the caller: the result
 * is the list of files written so far, which may be empty.
 */
#include "kt01/export/pdf/pdf_generator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "kt01/export/pdf/individual_timetable_generator.h"
#include "kt01/export/pdf/pdf_contents_pages.h"
#include "kt01/export/pdf/pdf_generation_exception.h"
#include "kt01/export/pdf/pdf_layout_calculator.h"
#include "kt01/export/pdf/school_report_generator.h"
#include "kt01/export/pdf/timetable_session_texts.h"
#include "kt01/export/printable_text.h"
#include "kt01/import_export/safe_file_name.h"
#include "kt01/objects/course.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/school_display_name.h"
#include "kt01/objects/stand_by.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/atomic_file.h"
#include "kt01/utils/event_loop_yield.h"
#include "kt01/utils/logging_system.h"
#include "kt01/utils/worker_task.h"

namespace kt {

namespace {

const QString kLogPrefix = QStringLiteral("PDF export: ");

void logInfo(const QString& message)
{
    LoggingSystem::logInfo(kLogPrefix + message);
}

// The word a file name gives an item's kind.
QString typeWord(ExportType type)
{
    switch (type) {
    case ExportType::studentGroups:
        return QStringLiteral("StudentGroup");
    case ExportType::professors:
        return QStringLiteral("Professor");
    case ExportType::rooms:
        return QStringLiteral("Room");
    case ExportType::standBy:
        return QStringLiteral("StandBy");
    case ExportType::meetings:
        return QStringLiteral("Meeting");
    }
    // Reached only by a value outside the enum; the switch has no default.
    return QStringLiteral("Item");
}

// The kind of the items the export prints: a report's rows, else the config's kind.
ExportType reportItemType(const PDFExportConfig& config)
{
    // A report prints a fixed kind of row whatever exportType says, so a professor report has its
    // professors' titles checked even when the config names rooms.
    switch (config.reportType) {
    case ReportType::schoolProfessorReport:
        return ExportType::professors;
    case ReportType::schoolStudentGroupReport:
        return ExportType::studentGroups;
    case ReportType::individualTimetables:
        break;
    }
    return config.exportType;
}

// Copies the typed pointers into a list of base class pointers, keeping their order; the objects
// still belong to the school.
template <typename Item>
std::vector<const KTObject*> objects(const std::vector<Item*>& list)
{
    return {list.begin(), list.end()};
}

// A call without a token counts as not cancelled.
bool isCancelled(const std::optional<CancellationToken>& token)
{
    return token && token->isCancelled();
}

// Runs one file operation; when it fails, `error` keeps the system's error number it left.
bool succeeded(const std::function<bool()>& operation, int& error)
{
    // A call that succeeds may leave an old errno in place, so it is cleared first; otherwise a
    // failure that sets no number would be reported with the reason of an earlier one.
    errno = 0;
    if (operation())
        return true;
    // Read at once, before building a message or another call can change errno.
    error = errno;
    return false;
}

// The system's reason of an error number, as the console reads it.
QString systemReason(int error)
{
    // Zero means the failed operation left no number, and strerror would then describe a success.
    // The text comes in the system's own encoding, hence fromLocal8Bit.
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("no reason given");
}

// Raises the configuration error unless the folder exists or can be made.
void makeFolder(const QString& location)
{
    int error = 0;
    // mkpath makes missing parent folders as well and also succeeds when the folder is already
    // there.
    if (!succeeded([&] { return QDir().mkpath(location); }, error)) {
        throw PDFGenerationException::configuration(
            QStringLiteral("Cannot create save location: ") + location + QStringLiteral(": ") + systemReason(error),
            std::make_exception_ptr(FileSystemException(systemReason(error), location, error)));
    }
}

// Writes a probe file of a name no one else uses and removes it again, whatever happens. The
// error names the system's reason: a full disk is not a folder without permission.
void probeWritable(const QString& location)
{
    // QTemporaryFile replaces the XXXXXX with characters that make the name unique in the folder,
    // so no existing file is touched.
    QTemporaryFile probe(
        QDir(location).filePath(QStringLiteral(".pdf_export_test_%1_XXXXXX").arg(QDateTime::currentMSecsSinceEpoch())));
    int error = 0;
    // The chain stops at the first step that fails, so error belongs to that step. The flush
    // matters: four bytes fit in the buffer, and a full disk may show only when they are handed to
    // the system.
    const bool written = succeeded([&] { return probe.open(); }, error)
        && succeeded([&] { return probe.write("test") == 4; }, error)
        && succeeded([&] { return probe.flush(); }, error);
    if (written) {
        probe.remove();
        return;
    }
    // Made before the probe is removed, while the file object still holds the state the failed
    // step left.
    const FileSystemException failure = fileFailure(probe, location, error);
    probe.remove();
    throw PDFGenerationException::configuration(
        QStringLiteral("Cannot write to the save location ") + location + QStringLiteral(": ") + failure.message(),
        std::make_exception_ptr(failure));
}

// A finished document and the path it is written to.
struct PendingPdf {
    // Shared and const: the worker thread reads the document, and no one changes it once it is
    // listed here.
    std::shared_ptr<const PdfDocument> document;
    QString path;
};

// Paints and writes the documents in order, each atomically, and returns the paths written. A
// cancellation is noticed before every page: the document being painted is then not written,
// those written before it stay. onPage is told (pages painted, pages in all) over all documents.
QStringList paintAndWrite(
    const std::vector<PendingPdf>& files, const std::optional<CancellationToken>& token, const WorkerProgress& progress)
{
    // The page count over all documents is summed beforehand, so progress runs through one range.
    // With files of 1 and 3 pages the total is 4, and the second file's first page is reported as
    // 1 + 1 = 2 of 4.
    int total = 0;
    for (const PendingPdf& file : files)
        total += file.document->pageCount();
    QStringList written;
    int before = 0;
    try {
        for (const PendingPdf& file : files) {
            if (isCancelled(token))
                break;
            const QString folder = QFileInfo(file.path).absolutePath();
            // Checked again for each file, because validateConfig does not look at the default
            // folder and a chosen one may have gone since it was checked.
            if (int error = 0; !succeeded([&] { return QDir().mkpath(folder); }, error))
                throw FileSystemException(
                    QStringLiteral("Cannot create directory: ") + systemReason(error), folder, error);
            // The observer runs before each page and once after the last. Throwing from it leaves
            // save() before anything is written, so even a cancellation after the last page drops
            // this file.
            file.document->save(file.path, [&](int painted, int) {
                if (token)
                    token->throwIfCancelled();
                // The call with 0 painted would only repeat the figure the previous file ended on.
                if (painted > 0)
                    progress.report(before + painted, total);
            });
            // A last look at the disk: a path enters the result only when a file is really there.
            if (!QFileInfo::exists(file.path))
                throw FileSystemException(QStringLiteral("Failed to write PDF file: ") + file.path, file.path);
            written << file.path;
            // Raised only after the file is done, since the observer adds its own page count to
            // it.
            before += file.document->pageCount();
        }
    } catch (const CancelledException&) {
        // The files written before the cancellation are the answer.
    }
    return written;
}

// Paints and writes the documents on a worker thread; onPages is told (pages painted, pages in
// all) on this thread.
QCoro::Task<QStringList> writeOffTheEventLoop(
    std::vector<PendingPdf> files, std::function<void(int, int)> onPages, std::optional<CancellationToken> token)
{
    // Taken before the list is moved into the worker's function, after which files must not be
    // read.
    const std::size_t count = files.size();
    QCoro::Task<QStringList> writing =
        runInWorker<QStringList>([files = std::move(files), token](
                                     const WorkerProgress& progress) { return paintAndWrite(files, token, progress); },
            std::move(onPages));
    const QStringList written = co_await std::move(writing);
    // Errors leave through the co_await above, so a shorter list here can only mean a
    // cancellation.
    if (static_cast<std::size_t>(written.size()) < count)
        logInfo(QStringLiteral("Cancelled after %1 of %2 files").arg(written.size()).arg(count));
    co_return written;
}

void logWritten(const QStringList& paths)
{
    for (const QString& path : paths) {
        // Whole kilobytes, rounded down: a file of 2047 bytes counts as 1. The size is read from
        // the disk, so the file must already be written.
        const qint64 kilobytes = QFileInfo(path).size() / 1024;
        if (kilobytes > PDFGenerator::kLargeFileKb)
            logInfo(QStringLiteral("Large PDF written (%1 KB): %2").arg(kilobytes).arg(path));
        logInfo(QStringLiteral("Saved ") + path);
    }
}

}  // namespace

// One call's settings and where its files go: the folder, chosen once on the first file, and the
// file names used, so two items of one name never overwrite each other.
class PDFGenerator::Export {
public:
    // Keeps its own copy of the settings, const for the whole call.
    explicit Export(PDFExportConfig config)
        : config(std::move(config))
    {
    }

    // The path of the next file of that name in the export's folder.
    QString pathFor(const QString& fileName) { return QDir(folder()).filePath(uniqueName(fileName)); }

    const PDFExportConfig config;

private:
    QString folder()
    {
        // The folder is settled on first use and then kept. defaultSaveLocation() may make a new
        // temporary folder at each call, so asking again for every file would scatter one export
        // over several folders, and asking earlier could make a folder for an export that writes
        // nothing.
        if (!m_folder)
            m_folder = config.saveLocation ? *config.saveLocation : defaultSaveLocation();
        return *m_folder;
    }

    // "Name.pdf", then "Name (2).pdf", "Name (3).pdf" for later files of the same name.
    QString uniqueName(const QString& fileName)
    {
        // Cuts off ".pdf", so the name passed in must end with these four characters.
        const QString stem = fileName.chopped(4);
        QString name = fileName;
        // Counts up until a name is free in this export. A third "Room_A.pdf" finds that name and
        // "Room_A (2).pdf" taken and becomes "Room_A (3).pdf". Only names given out by this object
        // count; files already in the folder are not looked at.
        for (int copy = 2; m_used.contains(name); ++copy)
            name = stem + QStringLiteral(" (%1).pdf").arg(copy);
        m_used.insert(name);
        return name;
    }

    std::optional<QString> m_folder;
    QSet<QString> m_used;
};

PDFGenerator::PDFGenerator(const School& school, LogoStore logos)
    : m_school(school)
    , m_styles(std::move(logos))
{
}

// Checks run before any page is built, so unusable settings or an empty time grid end the call
// early. Errors leave here as PDFGenerationException: one that already is passes with its
// category, and anything else is wrapped as a generation error with the original as its cause.
QCoro::Task<QStringList> PDFGenerator::generatePDFs(
    PDFExportConfig config, PDFProgressCallback onProgress, std::optional<CancellationToken> token)
{
    logInfo(QStringLiteral("Starting: ") + config.toString());
    try {
        validateConfig(config);
        validateData(m_school);
        noteUnprintableTitles(itemsForExport(m_school, reportItemType(config)), config.labels);
        // Lives in this coroutine's frame. The steps below hold a reference to it across their
        // suspensions, so each must be awaited to its end before this call returns.
        Export run(config);
        if (config.reportType != ReportType::individualTimetables) {
            QCoro::Task<QStringList> report = schoolReport(run, std::move(onProgress), std::move(token));
            // Awaited inside the try block: if the task were handed back instead, its errors would
            // pass by the handlers below.
            co_return co_await std::move(report);
        }
        QCoro::Task<QStringList> timetables = individualTimetables(run, std::move(onProgress), std::move(token));
        co_return co_await std::move(timetables);
    } catch (const PDFGenerationException& error) {
        LoggingSystem::logWarning(kLogPrefix + error.toString());
        // A bare throw passes on the same exception, with its category and cause.
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        throw PDFGenerationException::generation(
            QStringLiteral("An unexpected error occurred during PDF generation: ") + errorText(error), error);
    }
}

QCoro::Task<QStringList> PDFGenerator::generateCombinedPDF(std::vector<ExportType> types, PDFExportConfig config,
    PDFProgressCallback onProgress, std::optional<CancellationToken> token)
{
    logInfo(QStringLiteral("Starting combined file: ") + config.toString());
    validateConfig(config);
    validateData(m_school);
    std::vector<const KTObject*> items;
    // Items follow the order of types and, within a type, the school's order; a type given twice
    // puts its items in twice.
    for (const ExportType type : types) {
        for (const KTObject* item : itemsForExport(m_school, type))
            items.push_back(item);
    }
    noteUnprintableTitles(items, config.labels);
    Export run(config);
    const QString fileName = sanitizeFilename(schoolTitle(config)) + QStringLiteral("_Timetables.pdf");
    QCoro::Task<QStringList> writing =
        combinedFile(run, std::move(items), fileName, std::move(onProgress), std::move(token));
    co_return co_await std::move(writing);
}

// Either hands all items to combinedFile() or builds one document per item. In the second case all
// documents are finished before the first is written, so a cancellation while building leaves no
// file behind.
QCoro::Task<QStringList> PDFGenerator::individualTimetables(
    Export& run, PDFProgressCallback onProgress, std::optional<CancellationToken> token)
{
    const std::vector<const KTObject*> items = itemsForExport(m_school, run.config.exportType);
    logInfo(QStringLiteral("%1 items of %2").arg(items.size()).arg(toString(run.config.exportType)));
    if (run.config.combinePdfs) {
        const QString fileName = sanitizeFilename(schoolTitle(run.config)) + QLatin1Char('_')
            + typeWord(run.config.exportType) + QStringLiteral("_Timetables.pdf");
        QCoro::Task<QStringList> writing = combinedFile(run, items, fileName, std::move(onProgress), std::move(token));
        co_return co_await std::move(writing);
    }
    // Every item is of the exported kind, so all file names start with its word. The pages are
    // worked out here, between turns of the event loop, and painted and written in a worker.
    const QString kind = typeWord(run.config.exportType);
    IndividualTimetableGenerator generator(m_school, m_styles);
    try {
        // Without a token a fresh one is passed, which nothing here ever cancels.
        QCoro::Task<> preparing = generator.prepare(token.value_or(CancellationToken()));
        co_await std::move(preparing);
    } catch (const CancelledException&) {
        co_return QStringList();
    }
    std::vector<PendingPdf> files;
    // An item whose page cannot be built ends the export, but the files of the items before it
    // are still written, as they would have been one by one.
    std::exception_ptr failure;
    PeriodicYield yield;
    for (const KTObject* item : items) {
        // Looked at on every turn, so a cancellation that arrives while the event loop runs below
        // is seen before the next item is built.
        if (isCancelled(token)) {
            logInfo(QStringLiteral("Cancelled before any file was written"));
            co_return QStringList();
        }
        try {
            // The braces evaluate from left to right: the document is built first, and an item
            // that fails takes no file name.
            files.push_back({std::make_shared<const PdfDocument>(generator.generateTimetable(*item, run.config)),
                run.pathFor(kind + QLatin1Char('_') + fileStem(*item) + QStringLiteral(".pdf"))});
        } catch (...) {
            failure = std::current_exception();
            break;
        }
        // Building runs on the caller's thread; giving up a turn now and then lets the interface
        // stay responsive.
        if (yield.due()) {
            QCoro::Task<> turn = yield();
            co_await std::move(turn);
        }
    }
    // A file holds one page, or more when the item's details go on: the items done are the files
    // whose pages are all painted.
    std::vector<int> fileEnds;
    // Running sums of the page counts: files of 1, 2 and 1 pages give 1, 3, 4.
    for (const PendingPdf& file : files)
        fileEnds.push_back((fileEnds.empty() ? 0 : fileEnds.back()) + file.document->pageCount());
    auto onPages = [onProgress, fileEnds](int painted, int) {
        if (onProgress) {
            // Counts the ends that are not above the pages painted. With ends 1, 3, 4, two pages
            // painted give 1 file done, and three give 2.
            const auto done = std::upper_bound(fileEnds.begin(), fileEnds.end(), painted) - fileEnds.begin();
            onProgress(static_cast<int>(done), static_cast<int>(fileEnds.size()));
        }
    };
    QCoro::Task<QStringList> writing = writeOffTheEventLoop(std::move(files), std::move(onPages), token);
    const QStringList paths = co_await std::move(writing);
    logWritten(paths);
    // Held back until now so that the files before the failed item are on disk and logged. The
    // caller then gets the error instead of the paths.
    if (failure)
        std::rethrow_exception(failure);
    co_return paths;
}

// Builds a single document from all items. Unlike separate files, an item that fails here is
// skipped and the rest go on, while a cancellation at any point before the write leaves no file.
QCoro::Task<QStringList> PDFGenerator::combinedFile(Export& run, std::vector<const KTObject*> items, QString fileName,
    PDFProgressCallback onProgress, std::optional<CancellationToken> token)
{
    // The fonts must be ready before themeData() is read for the document.
    m_styles.initFonts();
    const QString title = schoolTitle(run.config);
    auto document = std::make_shared<PdfDocument>(m_styles.themeData(), title);
    // Shared with the contents pages, which are added before any timetable has a page number. The
    // loop below fills the numbers in; this works because pages are painted only when the document
    // is written. Entry i belongs to items[i], so both lists must keep the same order and length.
    auto entries = std::make_shared<std::vector<ContentsEntry>>();
    for (const KTObject* item : items)
        entries->push_back({itemLabel(*item), std::nullopt});
    int contentsPages = 0;
    if (run.config.includeTableOfContents) {
        const PageFormat format = PDFLayoutCalculator::getPageFormat(run.config.pageSize, run.config.orientation);
        contentsPages = PDFContentsPages::addPages(*document, format, title, entries, m_styles, run.config.labels);
    }
    IndividualTimetableGenerator generator(m_school, m_styles);
    try {
        QCoro::Task<> preparing = generator.prepare(token.value_or(CancellationToken()));
        co_await std::move(preparing);
    } catch (const CancelledException&) {
        co_return QStringList();
    }
    PeriodicYield yield;
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (isCancelled(token)) {
            logInfo(
                QStringLiteral("Cancelled after %1 of %2 timetables: nothing written").arg(index).arg(items.size()));
            co_return QStringList();
        }
        // The count before adding gives the item's first page, contents pages included: after 2
        // contents pages the first timetable starts on page 3.
        const int pagesBefore = document->pageCount();
        const bool added = LoggingSystem::guarded(
            kLogPrefix + QStringLiteral("Skipped the timetable of ") + itemName(*items[index]) + QStringLiteral(": "),
            [&] { generator.addTimetablePage(*document, *items[index], run.config); }, true);
        // Only a page that was really added gets a number in the contents: the first of the
        // item's pages (its details may go on over more).
        if (added && document->pageCount() > pagesBefore)
            (*entries)[index].page = pagesBefore + 1;
        if (yield.due()) {
            QCoro::Task<> turn = yield();
            co_await std::move(turn);
        }
    }
    // Progress counts the items whose pages are painted; the contents pages come first.
    const int itemCount = static_cast<int>(items.size());
    // Pages stand in for items here, and the clamp keeps the figure within range, since contents
    // pages come first and an item may take several pages. With 2 contents pages and 5 items, 1
    // page painted gives 0 and 4 give 2.
    auto onPages = [onProgress, contentsPages, itemCount](int painted, int) {
        if (onProgress)
            onProgress(std::clamp(painted - contentsPages, 0, itemCount), itemCount);
    };
    // The document is moved away, so every page and every contents number must be in place by now.
    QCoro::Task<QStringList> writing =
        writeOffTheEventLoop({{std::move(document), run.pathFor(fileName)}}, std::move(onPages), token);
    const QStringList paths = co_await std::move(writing);
    logWritten(paths);
    co_return paths;
}

// Builds one document with the whole report and writes it as one file. Expects a report type other
// than individualTimetables; whatever is not the professor report is treated as the student group
// report.
QCoro::Task<QStringList> PDFGenerator::schoolReport(
    Export& run, PDFProgressCallback onProgress, std::optional<CancellationToken> token)
{
    const bool teachers = run.config.reportType == ReportType::schoolProfessorReport;
    SchoolReportGenerator generator(m_school, m_styles);
    std::shared_ptr<const PdfDocument> document;
    try {
        QCoro::Task<PdfDocument> building =
            generator.buildReport(run.config, teachers, token.value_or(CancellationToken()));
        document = std::make_shared<const PdfDocument>(co_await std::move(building));
    } catch (const CancelledException&) {
        logInfo(QStringLiteral("Report cancelled: nothing written"));
        co_return QStringList();
    }
    const QString kind = teachers ? QStringLiteral("Professor") : QStringLiteral("StudentGroup");
    const QString path = run.pathFor(
        sanitizeFilename(schoolTitle(run.config)) + QLatin1Char('_') + kind + QStringLiteral("_Report.pdf"));
    // onProgress goes through unchanged, so a report's progress counts pages, not items.
    QCoro::Task<QStringList> writing =
        writeOffTheEventLoop({{std::move(document), path}}, std::move(onProgress), token);
    const QStringList paths = co_await std::move(writing);
    logWritten(paths);
    co_return paths;
}

// Gathers a warning for each title the fonts cannot show, without stopping the export. The text
// tested is the printable form of the title. Items that share a title give the same warning text,
// which is kept once.
void PDFGenerator::noteUnprintableTitles(const std::vector<const KTObject*>& items, const PdfStrings& labels)
{
    // canShow() below asks about the fonts, so they are loaded first.
    m_styles.initFonts();
    for (const KTObject* item : items) {
        const QString title = printableText(TimetableSessionTexts::itemTitle(item));
        const QString warning = labels.missingGlyphs.arg(title);
        if (!m_styles.canShow(title) && !m_warnings.contains(warning))
            m_warnings << warning;
    }
}

void PDFGenerator::validateConfig(const PDFExportConfig& config)
{
    // No location means the default folder, which is chosen only when the first file needs a path.
    if (!config.saveLocation)
        return;
    const QString& location = *config.saveLocation;
    // Caught before makeFolder(), so a blank setting gets its own message and not a system error.
    if (location.trimmed().isEmpty())
        throw PDFGenerationException::configuration(QStringLiteral("Save location cannot be empty"));
    try {
        // The order matters: the probe file needs the folder to exist.
        makeFolder(location);
        probeWritable(location);
    } catch (const PDFGenerationException&) {
        // Errors from the two checks already name the reason; without this handler the next one
        // would bury them under a general message.
        throw;
    } catch (...) {
        throw PDFGenerationException::configuration(
            QStringLiteral("Failed to validate save location: ") + location, std::current_exception());
    }
}

QString PDFGenerator::schoolTitle(const PDFExportConfig& config) const
{
    return schoolDisplayName(m_school, config.labels.untitledSchool);
}

void PDFGenerator::validateData(const School& school)
{
    // A school without a name is exported under the title the tree shows for it: a new school is
    // printed before anyone thinks of naming it.
    try {
        // The getters stand inside the try block so that whatever they raise also reaches the
        // caller as a data error.
        const TimeCollection* collection = school.getTimeCollection();
        if (!collection) {
            throw PDFGenerationException::data(
                QStringLiteral("TimeCollection is missing. A valid time grid is required for PDF generation."));
        }
        if (collection->getDays() <= 0) {
            throw PDFGenerationException::data(
                QStringLiteral("TimeCollection has no days defined. At least one day is required."));
        }
        bool hasSlot = false;
        // Stops at the first day with a slot. Days without slots are accepted as long as one has
        // some: 0, 0, 6 passes, 0, 0, 0 does not.
        for (int day = 0; day < collection->getDays() && !hasSlot; ++day)
            hasSlot = collection->getNumSlots(day) > 0;
        if (!hasSlot) {
            throw PDFGenerationException::data(
                QStringLiteral("TimeCollection has no time slots defined. At least one time slot is required."));
        }
    } catch (const PDFGenerationException&) {
        throw;
    } catch (...) {
        throw PDFGenerationException::data(
            QStringLiteral("TimeCollection is invalid or incomplete"), std::current_exception());
    }
}

std::vector<const KTObject*> PDFGenerator::itemsForExport(const School& school, ExportType type)
{
    switch (type) {
    case ExportType::studentGroups:
        return objects(school.studentGroups());
    case ExportType::professors:
        return objects(school.professors());
    case ExportType::rooms:
        return objects(school.rooms());
    case ExportType::standBy:
        return objects(school.standBys());
    case ExportType::meetings:
        return objects(school.meetings());
    }
    // A value outside the enum gives an empty list, so nothing is exported for it.
    return {};
}

QString PDFGenerator::itemLabel(const KTObject& item)
{
    // A description of nothing but spaces counts as absent. One that is used is returned as it
    // stands, not trimmed.
    if (const QString description = item.getDescription(); !description.trimmed().isEmpty())
        return description;
    return itemName(item);
}

QString PDFGenerator::itemName(const KTObject& item)
{
    // An item without a name falls back on its text form, so log lines and contents entries still
    // have something to call it.
    if (const QString name = item.getName(); !name.isEmpty())
        return name;
    return item.toString();
}

QString PDFGenerator::fileStem(const KTObject& item)
{
    const QString stem = sanitizeFilename(item.getName());
    const bool saysSomething = std::any_of(stem.begin(), stem.end(), [](QChar c) { return c != QLatin1Char('_'); });
    return saysSomething ? stem : QString::number(item.id);
}

// Replaces or drops characters one by one. "A  B/C" gives "A_B_C": the two spaces become one
// underscore and the slash another. Reserved characters are not merged, so "a//b" gives "a__b".
QString PDFGenerator::sanitizeFilename(const QString& name)
{
    static const QString kReserved = QStringLiteral("<>:\"/\\|?*");
    QString result;
    bool inSpace = false;
    for (const QChar c : name) {
        // Tabs and line breaks are control characters too, but they go on to the space rule. The
        // others are dropped, as are the marks that change the writing direction and would make a
        // file name read differently from its real order.
        if ((c.category() == QChar::Other_Control && !c.isSpace()) || isBidiControl(c))
            continue;
        if (c.isSpace()) {
            if (!inSpace)
                result += QLatin1Char('_');
            // Set on each space and cleared by the next kept character, so a run of spaces adds a
            // single underscore. A dropped character leaves it alone and does not split the run.
            inSpace = true;
            continue;
        }
        inSpace = false;
        result += kReserved.contains(c) ? QChar(QLatin1Char('_')) : c;
    }
    result = result.trimmed();
    if (result.size() > kMaxNameLength)
        result.truncate(result.at(kMaxNameLength - 1).isHighSurrogate() ? kMaxNameLength - 1 : kMaxNameLength);
    return result;
}

QString PDFGenerator::defaultSaveLocation()
{
    // Qt gives an empty path when it cannot determine the documents folder; only then is a
    // temporary one made.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        return documents;
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("pdf_export")));
    if (!folder.isValid())
        throw FileSystemException(QStringLiteral("Cannot create a temporary folder"), QDir::tempPath());
    // The folder would otherwise be deleted with this local object on return, before any file is
    // written to it.
    folder.setAutoRemove(false);
    return folder.path();
}

}  // namespace kt
