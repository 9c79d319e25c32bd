/*
 * Runs a web export from configuration to finished folder as one coroutine. The templates are
 * copied into a work folder, the school's data is extracted on the event loop, the logo is copied,
 * the manifest is built and everything is validated before a worker writes the data files and the
 * folder is renamed into place. Cancellation and standard exceptions end in an ExportResult, after
 * the work folder has been removed. Progress runs from 0 to 1 in fixed stages and reaches
 * listeners through queued events, so exportBundle() yields once before it returns.
 */
#include "kt01/export/web/export_orchestrator.h"

#include <QMetaObject>

#include "kt01/export/timetable_item.h"
#include "kt01/export/web/bundle_folder.h"
#include "kt01/objects/course.h"
#include "kt01/objects/school.h"
#include "kt01/objects/school_display_name.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/clock.h"
#include "kt01/utils/event_loop_yield.h"
#include "kt01/utils/worker_task.h"

namespace kt {

namespace {

// Keeps the message short; validationMessage() gives only the number of the problems beyond these.
constexpr int kShownProblems = 3;

ExportResult failure(const QString& message)
{
    return ExportResult{false, std::nullopt, message, 0};
}

// With five problems the text starts with "Export validation failed (5 errors):", lists the first
// three messages on a line each and ends with "... and 2 more errors".
QString validationMessage(const std::vector<ExportError>& problems)
{
    const int count = static_cast<int>(problems.size());
    QStringList shown;
    for (int i = 0; i < std::min(count, kShownProblems); ++i)
        shown << problems[static_cast<std::size_t>(i)].message();
    QString message =
        QStringLiteral("Export validation failed (%1 errors):\n").arg(count) + shown.join(QLatin1Char('\n'));
    if (count > kShownProblems)
        message += QStringLiteral("\n... and %1 more errors").arg(count - kShownProblems);
    return message;
}

// Only a student group can have a course here; a missing course and one with an empty name both
// give none.
std::optional<QString> courseOf(const ExportItem& item)
{
    const auto* group =
        item.type == ExportType::studentGroups ? dynamic_cast<const StudentGroup*>(item.source) : nullptr;
    const Course* course = group ? group->getCourse() : nullptr;
    return course && !course->name().isEmpty() ? std::optional<QString>(course->name()) : std::nullopt;
}

// File paths are derived from the ids: an item with id "7" is listed under "timetables/tt_7.json".
// They are relative to the bundle's folder, so the bundle can be moved as a whole.
ManifestData buildManifest(const School& school, const std::vector<ExportItem>& items,
    const std::vector<TimeCollectionData>& collections, std::optional<QString> logoFile, const ExportConfig& config)
{
    ManifestData manifest{QStringLiteral("1.0"), Clock::current().now().toIso(),
        schoolDisplayName(school, config.untitledSchool), SchoolBranding{std::move(logoFile)}, {}, {}, config.labels};
    for (const ExportItem& item : items)
        manifest.items.push_back({item.id, item.name, exportTypeText(item.type),
            QStringLiteral("timetables/tt_") + item.id + QStringLiteral(".json"), courseOf(item)});
    for (const TimeCollectionData& collection : collections)
        manifest.timeCollectionFiles << QStringLiteral("timecollections/tc_") + collection.id + QStringLiteral(".json");
    return manifest;
}

}  // namespace

// What one run gathers. extract() fills the three lists, while the manifest stays empty until
// runExport() has copied the logo whose file name it records.
struct ExportOrchestrator::Extracted {
    std::vector<ExportItem> items;
    std::vector<TimeCollectionData> timeCollections;
    std::vector<TimetableData> timetables;
    ManifestData manifest;
};

ExportOrchestrator::ExportOrchestrator(TemplateCopier templates, LogoCopier logos, QObject* parent)
    : QObject(parent)
    , m_templateCopier(std::move(templates))
    , m_logoCopier(std::move(logos))
{
}

// runExport() turns cancellation and standard exceptions into results, so the closing event is
// sent after those runs as well as after a successful one.
QCoro::Task<ExportResult> ExportOrchestrator::exportBundle(
    ExportConfig config, const School& school, CancellationToken token)
{
    QCoro::Task<ExportResult> run = runExport(std::move(config), school, token);
    ExportResult result = co_await std::move(run);
    _emitClosed();
    // Lets the queued progress events reach the listeners before the caller sees the result.
    QCoro::Task<> turn = yieldToEventLoop();
    co_await std::move(turn);
    co_return result;
}

QCoro::Task<ExportResult> ExportOrchestrator::runExport(
    ExportConfig config, const School& school, CancellationToken token)
{
    // Declared outside the try block so that the handlers can remove the work folder; it is still
    // empty when the run ends before create() has returned.
    std::optional<BundleFolder> folder;
    try {
        _emitProgress(config.progressTexts.starting, 0.0);
        token.throwIfCancelled();
        folder = BundleFolder::create(config);
        _emitProgress(config.progressTexts.folderCreated, 0.1);
        QCoro::Task<> copying = m_templateCopier.copyTemplates(folder->workPath());
        co_await std::move(copying);
        token.throwIfCancelled();
        _emitProgress(config.progressTexts.templatesCopied, 0.2);
        QCoro::Task<Extracted> extracting = extract(school, config, token);
        auto shared = std::make_shared<Extracted>(co_await std::move(extracting));
        Extracted& extracted = *shared;
        _emitProgress(config.progressTexts.branding, 0.5);
        QCoro::Task<std::optional<QString>> logoCopy = m_logoCopier.copyLogo(folder->workPath(), school);
        std::optional<QString> logo = co_await std::move(logoCopy);
        extracted.manifest = buildManifest(school, extracted.items, extracted.timeCollections, std::move(logo), config);
        token.throwIfCancelled();
        _emitProgress(config.progressTexts.validating, 0.6);
        QCoro::Task<std::vector<ExportError>> validating =
            m_validator.validateAll(extracted.manifest, extracted.timeCollections, extracted.timetables);
        // Problems are returned and not thrown, so this result carries a message but no exception.
        // No data file has been written yet, and the target has not been touched.
        const std::vector<ExportError> problems = co_await std::move(validating);
        if (!problems.empty()) {
            folder->cleanup();
            co_return failure(validationMessage(problems));
        }
        _emitProgress(config.progressTexts.writing, 0.7);
        QCoro::Task<> writing =
            writeDataFiles(folder->workPath(), std::move(shared), config.progressTexts.writing, token);
        co_await std::move(writing);
        // The token is not checked after this point: once the bundle has its final name, a cancel
        // no longer turns the run into a cancelled one.
        folder->moveIntoPlace();
        const std::size_t count = extracted.items.size();
        // Names the items after all files are in place. With four items the fractions are 0.8,
        // 0.825, 0.85 and 0.875; with none the loop is skipped, so nothing is divided by zero.
        for (std::size_t i = 0; i < count; ++i)
            _emitProgress(
                config.progressTexts.exportedItem(extracted.items[i].name), 0.8 + 0.1 * double(i) / double(count));
        _emitProgress(config.progressTexts.completed, 1.0);
        co_return ExportResult{true, folder->targetPath(), std::nullopt, static_cast<int>(count)};
    } catch (const CancelledException&) {
        if (folder)
            folder->cleanup();
        _emitProgress(config.progressTexts.cancelled, 0.0);
        // Marked with its own flag and left without an exception, so a caller can tell a cancel
        // from a failure without reading the message.
        ExportResult cancelled = failure(QStringLiteral("Export cancelled"));
        cancelled.cancelled = true;
        co_return cancelled;
    } catch (const std::exception& error) {
        if (folder)
            folder->cleanup();
        _emitProgress(config.progressTexts.failed, 0.0);
        ExportResult failed = failure(QStringLiteral("Export failed: ") + errorText(error));
        // Keeps the original exception beside the text, so a caller can still examine its type.
        failed.error = std::current_exception();
        co_return failed;
    }
}

QCoro::Task<ExportOrchestrator::Extracted> ExportOrchestrator::extract(
    const School& school, const ExportConfig& config, const CancellationToken& token)
{
    Extracted extracted;
    extracted.items = createExportItems(school, config.selectedTypes);
    _emitProgress(config.progressTexts.extracting, 0.3);
    // One index serves both extractors, so a session list worked out for the time collections is
    // not built again for the timetables. It is a local of this coroutine and must outlive the
    // tasks that use it, which is why each is awaited before the return.
    ItemSessions sessions(&school);
    // Done ahead of the extractors so that the pass over all sessions gives the event loop its
    // turns and notices a cancel.
    QCoro::Task<> preparing = sessions.prepare(token);
    co_await std::move(preparing);
    extracted.timeCollections = m_timeCollectionExtractor.extractTimeCollections(extracted.items, &sessions);
    QCoro::Task<std::vector<TimetableData>> timetables =
        m_timetableExtractor.extractTimetables(extracted.items, token, &sessions);
    extracted.timetables = co_await std::move(timetables);
    co_return extracted;
}

QCoro::Task<> ExportOrchestrator::writeDataFiles(
    QString folder, std::shared_ptr<const Extracted> extracted, QString line, CancellationToken token)
{
    // The files are encoded and written on a worker, which sees a Cancel after every file.
    const int files = static_cast<int>(1 + extracted->timeCollections.size() + extracted->timetables.size());
    // The worker's function holds its own copies of the folder path, the token and the shared
    // pointer, so it does not depend on the caller's variables. The data is shared as const
    // because it is read on another thread.
    QCoro::Task<bool> writing = runInWorker<bool>(
        [folder, extracted, token, files](const WorkerProgress& progress) {
            int written = 0;
            // Runs after each file. The exception thrown on a cancel leaves the writer that called
            // it, so the remaining files are not written.
            const JsonGenerator::FileWritten step = [&] {
                token.throwIfCancelled();
                progress.report(++written, files);
            };
            JsonGenerator::writeManifest(folder, extracted->manifest);
            // The manifest is a single file and its writer takes no callback, so its step is
            // counted by hand; the other two writers call step themselves.
            step();
            JsonGenerator::writeTimeCollections(folder, extracted->timeCollections, step);
            JsonGenerator::writeTimetables(folder, extracted->timetables, step);
            // Maps the file count onto the stretch from 0.7 to 0.8. With 1 manifest, 2 time
            // collections and 10 timetables there are 13 files, and the thirteenth brings the
            // value to 0.8, where the item messages go on.
            return true;
        },
        [this, line](int done, int total) { _emitProgress(line, 0.7 + 0.1 * done / std::max(1, total)); });
    co_await std::move(writing);
}

// The event is copied into the queued call and sent later from the event loop of this object's
// thread, so a slow listener does not run in the middle of an export step.
void ExportOrchestrator::_emitProgress(const QString& message, double fraction)
{
    const ExportProgress event{message, std::clamp(fraction, 0.0, 1.0)};
    QMetaObject::invokeMethod(
        this, [this, event] { Q_EMIT progress(event); }, Qt::QueuedConnection);
}

// Goes through the same queue as the progress events, so listeners receive it after the last of
// them.
void ExportOrchestrator::_emitClosed()
{
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT progressClosed(); }, Qt::QueuedConnection);
}

}  // namespace kt
