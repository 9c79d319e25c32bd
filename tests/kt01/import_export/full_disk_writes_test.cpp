// The import's and the exports' writers on real file systems that refuse a small file part way:
// the imported document, a PDF, the workbook, the import template and a stored logo each report
// the system's reason, keep the file they would replace and leave no temporary file.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/export/excel/excel_export_service.h"
#include "kt01/export/pdf/pdf_document.h"
#include "kt01/export/pdf/pdf_layout_calculator.h"
#include "kt01/export/pdf/timetable_school.h"
#include "kt01/import_export/fet/fet_converter_service.h"
#include "kt01/import_export/logo_store.h"
#include "kt01/import_export/xlsx/excel_template_converter_service.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"
#include "support/refused_writes.h"

namespace kt::test {
namespace {

// The message of the file-system error the write raises; none when it raised nothing.
template <typename Write>
std::optional<QString> refusalOf(Write&& write)
{
    try {
        write();
    } catch (const FileSystemException& error) {
        return error.message();
    }
    return std::nullopt;
}

QString inFolder(const QString& folder, const char* name)
{
    return QDir(folder).filePath(QString::fromLatin1(name));
}

// A page with a few lines of text: a PDF of some kilobytes.
PdfDocument smallPdf()
{
    PdfDocument document({}, QStringLiteral("Refused"));
    document.addPage(PDFLayoutCalculator::getPageFormat(PageSize::a4, PageOrientation::portrait),
        [](QPainter& painter, const PageContext&) {
            for (int line = 0; line < 20; ++line)
                painter.drawText(QPointF(60, 60 + 20 * line), QStringLiteral("Line %1 of the timetable").arg(line));
        });
    return document;
}

class FullDiskIoWriters : public ::testing::Test {
protected:
    FullDiskIoWriters()
    {
        // Picture noise does not compress: the stored logo is some kilobytes too.
        QImage image(40, 40, QImage::Format_RGB32);
        QRandomGenerator noise(7);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, noise.generate());
        }
        EXPECT_TRUE(image.save(m_sources.filePath(QStringLiteral("crest.png"))));
        // Fonts and painting are set up once before any file-size limit is in place.
        EXPECT_GT(smallPdf().toPdf().size(), qsizetype(kRefusedWriteLimit));
    }

    std::vector<RefusedWrite> rows()
    {
        const QString crest = m_sources.filePath(QStringLiteral("crest.png"));
        return {
            {"import output", {QStringLiteral("imported.ktt")},
                [](const QString& folder) {
                    return refusalOf([&] {
                        FetConverterService::convertFileNow(QStringLiteral(KT_TEST_FIXTURES "/import/fet/minimal.fet"),
                            inFolder(folder, "imported.ktt"));
                    });
                }},
            {"PDF", {QStringLiteral("Ada.pdf")},
                [](const QString& folder) { return refusalOf([&] { smallPdf().save(inFolder(folder, "Ada.pdf")); }); }},
            {"workbook", {QStringLiteral("school.xlsx")},
                [this](const QString& folder) {
                    return refusalOf([&] {
                        ExcelExportService service;
                        waitForTask(service.exportWorkbook(
                            m_school.school(), {}, inFolder(folder, "school.xlsx"), ExcelStrings()));
                    });
                }},
            {"template", {QStringLiteral("template.xlsx")},
                [](const QString& folder) {
                    return refusalOf([&] {
                        waitForTask(ExcelTemplateConverterService::writeTemplate(inFolder(folder, "template.xlsx")));
                    });
                }},
            {"logo", {QStringLiteral("school_7_0123456789ab.png")},
                [crest](const QString& folder) {
                    return refusalOf(
                        [&] { LogoStore(folder).store(crest, 7, QStringLiteral("school_7_0123456789ab.png")); });
                }},
        };
    }

    ConsoleCapture m_console;
    QTemporaryDir m_sources;
    TimetableSchool m_school;
};

TEST_F(FullDiskIoWriters, PastAFileSizeLimit)
{
    for (const RefusedWrite& row : rows())
        checkRefusedWrite(row, WriteRefusal::fileSizeLimit);
}

TEST_F(FullDiskIoWriters, OnAFullDisk)
{
    for (const RefusedWrite& row : rows()) {
        if (const std::optional<QString> skip = checkRefusedWrite(row, WriteRefusal::fullDisk))
            GTEST_SKIP() << skip->toStdString();
    }
}

}  // namespace
}  // namespace kt::test
