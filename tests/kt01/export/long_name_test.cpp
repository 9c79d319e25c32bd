// A name far longer than any line (500 characters without a blank) is cut where the exports
// show it, and the cut ends in "…" so that a reader sees the name goes on; a long name made of
// words wraps and is shown whole.
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/export/excel/excel_export_service.h"
#include "kt01/export/pdf/pdf_generator.h"
#include "kt01/export/pdf/poppler_tools.h"
#include "kt01/export/pdf/timetable_school.h"
#include "kt01/import_export/xlsx/xlsx_reader.h"
#include "kt01/import_export/xlsx/xlsx_writer.h"
#include "kt01/solver_cpsat/wait_for_task.h"

namespace kt::test {
namespace {

const QChar kEllipsis(0x2026);

// 500 characters: a group name without a blank and a teacher name of words.
struct LongNameSchool : TimetableSchool {
    LongNameSchool()
    {
        group1A->setName(QStringLiteral("Solid") + QString(492, QLatin1Char('x')) + QStringLiteral("END"));
        QString words;
        for (int n = 0; words.size() < 490; ++n)
            words += QStringLiteral("Word%1 ").arg(n);
        ada->setName(words.left(496) + QStringLiteral(" END"));
    }
};

struct PdfWord {
    QString text;
    double xMax = 0;
    double height = 0;
};

// Words drawn smaller than this are a cell's text shrunk to fit its box whole, not a title.
constexpr double kTitleWordHeight = 4;

// The words pdftotext reads on the pages of the file, with the right edge of each, and the page width.
std::pair<std::vector<PdfWord>, double> pdfWords(const QString& path)
{
    const QString bbox = runPoppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    const QRegularExpressionMatch page = QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\"")).match(bbox);
    std::vector<PdfWord> words;
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(bbox); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        words.push_back({match.captured(4), match.captured(2).toDouble(),
            match.captured(3).toDouble() - match.captured(1).toDouble()});
    }
    return {words, page.hasMatch() ? page.captured(1).toDouble() : 0};
}

struct PdfCase {
    const char* name;
    ExportType type;
    ReportType report;
    bool combine;
};

class LongNamesInPdfs : public testing::TestWithParam<PdfCase> { };

// Every page keeps its words on the paper; the blank-less name ends in "…" wherever it is cut as a
// title or a row's label, and never stands whole there; the teacher's name of words wraps in the
// page header and is whole.
TEST_P(LongNamesInPdfs, CutANameWithAnEllipsisAndKeepEveryWordOnThePage)
{
    KT_REQUIRE_POPPLER();
    const PdfCase& c = GetParam();
    const QTemporaryDir folder;
    LongNameSchool s;
    PDFGenerator generator(s.school(), s.logos);
    PDFExportConfig config;
    config.exportType = c.type;
    config.reportType = c.report;
    config.saveLocation = folder.path();
    config.combinePdfs = c.combine;
    config.includeTableOfContents = c.combine;
    const QStringList files = waitForTask(generator.generatePDFs(config, {}, {}));
    ASSERT_FALSE(files.isEmpty());
    bool cutSeen = false;
    bool wholeTeacherSeen = false;
    for (const QString& file : files) {
        const auto [words, pageWidth] = pdfWords(file);
        ASSERT_GT(pageWidth, 0) << file.toStdString();
        QStringList texts;
        for (const PdfWord& word : words) {
            EXPECT_LE(word.xMax, pageWidth)
                << word.text.toStdString() << " runs off the page of " << file.toStdString();
            texts << word.text;
            if (word.text.contains(QStringLiteral("Solidxxx")) && word.height >= kTitleWordHeight) {
                EXPECT_TRUE(word.text.endsWith(kEllipsis)) << word.text.toStdString();
                EXPECT_FALSE(word.text.contains(QStringLiteral("END"))) << word.text.toStdString();
                cutSeen = true;
            }
        }
        wholeTeacherSeen = wholeTeacherSeen || texts.join(QLatin1Char(' ')).contains(QStringLiteral("Word60 Word61"));
    }
    if (c.type == ExportType::studentGroups) {
        EXPECT_TRUE(cutSeen) << "the group's name is not on the pages";
    }
    if (c.type == ExportType::professors && c.report == ReportType::individualTimetables) {
        EXPECT_TRUE(wholeTeacherSeen) << "the teacher's name of words is not whole in the header";
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, LongNamesInPdfs,
    testing::Values(PdfCase{"GroupPage", ExportType::studentGroups, ReportType::individualTimetables, false},
        PdfCase{"GroupsCombinedWithContents", ExportType::studentGroups, ReportType::individualTimetables, true},
        PdfCase{"TeacherPage", ExportType::professors, ReportType::individualTimetables, false},
        PdfCase{"GroupReport", ExportType::studentGroups, ReportType::schoolStudentGroupReport, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A sheet's name holds at most 31 characters: the group's ends in "…" there, the teacher's too.
// (The sheet names lose the ':' of "ESO1: …", which spreadsheet programs refuse.)
TEST(LongNamesInTheWorkbook, SheetNamesEndInAnEllipsis)
{
    LongNameSchool s;
    ExcelExportService service;
    const XlsxWorkbook workbook = waitForTask(
        service.buildWorkbook(s.school(), {ExportType::studentGroups, ExportType::professors}, ExcelStrings()));
    // Read back from the written bytes, as a spreadsheet program reads them.
    QStringList names;
    QStringList cut;
    for (const XlsxSheetGrid& sheet : XlsxReader::read(workbook.encode()).sheets) {
        names << sheet.name;
        EXPECT_LE(sheet.name.size(), 31) << sheet.name.toStdString();
        if (sheet.name.startsWith(QStringLiteral("ESO1 Solid")) || sheet.name.startsWith(QStringLiteral("Word0 ")))
            cut << sheet.name;
    }
    ASSERT_EQ(cut.size(), 2) << names.join(QStringLiteral(" | ")).toStdString();
    for (const QString& name : cut)
        EXPECT_TRUE(name.endsWith(kEllipsis)) << name.toStdString();
}

}  // namespace
}  // namespace kt::test
