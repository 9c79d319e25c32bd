/*
 * Turns downloaded JSON into a document file on disk. write makes a new temporary folder, names
 * the file, wraps the content when it lacks an envelope and writes it atomically. The caller gets
 * either the path of a written file or an exception, with the folder removed again.
 */
#include "kt01/environment/cloud_import_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "kt01/environment/document_file.h"
#include "kt01/environment/document_metadata.h"
#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

namespace {

// ASCII only, unlike QChar::isLetterOrNumber, which accepts letters of other scripts. A dot or
// slash fails, so "../x" turns the whole id into "unknown".
bool isSafeIdCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-');
}

}  // namespace

QString CloudImportFile::schoolIdComponent(const std::optional<QString>& schoolId)
{
    const QString unknown = QStringLiteral("unknown");
    if (!schoolId || schoolId->isEmpty())
        return unknown;
    for (const QChar c : *schoolId) {
        if (!isSafeIdCharacter(c))
            return unknown;
    }
    // Cut after the check, so a bad character beyond the 64th still rejects the id.
    return schoolId->left(kMaxSchoolIdLength);
}

QString CloudImportFile::fileName(const std::optional<QString>& schoolId, qint64 msSinceEpoch)
{
    // The id holds no percent sign by now, so the second arg finds only its own marker. Id "ab-1"
    // at 1000 gives "aws_import_ab-1_1000.ktt".
    return QStringLiteral("aws_import_%1_%2.ktt").arg(schoolIdComponent(schoolId)).arg(msSinceEpoch);
}

Json CloudImportFile::documentFor(const Json& content, const QString& path)
{
    const Json* school = json::member(content, "school");
    if (school && school->is_object())
        return content;
    Json document = Json::object();
    document["metadata"] = DocumentMetadata::create(path).toJson();
    document["school"] = content;
    return document;
}

QString CloudImportFile::write(const Json& content, const std::optional<QString>& schoolId, qint64 msSinceEpoch)
{
    // QTemporaryDir makes the folder readable by its owner only; it stays while the document is open.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("kestrune-cloud-import-XXXXXX")));
    if (!folder.isValid())
        throw FileSystemException(
            QStringLiteral("Cannot create a folder for the imported file: %1").arg(folder.errorString()));
    // Otherwise the destructor would delete the folder, and the file in it, on return. The failure
    // path therefore has to remove it by hand.
    folder.setAutoRemove(false);
    const QString path = QDir(folder.path()).filePath(fileName(schoolId, msSinceEpoch));
    try {
        const Json document = documentFor(content, path);
        DocumentFile::writeAtomically(path, QByteArray::fromStdString(document.dump(2)));
    } catch (...) {
        folder.remove();
        throw;
    }
    return path;
}

}  // namespace kt
