#include "kt01/services/converters/fet_converter_service.h"

#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/fet/fet_xml_parser.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/utils/console.h"

namespace kt {

struct FetConverterService::Prepared {
    FetImportResult importResult;
    QByteArray document;
};

QString FetConverterService::documentName(const QString& institutionName, const QString& inputPath)
{
    if (!institutionName.isEmpty())
        return institutionName;
    const QString base = xml_import::baseName(inputPath);
    return base.isEmpty() ? QStringLiteral("Imported (FET)") : base;
}

FetConverterService::Prepared FetConverterService::prepare(const QString& inputPath, FetData* parsed)
{
    const QString text = text_import::decodeUtf8Lenient(xml_import::readInputFile(inputPath));
    if (!FetXmlParser::looksLikeFet(text))
        throw FormatException(kNotFetMessage);
    FetData data = FetXmlParser::parse(text);
    Prepared prepared;
    prepared.importResult = FetImporter().build(data, documentName(data.institutionName, inputPath));
    // The document takes the school object over; the result keeps it too, as the callers read it.
    prepared.document = xml_import::serialize(xml_import::documentEnvelope(prepared.importResult.school, kSource));
    if (parsed)
        *parsed = std::move(data);
    return prepared;
}

FetConversionResult FetConverterService::finish(Prepared prepared, const QString& outputPath)
{
    xml_import::writeCheckedDocument(prepared.document, outputPath);
    Console::print(xml_import::summaryLine(
        QStringLiteral("FetConverterService"), prepared.importResult.counts(), QStringLiteral("years"), outputPath));
    return FetConversionResult{outputPath, std::move(prepared.importResult)};
}

FetConversionResult FetConverterService::convertFileNow(
    const QString& inputPath, const QString& outputPath, FetData* parsed)
{
    return finish(prepare(inputPath, parsed), outputPath);
}

QCoro::Task<FetConversionResult> FetConverterService::convertFile(QString inputPath, QString outputPath)
{
    // Shared with the worker, which may outlive this coroutine when its caller drops it. The
    // future reports the end even when the worker is done before it is awaited.
    struct Outcome {
        std::optional<Prepared> prepared;
        std::exception_ptr error;
        QPromise<void> done;
    };
    const auto outcome = std::make_shared<Outcome>();
    const QFuture<void> finished = outcome->done.future();
    outcome->done.start();
    std::thread([outcome, inputPath]() {
        try {
            outcome->prepared = prepare(inputPath);
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->done.finish();
    }).detach();
    co_await finished;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    // Reading the document back builds model objects, which belong to this thread.
    co_return finish(std::move(*outcome->prepared), outputPath);
}

}  // namespace kt
