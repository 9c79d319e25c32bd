// Control characters in names (a pasted terminal colour, a bell, DEL, a C1 control) print as
// empty boxes or break a file: the PDF pages, the workbook and the web bundle all leave them out
// and print the rest of the name.
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/export/excel/excel_export_service.h"
#include "kt01/export/pdf/pdf_generator.h"
#include "kt01/export/pdf/poppler_tools.h"
#include "kt01/export/printable_text.h"
#include "kt01/export/shared_lesson_school.h"
#include "kt01/export/web/export_orchestrator.h"
#include "kt01/import_export/xlsx/xlsx_reader.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/file_bytes.h"

namespace kt::test {
namespace {

const QString kPrinted = QStringLiteral("Ctl[31mRed");

// Class 7's group 7a named with a terminal colour and a bell, teacher Ada with DEL and a C1 control.
struct ControlCharacterSchool : SharedLessonSchool {
    ControlCharacterSchool()
    {
        group7a->setName(QStringLiteral("Ctl\x01\x07\x1b[31mRed"));
        ada->setName(QStringLiteral("Ada") + QChar(0x7F) + QChar(0x85) + QStringLiteral(" Byron"));
    }
};

// The characters of the text printableText would take out; the form feed between the pages of
// pdftotext's output is its own.
QString unprintableOf(QString text)
{
    text.remove(QChar(0x0C));
    QString found;
    for (const QChar c : text) {
        if (c != u'\n' && printableText(QString(c)).isEmpty())
            found += QStringLiteral("U+%1 ").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return found;
}

void collectStrings(const QJsonValue& value, QStringList& texts)
{
    if (value.isString())
        texts << value.toString();
    for (const QJsonValue& child : value.isArray() ? value.toArray() : QJsonArray())
        collectStrings(child, texts);
    for (const QJsonValue& child : value.isObject() ? value.toObject() : QJsonObject())
        collectStrings(child, texts);
}

TEST(ControlCharacters, NoExportPrintsThem)
{
    KT_REQUIRE_POPPLER();
    ControlCharacterSchool s;
    const QTemporaryDir folder;
    const std::set<ExportType> types{ExportType::studentGroups, ExportType::professors};

    QStringList bundleTexts;
    ExportOrchestrator orchestrator(TemplateCopier(), LogoCopier(LogoStore(folder.path())));
    const ExportResult bundle = waitForTask(
        orchestrator.exportBundle(ExportConfig{types, folder.path(), QStringLiteral("bundle")}, s.school()));
    ASSERT_TRUE(bundle.success) << bundle.errorMessage.value_or(QString()).toStdString();
    for (QDirIterator files(folder.filePath(QStringLiteral("bundle")), {QStringLiteral("*.json")}, QDir::Files,
             QDirIterator::Subdirectories);
         files.hasNext();) {
        collectStrings(QJsonDocument::fromJson(fileBytes(files.next())).object(), bundleTexts);
    }

    QStringList workbookTexts;
    const QString workbook = folder.filePath(QStringLiteral("school.xlsx"));
    ExcelExportService service;
    waitForTask(service.exportWorkbook(s.school(), types, workbook, ExcelStrings()));
    for (const XlsxSheetGrid& sheet : XlsxReader::read(fileBytes(workbook)).sheets) {
        workbookTexts << sheet.name;
        for (const QStringList& row : sheet.grid)
            workbookTexts << row;
    }

    QStringList pdfTexts;
    PDFGenerator generator(s.school());
    PDFExportConfig config;
    config.saveLocation = folder.filePath(QStringLiteral("pdf"));
    config.combinePdfs = true;
    config.includeTableOfContents = true;
    for (const QString& file :
        waitForTask(generator.generateCombinedPDF({ExportType::studentGroups, ExportType::professors}, config, {})))
        pdfTexts << runPoppler(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});

    for (const auto& [name, texts] :
        {std::pair{"web bundle", bundleTexts}, std::pair{"workbook", workbookTexts}, std::pair{"PDF", pdfTexts}}) {
        const QString all = texts.join(QLatin1Char('\n'));
        EXPECT_EQ(unprintableOf(all), QString()) << name;
        EXPECT_TRUE(all.contains(kPrinted)) << name << " does not print the group's name";
        EXPECT_TRUE(all.contains(QStringLiteral("Ada Byron"))) << name << " does not print the teacher's name";
    }
}

}  // namespace
}  // namespace kt::test
