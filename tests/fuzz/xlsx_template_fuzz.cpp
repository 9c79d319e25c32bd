// Fuzz target "xlsx_template": a spreadsheet import template through the converter's worker step
// (reader, parser, validator, importer) and the read-back of the document it makes. Seeds:
// tests/fixtures/import/xlsx_template/, the workbooks of tests/fixtures/import/xlsx/. Mutated
// archives rarely get past their checksums, so an input that is not a ZIP archive is taken as
// the XML of a worksheet and packed as the shared strings and every tab of a template: its
// mutations reach the XML reader, the parser and the importer.
#include "fuzz_import.h"
#include "kt01/import_export/xlsx/excel_template_converter_service.h"
#include "kt01/import_export/xlsx/zip_package.h"

namespace {

QByteArray templateAround(const QByteArray& sheet)
{
    const char* const tabs[] = {"Teachers", "Rooms", "Courses", "Lectures"};
    QByteArray sheets;
    kt::ZipPackageWriter package;
    for (int i = 0; i < 4; ++i) {
        sheets += QByteArray("<sheet name=\"") + tabs[i] + "\" sheetId=\"" + QByteArray::number(i + 1) + "\"/>";
        package.add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheet);
    }
    package.add(QStringLiteral("xl/workbook.xml"), "<workbook><sheets>" + sheets + "</sheets></workbook>");
    package.add(QStringLiteral("xl/sharedStrings.xml"), sheet);
    return package.encode();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return kt::fuzz::runImport(data, size, QStringLiteral("/fuzz/input.xlsx"),
        [](const QByteArray& bytes, const QString& path, const kt::CancellationToken& cancellation) {
            const QByteArray workbook = bytes.startsWith("PK") ? bytes : templateAround(bytes);
            return kt::ExcelTemplateConverterService::prepareChecked(workbook, path, cancellation);
        });
}
