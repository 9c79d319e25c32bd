#include "kt01/import_export/additio/additio_converter_service.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/additio/additio_csv_parser.h"
#include "kt01/import_export/text_decoding.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/utils/worker_task.h"

namespace kt {

AdditioConverterService::Prepared AdditioConverterService::prepare(const QByteArray& bytes, const QString& inputPath)
{
    const QString text = text_import::decodeUtf8OrLatin1(bytes);
    if (!AdditioCsvParser::looksLikeAdditio(text))
        throw FormatException(kNotAdditioMessage);
    const QString fallbackName = xml_import::baseName(inputPath);
    const QList<AdditioGroup> groups = AdditioCsvParser::parseAll(text, fallbackName);
    // A single roster is that class's school; several share the file's name.
    const QString schoolName = groups.size() == 1 ? groups.first().name : fallbackName;
    Prepared prepared;
    prepared.importResult = AdditioImporter().buildAll(groups, schoolName);
    prepared.document =
        xml_import::preparedDocument(prepared.importResult, kSource, QStringLiteral("AdditioConverterService"));
    return prepared;
}

QCoro::Task<AdditioConversionResult> AdditioConverterService::convertFile(QString inputPath, QString outputPath)
{
    QCoro::Task<Prepared> preparing =
        runInWorker<Prepared>([inputPath]() { return prepare(xml_import::readInputFile(inputPath), inputPath); });
    Prepared prepared = co_await std::move(preparing);
    // Reading the document back builds model objects, which belong to this thread.
    import_conversion::finish(std::move(prepared.document), outputPath);
    co_return AdditioConversionResult{outputPath, std::move(prepared.importResult)};
}

ImportConverter AdditioConverterService::converter()
{
    return import_conversion::fileConverter(
        [](const QByteArray& bytes, const QString& inputPath) { return prepare(bytes, inputPath).document; });
}

}  // namespace kt
