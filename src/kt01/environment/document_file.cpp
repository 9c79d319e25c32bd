/*
 * Reads and writes whole document files, turning each failure to read into an exception that tells
 * a missing, an oversized and an unreadable file apart.
 */
#include "kt01/environment/document_file.h"

#include <cerrno>

#include <QFile>
#include <QFileInfo>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/atomic_file.h"

namespace kt {

void DocumentFile::writeAtomically(const QString& path, const QByteArray& bytes)
{
    writeFileAtomically(path, bytes);
}

QByteArray DocumentFile::readWhole(const QString& path)
{
    const QFileInfo info(path);
    // A directory counts as missing too.
    if (!info.exists() || !info.isFile())
        throw PathNotFoundException(QStringLiteral("File does not exist"), path, ENOENT);
    if (info.size() > kMaxDocumentBytes)
        throw DocumentTooLargeException(QStringLiteral("The file is too large to open: %1 MB (at most %2 MB).")
                                            .arg(info.size() / (1024 * 1024))
                                            .arg(kMaxDocumentBytes / (1024 * 1024)));
    QFile file(path);
    // Cleared first, so that an error number left by an earlier call is not taken for the reason
    // this open failed.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemException(file.errorString(), path, systemErrorOf(file, errno));
    // Read at most one byte past the cap, in case the file grew since it was measured.
    QByteArray bytes = file.read(kMaxDocumentBytes + 1);
    // The extra byte is what tells a file exactly at the cap, which is accepted, from a larger
    // one.
    if (bytes.size() > kMaxDocumentBytes)
        throw DocumentTooLargeException(QStringLiteral("The file is too large to open."));
    return bytes;
}

}  // namespace kt
