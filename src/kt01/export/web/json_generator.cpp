#include "kt01/export/web/json_generator.h"

#include <cerrno>

#include <QDir>
#include <QFile>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/export/export_models.h"
#include "kt01/utils/atomic_file.h"
#include "kt01/utils/worker_task.h"

namespace kt {

namespace {

// Called while the error is being handled: it is kept as the step's cause.
ExportError stepError(const QString& failurePrefix, const std::exception& error)
{
    return ExportError(ExportErrorType::fileSystem, failurePrefix + fileErrorText(error), std::current_exception());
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
    const std::string text = json.dump(2, ' ', false, Json::error_handler_t::replace);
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
