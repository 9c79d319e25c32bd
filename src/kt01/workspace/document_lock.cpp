#include "kt01/workspace/document_lock.h"

#include <QDir>
#include <QFileInfo>

namespace kt {

DocumentLock::DocumentLock(const QString& documentPath)
    : m_file(lockPathFor(documentPath))
{
    // Stale only when its process has ended, never by age: an open document may stay open for days.
    m_file.setStaleLockTime(0);
}

DocumentLock::Outcome DocumentLock::lock()
{
    if (m_file.tryLock(0))
        return Outcome::locked;
    return m_file.error() == QLockFile::LockFailedError ? Outcome::heldElsewhere : Outcome::unavailable;
}

QString DocumentLock::lockPathFor(const QString& documentPath)
{
    const QString canonical = QFileInfo(documentPath).canonicalFilePath();
    const QFileInfo document(canonical.isEmpty() ? documentPath : canonical);
    return document.dir().filePath(QStringLiteral(".") + document.fileName() + QStringLiteral(".lock"));
}

}  // namespace kt
