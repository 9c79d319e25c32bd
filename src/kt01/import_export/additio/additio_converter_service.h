// Converts an Additio roster export (CSV) into a new document file. Stateless; every conversion
// creates one AdditioImporter and drops it afterwards. The written document has been read back
// with the school reader before the conversion reports success; on any failure nothing is written.
#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/import_export/additio/additio_importer.h"
#include "kt01/import_export/import_converter.h"

namespace kt {

class AdditioConverterService : public ConverterService<AdditioConverterService> {
public:
    static inline const QString kSource = QStringLiteral("additio-csv");
    static inline const QString kNotAdditioMessage =
        QStringLiteral("This does not look like an Additio CSV export (no student/roster columns found).");

    // Reads, decodes, parses and maps the file on a worker thread, then checks and writes the
    // document on the caller's thread; an existing output file is replaced. Raises "File not
    // found: <path>", the size refusal, kNotAdditioMessage, the parser's refusal of a truncated
    // file, the importer's refusal of a roster too large, the school reader's error or the file
    // system's error.
    static ImportConverter converter();

    // Every step up to the serialised document, from the file's bytes (strict UTF-8, else
    // Latin-1). Touches no model object, so it runs on any thread.
    struct Prepared {
        AdditioImportResult importResult;
        PreparedImport document;
    };
    static Prepared prepare(const QByteArray& bytes, const QString& inputPath);
};

}  // namespace kt
