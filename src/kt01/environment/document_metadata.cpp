/*
 * Builds document headers for new files, converts them to and from JSON, and tells from a path
 * whether a document has been given a real place yet. Reading is lenient about missing keys but
 * strict about values, so a damaged date raises instead of turning into the current time. Name and
 * path are left out when writing.
 */
#include "kt01/environment/document_metadata.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {
namespace {

Timestamp readDate(const Json& json, std::string_view key)
{
    const Json* value = json::member(json, key);
    if (!value)
        return Timestamp::now();
    // The key is passed along as the name of the value being converted.
    const QString text = json::asString(*value, QString::fromLatin1(key.data(), qsizetype(key.size())));
    const std::optional<Timestamp> date = Timestamp::parseIso(text);
    if (!date)
        throw FormatException(QStringLiteral("Invalid date format: ") + text);
    return *date;
}

}  // namespace

DocumentMetadata DocumentMetadata::create(const QString& path)
{
    DocumentMetadata metadata;
    // "/docs/My%20School.ktt" gives the name "My School.ktt", while filePath keeps the path as it
    // was passed in.
    metadata.fileName = QUrl::fromPercentEncoding(path.section(QLatin1Char('/'), -1).toUtf8());
    metadata.filePath = path;
    // One call to the clock serves all three dates, so they are exactly equal in a new header.
    metadata.created = metadata.lastModified = metadata.lastAccessed = Timestamp::now();
    return metadata;
}

DocumentMetadata DocumentMetadata::fromJson(const Json& json)
{
    DocumentMetadata metadata;
    metadata.fileName = json::readString(json, "fileName");
    metadata.filePath = json::readString(json, "filePath");
    metadata.version = json::readInt(json, "version", 1);
    metadata.applicationVersion = json::readString(json, "applicationVersion", QStringLiteral("1.0.0"));
    metadata.formatVersion = json::readString(json, "formatVersion", QStringLiteral("1.0"));
    metadata.created = readDate(json, "created");
    metadata.lastModified = readDate(json, "lastModified");
    metadata.lastAccessed = readDate(json, "lastAccessed");
    metadata.fileSize = json::readInt(json, "fileSize", 0);
    metadata.checksum = json::readString(json, "checksum");
    metadata.createdBy = json::readOptionalString(json, "createdBy");
    metadata.lastModifiedBy = json::readOptionalString(json, "lastModifiedBy");
    // Without the key the empty object from the field's initialiser stays.
    if (const Json* properties = json::member(json, "customProperties"))
        metadata.customProperties = json::asObject(*properties, QStringLiteral("customProperties"));
    return metadata;
}

Json DocumentMetadata::toJson() const
{
    Json out = Json::object();
    out["version"] = version;
    out["applicationVersion"] = applicationVersion;
    out["formatVersion"] = formatVersion;
    out["created"] = created.toIso();
    out["lastModified"] = lastModified.toIso();
    out["lastAccessed"] = lastAccessed.toIso();
    out["fileSize"] = fileSize;
    out["checksum"] = checksum;
    out["createdBy"] = json::optionalText(createdBy);
    out["lastModifiedBy"] = json::optionalText(lastModifiedBy);
    out["customProperties"] = customProperties;
    return out;
}

QString DocumentMetadata::toString() const
{
    return QStringLiteral("DocumentMetadata(fileName: %1, version: %2, lastModified: %3)")
        .arg(fileName)
        .arg(version)
        .arg(lastModified.toIso());
}

bool isTemporaryDocumentPath(const QString& filePath)
{
    const QString last = filePath.section(QLatin1Char('/'), -1);
    // The extension in any case; the name itself exactly.
    if (last.endsWith(QLatin1String(".ktt"), Qt::CaseInsensitive)) {
        // Cuts off the four characters of the extension in whatever case they are: "untitled.KTT"
        // is temporary, "Untitled.ktt" is not by its name.
        const QString name = last.chopped(4);
        if (name == QLatin1String("unnamed") || name == QLatin1String("unknown") || name == QLatin1String("untitled")
            || name.startsWith(QLatin1String("untitled_")))
            return true;
    }
    const QString temp = QDir::tempPath();
    // The check for an empty directory is needed because every path starts with the empty string,
    // which would make all documents temporary.
    return !temp.isEmpty() && filePath.startsWith(temp);
}

}  // namespace kt
