#include "kt01/export/pdf/pdf_generator.h"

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
#include "kt01/objects/course.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/stand_by.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/event_loop_yield.h"
#include "kt01/utils/logging_system.h"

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
    return QStringLiteral("Item");
}

template <typename Item>
std::vector<const KTObject*> objects(const std::vector<Item*>& list)
{
    return {list.begin(), list.end()};
}

bool isCancelled(const std::optional<CancellationToken>& token)
{
    return token && token->isCancelled();
}

void report(const PDFProgressCallback& onProgress, std::size_t done, std::size_t total)
{
    if (onProgress)
        onProgress(static_cast<int>(done), static_cast<int>(total));
}

// Raises the configuration error unless the folder exists or can be made.
void makeFolder(const QString& location)
{
    if (!QDir().mkpath(location)) {
        throw PDFGenerationException::configuration(QStringLiteral("Cannot create save location: ") + location,
            std::make_exception_ptr(FileSystemException(QStringLiteral("Cannot create directory"), location)));
    }
}

// Writes a probe file of a name no one else uses and removes it again, whatever happens.
void probeWritable(const QString& location)
{
    QTemporaryFile probe(
        QDir(location).filePath(QStringLiteral(".pdf_export_test_%1_XXXXXX").arg(QDateTime::currentMSecsSinceEpoch())));
    const bool written = probe.open() && probe.write("test") == 4 && probe.flush();
    const QString error = probe.errorString();
    probe.remove();
    if (!written) {
        throw PDFGenerationException::configuration(QStringLiteral("Save location is not writable: ") + location,
            std::make_exception_ptr(FileSystemException(error, location)));
    }
}

}  // namespace

// One call's settings and what it has written: the folder, chosen once on the first save, and the
// file names used, so two items of one name never overwrite each other.
class PDFGenerator::Export {
public:
    explicit Export(PDFExportConfig config)
        : config(std::move(config))
    {
    }

    // Writes the document into the export's folder and returns the path.
    QString save(const PdfDocument& document, const QString& fileName)
    {
        const QString folder = this->folder();
        if (!QDir().mkpath(folder))
            throw FileSystemException(QStringLiteral("Cannot create directory"), folder);
        const QString path = QDir(folder).filePath(uniqueName(fileName));
        document.save(path);
        const QFileInfo written(path);
        if (!written.exists())
            throw FileSystemException(QStringLiteral("Failed to write PDF file: ") + path, path);
        if (written.size() / 1024 > kLargeFileKb)
            logInfo(QStringLiteral("Large PDF written (%1 KB): %2").arg(written.size() / 1024).arg(path));
        logInfo(QStringLiteral("Saved ") + path);
        return path;
    }

    const PDFExportConfig config;

private:
    QString folder()
    {
        if (!m_folder)
            m_folder = config.saveLocation ? *config.saveLocation : defaultSaveLocation();
        return *m_folder;
    }

    // "Name.pdf", then "Name (2).pdf", "Name (3).pdf" for later files of the same name.
    QString uniqueName(const QString& fileName)
    {
        const QString stem = fileName.chopped(4);
        QString name = fileName;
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

QCoro::Task<QStringList> PDFGenerator::generatePDFs(
    PDFExportConfig config, PDFProgressCallback onProgress, std::optional<CancellationToken> token)
{
    logInfo(QStringLiteral("Starting: ") + config.toString());
    try {
        validateConfig(config);
        validateData(m_school);
        Export run(config);
        if (config.reportType != ReportType::individualTimetables)
            co_return QStringList(schoolReport(run));
        QCoro::Task<QStringList> timetables = individualTimetables(run, std::move(onProgress), std::move(token));
        co_return co_await std::move(timetables);
    } catch (const PDFGenerationException& error) {
        LoggingSystem::logWarning(kLogPrefix + error.toString());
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
    for (const ExportType type : types) {
        for (const KTObject* item : itemsForExport(m_school, type))
            items.push_back(item);
    }
    Export run(config);
    const QString fileName = sanitizeFilename(m_school.getName()) + QStringLiteral("_Timetables.pdf");
    QCoro::Task<QString> writing =
        combinedFile(run, std::move(items), fileName, std::move(onProgress), std::move(token));
    const QString path = co_await std::move(writing);
    co_return QStringList(path);
}

QCoro::Task<QStringList> PDFGenerator::individualTimetables(
    Export& run, PDFProgressCallback onProgress, std::optional<CancellationToken> token)
{
    const std::vector<const KTObject*> items = itemsForExport(m_school, run.config.exportType);
    logInfo(QStringLiteral("%1 items of %2").arg(items.size()).arg(toString(run.config.exportType)));
    if (run.config.combinePdfs) {
        const QString fileName = sanitizeFilename(m_school.getName()) + QLatin1Char('_')
            + typeWord(run.config.exportType) + QStringLiteral("_Timetables.pdf");
        QCoro::Task<QString> writing = combinedFile(run, items, fileName, std::move(onProgress), std::move(token));
        const QString path = co_await std::move(writing);
        co_return QStringList(path);
    }
    // Every item is of the exported kind, so all file names start with its word.
    const QString kind = typeWord(run.config.exportType);
    IndividualTimetableGenerator generator(m_school, m_styles);
    QStringList paths;
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (isCancelled(token)) {
            logInfo(QStringLiteral("Cancelled after %1 of %2 files").arg(index).arg(items.size()));
            break;
        }
        const KTObject& item = *items[index];
        const PdfDocument document = generator.generateTimetable(item, run.config);
        paths.append(
            run.save(document, kind + QLatin1Char('_') + sanitizeFilename(itemName(item)) + QStringLiteral(".pdf")));
        report(onProgress, index + 1, items.size());
        co_await yieldToEventLoop();
    }
    co_return paths;
}

QCoro::Task<QString> PDFGenerator::combinedFile(Export& run, std::vector<const KTObject*> items, QString fileName,
    PDFProgressCallback onProgress, std::optional<CancellationToken> token)
{
    m_styles.initFonts();
    PdfDocument document(m_styles.themeData(), m_school.getName());
    auto entries = std::make_shared<std::vector<ContentsEntry>>();
    for (const KTObject* item : items)
        entries->push_back({itemLabel(*item), std::nullopt});
    if (run.config.includeTableOfContents) {
        const PageFormat format = PDFLayoutCalculator::getPageFormat(run.config.pageSize, run.config.orientation);
        PDFContentsPages::addPages(document, format, m_school.getName(), entries, m_styles);
    }
    IndividualTimetableGenerator generator(m_school, m_styles);
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (isCancelled(token)) {
            logInfo(QStringLiteral("Cancelled after %1 of %2 timetables").arg(index).arg(items.size()));
            break;
        }
        const int pagesBefore = document.pageCount();
        const bool added = LoggingSystem::guarded(
            kLogPrefix + QStringLiteral("Skipped the timetable of ") + itemName(*items[index]) + QStringLiteral(": "),
            [&] { generator.addTimetablePage(document, *items[index], run.config); }, true);
        // Only a page that was really added gets a number in the contents.
        if (added && document.pageCount() > pagesBefore)
            (*entries)[index].page = document.pageCount();
        report(onProgress, index + 1, items.size());
        co_await yieldToEventLoop();
    }
    co_return run.save(document, fileName);
}

QString PDFGenerator::schoolReport(Export& run)
{
    const bool teachers = run.config.reportType == ReportType::schoolProfessorReport;
    SchoolReportGenerator generator(m_school, m_styles);
    const PdfDocument document =
        teachers ? generator.generateProfessorReport(run.config) : generator.generateStudentGroupReport(run.config);
    const QString kind = teachers ? QStringLiteral("Professor") : QStringLiteral("StudentGroup");
    return run.save(
        document, sanitizeFilename(m_school.getName()) + QLatin1Char('_') + kind + QStringLiteral("_Report.pdf"));
}

void PDFGenerator::validateConfig(const PDFExportConfig& config)
{
    if (!config.saveLocation)
        return;
    const QString& location = *config.saveLocation;
    if (location.trimmed().isEmpty())
        throw PDFGenerationException::configuration(QStringLiteral("Save location cannot be empty"));
    try {
        makeFolder(location);
        probeWritable(location);
    } catch (const PDFGenerationException&) {
        throw;
    } catch (...) {
        throw PDFGenerationException::configuration(
            QStringLiteral("Failed to validate save location: ") + location, std::current_exception());
    }
}

void PDFGenerator::validateData(const School& school)
{
    if (school.getName().isEmpty())
        throw PDFGenerationException::data(QStringLiteral("School name is missing"));
    try {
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
    return {};
}

QString PDFGenerator::itemLabel(const KTObject& item)
{
    if (const QString description = item.getDescription(); !description.trimmed().isEmpty())
        return description;
    return itemName(item);
}

QString PDFGenerator::itemName(const KTObject& item)
{
    if (const QString name = item.getName(); !name.isEmpty())
        return name;
    return item.toString();
}

QString PDFGenerator::sanitizeFilename(const QString& name)
{
    static const QString kReserved = QStringLiteral("<>:\"/\\|?*");
    QString result;
    bool inSpace = false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control && !c.isSpace())
            continue;
        if (c.isSpace()) {
            if (!inSpace)
                result += QLatin1Char('_');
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
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        return documents;
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("pdf_export")));
    if (!folder.isValid())
        throw FileSystemException(QStringLiteral("Cannot create a temporary folder"), QDir::tempPath());
    folder.setAutoRemove(false);
    return folder.path();
}

}  // namespace kt
