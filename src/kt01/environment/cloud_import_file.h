// Where a solver result downloaded from the administration service becomes a document file: a
// name built from the server's school id (kept only when it is one safe file-name component),
// the document envelope around content that holds only the school, and an atomic write into a
// private folder of the temporary directory. The file is then opened like any other document, so
// the document limits apply to it.
#pragma once

#include <optional>

#include <QString>

#include "kt01/utils/json.h"

namespace kt {

struct CloudImportFile {
    static constexpr int kMaxSchoolIdLength = 64;

    // The school id when it is made only of letters, digits, "_" and "-" (cut to the maximum
    // length); "unknown" when it is absent, empty or holds anything else.
    static QString schoolIdComponent(const std::optional<QString>& schoolId);
    // "aws_import_" + the school id component + "_" + the milliseconds + ".ktt".
    static QString fileName(const std::optional<QString>& schoolId, qint64 msSinceEpoch);
    // A document ({"metadata", "school"}) stays as it is; anything else is taken as the school and
    // wrapped with a new header for the path.
    static Json documentFor(const Json& content, const QString& path);
    // Writes the document into a new owner-only folder of the temporary directory and returns its
    // path; raises FileSystemException when the folder or the file cannot be written.
    static QString write(const Json& content, const std::optional<QString>& schoolId, qint64 msSinceEpoch);
};

}  // namespace kt
