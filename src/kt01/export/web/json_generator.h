// Writes the data files of a web timetable bundle: manifest.json, one file per time grid under
// timecollections/ and one per timetable under timetables/. Each file is UTF-8 JSON with
// two-space indentation, non-ASCII characters as they are, encoded whole and written in one
// operation, replacing a file of the same name. The files go into the run's work folder, which
// is renamed into place whole at the end (see BundleFolder): that rename is what makes a bundle
// appear complete or not at all, so single files are not synced one by one. Stateless; the
// export orchestrator owns one.
#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/export/export_json_models.h"

namespace kt {

class JsonGenerator {
public:
    // Told after each file is written; it may raise to stop the writing (a cancellation).
    using FileWritten = std::function<void()>;

    // Each encodes and writes on a worker thread and raises ExportError (fileSystem) "Failed to
    // generate manifest.json: ", "Failed to generate time collections: " or "Failed to generate
    // timetables: " and the reason; files already written stay for the caller to remove.
    QCoro::Task<> generateManifest(QString bundleFolder, ManifestData manifest) const;
    QCoro::Task<> generateTimeCollections(QString bundleFolder, std::vector<TimeCollectionData> collections) const;
    QCoro::Task<> generateTimetables(QString bundleFolder, std::vector<TimetableData> timetables) const;

    // The same work on the calling thread, for a caller that already runs on a worker: the same
    // errors, and whatever `written` raises passes unchanged.
    static void writeManifest(const QString& bundleFolder, const ManifestData& manifest);
    static void writeTimeCollections(const QString& bundleFolder, const std::vector<TimeCollectionData>& collections,
        const FileWritten& written = {});
    static void writeTimetables(
        const QString& bundleFolder, const std::vector<TimetableData>& timetables, const FileWritten& written = {});

    // The file form of a data file's JSON.
    static QByteArray encode(const Json& json);
};

// Writes the bytes as the whole file (into a bundle's work folder). Raises FileSystemException
// with the system's reason and the path.
void writeBundleFile(const QString& path, const QByteArray& bytes);

// The text of a failed file operation for an export message: the reason and, when known, the path.
QString fileErrorText(const std::exception& error);

}  // namespace kt
