// Converts a Penalara GHC timetable file (XML) into a new document file. Stateless; every
// conversion creates one GhcParser and drops it afterwards. Any failure once the input file is
// found is logged and raised as "Error parsing GHC file: " and its text; the written document
// has been read back with the school reader before the conversion reports success.
#pragma once

#include <QByteArray>
#include <QString>

#include "kt01/import_export/import_converter.h"
#include "kt01/import_export/importer_result.h"

namespace kt {

class PenalaraConverterService : public ConverterService<PenalaraConverterService> {
public:
    static inline const QString kErrorPrefix = QStringLiteral("Error parsing GHC file: ");

    // Reads, decodes, parses, maps and checks the file on a worker thread, then writes the
    // document on the caller's thread. Both paths are absolute; an
    // existing output file is replaced. Raises PathNotFoundException "File not found: <path>"
    // for a missing input, otherwise FormatException "Error parsing GHC file: <reason>"; on
    // failure no file is left at the output path.
    // The result has no warnings; its counts are the school's objects.
    static ImportConverter converter();

    // Decoding, parsing and mapping up to the serialised document. Touches no model object, so
    // it runs on any thread. Raises the parser's errors unwrapped, CancelledException once the
    // token is cancelled.
    static PreparedConversion prepare(
        const QByteArray& bytes, const QString& inputPath, const CancellationToken& cancellation = {});
};

}  // namespace kt
