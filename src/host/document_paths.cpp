/*
 * Judges paths by their text and by what the file system holds at that moment; no file is opened.
 */
#include "host/document_paths.h"

#include <QDir>
#include <QFileInfo>

namespace kt {

bool hasDocumentExtension(const QString& path)
{
    return path.endsWith(QLatin1String(".ktt"), Qt::CaseInsensitive);
}

QString documentPathProblem(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return QStringLiteral("not an absolute path");
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("no such file");
    if (!info.isFile())
        return QStringLiteral("not a regular file");
    return {};
}

bool namesNothing(const QString& path)
{
    // QFileInfo::exists follows links, so a link whose target is gone counts as naming nothing.
    return !path.isEmpty() && QDir::isAbsolutePath(path) && !QFileInfo::exists(path);
}

QStringList absoluteArguments(const QStringList& arguments, const QString& workingFolder)
{
    const QDir folder(workingFolder);
    QStringList paths;
    paths.reserve(arguments.size());
    // An empty argument stays empty, as it would otherwise become the working folder itself.
    for (const QString& argument : arguments)
        paths.append(argument.isEmpty() ? argument : QDir::cleanPath(folder.absoluteFilePath(argument)));
    return paths;
}

}  // namespace kt
