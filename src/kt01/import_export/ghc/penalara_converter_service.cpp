#include "kt01/import_export/ghc/penalara_converter_service.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/code_pages.h"
#include "kt01/import_export/ghc/ghc_parser.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

namespace {

// The name its console lines begin with.
const QString kService = QStringLiteral("PenalaraConverterService");

}  // namespace

QString PenalaraConverterService::_decode(const QByteArray& bytes)
{
    const QString encoding = text_import::declaredEncoding(bytes, text_import::DeclarationReading::lenient);
    QString text;
    if (encoding.contains(u"1252") || encoding.contains(u"ansi"))
        text = decodeWindowsCodePage(bytes, QStringLiteral("cp1252"));
    else if (encoding.contains(u"8859") || encoding.contains(u"latin"))
        text = text_import::decodeLatin1(bytes);
    else
        text = text_import::decodeUtf8OrLatin1(bytes);
    // A mark left in front of the declaration would make it misplaced for the XML reader.
    return text_import::withoutByteOrderMark(std::move(text));
}

PreparedConversion PenalaraConverterService::prepare(
    const QByteArray& bytes, const QString& /*inputPath*/, const CancellationToken& cancellation)
{
    GhcParser parser(_decode(bytes), cancellation);
    Json document = xml_import::documentEnvelope(parser.parse(), QString());
    // GHC documents name their source after the time of the conversion.
    document["metadata"]["source"] = "penalara-ghc";
    const GhcParser::Counts counts = parser.counts();
    PreparedConversion prepared;
    prepared.importResult.counts = {{QStringLiteral("teachers"), counts.teachers},
        {QStringLiteral("rooms"), counts.rooms}, {QStringLiteral("courses"), counts.courses},
        {QStringLiteral("classes"), counts.studentGroups}, {QStringLiteral("lectures"), counts.lectures},
        {QStringLiteral("meetings"), counts.meetings}, {QStringLiteral("placed"), counts.placed},
        {QStringLiteral("unplaced"), counts.unplaced}};
    prepared.document.document = xml_import::serialize(document);
    prepared.document.counts = prepared.importResult.counts;
    prepared.document.summaryLead = kService + QStringLiteral(": Converted to ");
    prepared.importResult.school = std::move(document["school"]);
    return prepared;
}

ImportConverter PenalaraConverterService::converter()
{
    return import_conversion::reportingFileConverter(kService, kErrorPrefix,
        [](const QByteArray& bytes, const QString& inputPath,
            const CancellationToken& cancellation) -> import_conversion::Completion {
            return import_conversion::completed(prepareChecked(bytes, inputPath, cancellation));
        });
}

}  // namespace kt
