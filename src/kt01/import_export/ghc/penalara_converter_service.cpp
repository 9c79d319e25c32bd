#include "kt01/import_export/ghc/penalara_converter_service.h"

#include <new>

#include <QFileInfo>
#include <QRegularExpression>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/code_pages.h"
#include "kt01/import_export/ghc/ghc_parser.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/utils/console.h"
#include "kt01/utils/worker_task.h"
#include "kt01/workspace/document_lock.h"

namespace kt {

namespace {

const QString kService = QStringLiteral("PenalaraConverterService: ");

// The declared encoding, lower case, from the head of the file; empty when none is declared.
// No closing quote is needed.
QString declaredEncoding(const QByteArray& bytes)
{
    static const QRegularExpression declaration(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']+)"));
    return declaration.match(text_import::declarationHead(bytes)).captured(1);
}

// Every failure after the input was found: logged, and raised with the prefix.
[[noreturn]] void raiseWrapped(const QString& inputPath, const QString& text)
{
    Console::print(kService + QStringLiteral("Error parsing ") + inputPath + QStringLiteral(": ") + text);
    throw FormatException(PenalaraConverterService::kErrorPrefix + text);
}

QCoro::Task<ImportConversionResult> convert(QString inputPath, QString outputPath)
{
    xml_import::checkInputFile(inputPath);
    Console::print(kService + QStringLiteral("Processing ") + inputPath);
    // Before any work: the import would replace a document open elsewhere.
    const std::unique_ptr<DocumentLock> lock = import_conversion::lockOutput(outputPath);
    try {
        QCoro::Task<PreparedImport> preparing = runInWorker<PreparedImport>([inputPath]() {
            return PenalaraConverterService::prepare(xml_import::readInputFile(inputPath), inputPath);
        });
        PreparedImport prepared = co_await std::move(preparing);
        // Reading the document back builds model objects, which belong to this thread.
        co_return import_conversion::finish(std::move(prepared), outputPath);
    } catch (const std::bad_alloc&) {
        raiseWrapped(inputPath, import_conversion::notEnoughMemoryMessage());
    } catch (const std::exception& error) {
        raiseWrapped(inputPath, errorText(error));
    }
}

}  // namespace

QString PenalaraConverterService::_decode(const QByteArray& bytes)
{
    const QString encoding = declaredEncoding(bytes);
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

PreparedImport PenalaraConverterService::prepare(const QByteArray& bytes, const QString& /*inputPath*/)
{
    GhcParser parser(_decode(bytes));
    Json document = xml_import::documentEnvelope(parser.parse(), QString());
    // GHC documents name their source after the time of the conversion.
    document["metadata"]["source"] = kSource;
    const GhcParser::Counts counts = parser.counts();
    PreparedImport prepared;
    prepared.document = xml_import::serialize(document);
    prepared.counts = {{QStringLiteral("teachers"), counts.teachers}, {QStringLiteral("rooms"), counts.rooms},
        {QStringLiteral("courses"), counts.courses}, {QStringLiteral("classes"), counts.studentGroups},
        {QStringLiteral("lectures"), counts.lectures}, {QStringLiteral("meetings"), counts.meetings},
        {QStringLiteral("placed"), counts.placed}, {QStringLiteral("unplaced"), counts.unplaced}};
    prepared.summaryLead = kService + QStringLiteral("Converted to ");
    return prepared;
}

QCoro::Task<QString> PenalaraConverterService::convertFile(QString inputPath, QString outputPath)
{
    QCoro::Task<ImportConversionResult> converting = convert(std::move(inputPath), std::move(outputPath));
    const ImportConversionResult result = co_await std::move(converting);
    co_return result.outputPath;
}

ImportConverter PenalaraConverterService::converter()
{
    return [](QString inputPath, QString outputPath) { return convert(std::move(inputPath), std::move(outputPath)); };
}

}  // namespace kt
