/*
 * Checks a single item's timetable page at two levels. The first tests call buildContent and
 * compare row labels, cells and details as plain data, without writing a PDF. The later ones save
 * a document and read it back with Poppler's tools: pdfinfo for the page size, pdftotext for words
 * and their positions, pdffonts for embedding and pdftoppm for pixels. Either way a school is
 * prepared first, then the layout or generator is made from it. Tests that need the tools start
 * with KT_REQUIRE_POPPLER, and several leave their files in a shared screenshots folder.
 */
#include "kt01/export/pdf/individual_timetable_generator.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/export/pdf/pdf_generation_exception.h"
#include "kt01/export/pdf/pdf_style_manager.h"
#include "kt01/export/pdf/poppler_tools.h"
#include "kt01/export/pdf/timetable_school.h"
#include "kt01/export/pdf/timetable_session_texts.h"
#include "kt01/export/timetable_item.h"
#include "kt01/objects/stand_by.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

// Works for any item with a time collection, and is used for a student group as well. Tests keep
// the result in a variable because buildContent takes it and one test reads it again afterwards.
IndividualTimetableLayout teacherLayout(const KTObject& item)
{
    return PDFLayoutCalculator::calculateIndividualTimetableLayout(item, PageSize::a4, PageOrientation::portrait);
}

// Throws when the day is missing, so a wrong name ends the test at once instead of comparing
// against an empty column. The reference points into the content, which must outlive it.
const TimetableDayColumn& day(const TimetablePageContent& content, const QString& name)
{
    for (const TimetableDayColumn& column : content.days) {
        if (column.dayName == name)
            return column;
    }
    throw std::out_of_range("no such day");
}

TEST(IndividualTimetableGenerator, ADoublePeriodCoversTwoRowsAndTheRestStaysEmpty)
{
    TimetableSchool s;
    IndividualTimetableLayout layout = teacherLayout(*s.ada);
    const TimetablePageContent content =
        IndividualTimetableGenerator::buildContent(*s.ada, layout, ItemSessions(itemSchool(*s.ada)));
    // Rows follow the times of the periods and need not touch: nothing stands between 12:45 and
    // 13:00. The last two rows are 45 minutes long, the others an hour.
    EXPECT_EQ(content.rowLabels,
        QStringList({QStringLiteral("08:00-09:00"), QStringLiteral("09:00-10:00"), QStringLiteral("10:00-11:00"),
            QStringLiteral("11:00-12:00"), QStringLiteral("12:00-12:45"), QStringLiteral("13:00-13:45")}));
    const std::vector<TimetableCell>& monday = day(content, QStringLiteral("Mon")).cells;
    // Six rows give only five cells, because the double period takes two rows with one cell. The
    // next cell therefore starts at row 2, and index and row differ from there on. Tuesday has no
    // double period and keeps six cells.
    ASSERT_EQ(monday.size(), 5U);
    EXPECT_EQ(monday[0].firstRow, 0);
    EXPECT_EQ(monday[0].rowSpan, 2);
    EXPECT_EQ(monday[0].fill, QColor(0x3F, 0x51, 0xB5));
    EXPECT_EQ(monday[0].textColor, QColor(Qt::white));
    EXPECT_EQ(monday[0].text, QStringLiteral("Maths\nESO1: 1A"));
    EXPECT_EQ(monday[1].firstRow, 2);
    EXPECT_EQ(monday[1].rowSpan, 1);
    // An empty slot still gets a cell, but one without a fill or text.
    EXPECT_FALSE(monday[1].fill.has_value());
    EXPECT_TRUE(monday[1].text.isEmpty());
    const std::vector<TimetableCell>& tuesday = day(content, QStringLiteral("Tue")).cells;
    ASSERT_EQ(tuesday.size(), 6U);
    EXPECT_EQ(tuesday[5].text, QStringLiteral("Chemistry\nESO2: 2B"));
    EXPECT_EQ(tuesday[5].textColor, QColor(Qt::black));
}

TEST(IndividualTimetableGenerator, CollidingSessionsShareOneCellThatListsBoth)
{
    TimetableSchool s;
    IndividualTimetableLayout layout = teacherLayout(*s.ada);
    const TimetablePageContent content =
        IndividualTimetableGenerator::buildContent(*s.ada, layout, ItemSessions(itemSchool(*s.ada)));
    const TimetableCell& wednesday = day(content, QStringLiteral("Wed")).cells[2];
    EXPECT_EQ(wednesday.rowSpan, 1);
    // The teacher's sessions come in lecture-name order: Art is the first, its colour the cell's.
    EXPECT_EQ(wednesday.fill, QColor(0xE9, 0x1E, 0x63));
    // In a shared cell each session takes one line, with subject and group joined by a comma; a
    // session alone in its cell puts them on separate lines.
    EXPECT_EQ(wednesday.text, QStringLiteral("Art, ESO1: 1A\nHistory, ESO1: 1A"));
}

TEST(IndividualTimetableGenerator, ALongMultiSessionIsCutInItsCellAndGoesToTheDetails)
{
    TimetableSchool s;
    // Guards the premise of the test: a shorter description would leave nothing to cut.
    ASSERT_GT(TimetableSessionTexts::sessionDescription(*s.options, nullptr).size(), 50);
    IndividualTimetableLayout layout = teacherLayout(*s.ada);
    const TimetablePageContent content =
        IndividualTimetableGenerator::buildContent(*s.ada, layout, ItemSessions(itemSchool(*s.ada)));
    // The cell still names the group; the subjects are cut and marked, and spelled out below.
    EXPECT_EQ(day(content, QStringLiteral("Thu")).cells[1].text,
        QStringLiteral("Advanced Mathematics, Environmental Sciences, Phy\u2026 *\nESO1: 1A"));
    // The session whose text was cut is the one the layout lists as extensive, and the one the
    // details spell out.
    EXPECT_EQ(layout.extensiveMultiSessions(), (std::vector<const Session*>{s.options}));
    // The details below Ada's grid do not repeat Ada.
    EXPECT_EQ(content.details,
        QStringList{QStringLiteral(
            "Advanced Mathematics, Environmental Sciences, Physics \u00B7 ESO1: 1A \u00B7 Pattern: Every week")});
}

TEST(IndividualTimetableGenerator, ASessionOnAnotherGridShowsInTheRowThatMatchesIt)
{
    TimetableSchool s;
    Session* maths = s.maths->sessions().front();
    // Maths moves to slot 0 of the other grid, yet is expected in row 4, because the row is found
    // by the period's time, 12:00-12:45, and not by the slot's number. The length goes down to 1
    // since Maths was a double period before.
    maths->setTimeCollection(s.shortPeriods);
    maths->setLength(1);
    maths->setLocation(4, 0);
    IndividualTimetableLayout layout = teacherLayout(*s.group1A);
    const TimetablePageContent content =
        IndividualTimetableGenerator::buildContent(*s.group1A, layout, ItemSessions(itemSchool(*s.group1A)));
    ASSERT_EQ(content.rowLabels.size(), 6U);
    EXPECT_EQ(content.rowLabels[4], QStringLiteral("12:00-12:45"));
    const std::vector<TimetableCell>& friday = day(content, QStringLiteral("Fri")).cells;
    ASSERT_EQ(friday.size(), 6U);
    EXPECT_EQ(friday[4].text, QStringLiteral("Maths\nAda Lovelace"));
    // The old place must be empty, or the lesson would show twice.
    EXPECT_TRUE(day(content, QStringLiteral("Mon")).cells[0].text.isEmpty());
}

TEST(IndividualTimetableGenerator, ASessionRunningPastTheDaySpansOneRowAndBlackPrintsLifted)
{
    SchoolBuilder builder;
    // Each slot is a start in minutes after midnight and a length in minutes: 480 is 08:00. Both
    // days have two slots.
    builder.addGrid(std::vector<std::vector<SlotSpec>>(2, {{480, 60}, {540, 60}}));
    Professor* ada = builder.addTeacher(QStringLiteral("Ada"));
    Course* course = builder.addCourse(QStringLiteral("ESO1"), builder.school->getTimeCollection());
    const CourseLecture* ink = SchoolBuilder::addLecture(*course, QStringLiteral("Ink"), 1, QStringLiteral("#000000"));
    GroupLecture* lecture = SchoolBuilder::lectureOf(*builder.addGroup(*course, QStringLiteral("1A")), *ink);
    lecture->addProfessor(*ada);
    // On Tuesday the lesson starts in the last slot, 1, with length 2. It would need a slot 2,
    // which the day does not have, so the cell falls back to one row.
    SchoolBuilder::place(*lecture, 0, 1, 1, 2);
    IndividualTimetableLayout layout = teacherLayout(*ada);
    const TimetablePageContent content =
        IndividualTimetableGenerator::buildContent(*ada, layout, ItemSessions(itemSchool(*ada)));
    const TimetableCell& cell = day(content, QStringLiteral("Tue")).cells[1];
    EXPECT_EQ(cell.rowSpan, 1);
    ASSERT_TRUE(cell.fill.has_value());
    // The lecture's colour is pure black, with a red part of 0, so a value near 0.1 shows that it
    // was lightened before printing. The tolerance is needed because QColor stores its parts as
    // integers.
    EXPECT_NEAR(cell.fill->redF(), 0.1, 1e-3);
    EXPECT_EQ(cell.textColor, QColor(Qt::white));
}

TEST(IndividualTimetableGenerator, ItemsWithoutAGridFailAsTheDriverExpects)
{
    TimetableSchool s;
    PDFStyleManager styles(s.logos);
    IndividualTimetableGenerator generator(s.school(), styles);
    // A stand-by duty of this kind has no time collection, so no grid can be laid out for it.
    const StandBy duty(QStringLiteral("Yard duty"));
    PdfDocument document;
    // The two ways in fail differently. addTimetablePage lets the layout error through, while
    // generateTimetable reports a PDFGenerationException that names the item and carries the cause
    // in its message.
    EXPECT_THROW(generator.addTimetablePage(document, duty, {}), PDFLayoutError);
    // The error must come before a page is added, so that a caller collecting several items in one
    // document gets no blank page.
    EXPECT_EQ(document.pageCount(), 0);
    try {
        generator.generateTimetable(duty, {});
        FAIL() << "no error";
    } catch (const PDFGenerationException& error) {
        EXPECT_EQ(error.category(), ErrorCategory::generation);
        EXPECT_EQ(error.message(),
            QStringLiteral("Failed to generate individual timetable for Yard duty: Item has no time collection"));
    }
}

// Writes the item's page into the build tree and returns its path.
QString writePage(TimetableSchool& s, const KTObject& item, PageOrientation orientation, const QString& name)
{
    PDFStyleManager styles(s.logos);
    IndividualTimetableGenerator generator(s.school(), styles);
    PDFExportConfig config;
    config.orientation = orientation;
    const PdfDocument document = generator.generateTimetable(item, config);
    // The logo is looked at after the page has been generated, as it tells what that run used.
    EXPECT_TRUE(generator.currentLogo().has_value());
    // The folder is outside any temporary directory, so the pages stay for viewing after the run.
    // A test that reuses a name overwrites the earlier page.
    const QString folder = QDir::cleanPath(QStringLiteral(KT_LIB_DIR) + QStringLiteral("/../../screenshots/pdf"));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    document.save(path);
    return path;
}

QString writeTeacherPage(TimetableSchool& s, PageOrientation orientation, const QString& name)
{
    return writePage(s, *s.ada, orientation, name);
}

void renderPng(const QString& pdfPath)
{
    // At 72 dots per inch one pixel is one PDF point. Chopping four characters removes ".pdf";
    // pdftoppm adds ".png" itself, and -singlefile keeps it from adding a page number.
    runPoppler(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdfPath,
            pdfPath.chopped(4)});
}

// The height of the box of pixels of exactly this colour.
int colorHeight(const QImage& image, const QColor& color)
{
    // Starting values for a colour that is not found: the result is then minus the image height,
    // for example -842 for 842 rows, so callers should check for a positive height first. Only
    // exact matches count, which leaves out blended edge pixels, and separate areas of one colour
    // are measured as a single box.
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return bottom - top + 1;
}

TEST(IndividualTimetableGenerator, WritesAOnePageA4PdfThatReadersSee)
{
    KT_REQUIRE_POPPLER();
    TimetableSchool s;
    const QString path = writeTeacherPage(s, PageOrientation::portrait, QStringLiteral("teacher_a4_portrait"));
    const QString info = runPoppler(QStringLiteral("pdfinfo"), {path});
    // A4 is 210 by 297 mm; at 72 points to 25.4 mm this gives 595.276 by 841.89 points.
    EXPECT_TRUE(info.contains(QStringLiteral("595.276 x 841.89 pts"))) << info.toStdString();
    // The line break after the 1 keeps a count such as 10 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    const QString text =
        runPoppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    for (const char* expected : {"Ada Lovelace", "Professor Schedule", "Kestrune High", "Time", "Mon", "Tue", "Wed",
             "Thu", "Fri", "08:00-09:00", "13:00-13:45", "History", "Art",
             "MultiSession Details:", "Environmental Sciences, Physics", "Page 1 of 1", "by Kestrune Timetable"}) {
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    }
    const QString fonts = runPoppler(QStringLiteral("pdffonts"), {path});
    // A "yes" in the font's row comes from the columns for embedded, subset and Unicode map. The
    // next check refuses a font that has none of the three.
    EXPECT_TRUE(fonts.contains(QRegularExpression(QStringLiteral("Roboto\\S*\\s.*\\byes\\b")))) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains(QRegularExpression(QStringLiteral("\\bno\\s+no\\s+no\\b"))));

    const QString png = path.chopped(4);
    runPoppler(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"), path, png});
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // The double period is twice as high as the single Chemistry period of a row.
    const int maths = colorHeight(page, QColor(0x3F, 0x51, 0xB5));
    const int chemistry = colorHeight(page, QColor(0x4C, 0xAF, 0x50));
    // Shows that a real block was found before its height is used as the measure for the double
    // period.
    EXPECT_GT(chemistry, 20);
    EXPECT_NEAR(maths, 2 * chemistry, 3);
}

TEST(IndividualTimetableGenerator, TheLandscapePageIsTheTurnedA4)
{
    KT_REQUIRE_POPPLER();
    TimetableSchool s;
    const QString path = writeTeacherPage(s, PageOrientation::landscape, QStringLiteral("teacher_a4_landscape"));
    const QString info = runPoppler(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QStringLiteral("841.89 x 595.276 pts"))) << info.toStdString();
    renderPng(path);
}

TEST(IndividualTimetableGenerator, AStudentGroupPageNamesTheTeachersInsteadOfTheGroup)
{
    KT_REQUIRE_POPPLER();
    TimetableSchool s;
    const QString path = writePage(s, *s.group1A, PageOrientation::landscape, QStringLiteral("group_1a_landscape"));
    renderPng(path);
    const QString text =
        runPoppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("ESO1: 1A")));
    EXPECT_TRUE(text.contains(QStringLiteral("Student Group Schedule")));
    EXPECT_TRUE(text.contains(QStringLiteral("Maths")));
    // Art shares its cell with History, so it is written on one line; on the teacher's page the
    // same line names the group instead.
    EXPECT_TRUE(text.contains(QStringLiteral("Art, Ada Lovelace"))) << text.toStdString();
    // Chemistry is taught to 2B and must not reach the page of 1A.
    EXPECT_FALSE(text.contains(QStringLiteral("Chemistry")));
}

// The top and bottom of the first word on the page that reads exactly so, from pdftotext -bbox.
std::pair<double, double> wordSpan(const QString& bbox, const QString& word)
{
    // The pattern relies on the attribute order pdftotext writes, and the closing tag makes it
    // match whole words only. The word is escaped because it may hold characters with a meaning in
    // patterns. Without a match the captures are empty and both values become 0, after the failed
    // expectation has been recorded.
    const QRegularExpression pattern(QStringLiteral("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">")
        + QRegularExpression::escape(word) + QStringLiteral("</word>"));
    const QRegularExpressionMatch match = pattern.match(bbox);
    EXPECT_TRUE(match.hasMatch()) << word.toStdString();
    return {match.captured(1).toDouble(), match.captured(2).toDouble()};
}

TEST(IndividualTimetableGenerator, ManyLongMultiSessionsShrinkThePageRatherThanOverlapIt)
{
    KT_REQUIRE_POPPLER();
    SchoolBuilder builder;
    builder.addGrid(std::vector<std::vector<SlotSpec>>(5, {{480, 60}, {540, 60}, {600, 60}}));
    Professor* ada = builder.addTeacher(QStringLiteral("Ada Lovelace"));
    Course* course = builder.addCourse(QStringLiteral("ESO1"), builder.school->getTimeCollection());
    std::vector<const CourseLecture*> subjects;
    for (const char* name : {"Advanced Mathematics", "Environmental Sciences", "Physics"})
        subjects.push_back(
            SchoolBuilder::addLecture(*course, QString::fromLatin1(name), 40, QStringLiteral("#9C27B0")));
    StudentGroup* group = builder.addGroup(*course, QStringLiteral("1A"));
    std::vector<GroupLecture*> lectures;
    for (const CourseLecture* subject : subjects) {
        lectures.push_back(SchoolBuilder::lectureOf(*group, *subject));
        lectures.back()->addProfessor(*ada);
    }
    // Every multi-session is placed but the last: off the grid, it is no detail of the page.
    const std::size_t count = lectures.front()->sessions().size();
    for (std::size_t i = 0; i < count; ++i) {
        // The school takes ownership and hands back the base type; the cast is valid because the
        // object was created as a MultiSession on this very line.
        auto* multi = static_cast<MultiSession*>(builder.school->addSession(std::make_unique<MultiSession>()));
        // Joins the sessions with the same index from all three lectures, so the lectures must
        // have at least as many sessions as the first one.
        for (const GroupLecture* lecture : lectures)
            multi->addSession(*lecture->sessions().at(i));
        // Fills the days first, then the slots, and starts over after 15: session 7 goes to day 2,
        // slot 1, and session 15 shares day 0, slot 0 with session 0.
        if (i + 1 < count)
            multi->setLocation(static_cast<int>(i % 5), static_cast<int>(i / 5 % 3));
    }
    const QTemporaryDir logos;
    PDFStyleManager styles{LogoStore(logos.path())};
    IndividualTimetableGenerator generator(*builder.school, styles);
    const QString folder = QDir::cleanPath(QStringLiteral(KT_LIB_DIR) + QStringLiteral("/../../screenshots/pdf"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/teacher_many_details.pdf");
    generator.generateTimetable(*ada, {}).save(path);
    renderPng(path);
    const QString bbox = runPoppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // At least 29 multi-sessions are then placed, enough to fill the 15 cells and make sessions
    // collide.
    ASSERT_GE(count, 30U);
    // Every cell of the grid (five days of three slots) holds placed multi-sessions and is marked;
    // they share one description, printed once with its bullet.
    EXPECT_EQ(bbox.count(QStringLiteral(">*</word>")), 5 * 3 + 1);
    EXPECT_EQ(bbox.count(QStringLiteral(">Pattern:</word>")), 1);
    // The last grid row ends above the details, and the footer stays inside the page's margins.
    EXPECT_LT(wordSpan(bbox, QStringLiteral("10:00-11:00")).second, wordSpan(bbox, QStringLiteral("Details:")).first);
    // Positions grow downwards from the top of the page, so "less than" means "above". The
    // footer's limit is the page height minus the margin, 785.2, with half a point to spare.
    EXPECT_LT(wordSpan(bbox, QStringLiteral("Page")).second, 841.89 - 56.69 + 0.5);
}

TEST(IndividualTimetableGenerator, AMissingLogoOrFontStillGivesAValidPage)
{
    KT_REQUIRE_POPPLER();
    TimetableSchool s;
    // Two sources are broken at once, the logo file here and the font file below, and neither may
    // stop the page from being made.
    s.school().setLogoPath(QStringLiteral("deleted.png"));
    PDFStyleManager styles(s.logos, PdfFontSources{QStringLiteral(":/missing/Roboto-Regular.ttf")});
    IndividualTimetableGenerator generator(s.school(), styles);
    // Has to exist before the page is generated, or the messages checked below would be missed.
    const ConsoleCapture console;
    const PdfDocument document = generator.generateTimetable(*s.ada, {});
    EXPECT_FALSE(generator.currentLogo().has_value());
    EXPECT_TRUE(console.contains(QStringLiteral("No logo: ")));
    EXPECT_TRUE(console.contains(QStringLiteral("PDFStyleManager: Failed to load fonts")));
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fallback.pdf"));
    document.save(path);
    // Reading the words back shows that the replacement font still yields real text.
    const QString text = runPoppler(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Ada Lovelace")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));
}

}  // namespace
}  // namespace kt::test
