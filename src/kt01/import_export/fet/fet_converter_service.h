// Converts a FET project file (".fet") into a new document file. Stateless; every conversion
// creates one FetImporter and drops it afterwards. The written document has been read back with
// the school reader before the conversion reports success.
#pragma once

#include <QByteArray>
#include <QString>

#include "kt01/import_export/fet/fet_importer.h"
#include "kt01/import_export/import_converter.h"
#include "kt01/import_export/importer_result.h"

namespace kt {

class FetConverterService : public ConverterService<FetConverterService> {
public:
    static inline const QString kNotFetMessage =
        QStringLiteral("This does not look like a FET .fet project file (no <fet>/Days_List/Activities_List found).");

    // The same conversion, all of it on the calling thread. When `parsed` is given, it receives
    // the records read from the file, for callers that compare the import with the file.
    static ImportConversionResult convertFileNow(
        const QString& inputPath, const QString& outputPath, FetData* parsed = nullptr);

    // The document name: the institution name, else the input file's base name, else
    // "Imported (FET)".
    static QString documentName(const QString& institutionName, const QString& inputPath);

    // Every step up to the serialised document, from the file's bytes: decoding, detection,
    // parsing and mapping; the worker step of converter(). Raises the detection message, the XML
    // reader's error or the importer's refusal. Touches no model object, so it runs on any thread.
    // When `activitySessions` is given, it receives the importer's session of each activity
    // (FetImporter::activitySessions). The parsing raises CancelledException once the token is
    // cancelled.
    static PreparedConversion prepare(const QByteArray& bytes, const QString& inputPath, FetData* parsed = nullptr,
        QHash<qint64, qint64>* activitySessions = nullptr, const CancellationToken& cancellation = {});
    static PreparedConversion prepare(
        const QByteArray& bytes, const QString& inputPath, const CancellationToken& cancellation);
};

}  // namespace kt
