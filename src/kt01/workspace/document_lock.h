// An advisory lock on an open document, so that two windows of the application, in this process
// or in another, never edit and save one file: a lock file beside the document
// (".<file name>.lock", beside the file a symbolic link leads to) that names the process holding
// it. A lock left by a process that has ended is taken over. The workspace holds one for each
// document it opens, for as long as the document stays open; the lock goes when the object goes.
#pragma once

#include <QLockFile>
#include <QString>

namespace kt {

class DocumentLock {
public:
    enum class Outcome {
        locked,
        // Another window holds the document, in this process or another.
        heldElsewhere,
        // No lock file can be made there (a read-only folder): the document is not protected.
        unavailable,
    };

    explicit DocumentLock(const QString& documentPath);

    Outcome lock();
    bool isLocked() const { return m_file.isLocked(); }
    QString lockPath() const { return m_file.fileName(); }

    // ".<file name>.lock" in the folder of the file itself, so every name of it finds one lock.
    static QString lockPathFor(const QString& documentPath);

private:
    QLockFile m_file;
};

}  // namespace kt
