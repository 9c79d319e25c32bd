#include "kt01/export/web/json_generator.h"

#include <algorithm>
#include <cerrno>

#include <QDir>
#include <QFile>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/export/export_models.h"
#include "kt01/export/printable_text.h"
#include "kt01/utils/atomic_file.h"
#include "kt01/utils/worker_task.h"

namespace kt {

namespace {

// Called while the error is being handled: it is kept as the step's cause.
ExportError stepError(const QString& failurePrefix, const std::exception& error)
{
    return ExportError(ExportErrorType::fileSystem, failurePrefix + fileErrorText(error), std::current_exception());
}

// Whether the UTF-8 text may hold a character printableText takes out: a C0 control or DEL, a C1
// control (lead byte 0xC2) or U+FFFE/U+FFFF (lead byte 0xEF). Most texts hold none of these bytes.
bool mayHoldUnprintable(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || byte == 0xC2 || byte == 0xEF;
    });
}

// Every text of the value, at any depth, as printableText gives it: the viewer shows the names
// and cells as the PDF pages and the workbook print them.
void makePrintable(Json& value)
{
    if (value.is_string()) {
        std::string& text = value.get_ref<std::string&>();
        if (mayHoldUnprintable(text))
            text = printableText(QString::fromStdString(text)).toStdString();
        return;
    }
    if (!value.is_structured())
        return;
    for (Json& child : value)
        makePrintable(child);
}

void writeJson(const QString& path, const Json& json)
{
    writeBundleFile(path, JsonGenerator::encode(json));
}

// Writes one file per value into the folder (made with its parents), telling `written` after
// each; a file-system failure becomes the step's ExportError, anything `written` raises passes.
template <typename Value, typename NameOf>
void writeEach(const QString& folder, const std::vector<Value>& values, NameOf nameOf, const QString& failurePrefix,
    const JsonGenerator::FileWritten& written)
{
    try {
        if (!QDir().mkpath(folder))
            throw FileSystemException(QStringLiteral("Cannot create the folder"), folder);
    } catch (const std::exception& error) {
        throw stepError(failurePrefix, error);
    }
    for (const Value& value : values) {
        try {
            writeJson(folder + QLatin1Char('/') + nameOf(value), value.toJson());
        } catch (const std::exception& error) {
            throw stepError(failurePrefix, error);
        }
        if (written)
            written();
    }
}

QString collectionFile(const TimeCollectionData& collection)
{
    return QStringLiteral("tc_") + collection.id + QStringLiteral(".json");
}

QString timetableFile(const TimetableData& timetable)
{
    return QStringLiteral("tt_") + timetable.id + QStringLiteral(".json");
}

// Runs the writing on a worker thread.
QCoro::Task<> inWorker(std::function<void()> write)
{
    QCoro::Task<bool> writing = runInWorker<bool>([write = std::move(write)] {
        write();
        return true;
    });
    co_await std::move(writing);
}

}  // namespace

void writeBundleFile(const QString& path, const QByteArray& bytes)
{
    // Into the work folder, which is renamed into place whole: no file needs a rename of its own.
    // Unbuffered, so that a full disk is met in write() and named by the system's reason.
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw fileFailure(file, path, errno);
    errno = 0;
    if (file.write(bytes) != bytes.size())
        throw fileFailure(file, path, errno);
    errno = 0;
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw fileFailure(file, path, errno);
}

QString fileErrorText(const std::exception& error)
{
    const auto* fileError = dynamic_cast<const FileSystemException*>(&error);
    if (!fileError || fileError->path().isEmpty())
        return errorText(error);
    return errorText(error) + QStringLiteral(", path = '") + fileError->path() + QLatin1Char('\'');
}

QByteArray JsonGenerator::encode(const Json& json)
{
    Json printable = json;
    makePrintable(printable);
    const std::string text = printable.dump(2, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

void JsonGenerator::writeManifest(const QString& bundleFolder, const ManifestData& manifest)
{
    try {
        writeJson(bundleFolder + QStringLiteral("/manifest.json"), manifest.toJson());
    } catch (const std::exception& error) {
        throw stepError(QStringLiteral("Failed to generate manifest.json: "), error);
    }
}

void JsonGenerator::writeTimeCollections(
    const QString& bundleFolder, const std::vector<TimeCollectionData>& collections, const FileWritten& written)
{
    writeEach(bundleFolder + QStringLiteral("/timecollections"), collections, collectionFile,
        QStringLiteral("Failed to generate time collections: "), written);
}

void JsonGenerator::writeTimetables(
    const QString& bundleFolder, const std::vector<TimetableData>& timetables, const FileWritten& written)
{
    writeEach(bundleFolder + QStringLiteral("/timetables"), timetables, timetableFile,
        QStringLiteral("Failed to generate timetables: "), written);
}

QCoro::Task<> JsonGenerator::generateManifest(QString bundleFolder, ManifestData manifest) const
{
    QCoro::Task<> writing = inWorker([bundleFolder, manifest] { writeManifest(bundleFolder, manifest); });
    co_await std::move(writing);
}

QCoro::Task<> JsonGenerator::generateTimeCollections(
    QString bundleFolder, std::vector<TimeCollectionData> collections) const
{
    QCoro::Task<> writing = inWorker(
        [bundleFolder, collections = std::move(collections)] { writeTimeCollections(bundleFolder, collections); });
    co_await std::move(writing);
}

QCoro::Task<> JsonGenerator::generateTimetables(QString bundleFolder, std::vector<TimetableData> timetables) const
{
    QCoro::Task<> writing =
        inWorker([bundleFolder, timetables = std::move(timetables)] { writeTimetables(bundleFolder, timetables); });
    co_await std::move(writing);
}

}  // namespace kt
