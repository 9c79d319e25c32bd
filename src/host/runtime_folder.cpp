/*
 * Picks the folder for the instance's lock and socket: the runtime folder when
 * privateFolderProblem() finds nothing against it, otherwise a per-user folder under the temporary
 * one, created if needed and put through the same check. The reasons gather in the problem text,
 * so a path with a problem means the fallback is in use, and an empty path means neither folder
 * served.
 */
#include "host/runtime_folder.h"

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace kt {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Creates the folder with owner-only access; an existing one is left as it is for the check.
QString createPrivateFolder(const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) == 0 || errno == EEXIST)
        return {};
    return QStringLiteral("cannot create %1: %2").arg(path, systemError(errno));
}

}  // namespace

QString privateFolderProblem(const QString& path, uid_t user)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return QStringLiteral("\"%1\" is not an absolute path").arg(path);
    struct stat info { };
    // lstat: a link planted by another user must not lead the instance into that user's folder.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("cannot use %1: %2").arg(path, systemError(errno));
    // A link to a folder fails here too, since lstat described the link itself.
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (info.st_uid != user)
        return QStringLiteral("%1 belongs to user id %2").arg(path).arg(info.st_uid);
    // Only write access matters: mode 0755 passes, 0775 fails on the group's write bit.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("%1 may be written by other users").arg(path);
    return {};
}

RuntimeFolder privateRuntimeFolder(const QString& xdgRuntimeDir, const QString& tempFolder, uid_t user)
{
    RuntimeFolder folder;
    if (xdgRuntimeDir.isEmpty()) {
        folder.problem = QStringLiteral("XDG_RUNTIME_DIR is not set");
    } else {
        folder.problem = privateFolderProblem(xdgRuntimeDir, user);
        if (folder.problem.isEmpty()) {
            folder.path = xdgRuntimeDir;
            return folder;
        }
    }
    // The user id keeps users apart: id 1000 gets kestrune-timetable-1000.
    const QString fallback = QDir(tempFolder).filePath(QStringLiteral("kestrune-timetable-%1").arg(user));
    QString problem =
        QDir::isAbsolutePath(tempFolder) ? createPrivateFolder(fallback) : QStringLiteral("no temporary folder");
    // Checked after creation, so a folder that somebody else made first under this name is caught
    // by its owner.
    if (problem.isEmpty())
        problem = privateFolderProblem(fallback, user);
    if (problem.isEmpty())
        folder.path = fallback;
    else
        folder.problem += QStringLiteral("; ") + problem;
    return folder;
}

RuntimeFolder privateRuntimeFolder()
{
    return privateRuntimeFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(), ::geteuid());
}

}  // namespace kt
