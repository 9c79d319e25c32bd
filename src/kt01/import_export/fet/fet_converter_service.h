// Converts a FET project file (".fet") into a new document file. Stateless; every conversion
// creates one FetImporter and drops it afterwards. The written document has been read back with
// the school reader before the conversion reports success.
#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/import_export/fet/fet_importer.h"
#include "kt01/import_export/import_converter.h"

namespace kt {

class FetConverterService : public ConverterService<FetConverterService> {
public:
    static inline const QString kSource = QStringLiteral("fet-xml");
    static inline const QString kNotFetMessage =
        QStringLiteral("This does not look like a FET .fet project file (no <fet>/Days_List/Activities_List found).");

    // Reads, parses and maps the file on a worker thread, then checks and writes the document
    // on the caller's thread. Both paths are absolute; an existing output file is replaced.
    // Raises "File not found: <path>", the detection message, the XML reader's error, the school
    // reader's error for a document that would not open, or the file system's error; on failure
    // no file is left at the output path.
    static ImportConverter converter();

    // The same conversion, all of it on the calling thread. When `parsed` is given, it receives
    // the records read from the file, for callers that compare the import with the file.
    static ImportConversionResult convertFileNow(
        const QString& inputPath, const QString& outputPath, FetData* parsed = nullptr);

    // The document name: the institution name, else the input file's base name, else
    // "Imported (FET)".
    static QString documentName(const QString& institutionName, const QString& inputPath);

    // Every step up to the serialised document, from the file's bytes: decoding, detection,
    // parsing and mapping. Touches no model object, so it runs on any thread.
    struct Prepared {
        FetImportResult importResult;
        PreparedImport document;
    };
    static Prepared prepare(const QByteArray& bytes, const QString& inputPath, FetData* parsed = nullptr);
};

}  // namespace kt
