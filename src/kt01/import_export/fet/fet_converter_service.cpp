/*
 * Turns the bytes of a project file into a serialised document and hands it on together with the
 * output path. Control passes through the longer prepare: detection, parsing, building with an
 * importer of its own, then serialising. The shorter overload only leaves out the two optional
 * outputs.
 */
#include "kt01/import_export/fet/fet_converter_service.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/fet/fet_xml_parser.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

QString FetConverterService::documentName(const QString& institutionName, const QString& inputPath)
{
    if (!institutionName.isEmpty())
        return institutionName;
    const QString base = xml_import::baseName(inputPath);
    return base.isEmpty() ? QStringLiteral("Imported (FET)") : base;
}

PreparedConversion FetConverterService::prepare(const QByteArray& bytes, const QString& inputPath, FetData* parsed,
    QHash<qint64, qint64>* activitySessions, const CancellationToken& cancellation)
{
    // Checked before parsing, so that an unrelated file is refused with the detection message
    // instead of a parser error.
    if (!FetXmlParser::looksLikeFet(bytes))
        throw FormatException(kNotFetMessage);
    FetData data = FetXmlParser::parse(bytes, cancellation);
    PreparedConversion prepared;
    FetImporter importer;
    prepared.importResult = importer.build(data, documentName(data.institutionName, inputPath));
    // The importer ends with this call, so its session map has to be handed over here.
    if (activitySessions)
        *activitySessions = importer.activitySessions();
    prepared.document = xml_import::preparedDocument(
        prepared.importResult, QStringLiteral("fet-xml"), QStringLiteral("FetConverterService"), FetImporter::kSummary);
    // Moving empties the local records, so it comes after the name and the build have read them.
    if (parsed)
        *parsed = std::move(data);
    return prepared;
}

PreparedConversion FetConverterService::prepare(
    const QByteArray& bytes, const QString& inputPath, const CancellationToken& cancellation)
{
    return prepare(bytes, inputPath, nullptr, nullptr, cancellation);
}

ImportConversionResult FetConverterService::convertFileNow(
    const QString& inputPath, const QString& outputPath, FetData* parsed)
{
    return import_conversion::finish(
        prepare(xml_import::readInputFile(inputPath), inputPath, parsed).document, outputPath);
}

}  // namespace kt
