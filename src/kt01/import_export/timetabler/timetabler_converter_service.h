// Converts a TimeTabler CSV export into a new document file. Stateless; every conversion
// creates one TimetablerImporter and drops it afterwards. The written document has been read back
// with the school reader before the conversion reports success; on any failure nothing is written.
#pragma once

#include <QByteArray>
#include <QString>

#include "kt01/import_export/import_converter.h"
#include "kt01/import_export/importer_result.h"
#include "kt01/import_export/timetabler/timetabler_importer.h"

namespace kt {

class TimetablerConverterService : public ConverterService<TimetablerConverterService> {
public:
    static inline const QString kNotTimetablerMessage = QStringLiteral(
        "This does not look like a TimeTabler CSV (no TC/SB/RM basic-data lines or Day,Period,\u2026,C lesson rows "
        "found).");

    // Every step up to the serialised document, from the file's bytes (strict UTF-8, else
    // Latin-1): the worker step of converter(). Raises kNotTimetablerMessage or the importer's
    // refusal of a row or a school too large, CancelledException once the token is cancelled.
    // Touches no model object, so it runs on any thread.
    static PreparedConversion prepare(
        const QByteArray& bytes, const QString& inputPath, const CancellationToken& cancellation = {});

    // The input file's base name, else "Imported (TimeTabler)".
    static QString documentName(const QString& inputPath);
};

}  // namespace kt
