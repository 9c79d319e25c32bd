// Converts a filled-in spreadsheet import template (".xlsx") into a new document file, and writes
// the blank template offered for download. Stateless; every conversion creates one
// ExcelTemplateImporter and drops it afterwards. The written document has been read back with
// the school reader before the conversion reports success; on any failure nothing is written.
#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kt01/import_export/import_converter.h"
#include "kt01/import_export/importer_result.h"
#include "kt01/import_export/xlsx/excel_template_importer.h"

namespace kt {

class ExcelTemplateConverterService : public ConverterService<ExcelTemplateConverterService> {
public:
    static inline const QString kUnreadableMessage = QStringLiteral(
        "Could not read this as an .xlsx workbook. Download the Kestrune template, fill it in, and save it as .xlsx.");
    static inline const QString kNotTemplateMessage = QStringLiteral(
        "This workbook has no Teachers / Rooms / Courses / Lectures tab — use the Kestrune import template.");
    // The name the blank template is offered under.
    static inline const QString kTemplateFileName = QStringLiteral("kestrune-import-template.xlsx");

    // The same conversion, all of it on the calling thread.
    static ImportConversionResult convertFileNow(const QString& inputPath, const QString& outputPath);

    // The input file's base name, else "Imported (template)".
    static QString documentName(const QString& inputPath);

    // Every step up to the serialised document, from the file's bytes: reading, validating and
    // mapping the workbook, the worker step of converter(). Raises kUnreadableMessage for
    // anything that is not a readable workbook, a workbook's cap (rows, cells, attributes,
    // inflated size) with its own message, kNotTemplateMessage, ExcelTemplateValidationException
    // with the undefined names, or the importer's refusal of a template too large;
    // CancelledException once the token is cancelled, between the reading, the validation and
    // the mapping. Touches no model object, so it runs on any thread.
    static PreparedConversion prepare(
        const QByteArray& bytes, const QString& inputPath, const CancellationToken& cancellation = {});

    // Writes the blank template (ExcelTemplateBuilder::build) atomically to the path, replacing
    // any file there; raises FileSystemException when it cannot be written.
    static QCoro::Task<> writeTemplate(QString path);
    static void writeTemplateNow(const QString& path);
};

}  // namespace kt
