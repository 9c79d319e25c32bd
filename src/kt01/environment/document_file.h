// Reading and writing the bytes of a document file. Writes are atomic: the text goes to a
// temporary file beside the target, which is renamed over it only when everything was written,
// so a failed save leaves the old file as it was.
#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

// A document above the size cap; refused before anything is read.
class DocumentTooLargeException : public KTException {
    using KTException::KTException;
};

struct DocumentFile {
    // Larger documents are refused before they are read into memory.
    static constexpr qint64 kMaxDocumentBytes = 256LL * 1024 * 1024;

    // Raise FileSystemException with the operating system's error number on failure.
    using Writer = std::function<void(const QString& path, const QByteArray& bytes)>;
    using Reader = std::function<QByteArray(const QString& path)>;

    static void writeAtomically(const QString& path, const QByteArray& bytes);
    // Raises PathNotFoundException for a missing file, DocumentTooLargeException for one above
    // the size cap and FileSystemException for one that cannot be read.
    static QByteArray readWhole(const QString& path);
};

}  // namespace kt
