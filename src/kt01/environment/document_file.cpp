#include "kt01/environment/document_file.h"

#include <cerrno>
#include <cstring>

#include <QFileInfo>
#include <QSaveFile>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {
namespace {

// The errno of a failed file operation; QFileDevice keeps only its own error kinds.
int osErrorOf(const QFileDevice& file, int savedErrno)
{
    if (savedErrno != 0)
        return savedErrno;
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return EACCES;
    case QFileDevice::ResourceError:
        return ENOSPC;
    default:
        return 0;
    }
}

// The failure of an operation on the file, read before anything else touches the device. A
// write that stops part way reports no error of the device, only the system's number.
FileSystemException failureOf(const QFileDevice& file, const QString& path, int savedErrno)
{
    const QString reason = file.error() == QFileDevice::NoError && savedErrno != 0
        ? QString::fromLocal8Bit(std::strerror(savedErrno))
        : file.errorString();
    return FileSystemException(reason, path, osErrorOf(file, savedErrno));
}

}  // namespace

void DocumentFile::writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        throw failureOf(file, path, errno);
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        // Cancelling puts "Writing canceled by application" in place of the reason.
        const FileSystemException failure = failureOf(file, path, errno);
        file.cancelWriting();
        throw failure;
    }
    errno = 0;
    if (!file.commit())
        throw failureOf(file, path, errno);
}

QByteArray DocumentFile::readWhole(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw PathNotFoundException(QStringLiteral("File does not exist"), path, ENOENT);
    if (info.size() > kMaxDocumentBytes)
        throw DocumentTooLargeException(QStringLiteral("The file is too large to open: %1 MB (at most %2 MB).")
                                            .arg(info.size() / (1024 * 1024))
                                            .arg(kMaxDocumentBytes / (1024 * 1024)));
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemException(file.errorString(), path, osErrorOf(file, errno));
    // Read at most one byte past the cap, in case the file grew since it was measured.
    QByteArray bytes = file.read(kMaxDocumentBytes + 1);
    if (bytes.size() > kMaxDocumentBytes)
        throw DocumentTooLargeException(QStringLiteral("The file is too large to open."));
    return bytes;
}

}  // namespace kt
