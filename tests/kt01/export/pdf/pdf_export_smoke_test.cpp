// A real school from Debian's fet-data examples, imported with the FET converter, exported as a
// combined file with contents and as both reports; the first pages are saved as PNGs in the build
// tree (screenshots/pdf) for people to look at.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "kt01/export/pdf/pdf_generator.h"
#include "kt01/export/pdf/poppler_tools.h"
#include "kt01/import_export/fet/fet_converter_service.h"
#include "kt01/objects/school.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

const QString kExample = QStringLiteral(
    "/usr/share/doc/fet-data/examples/FET-5-official/Spain/4-secondary-and-vocational-school/SPAIN_20-21-locked.fet");

QString outputFolder()
{
    return QDir::cleanPath(QStringLiteral(KT_LIB_DIR) + QStringLiteral("/../../screenshots/pdf/fet_export"));
}

std::unique_ptr<School> importExample()
{
    QFile file(kExample);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    ConsoleCapture console;  // the converter's notes on what the file holds
    const PreparedConversion prepared = FetConverterService::prepare(file.readAll(), kExample);
    return School::fromJson(prepared.importResult.school);
}

void renderFirstPages(const QString& pdf, int pages)
{
    runPoppler(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"), QStringLiteral("-l"),
            QString::number(pages), pdf, pdf.chopped(4)});
}

TEST(PDFExportSmoke, AnImportedFetSchoolExportsAsCombinedFileAndBothReports)
{
    if (!QFileInfo::exists(kExample))
        GTEST_SKIP() << "fet-data is not installed";
    KT_REQUIRE_POPPLER();
    const std::unique_ptr<School> school = importExample();
    ASSERT_TRUE(school);
    QDir(outputFolder()).removeRecursively();
    PDFGenerator generator(*school);
    PDFExportConfig config;
    config.saveLocation = outputFolder();
    config.combinePdfs = true;
    config.includeTableOfContents = true;
    ConsoleCapture console;  // a timetable a page cannot hold is skipped with a warning
    QStringList paths =
        waitForTask(generator.generateCombinedPDF({ExportType::professors, ExportType::studentGroups}, config, {}));
    config.orientation = PageOrientation::landscape;
    for (const ReportType report : {ReportType::schoolProfessorReport, ReportType::schoolStudentGroupReport}) {
        config.reportType = report;
        paths += waitForTask(generator.generatePDFs(config, {}));
    }
    ASSERT_EQ(paths.size(), 3);
    for (const QString& path : paths) {
        const QString info = runPoppler(QStringLiteral("pdfinfo"), {path});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+[1-9]")))) << info.toStdString();
        renderFirstPages(path, 2);
    }
    const QString contents = runPoppler(
        QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), paths.front(), QStringLiteral("-")});
    EXPECT_TRUE(contents.contains(QStringLiteral("Table of Contents")));
}

}  // namespace
}  // namespace kt::test
