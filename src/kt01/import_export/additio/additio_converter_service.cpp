/*
 * Takes the file's bytes through decoding, a format check, parsing and the import, and returns the
 * import result together with the document made from it. Each step needs the one before, and a
 * failure leaves by exception.
 */
#include "kt01/import_export/additio/additio_converter_service.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/additio/additio_csv_parser.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

PreparedConversion AdditioConverterService::prepare(
    const QByteArray& bytes, const QString& inputPath, const CancellationToken& cancellation)
{
    const QString text = text_import::decodeUtf8OrLatin1(bytes);
    // This check must precede parsing, since the parser makes a group even from text with no
    // section or header.
    if (!AdditioCsvParser::looksLikeAdditio(text))
        throw FormatException(kNotAdditioMessage);
    const QString fallbackName = xml_import::baseName(inputPath);
    const QList<AdditioGroup> groups = AdditioCsvParser::parseAll(text, fallbackName, cancellation);
    // A single roster is that class's school; several share the file's name.
    const QString schoolName = groups.size() == 1 ? groups.first().name : fallbackName;
    PreparedConversion prepared;
    prepared.importResult = AdditioImporter(cancellation).buildAll(groups, schoolName);
    // Built from the stored import result, so that must be filled first.
    prepared.document = xml_import::preparedDocument(prepared.importResult, QStringLiteral("additio-csv"),
        QStringLiteral("AdditioConverterService"), AdditioImporter::kSummary);
    return prepared;
}

}  // namespace kt
