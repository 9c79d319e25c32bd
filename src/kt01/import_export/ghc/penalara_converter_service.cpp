#include "kt01/import_export/ghc/penalara_converter_service.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/ghc/ghc_parser.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

namespace {

// The name its console lines begin with.
const QString kService = QStringLiteral("PenalaraConverterService");

// A declaration counts also with spaces around "=" or without its closing quote. A name with
// "1252" or "ansi" is Windows-1252, one with "8859" or "latin" Latin-1; any other name, and no
// declaration, is UTF-8 where the bytes allow, else Latin-1.
const text_import::DeclaredEncodingRules kEncodings{.reading = text_import::DeclarationReading::lenient,
    .rules = {{{u"1252", u"ansi"}, text_import::ByteEncoding::windows1252},
        {{u"8859", u"latin"}, text_import::ByteEncoding::latin1}},
    .undeclared = text_import::ByteEncoding::latin1};

}  // namespace

PreparedConversion PenalaraConverterService::prepare(
    const QByteArray& bytes, const QString& /*inputPath*/, const CancellationToken& cancellation)
{
    GhcParser parser(text_import::decodeDeclared(bytes, kEncodings), cancellation);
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
