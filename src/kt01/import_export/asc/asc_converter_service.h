// Converts an aSc TimeTables XML export into a new document file. Stateless; every conversion
// creates one AscImporter and drops it afterwards. The written document has been read back with
// the school reader before the conversion reports success.
#pragma once

#include <QByteArray>
#include <QString>

#include "kt01/import_export/asc/asc_importer.h"
#include "kt01/import_export/import_converter.h"
#include "kt01/import_export/importer_result.h"

namespace kt {

class AscConverterService : public ConverterService<AscConverterService> {
public:
    static inline const QString kNotAscMessage =
        QStringLiteral("This does not look like an aSc Timetables XML export (no <timetable>/ascttversion found).");

    // Every step up to the serialised document, from the file's bytes: decoding, detection,
    // parsing (once more after the ampersand repair when the first parse fails) and mapping; the
    // worker step of converter(). Raises the detection message, the XML reader's error (of the
    // parse after the ampersand repair) or the importer's refusal, CancelledException once the
    // token is cancelled. Touches no model object, so it runs on any thread.
    static PreparedConversion prepare(
        const QByteArray& bytes, const QString& inputPath, const CancellationToken& cancellation = {});

    // The input file's base name, else "Imported (aSc)".
    static QString documentName(const QString& inputPath);

private:
    // The text with every "&" that does not begin a reference ("&#38;", "&amp;", "&name;")
    // written as "&amp;": aSc writes bare ampersands into names, which XML does not allow.
    static QString _escapeBareAmpersands(const QString& text);

    // The parsed export: the text as it is, else the text after the ampersand repair, whose
    // error is the one raised. Both parses refuse a document type declaration.
    static AscTimetable _parse(const QString& text, const CancellationToken& cancellation);
};

}  // namespace kt
