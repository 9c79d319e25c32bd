#include "kt01/export/web/json_generator.h"

#include <cerrno>

#include <QDir>

#include <QFile>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/export/export_models.h"
#include "kt01/utils/atomic_file.h"
#include "kt01/utils/event_loop_yield.h"

namespace kt {

namespace {

ExportError stepError(const QString& failurePrefix, const std::exception& error)
{
    return ExportError(ExportErrorType::fileSystem, failurePrefix + fileErrorText(error));
}

void writeJson(const QString& path, const Json& json)
{
    writeBundleFile(path, JsonGenerator::encode(json));
}

// Writes one file per value into the folder (made with its parents), yielding to the event loop
// now and then so a large bundle keeps the window responsive.
template <typename Value, typename NameOf>
QCoro::Task<> writeEach(QString folder, std::vector<Value> values, NameOf nameOf, QString failurePrefix)
{
    PeriodicYield yield;
    try {
        if (!QDir().mkpath(folder))
            throw FileSystemException(QStringLiteral("Cannot create the folder"), folder);
        for (const Value& value : values) {
            writeJson(folder + QLatin1Char('/') + nameOf(value), value.toJson());
            if (yield.due()) {
                QCoro::Task<> turn = yield();
                co_await std::move(turn);
            }
        }
    } catch (const std::exception& error) {
        throw stepError(failurePrefix, error);
    }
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

QCoro::Task<> JsonGenerator::generateManifest(QString bundleFolder, ManifestData manifest) const
{
    try {
        writeJson(bundleFolder + QStringLiteral("/manifest.json"), manifest.toJson());
    } catch (const std::exception& error) {
        throw stepError(QStringLiteral("Failed to generate manifest.json: "), error);
    }
    QCoro::Task<> turn = yieldToEventLoop();
    co_await std::move(turn);
}

QCoro::Task<> JsonGenerator::generateTimeCollections(
    QString bundleFolder, std::vector<TimeCollectionData> collections) const
{
    QCoro::Task<> writing = writeEach(
        bundleFolder + QStringLiteral("/timecollections"), std::move(collections),
        [](const TimeCollectionData& collection) {
            return QStringLiteral("tc_") + collection.id + QStringLiteral(".json");
        },
        QStringLiteral("Failed to generate time collections: "));
    co_await std::move(writing);
}

QCoro::Task<> JsonGenerator::generateTimetables(QString bundleFolder, std::vector<TimetableData> timetables) const
{
    QCoro::Task<> writing = writeEach(
        bundleFolder + QStringLiteral("/timetables"), std::move(timetables),
        [](const TimetableData& timetable) { return QStringLiteral("tt_") + timetable.id + QStringLiteral(".json"); },
        QStringLiteral("Failed to generate timetables: "));
    co_await std::move(writing);
}

}  // namespace kt
