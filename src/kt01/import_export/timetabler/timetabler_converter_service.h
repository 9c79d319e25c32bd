// Converts a TimeTabler CSV export into a new document file. Stateless; every conversion
// creates one TimetablerImporter and drops it afterwards. The written document has been read back
// with the school reader before the conversion reports success; on any failure nothing is written.
#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/import_export/import_converter.h"
#include "kt01/import_export/timetabler/timetabler_importer.h"

namespace kt {

class TimetablerConverterService : public ConverterService<TimetablerConverterService> {
public:
    static inline const QString kSource = QStringLiteral("timetabler-csv");
    static inline const QString kNotTimetablerMessage = QStringLiteral(
        "This does not look like a TimeTabler CSV (no TC/SB/RM basic-data lines or Day,Period,\u2026,C lesson rows "
        "found).");

    // Reads, decodes, parses and maps the file on a worker thread, then checks and writes the
    // document on the caller's thread; an existing output file is replaced. Raises "File not
    // found: <path>", the size refusal, kNotTimetablerMessage, the importer's refusal of a row
    // or a school too large, the school reader's error or the file system's error.
    static ImportConverter converter();

    // Every step up to the serialised document, from the file's bytes (strict UTF-8, else
    // Latin-1). Touches no model object, so it runs on any thread.
    struct Prepared {
        TimetablerImportResult importResult;
        PreparedImport document;
    };
    static Prepared prepare(const QByteArray& bytes, const QString& inputPath);

    // The input file's base name, else "Imported (TimeTabler)".
    static QString documentName(const QString& inputPath);
};

}  // namespace kt
