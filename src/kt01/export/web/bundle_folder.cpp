/*
 * Builds a bundle in a randomly named hidden folder and swaps it with the target by renaming.
 * create() checks the name and target before it touches the disk, then makes the work folder and
 * writes the marker file that lets a later run recognise the bundle. The caller fills workPath()
 * and ends with moveIntoPlace() on success or cleanup() on failure. The target is checked again
 * before the swap, since time has passed in between.
 */
#include "kt01/export/web/bundle_folder.h"

#include <cerrno>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/export/web/json_generator.h"
#include "kt01/import_export/safe_file_name.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

// Bounds the search for a free random name, so a folder that cannot be written ends in an error
// and not in an endless loop.
constexpr int kNameAttempts = 8;

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A folder the run could not make or rename, with the system's reason when it gave one.
BundleFolderError notWritable(const QString& path, const QString& message, int osErrorCode)
{
    return BundleFolderError(
        FolderProblem::notWritable, path, message + QStringLiteral(" ") + quoted(path), osErrorCode);
}

// The system's error number a failed call left, 0 once the call succeeded.
template <typename Call>
int errorOf(Call call)
{
    // Cleared first, so a number left by some earlier call is not reported as this one's.
    errno = 0;
    return call() ? 0 : errno;
}

// isDir() and isFile() follow symbolic links, so links are ruled out separately: a link to a
// bundle elsewhere does not count, nor does a folder whose marker is a link.
bool isEarlierBundle(const QString& path)
{
    const QFileInfo folder(path);
    const QFileInfo marker(QDir(path).filePath(QString::fromLatin1(BundleFolder::kMarkerFile)));
    return folder.isDir() && !folder.isSymLink() && marker.isFile() && !marker.isSymLink();
}

bool pathTaken(const QString& path)
{
    const QFileInfo info(path);
    // exists() is false for a link whose destination is gone, yet the link still occupies the
    // name.
    return info.exists() || info.isSymLink();
}

void checkTarget(const QString& target)
{
    if (pathTaken(target) && !isEarlierBundle(target))
        throw BundleFolderError(FolderProblem::notAnExport, target,
            QStringLiteral("The folder ") + quoted(target)
                + QStringLiteral(" already exists and was not written by a timetable export; choose another folder "
                                 "name. Nothing in it was changed."));
}

// A new hidden folder in the base folder, named at random so that runs never collide.
QString makeHiddenFolder(const QString& baseFolder, const QString& purpose)
{
    const QDir base(baseFolder);
    int error = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        // The mask keeps 40 random bits, so the name ends in at most ten hexadecimal digits, as in
        // ".kt-export-" followed by "3f09a1c2d4".
        const QString path = base.filePath(QStringLiteral(".kt-") + purpose + QLatin1Char('-')
            + QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFULL, 16));
        if (pathTaken(path))
            continue;
        // mkdir, not mkpath: a folder another run made in the meantime must not be taken.
        error = errorOf([&] { return QDir().mkdir(path); });
        if (error == 0)
            return path;
    }
    // The error is that of the last mkdir that failed, or 0 when every name tried was already
    // taken.
    throw notWritable(baseFolder, QStringLiteral("Cannot create a working folder in"), error);
}

// Returns only a name and creates nothing, because the rename that follows needs the path to be
// free.
QString freeHiddenName(const QString& baseFolder, const QString& purpose)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString path = QDir(baseFolder)
                                 .filePath(QStringLiteral(".kt-") + purpose + QLatin1Char('-')
                                     + QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFULL, 16));
        if (!pathTaken(path))
            return path;
    }
    throw notWritable(baseFolder, QStringLiteral("Cannot find a free name in"), 0);
}

void removeFolder(const QString& path)
{
    if (QFileInfo(path).isDir() && !QDir(path).removeRecursively())
        Console::print(QStringLiteral("Warning: Failed to cleanup export directory: cannot remove ") + quoted(path));
}

}  // namespace

BundleFolder::BundleFolder(QString baseFolder, QString workPath, QString targetPath)
    : m_baseFolder(std::move(baseFolder))
    , m_workPath(std::move(workPath))
    , m_targetPath(std::move(targetPath))
{
}

BundleFolder BundleFolder::create(const ExportConfig& config)
{
    if (!isSafePathComponent(config.folderName))
        throw BundleFolderError(FolderProblem::badName, config.folderName,
            QStringLiteral("The folder name ") + quoted(config.folderName)
                + QStringLiteral(" must be one folder name: not empty, not \".\" or \"..\", without \"/\", \"\\\" or "
                                 "control characters."));
    if (config.baseFolder.isEmpty())
        throw BundleFolderError(
            FolderProblem::noBaseFolder, QString(), QStringLiteral("No base folder was given for the export."));
    const QString base = QDir::cleanPath(config.baseFolder);
    const QString target = QDir(base).filePath(config.folderName);
    // Comes before mkpath, so a refused target leaves no newly made base folder behind.
    checkTarget(target);
    if (const int error = errorOf([&] { return QDir().mkpath(base); }))
        throw notWritable(base, QStringLiteral("Cannot create the folder"), error);
    // The work folder lies directly in the base folder, next to the target, so putting the bundle
    // in place is a change of name and copies no files.
    BundleFolder folder(base, makeHiddenFolder(base, QStringLiteral("export")), target);
    try {
        writeBundleFile(QDir(folder.m_workPath).filePath(QString::fromLatin1(kMarkerFile)),
            QByteArrayLiteral("A timetable export of Kestrune Timetable. A later export may replace this folder.\n"));
    } catch (const std::exception& error) {
        // The folder object is not returned in this case, so the caller could not remove the work
        // folder itself.
        folder.cleanup();
        throw ExportError(ExportErrorType::fileSystem,
            QStringLiteral("Cannot write into ") + quoted(folder.m_workPath) + QStringLiteral(": ") + errorText(error),
            std::current_exception());
    }
    return folder;
}

void BundleFolder::moveIntoPlace()
{
    // The target may have appeared or changed while the bundle was being written.
    checkTarget(m_targetPath);
    std::optional<QString> earlier;
    if (pathTaken(m_targetPath)) {
        // A folder cannot be renamed onto one that holds files, and an earlier bundle holds at
        // least its marker, so it has to give up the name first.
        earlier = freeHiddenName(m_baseFolder, QStringLiteral("replaced"));
        if (const int error = errorOf([&] { return QDir().rename(m_targetPath, *earlier); }))
            throw notWritable(m_baseFolder, QStringLiteral("Cannot move the earlier export aside in"), error);
    }
    // The error number is taken before the earlier bundle is put back, so the message reports why
    // this rename failed and not how the second one went.
    if (const int error = errorOf([&] { return QDir().rename(m_workPath, m_targetPath); })) {
        if (earlier)
            QDir().rename(*earlier, m_targetPath);
        throw notWritable(m_baseFolder, QStringLiteral("Cannot move the export into place in"), error);
    }
    // Deleted only once the new bundle has the name; until then it is the copy to return to. If
    // deleting fails, the export still counts as done and a warning is printed.
    if (earlier)
        removeFolder(*earlier);
}

void BundleFolder::cleanup() const
{
    // After a successful moveIntoPlace() the work path no longer exists and this does nothing.
    removeFolder(m_workPath);
}

}  // namespace kt
