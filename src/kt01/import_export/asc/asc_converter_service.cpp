#include "kt01/import_export/asc/asc_converter_service.h"

#include <QRegularExpression>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/asc/asc_xml_parser.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

namespace {

// A declaration counts only as written without spaces. The Central European and Cyrillic
// pages are read as such, Latin-1 as Windows-1252, which holds it; a name with "utf-8", any name
// not known and no declaration are UTF-8 where the bytes allow, else Windows-1252.
const text_import::DeclaredEncodingRules kEncodings{.reading = text_import::DeclarationReading::exact,
    .rules = {{{u"utf-8", u"utf8"}, std::nullopt}, {{u"1250", u"8859-2"}, text_import::ByteEncoding::windows1250},
        {{u"1251"}, text_import::ByteEncoding::windows1251},
        {{u"1252", u"8859-1", u"ansi"}, text_import::ByteEncoding::windows1252}},
    .undeclared = text_import::ByteEncoding::windows1252};

}  // namespace

QString AscConverterService::_escapeBareAmpersands(const QString& text)
{
    static const QRegularExpression bare(QStringLiteral("&(?!#?[A-Za-z0-9_]+;)"));
    QString repaired = text;
    return repaired.replace(bare, QStringLiteral("&amp;"));
}

AscTimetable AscConverterService::_parse(const QString& text, const CancellationToken& cancellation)
{
    try {
        return AscXmlParser::parse(text, cancellation);
    } catch (const FormatException&) {
        const QString repaired = _escapeBareAmpersands(text);
        // Without a bare ampersand the second parse would fail the same way.
        if (repaired == text)
            throw;
        return AscXmlParser::parse(repaired, cancellation);
    }
}

QString AscConverterService::documentName(const QString& inputPath)
{
    const QString base = xml_import::baseName(inputPath);
    return base.isEmpty() ? QStringLiteral("Imported (aSc)") : base;
}

PreparedConversion AscConverterService::prepare(
    const QByteArray& bytes, const QString& inputPath, const CancellationToken& cancellation)
{
    const QString text = text_import::decodeDeclared(bytes, kEncodings);
    if (!AscXmlParser::looksLikeAsc(text))
        throw FormatException(kNotAscMessage);
    const AscTimetable timetable = _parse(text, cancellation);
    PreparedConversion prepared;
    prepared.importResult = AscImporter(cancellation).build(timetable, documentName(inputPath));
    prepared.document = xml_import::preparedDocument(
        prepared.importResult, QString(), QStringLiteral("AscConverterService"), AscImporter::kSummary);
    return prepared;
}

}  // namespace kt
