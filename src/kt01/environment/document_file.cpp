#include "kt01/environment/document_file.h"

#include <cerrno>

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

}  // namespace

void DocumentFile::writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        throw FileSystemException(file.errorString(), path, osErrorOf(file, errno));
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const int code = osErrorOf(file, errno);
        file.cancelWriting();
        throw FileSystemException(file.errorString(), path, code);
    }
    errno = 0;
    if (!file.commit())
        throw FileSystemException(file.errorString(), path, osErrorOf(file, errno));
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
