// The header of a document file: how often it was saved, by which version, and when. Written as
// the "metadata" object before the school; the file name and path belong to the open document
// and are never taken from a file.
#pragma once

#include <optional>

#include <QString>

#include "kt01/utils/json.h"
#include "kt01/utils/timestamp.h"

namespace kt {

struct DocumentMetadata {
    QString fileName;
    QString filePath;
    qint64 version = 1;
    QString applicationVersion = QStringLiteral("1.0.0");
    QString formatVersion = QStringLiteral("1.0");
    Timestamp created;
    Timestamp lastModified;
    Timestamp lastAccessed;
    qint64 fileSize = 0;
    QString checksum;
    std::optional<QString> createdBy;
    std::optional<QString> lastModifiedBy;
    // A JSON object carried unchanged from file to file.
    Json customProperties = Json::object();

    // A header for a new document at that path: the name is the path's last segment (percent-
    // decoded), every date the current time.
    static DocumentMetadata create(const QString& path);
    // Each field from its key; a missing key gives the default (dates: now). A value of the wrong
    // kind raises TypeError; a date that is no ISO-8601 text raises FormatException.
    static DocumentMetadata fromJson(const Json& json);
    // "version", "applicationVersion", "formatVersion", "created", "lastModified", "lastAccessed",
    // "fileSize", "checksum", "createdBy", "lastModifiedBy", "customProperties"; no name or path.
    Json toJson() const;
    // "DocumentMetadata(fileName: <fileName>, version: <version>, lastModified: <lastModified>)"
    QString toString() const;

    // Two headers are equal when their file name, path and version are.
    bool operator==(const DocumentMetadata& other) const
    {
        return fileName == other.fileName && filePath == other.filePath && version == other.version;
    }
};

// True for a document that has no real file yet: "unnamed.ktt", "unknown.ktt", "untitled.ktt",
// "untitled_<anything>.ktt" (case-sensitive), or any path inside the temporary directory.
bool isTemporaryDocumentPath(const QString& filePath);

}  // namespace kt
