/*
 * Reduces a path to one spelling, so that two paths can be compared as plain strings.
 */
#include "kt01/workspace/document_path.h"

#include <QDir>
#include <QFileInfo>

namespace kt {

namespace {

const QString kSuffix = QStringLiteral(".ktt");

QString resolvedPath(const QFileInfo& file)
{
    if (file.exists())
        return file.canonicalFilePath();
    // canonicalFilePath is empty for a missing file, so its folder is resolved instead and the
    // file name appended as given.
    const QString folder = QDir::cleanPath(file.absolutePath());
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return QDir(canonicalFolder.isEmpty() ? folder : canonicalFolder).filePath(file.fileName());
}

}  // namespace

QString canonicalDocumentPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    QString resolved = resolvedPath(QFileInfo(path));
    // "a.KTT" and "a.ktt" both end up as "a.ktt".
    if (resolved.endsWith(kSuffix, Qt::CaseInsensitive))
        resolved = resolved.chopped(kSuffix.size()) + kSuffix;
    return resolved;
}

bool isSameDocumentPath(const QString& first, const QString& second)
{
    return canonicalDocumentPath(first) == canonicalDocumentPath(second);
}

}  // namespace kt
