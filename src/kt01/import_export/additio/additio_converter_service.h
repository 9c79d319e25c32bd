// Converts an Additio roster export (CSV) into a new document file. Stateless; every conversion
// creates one AdditioImporter and drops it afterwards. The written document has been read back
// with the school reader before the conversion reports success; on any failure nothing is written.
#pragma once

#include <QByteArray>
#include <QString>

#include "kt01/import_export/additio/additio_importer.h"
#include "kt01/import_export/import_converter.h"
#include "kt01/import_export/importer_result.h"

namespace kt {

class AdditioConverterService : public ConverterService<AdditioConverterService> {
public:
    static inline const QString kNotAdditioMessage =
        QStringLiteral("This does not look like an Additio CSV export (no student/roster columns found).");

    // Every step up to the serialised document, from the file's bytes (strict UTF-8, else
    // Latin-1): the worker step of converter(). Raises kNotAdditioMessage, the parser's refusal
    // of a truncated file or the importer's refusal of a roster too large, CancelledException
    // once the token is cancelled. Touches no model object, so it runs on any thread.
    static PreparedConversion prepare(
        const QByteArray& bytes, const QString& inputPath, const CancellationToken& cancellation = {});
};

}  // namespace kt
