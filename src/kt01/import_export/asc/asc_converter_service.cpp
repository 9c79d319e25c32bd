#include "kt01/import_export/asc/asc_converter_service.h"

#include <algorithm>
#include <optional>

#include <QRegularExpression>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/asc/asc_xml_parser.h"
#include "kt01/import_export/code_pages.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/import_export/xml_import.h"

namespace kt {

namespace {

bool containsAny(const QString& text, std::initializer_list<const char16_t*> parts)
{
    return std::any_of(parts.begin(), parts.end(), [&](const char16_t* part) { return text.contains(part); });
}

// The Windows code page a declared encoding names; none for UTF-8, for no declaration and for
// every name not recognised, which are all read as UTF-8 where the bytes allow.
std::optional<QString> codePageOf(const QString& encoding)
{
    if (encoding.isEmpty() || containsAny(encoding, {u"utf-8", u"utf8"}))
        return std::nullopt;
    if (containsAny(encoding, {u"1250", u"8859-2"}))
        return QStringLiteral("cp1250");
    if (containsAny(encoding, {u"1251"}))
        return QStringLiteral("cp1251");
    if (containsAny(encoding, {u"1252", u"8859-1", u"ansi"}))
        return QStringLiteral("cp1252");
    return std::nullopt;
}

}  // namespace

QString AscConverterService::_decode(const QByteArray& bytes)
{
    QString text;
    if (const std::optional<QString> codePage =
            codePageOf(text_import::declaredEncoding(bytes, text_import::DeclarationReading::exact)))
        text = decodeWindowsCodePage(bytes, *codePage);
    else if (std::optional<QString> utf8 = text_import::decodeUtf8Strict(bytes))
        text = std::move(*utf8);
    else
        text = decodeWindowsCodePage(bytes, QStringLiteral("cp1252"));
    // A mark left in front of the declaration would make it misplaced for the XML reader.
    return text_import::withoutByteOrderMark(std::move(text));
}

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
    const QString text = _decode(bytes);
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
