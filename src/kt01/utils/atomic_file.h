// The one way the program writes a whole file: the bytes go to a temporary file beside the
// target, are flushed and synced to the disk and checked at every step, and only then is the
// temporary file renamed over the target. A failure at any step leaves the target as it was,
// removes the temporary file and raises FileSystemException with the system's reason.
#pragma once

#include <QByteArrayView>
#include <QString>

#include "kt01/exceptions/kt_exceptions.h"

class QFileDevice;

namespace kt {

// Raises FileSystemException whose message is `failurePrefix` followed by the system's reason
// ("No space left on device", "File too large", "Permission denied", ...), whose path is `path`
// and whose error number is the system's (0 when none is known).
void writeFileAtomically(const QString& path, QByteArrayView bytes, const QString& failurePrefix = {});

// The system's error number of a failed file operation: `savedErrno` (errno read right after
// it) when set, else the number Qt's kind of error stands for, else 0.
int systemErrorOf(const QFileDevice& file, int savedErrno);

// The failure of a file operation as `failurePrefix` followed by the system's reason, with the
// system's error number. Made before anything else touches the device or errno: a write cut
// short leaves Qt without an error of its own ("Unknown error"), only the system's number.
FileSystemException fileFailure(
    const QFileDevice& file, const QString& path, int savedErrno, const QString& failurePrefix = {});

}  // namespace kt
