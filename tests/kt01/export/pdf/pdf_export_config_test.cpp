/*
 * Pins the text forms of the export settings and of the export error, character by character, so
 * that a changed field order, enum name or separator shows up here. The settings print on one
 * line; the error prints its message and category first, then a cause and a stack trace when it
 * has them.
 */
#include "kt01/export/pdf/pdf_export_config.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "kt01/export/pdf/pdf_generation_exception.h"

namespace kt::test {
namespace {

TEST(PDFExportConfig, TextFormListsTheEightFieldsInOrder)
{
    PDFExportConfig config;
    config.exportType = ExportType::standBy;
    config.orientation = PageOrientation::landscape;
    // An unset save location prints as null, while a set one prints bare, without quotes. The
    // fields not assigned above show their defaults.
    EXPECT_EQ(config.toString(),
        QStringLiteral("PDFExportConfig(exportType: standBy, reportType: individualTimetables, pageSize: a4, "
                       "orientation: landscape, includeSchoolLogo: true, saveLocation: null, combinePdfs: false, "
                       "includeTableOfContents: false)"));
    config.saveLocation = QStringLiteral("/tmp/out");
    config.reportType = ReportType::schoolStudentGroupReport;
    config.pageSize = PageSize::letter;
    EXPECT_TRUE(config.toString().contains(
        QStringLiteral("reportType: schoolStudentGroupReport, pageSize: letter, orientation: landscape")));
    EXPECT_TRUE(config.toString().contains(QStringLiteral("saveLocation: /tmp/out,")));
}

TEST(PDFGenerationException, TextFormCarriesCategoryCauseAndTrace)
{
    EXPECT_EQ(PDFGenerationException::data(QStringLiteral("School name is missing")).toString(),
        QStringLiteral("PDFGenerationException: School name is missing (category: ErrorCategory.data)"));
    // The cause is held as an exception_ptr, so any exception type can be passed along; for a
    // std::exception the text after "Caused by:" is its what().
    const auto cause = std::make_exception_ptr(std::runtime_error("disk full"));
    const PDFGenerationException error =
        PDFGenerationException::generation(QStringLiteral("Failed"), cause, QStringLiteral("#0 main"));
    EXPECT_EQ(error.category(), ErrorCategory::generation);
    EXPECT_EQ(error.toString(),
        QStringLiteral("PDFGenerationException: Failed (category: ErrorCategory.generation)\nCaused by: disk full\n"
                       "Stack trace:\n#0 main"));
    EXPECT_EQ(PDFGenerationException::configuration(QStringLiteral("x")).category(), ErrorCategory::configuration);
}

}  // namespace
}  // namespace kt::test
