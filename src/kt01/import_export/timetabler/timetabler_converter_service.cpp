/*
 * Takes a TimeTabler CSV from raw bytes to a prepared document: decode, check that it looks right,
 * parse, build, wrap. The parser feeds each lesson straight to the importer and fills the shared
 * basic data alongside, so both are complete only once parsing has returned.
 */
#include "kt01/import_export/timetabler/timetabler_converter_service.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/import_export/timetabler/timetabler_csv_parser.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

QString TimetablerConverterService::documentName(const QString& inputPath)
{
    const QString base = xml_import::baseName(inputPath);
    return base.isEmpty() ? QStringLiteral("Imported (TimeTabler)") : base;
}

PreparedConversion TimetablerConverterService::prepare(
    const QByteArray& bytes, const QString& inputPath, const CancellationToken& cancellation)
{
    const QString text = text_import::decodeUtf8OrLatin1(bytes);
    // Scans the text once before parsing, so a foreign file is refused before any importer exists.
    if (!TimetablerCsvParser::looksLikeTimetabler(text))
        throw FormatException(kNotTimetablerMessage);
    // The rows go to the importer as they are read: it keeps only the lessons they make.
    TimetablerImporter importer;
    TimetablerData data;
    TimetablerCsvParser::parse(
        text,
        [&](const TimetablerLesson& lesson) {
            // Checked once per lesson row; the exception leaves through the parser and ends the
            // parse there.
            cancellation.throwIfCancelled();
            importer.addLesson(lesson);
        },
        data);
    PreparedConversion prepared;
    prepared.importResult = importer.build(data, documentName(inputPath));
    prepared.document = xml_import::preparedDocument(prepared.importResult, QStringLiteral("timetabler-csv"),
        QStringLiteral("TimetablerConverterService"), TimetablerImporter::kSummary);
    return prepared;
}

}  // namespace kt
