#include "kt01/utils/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QSaveFile>

namespace kt {

int systemErrorOf(const QFileDevice& file, int savedErrno)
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

FileSystemException fileFailure(
    const QFileDevice& file, const QString& path, int savedErrno, const QString& failurePrefix)
{
    const int code = systemErrorOf(file, savedErrno);
    const QString reason = code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : file.errorString();
    return FileSystemException(failurePrefix + reason, path, code);
}

void writeFileAtomically(const QString& path, QByteArrayView bytes, const QString& failurePrefix)
{
    QSaveFile file(path);
    errno = 0;
    // Unbuffered: every byte reaches the system in write(), whose answer is checked here. A
    // buffered tail would be written only inside commit(), which in Qt 6.4 ignores a failed
    // final flush and renames a cut file over the target.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw fileFailure(file, path, errno, failurePrefix);
    errno = 0;
    if (file.write(bytes.data(), bytes.size()) != bytes.size())
        throw fileFailure(file, path, errno, failurePrefix);
    errno = 0;
    if (!file.flush())
        throw fileFailure(file, path, errno, failurePrefix);
    // A file system may report a full disk or quota only when the data goes to the disk.
    errno = 0;
    if (::fsync(file.handle()) != 0)
        throw fileFailure(file, path, errno, failurePrefix);
    errno = 0;
    if (!file.commit())
        throw fileFailure(file, path, errno, failurePrefix);
    // The destructor of a QSaveFile that was not committed removes its temporary file.
}

}  // namespace kt
