/*
 * Takes a filled-in workbook from raw bytes to a prepared document, and writes the blank template
 * on a worker. The conversion is a chain in prepare(): read the grids, look for a known tab,
 * parse, validate, then map to a school. A step that throws ends the chain, so later steps can
 * rely on what earlier ones established.
 */
#include "kt01/import_export/xlsx/excel_template_converter_service.h"

#include "kt01/environment/document_file.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/xlsx/excel_template_builder.h"
#include "kt01/import_export/xlsx/excel_template_parser.h"
#include "kt01/import_export/xml_import.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/utils/worker_task.h"

namespace kt {

namespace {

// Gives one text per non-empty list, in the order teachers, rooms, courses. Two missing teachers A
// and B and nothing else missing give a single fault that names "A, B".
QStringList validationFaults(const ExcelTemplateValidation& validation)
{
    const auto strings = appStrings();
    const QString separator = QStringLiteral(", ");
    QStringList faults;
    if (!validation.teachers.isEmpty())
        faults << strings->importWizardValidationMissingTeachers(validation.teachers.join(separator));
    if (!validation.rooms.isEmpty())
        faults << strings->importWizardValidationMissingRooms(validation.rooms.join(separator));
    if (!validation.courses.isEmpty())
        faults << strings->importWizardValidationMissingCourses(validation.courses.join(separator));
    return faults;
}

// Handlers are tried from top to bottom, so the limit case stands first; below the general handler
// its own message could be replaced.
XlsxGrids readWorkbook(const QByteArray& bytes, const CancellationToken& cancellation)
{
    try {
        return XlsxReader::read(bytes, cancellation);
    } catch (const LimitExceededException&) {
        // A cap's refusal says what to cut down; starting again from the template would not help.
        throw;
    } catch (const FormatException&) {
        // The reader's other reasons (an XML error, a damaged part) mean nothing to someone
        // filling in a template; what helps is starting again from the template.
        throw FormatException(ExcelTemplateConverterService::kUnreadableMessage);
    }
}

}  // namespace

// The base class is initialised before the member, so the faults are built from the parameter
// while it is still full; only then is it moved into m_validation.
ExcelTemplateValidationException::ExcelTemplateValidationException(ExcelTemplateValidation validation)
    : ImportFaultsException(QStringLiteral("template"), appStrings()->importWizardValidationIntro(),
        validationFaults(validation), QStringLiteral("ExcelTemplateValidationException"))
    , m_validation(std::move(validation))
{
}

QString ExcelTemplateConverterService::documentName(const QString& inputPath)
{
    const QString base = xml_import::baseName(inputPath);
    return base.isEmpty() ? QStringLiteral("Imported (template)") : base;
}

PreparedConversion ExcelTemplateConverterService::prepare(
    const QByteArray& bytes, const QString& inputPath, const CancellationToken& cancellation)
{
    const XlsxGrids workbook = readWorkbook(bytes, cancellation);
    cancellation.throwIfCancelled();
    // parse() passes over tabs it cannot find, so an unrelated workbook would come out as empty
    // data and pass validation. This check has to come first.
    if (!ExcelTemplateParser::looksLikeTemplate(workbook))
        throw FormatException(kNotTemplateMessage);
    const ExcelTemplateData data = ExcelTemplateParser::parse(workbook);
    cancellation.throwIfCancelled();
    ExcelTemplateValidation validation = ExcelTemplateValidator::validate(data);
    // The importer silently leaves out a teacher or room it cannot find, so undefined names must
    // stop the conversion here.
    if (!validation.isValid())
        throw ExcelTemplateValidationException(std::move(validation));
    cancellation.throwIfCancelled();
    PreparedConversion prepared;
    prepared.importResult = ExcelTemplateImporter(cancellation).build(data, documentName(inputPath));
    prepared.document = xml_import::preparedDocument(prepared.importResult, QStringLiteral("excel-template"),
        QStringLiteral("ExcelTemplateConverterService"), ExcelTemplateImporter::kSummary);
    return prepared;
}

ImportConversionResult ExcelTemplateConverterService::convertFileNow(
    const QString& inputPath, const QString& outputPath)
{
    return import_conversion::finish(prepare(xml_import::readInputFile(inputPath), inputPath).document, outputPath);
}

void ExcelTemplateConverterService::writeTemplateNow(const QString& path)
{
    DocumentFile::writeAtomically(path, ExcelTemplateBuilder::build());
}

QCoro::Task<> ExcelTemplateConverterService::writeTemplate(QString path)
{
    // The lambda holds its own copy of the path. The returned true only gives the bool task a
    // value; nobody reads it.
    QCoro::Task<bool> writing = runInWorker<bool>([path]() {
        writeTemplateNow(path);
        return true;
    });
    co_await std::move(writing);
}

}  // namespace kt
