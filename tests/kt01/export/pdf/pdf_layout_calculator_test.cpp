/*
 * Checks the arithmetic that turns a paper size and the time grids of a school into the rows and
 * columns of an exported timetable or report. The first tests work on plain numbers: page sizes,
 * the space left inside the page, row heights and time labels. The later ones build small grids
 * and schools, hand them to the layout functions and read back the days, the slot rows and the map
 * from slots to columns. Failures are compared by their whole message through errorOf, so changing
 * the wording of a layout error breaks these tests.
 */
#include "kt01/export/pdf/pdf_layout_calculator.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "kt01/export/school_builder.h"
#include "kt01/objects/stand_by.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

// Minutes since midnight, the unit of slot starts in the grids: h(8) is 480 and h(23, 30) is 1410.
constexpr int h(int hours, int minutes = 0)
{
    return hours * 60 + minutes;
}

struct FormatCase {
    PageSize size;
    PageOrientation orientation;
    double width;
    double height;
    double margin;
};

class PageFormatTable : public testing::TestWithParam<FormatCase> { };

TEST_P(PageFormatTable, GivesTheSizeTurnedToTheOrientation)
{
    const FormatCase& c = GetParam();
    const PageFormat format = PDFLayoutCalculator::getPageFormat(c.size, c.orientation);
    EXPECT_NEAR(format.width, c.width, 1e-9);
    EXPECT_NEAR(format.height, c.height, 1e-9);
    for (const double margin : {format.marginTop, format.marginBottom, format.marginLeft, format.marginRight})
        EXPECT_NEAR(margin, c.margin, 1e-9);
}

// Sizes are in points, 72 to the inch. A4 is 210 mm wide, so 210 / 25.4 * 72 gives 595.2756, and a
// margin of 20 mm gives 56.6929 in the same way. Letter is 8.5 by 11 inches with a margin of one
// inch. Landscape swaps width and height and leaves the margins as they are.
INSTANTIATE_TEST_SUITE_P(Cases, PageFormatTable,
    testing::Values(
        FormatCase{PageSize::a4, PageOrientation::portrait, 595.2755905511812, 841.8897637795275, 56.69291338582677},
        FormatCase{PageSize::a4, PageOrientation::landscape, 841.8897637795275, 595.2755905511812, 56.69291338582677},
        // A0 keeps the 2 cm of A4: printers cut the edge of every sheet.
        FormatCase{PageSize::a0, PageOrientation::portrait, 2383.937007874016, 3370.393700787402, 56.69291338582677},
        FormatCase{PageSize::a0, PageOrientation::landscape, 3370.393700787402, 2383.937007874016, 56.69291338582677},
        FormatCase{PageSize::letter, PageOrientation::portrait, 612, 792, 72},
        FormatCase{PageSize::letter, PageOrientation::landscape, 792, 612, 72}));

TEST(PDFLayoutCalculator, A4PortraitLeavesTheUsableSizesOfAnIndividualTimetable)
{
    // The usable width loses 36 points on each side, not the 56.69 of the format's own margins:
    // 595.2756 - 72 = 523.2756. The height also loses header and footer, 841.8898 - 72 - 60 - 30 =
    // 679.8898, and nine rows share that at about 75.54 each.
    const PageFormat a4 = PDFLayoutCalculator::getPageFormat(PageSize::a4, PageOrientation::portrait);
    EXPECT_NEAR(PDFLayoutCalculator::calculateAvailableWidth(a4), 523.2756, 1e-4);
    const double height = PDFLayoutCalculator::calculateAvailableHeight(a4, 60, 30);
    EXPECT_NEAR(height, 679.8898, 1e-4);
    EXPECT_NEAR(PDFLayoutCalculator::calculateRowHeight(9, height), 75.54, 5e-3);
    // Called without header and footer heights, the function reserves 60 points for the two
    // together.
    EXPECT_NEAR(PDFLayoutCalculator::calculateAvailableHeight(a4), 841.8898 - 72 - 60, 1e-4);
}

TEST(PDFLayoutCalculator, A0KeepsThirtySixPointsPerSideWhateverItsMargins)
{
    const PageFormat a0 = PDFLayoutCalculator::getPageFormat(PageSize::a0, PageOrientation::portrait);
    EXPECT_NEAR(PDFLayoutCalculator::calculateAvailableWidth(a0), 2383.937007874016 - 72, 1e-9);
    EXPECT_NEAR(PDFLayoutCalculator::calculateAvailableHeight(a0, 0, 0), 3370.393700787402 - 72, 1e-9);
}

template <typename Operation>
QString errorOf(Operation&& operation)
{
    // Only a PDFLayoutError is turned into text; any other exception leaves the helper and fails
    // the test. The text for a normal return equals none of the expected messages, so a missing
    // throw shows up as a failed comparison.
    try {
        operation();
    } catch (const PDFLayoutError& error) {
        return error.message();
    }
    return QStringLiteral("no error");
}

TEST(PDFLayoutCalculator, TooSmallPagesFailWithTheirSizesInTheMessage)
{
    // The two sides use up exactly the 72 points of width. Nothing left over already counts as too
    // small.
    const PageFormat narrow{72, 500, 0, 0, 0, 0};
    EXPECT_EQ(errorOf([&] { PDFLayoutCalculator::calculateAvailableWidth(narrow); }),
        QStringLiteral("Page width too small for margins: width=72.0, margins=72.0"));
    // Here 131.5 - 72 - 60 is -0.5 and fails, while a page one point higher leaves 0.5 and is
    // accepted below. The failure therefore depends on the sign of the rest, not on whether a row
    // could be printed in it.
    const PageFormat low{500, 131.5, 0, 0, 0, 0};
    EXPECT_EQ(errorOf([&] { PDFLayoutCalculator::calculateAvailableHeight(low, 40, 20); }),
        QStringLiteral("Page height too small for margins and header/footer: height=131.5, margins=72.0, "
                       "header/footer=60.0"));
    EXPECT_NEAR(PDFLayoutCalculator::calculateAvailableHeight({500, 132.5, 0, 0, 0, 0}, 40, 20), 0.5, 1e-9);
}

// The calculated height is the plain quotient and may be negative; the fitting height is the one
// that stays usable for drawing when the input is not.
struct RowHeightCase {
    int rows;
    double available;
    double calculated;
    double fitting;
};

class RowHeightTable : public testing::TestWithParam<RowHeightCase> { };

TEST_P(RowHeightTable, SharesTheHeightBetweenTheRows)
{
    const RowHeightCase& c = GetParam();
    EXPECT_DOUBLE_EQ(PDFLayoutCalculator::fittingRowHeight(c.rows, c.available), c.fitting);
    // For an infinite or NaN height only the fitting value is compared, so the calculated field of
    // those cases is never read.
    if (std::isfinite(c.available)) {
        EXPECT_DOUBLE_EQ(PDFLayoutCalculator::calculateRowHeight(c.rows, c.available), c.calculated);
    }
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Four rows in 101 points get 25.25 each, of which the fitting height keeps 25. Below one point
// the fraction survives: 0.5 over two rows stays 0.25. Zero or negative row counts give 0 from
// both functions, but a height of -9 over three rows still calculates to -3 and only the fitting
// height stops at 0.
INSTANTIATE_TEST_SUITE_P(Cases, RowHeightTable,
    testing::Values(RowHeightCase{4, 101, 25.25, 25}, RowHeightCase{0, 100, 0, 0}, RowHeightCase{-2, 100, 0, 0},
        RowHeightCase{2, 0.5, 0.25, 0.25}, RowHeightCase{3, 0, 0, 0}, RowHeightCase{3, -9, -3, 0},
        RowHeightCase{3, kInfinity, 0, 0}, RowHeightCase{3, std::nan(""), 0, 0}));

TEST(PDFLayoutCalculator, LabelsBringTimesIntoOneDay)
{
    // 23:30 is minute 1410, and 60 more make 1470, which wraps at 1440 to 00:30. A start of -30
    // wraps the other way and gives the same label.
    EXPECT_EQ(pdfTimeRangeLabel(h(23, 30), 60), QStringLiteral("23:30-00:30"));
    EXPECT_EQ(pdfTimeRangeLabel(h(8), 50), QStringLiteral("08:00-08:50"));
    EXPECT_EQ(pdfTimeRangeLabel(-30, 60), QStringLiteral("23:30-00:30"));
    const PdfStrings labels;
    EXPECT_EQ(labels.dayName(0), QStringLiteral("Mon"));
    EXPECT_EQ(labels.dayName(6), QStringLiteral("Sun"));
    // An index outside the seven names falls back to a number that counts from 1, so 7 reads as
    // day 8 and -1 as day 0.
    EXPECT_EQ(labels.dayName(7), QStringLiteral("Day 8"));
    EXPECT_EQ(labels.dayName(-1), QStringLiteral("Day 0"));
}

TEST(PDFLayoutCalculator, EqualSlotsOfTwoCollectionsMakeOneRowAndLongerComesFirst)
{
    const auto hour = makeTimeGrid({{{h(8), 60}, {h(9), 60}}});
    const auto short45 = makeTimeGrid({{{h(8), 45}, {h(9), 60}}});
    // The four slots shrink to three rows because both grids have 09:00 for 60 minutes. The grid
    // with the short slot is passed first, so the longer 08:00 row can lead only through sorting,
    // not through the order of the input.
    const std::vector<TimeSlotInfo> rows = PDFLayoutCalculator::uniqueTimeSlots(
        {short45.get(), hour.get()}, PDFLayoutCalculator::workingDays({hour.get()}));
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0], (TimeSlotInfo{h(8), 60, QStringLiteral("08:00-09:00")}));
    EXPECT_EQ(rows[1], (TimeSlotInfo{h(8), 45, QStringLiteral("08:00-08:45")}));
    EXPECT_EQ(rows[2], (TimeSlotInfo{h(9), 60, QStringLiteral("09:00-10:00")}));
}

TEST(PDFLayoutCalculator, DaysAreTheUnionOfDaysWithSlots)
{
    // The position in the outer list is the day, and an empty list is a day without slots. The
    // first grid gives days 0 and 2, the second gives day 4.
    const auto first = makeTimeGrid({{{h(8), 60}}, {}, {{h(8), 60}}});
    const auto second = makeTimeGrid({{}, {}, {}, {}, {{h(8), 60}}});
    EXPECT_EQ(PDFLayoutCalculator::workingDays({first.get(), second.get()}), (std::vector<int>{0, 2, 4}));
}

TEST(PDFLayoutCalculator, TimetablesOrderCollectionIdsAsTextReportsAsNumbers)
{
    const auto two = makeTimeGrid({});
    const auto ten = makeTimeGrid({});
    two->id = 2;
    ten->id = 10;
    std::vector<const TimeCollection*> collections = {two.get(), ten.get()};
    // As text "10" sorts before "2", as a number after it. Each sort starts from the order the
    // other one wants, so neither check passes unless the vector is really rearranged.
    PDFLayoutCalculator::sortCollectionsForTimetable(collections);
    EXPECT_EQ(collections, (std::vector<const TimeCollection*>{ten.get(), two.get()}));
    PDFLayoutCalculator::sortCollectionsForReport(collections);
    EXPECT_EQ(collections, (std::vector<const TimeCollection*>{two.get(), ten.get()}));
}

TEST(TimeSlotInfo, MatchesOnlyASlotWithItsStartAndDuration)
{
    const auto grid = makeTimeGrid({{{h(8), 60}, {h(9), 45}}});
    const TimeSlotInfo row{h(9), 45, QStringLiteral("09:00-09:45")};
    // The arguments are day, slot and grid. Besides the wrong slot 0, the calls ask for a slot
    // past the end, a day past the end and a negative day; all of them must answer false instead
    // of reading outside the grid.
    EXPECT_TRUE(row.matchesSlot(0, 1, *grid));
    EXPECT_FALSE(row.matchesSlot(0, 0, *grid));
    EXPECT_FALSE(row.matchesSlot(0, 2, *grid));
    EXPECT_FALSE(row.matchesSlot(1, 1, *grid));
    EXPECT_FALSE(row.matchesSlot(-1, 1, *grid));
    EXPECT_FALSE((TimeSlotInfo{h(9), 60, {}}.matchesSlot(0, 1, *grid)));
}

// A teacher of two courses on different grids.
struct TwoGridSchool {
    TwoGridSchool()
    {
        // The grids agree only on Tuesday's single slot. On Monday they start together but differ
        // in length, and on Wednesday they share nothing, which gives the union tests one case of
        // each kind.
        hourly = builder.addGrid({{{h(8), 60}, {h(9), 60}}, {{h(8), 60}}, {{h(8), 60}}});
        shortPeriods = builder.addGrid({{{h(8), 45}}, {{h(8), 60}}, {{h(13), 45}}});
        ada = builder.addTeacher(QStringLiteral("Ada"));
    }

    // One lecture of Ada's on the grid, its only session placed at (day, slot).
    void teach(TimeCollection* grid, const QString& courseName, int day, int slot)
    {
        // The lecture takes its grid from the course, so the slot index passed in counts within
        // that grid.
        Course* course = builder.addCourse(courseName, grid);
        CourseLecture* maths =
            SchoolBuilder::addLecture(*course, QStringLiteral("Maths"), 1, QStringLiteral("#3F51B5"));
        StudentGroup* group = builder.addGroup(*course, QStringLiteral("A"));
        GroupLecture* lecture = SchoolBuilder::lectureOf(*group, *maths);
        lecture->addProfessor(*ada);
        SchoolBuilder::place(*lecture, 0, day, slot);
    }

    SchoolBuilder builder;
    TimeCollection* hourly = nullptr;
    TimeCollection* shortPeriods = nullptr;
    Professor* ada = nullptr;
};

TEST(PDFLayoutCalculator, ATeacherWithoutSessionsUsesTheSchoolGrid)
{
    TwoGridSchool s;
    const IndividualTimetableLayout layout =
        PDFLayoutCalculator::calculateIndividualTimetableLayout(*s.ada, PageSize::a4, PageOrientation::portrait);
    // With nothing taught there is no grid to derive from the teacher, and the rows come from the
    // hourly grid alone: the 08:00-08:45 and 13:00-13:45 slots of the other one are absent.
    EXPECT_EQ(layout.days, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(layout.timeSlots.size(), 2U);
    EXPECT_EQ(layout.timeSlots[1].label, QStringLiteral("09:00-10:00"));
    // Two slots, yet the height is divided by three, because one further row takes an equal share.
    EXPECT_NEAR(layout.rowHeight, 679.8898 / 3, 1e-3);
    EXPECT_FALSE(layout.hasExtensiveMultiSessions());
}

TEST(PDFLayoutCalculator, ATeacherOnTwoGridsGetsTheUnionOfBoth)
{
    TwoGridSchool s;
    s.teach(s.hourly, QStringLiteral("ESO1"), 0, 0);
    s.teach(s.shortPeriods, QStringLiteral("ESO2"), 2, 0);
    const IndividualTimetableLayout layout =
        PDFLayoutCalculator::calculateIndividualTimetableLayout(*s.ada, PageSize::a4, PageOrientation::landscape);
    EXPECT_EQ(
        layout.pageFormat.width, PDFLayoutCalculator::getPageFormat(PageSize::a4, PageOrientation::portrait).height);
    EXPECT_EQ(layout.days, (std::vector<int>{0, 1, 2}));
    std::vector<QString> labels;
    for (const TimeSlotInfo& row : layout.timeSlots)
        labels.push_back(row.label);
    // Seven slots in the two grids become four rows, ordered by start and then with the longer
    // slot first.
    EXPECT_EQ(labels,
        (std::vector<QString>{QStringLiteral("08:00-09:00"), QStringLiteral("08:00-08:45"),
            QStringLiteral("09:00-10:00"), QStringLiteral("13:00-13:45")}));
}

TEST(PDFLayoutCalculator, AnItemWithoutAnyGridOrWorkingDayFails)
{
    SchoolBuilder empty;
    Professor* nobody = empty.addTeacher(QStringLiteral("Nobody"));
    EXPECT_EQ(errorOf([&] {
        PDFLayoutCalculator::calculateIndividualTimetableLayout(*nobody, PageSize::a4, PageOrientation::portrait);
    }),
        QStringLiteral("Item has no time collection"));
    const auto noSlots = makeTimeGrid({{}, {}});
    StandBy duty(QStringLiteral("Yard duty"));
    // The item receives a plain pointer, so the grid has to stay alive until the calculation is
    // over. It has two days but no slot in either, which is a different failure from having no
    // grid.
    duty.setTimeCollection(noSlots.get());
    EXPECT_EQ(errorOf([&] {
        PDFLayoutCalculator::calculateIndividualTimetableLayout(duty, PageSize::a4, PageOrientation::portrait);
    }),
        QStringLiteral("Time collection has no working days"));
}

TEST(PDFLayoutCalculator, ReportColumnsAreTheUnionAndEverySlotFindsItsColumn)
{
    TwoGridSchool s;
    s.teach(s.hourly, QStringLiteral("ESO1"), 0, 0);
    s.teach(s.shortPeriods, QStringLiteral("ESO2"), 2, 0);
    const SchoolReportLayout layout = PDFLayoutCalculator::calculateSchoolReportLayout(
        *s.builder.school, PageSize::a4, PageOrientation::landscape, true);
    std::vector<QString> labels;
    for (const TimeColumn& column : layout.timeColumns)
        labels.push_back(column.label);
    // Unlike the rows of a timetable, report columns are separate for each day, so 08:00-09:00
    // appears once for Monday, once for Tuesday and once for Wednesday.
    EXPECT_EQ(labels,
        (std::vector<QString>{QStringLiteral("Mon\n08:00-09:00"), QStringLiteral("Mon\n08:00-08:45"),
            QStringLiteral("Mon\n09:00-10:00"), QStringLiteral("Tue\n08:00-09:00"), QStringLiteral("Wed\n08:00-09:00"),
            QStringLiteral("Wed\n13:00-13:45")}));
    // Reading a missing key yields 0, so the keys looked up here are those with a column other
    // than 0. The size check below covers the remaining slot: four hourly and three short slots
    // make seven keys for six columns, since both Tuesday slots lead to column 3.
    EXPECT_EQ(layout.slotToColumn.value(SchoolReportLayout::slotKey(s.hourly->id, 0, 1)), 2);
    EXPECT_EQ(layout.slotToColumn.value(SchoolReportLayout::slotKey(s.shortPeriods->id, 0, 0)), 1);
    EXPECT_EQ(layout.slotToColumn.value(SchoolReportLayout::slotKey(s.hourly->id, 1, 0)), 3);
    EXPECT_EQ(layout.slotToColumn.value(SchoolReportLayout::slotKey(s.shortPeriods->id, 1, 0)), 3);
    EXPECT_EQ(layout.slotToColumn.value(SchoolReportLayout::slotKey(s.hourly->id, 2, 0)), 4);
    EXPECT_EQ(layout.slotToColumn.value(SchoolReportLayout::slotKey(s.shortPeriods->id, 2, 0)), 5);
    EXPECT_EQ(layout.slotToColumn.size(), 7);
    EXPECT_EQ(layout.masterTimeCollectionId, QString::number(s.hourly->id));
    const double height = PDFLayoutCalculator::calculateAvailableHeight(layout.pageFormat);
    EXPECT_DOUBLE_EQ(layout.rowHeight, height / 2);
}

TEST(PDFLayoutCalculator, AReportOfASchoolWithoutSlotsHasNoColumns)
{
    SchoolBuilder builder;
    TimeCollection* grid = builder.addGrid({{{480, 60}}, {{480, 60}}});
    builder.addTeacher(QStringLiteral("Ada"));
    {
        const ConsoleCapture console;
        // The grid is created with slots and emptied afterwards, inside a block that captures the
        // console output. A grid without slots gives an empty report layout here, whereas an
        // individual timetable throws.
        grid->setNumSlots(0, 0);
        grid->setNumSlots(1, 0);
    }
    const SchoolReportLayout layout = PDFLayoutCalculator::calculateSchoolReportLayout(
        *builder.school, PageSize::a4, PageOrientation::landscape, true);
    EXPECT_TRUE(layout.timeColumns.empty());
    EXPECT_TRUE(layout.slotToColumn.isEmpty());
}

TEST(PDFLayoutCalculator, AReportOfASchoolWithoutGridsFails)
{
    SchoolBuilder builder;
    EXPECT_EQ(errorOf([&] {
        PDFLayoutCalculator::calculateSchoolReportLayout(
            *builder.school, PageSize::a4, PageOrientation::portrait, false);
    }),
        QStringLiteral("School has no time collection"));
}

}  // namespace
}  // namespace kt::test
