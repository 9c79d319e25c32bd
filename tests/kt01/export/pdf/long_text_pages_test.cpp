// Pages of a school whose lessons print long texts, as real schools have them: lessons a whole
// class of many groups with long names takes together, and a group named by one word of 500
// letters. No word of any page is printed under 6 points: a cell cuts its text with "…", the
// details of the shared lessons go on over further pages instead of squeezing the grid, and no
// page is drawn smaller than its smallest text allows.
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/export/pdf/pdf_blocks.h"
#include "kt01/export/pdf/pdf_generator.h"
#include "kt01/export/pdf/poppler_tools.h"
#include "kt01/export/school_builder.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/solver_cpsat/wait_for_task.h"

namespace kt::test {
namespace {

const QChar kCutMark(0x2026);

// One class of 24 groups with long names, 23 of which take twelve lessons together (so each lesson
// names its 23 groups one by one), all taught by Ada; and a group named by a 500-letter word with
// a lesson of its own.
struct LongTextSchool {
    LongTextSchool()
    {
        IDGenerator::instance().resetForTests();
        std::vector<SlotSpec> day;
        for (int slot = 0; slot < 8; ++slot)
            day.emplace_back(480 + 55 * slot, 50);
        TimeCollection* week = builder.addGrid(std::vector<std::vector<SlotSpec>>(5, day));
        ada = builder.addTeacher(QStringLiteral("Ada"));
        Room* room = builder.school->addRoom(RoomInstance::withName(QStringLiteral("Aula 12")));
        Course* course = builder.addCourse(QStringLiteral("2BAC"), week);
        std::vector<StudentGroup*> groups;
        for (int group = 1; group <= 24; ++group) {
            groups.push_back(builder.addGroup(
                *course, QStringLiteral("2BAC-B Humanidades y Ciencias Sociales grupo %1").arg(group)));
        }
        for (int lesson = 0; lesson < 12; ++lesson) {
            const CourseLecture* lecture = SchoolBuilder::addLecture(
                *course, QStringLiteral("Historia de España %1").arg(lesson + 1), 1, QStringLiteral("#3F51B5"));
            auto* shared = static_cast<MultiSession*>(builder.school->addSession(std::make_unique<MultiSession>()));
            for (const StudentGroup* group : std::vector<StudentGroup*>(groups.begin(), groups.end() - 1)) {
                GroupLecture* taught = SchoolBuilder::lectureOf(*group, *lecture);
                taught->addProfessor(*ada);
                taught->assignRoom(*room);
                shared->addSession(*taught->sessions().front());
            }
            shared->setLocation(lesson % 5, lesson / 5);
        }
        Course* solidCourse = builder.addCourse(QStringLiteral("Solid"), week);
        const CourseLecture* maths =
            SchoolBuilder::addLecture(*solidCourse, QStringLiteral("Maths"), 1, QStringLiteral("#4CAF50"));
        solid = builder.addGroup(
            *solidCourse, QStringLiteral("Solid") + QString(492, QLatin1Char('x')) + QStringLiteral("END"));
        GroupLecture* solidMaths = SchoolBuilder::lectureOf(*solid, *maths);
        solidMaths->addProfessor(*ada);
        SchoolBuilder::place(*solidMaths, 0, 4, 6);
    }

    // The files of the school's export into the folder.
    QStringList exported(PDFExportConfig config, const QTemporaryDir& folder)
    {
        config.saveLocation = folder.path();
        PDFGenerator generator(*builder.school);
        return waitForTask(generator.generatePDFs(config, {}, {}));
    }

    SchoolBuilder builder;
    Professor* ada = nullptr;
    StudentGroup* solid = nullptr;
};

// The height pdftotext gives a word per point of text: the footer's "Page" is printed at 8 points.
double heightPerPoint(const std::vector<PrintedWord>& words)
{
    const auto footer = std::find_if(
        words.begin(), words.end(), [](const PrintedWord& word) { return word.text == QLatin1String("Page"); });
    return footer == words.end() ? 0 : footer->height / PDFStyleManager().getFooterStyle().font.pointSizeF();
}

struct ExportCase {
    const char* name;
    ExportType type;
    ReportType report;
    bool combine;
    PageSize size;
};

class LongTextPages : public testing::TestWithParam<ExportCase> { };

TEST_P(LongTextPages, PrintNoWordUnderSixPointsAndCutWithAnEllipsis)
{
    KT_REQUIRE_POPPLER();
    const ExportCase& c = GetParam();
    LongTextSchool s;
    const QTemporaryDir folder;
    PDFExportConfig config;
    config.exportType = c.type;
    config.reportType = c.report;
    config.combinePdfs = c.combine;
    config.includeTableOfContents = c.combine;
    config.pageSize = c.size;
    const QStringList files = s.exported(config, folder);
    ASSERT_FALSE(files.isEmpty());
    int cut = 0;
    for (const QString& file : files) {
        const std::vector<PrintedWord> words = printedWords(file);
        const double perPoint = heightPerPoint(words);
        ASSERT_GT(perPoint, 0) << file.toStdString();
        for (const PrintedWord& word : words) {
            EXPECT_GE(word.height / perPoint, kMinimumPdfTextSize - 0.05)
                << word.text.toStdString() << " on page " << word.page << " of " << file.toStdString();
            EXPECT_FALSE(word.text.contains(QStringLiteral("xEND"))) << "the 500-letter word is printed whole";
            cut += word.text.endsWith(kCutMark) ? 1 : 0;
        }
    }
    EXPECT_GT(cut, 0) << "no text is cut with an ellipsis";
}

INSTANTIATE_TEST_SUITE_P(Exports, LongTextPages,
    testing::Values(
        ExportCase{"GroupFiles", ExportType::studentGroups, ReportType::individualTimetables, false, PageSize::a4},
        ExportCase{"TeacherFile", ExportType::professors, ReportType::individualTimetables, false, PageSize::a4},
        ExportCase{"GroupsCombined", ExportType::studentGroups, ReportType::individualTimetables, true, PageSize::a4},
        ExportCase{
            "GroupReportA4", ExportType::studentGroups, ReportType::schoolStudentGroupReport, false, PageSize::a4},
        ExportCase{
            "TeacherReportLetter", ExportType::professors, ReportType::schoolProfessorReport, false, PageSize::letter}),
    [](const auto& info) { return std::string(info.param.name); });

// Ada's twelve shared lessons are spelled out below her grid; the descriptions of 24 long group
// names each do not fit under it, so they go on over further pages with the same header, and the
// grid keeps its size: it is not drawn smaller than on a page without details.
TEST(LongTextPages, TheDetailsBlockGoesOnOverFurtherPages)
{
    KT_REQUIRE_POPPLER();
    LongTextSchool s;
    const QTemporaryDir folder;
    PDFExportConfig config;
    config.exportType = ExportType::professors;
    config.pageSize = PageSize::a4;
    const QStringList files = s.exported(config, folder);
    ASSERT_EQ(files.size(), 1);
    const int pages = pageCount(files.front());
    ASSERT_GE(pages, 2);
    const std::vector<PrintedWord> words = printedWords(files.front());
    const auto onPage = [&](int page, const QString& text) {
        return std::count_if(words.begin(), words.end(),
            [&](const PrintedWord& word) { return word.page == page && word.text == text; });
    };
    // Every page has the header with Ada's name and its own page number; the details go on.
    for (int page = 1; page <= pages; ++page) {
        EXPECT_GE(onPage(page, QStringLiteral("Ada")), 1) << page;
        EXPECT_GE(onPage(page, QStringLiteral("Humanidades")), 1) << page;
    }
    EXPECT_EQ(onPage(pages, QStringLiteral("Mon")), 0) << "the grid is printed again on a details page";
    // Twelve descriptions, each naming the lesson once, over all pages; and the lesson's number 12 in
    // its cell on the first page.
    int described = 0;
    for (const PrintedWord& word : words)
        described += word.text == QStringLiteral("España") ? 1 : 0;
    EXPECT_GE(described, 12);
    // The grid's cells keep their text at the cell style's size, not squeezed by the details.
    const std::vector<PrintedWord> firstPage = [&] {
        std::vector<PrintedWord> found;
        std::copy_if(words.begin(), words.end(), std::back_inserter(found),
            [](const PrintedWord& word) { return word.page == 1 && word.text == QLatin1String("Mon"); });
        return found;
    }();
    ASSERT_FALSE(firstPage.empty());
    EXPECT_NEAR(
        firstPage.front().height / heightPerPoint(words), PDFStyleManager().getHeaderStyle().font.pointSizeF(), 0.5);
}

// A report cell whose lines do not fit its row at the smallest text size ends in "…" where it is
// cut: Ada's lessons name 23 groups each, far more than a report row holds.
TEST(LongTextPages, AReportCellCutAtTheSmallestSizeEndsInAnEllipsis)
{
    KT_REQUIRE_POPPLER();
    LongTextSchool s;
    const QTemporaryDir folder;
    PDFExportConfig config;
    config.reportType = ReportType::schoolProfessorReport;
    config.pageSize = PageSize::a4;
    const QStringList files = s.exported(config, folder);
    ASSERT_EQ(files.size(), 1);
    int cutCells = 0;
    for (const PrintedWord& word : printedWords(files.front()))
        cutCells += word.text.endsWith(kCutMark) && !word.text.startsWith(QLatin1String("Solid")) ? 1 : 0;
    EXPECT_GE(cutCells, 12) << "a cell of Ada's lessons lost its last lines without a mark";
}

// The contents of a combined file point at the first of an item's pages, however many it takes.
TEST(LongTextPages, ContentsPointAtTheFirstOfAnItemsPages)
{
    KT_REQUIRE_POPPLER();
    LongTextSchool s;
    const QTemporaryDir folder;
    PDFExportConfig config;
    config.exportType = ExportType::professors;
    config.combinePdfs = true;
    config.includeTableOfContents = true;
    const QStringList files = s.exported(config, folder);
    ASSERT_EQ(files.size(), 1);
    ASSERT_GE(pageCount(files.front()), 3);
    const QString contents = runPoppler(QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-l"), QStringLiteral("1"), files.front(), QStringLiteral("-")});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Ada\\s+2\\n")).match(contents).hasMatch()) << contents.toStdString();
}

}  // namespace
}  // namespace kt::test
