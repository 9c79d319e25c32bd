// Which paths the host accepts as documents: names ending ".ktt" in any letter case that are
// absolute paths of existing regular files, or absolute paths that name nothing at all, which
// the application reports to the user as not found.
#pragma once

#include <QString>
#include <QStringList>

namespace kt {

// True when the name ends ".ktt", in any letter case.
bool hasDocumentExtension(const QString& path);

// Why a document path cannot be opened ("not an absolute path", "no such file", "not a regular
// file"), or an empty text when it can.
QString documentPathProblem(const QString& path);

// True for an absolute path at which nothing exists: the user named a document that is not
// there (a typing mistake, a file moved away) and is told so by the application.
bool namesNothing(const QString& path);

// Command-line arguments as absolute paths: a relative one is taken from the working folder.
QStringList absoluteArguments(const QStringList& arguments, const QString& workingFolder);

}  // namespace kt
