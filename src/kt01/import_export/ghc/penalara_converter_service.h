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

private:
    // The text of the file. The encoding declared in the first 200 bytes decides: a name with
    // "1252" or "ansi" is Windows-1252, one with "8859" or "latin" Latin-1; any other name, or
    // none, is strict UTF-8, with Latin-1 for bytes that are not valid UTF-8. One leading
    // byte-order mark is dropped. Never raises.
    static QString _decode(const QByteArray& bytes);
};

}  // namespace kt
