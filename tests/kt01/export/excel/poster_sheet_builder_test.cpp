/*
 * Checks the poster sheet, which shows many groups or teachers at once: one row for each item,
 * with a day header and a time header above the columns. Most tests build a small school, place
 * lectures by day, slot and length, and read the resulting sheet through a probe. Items begin in
 * sheet row 3 in the order they are passed, and times in column B. The last two tests call the
 * colour functions directly. Where a test resets the id generator, it does so before building its
 * school, since that generator is shared by the whole process.
 */
#include "kt01/export/excel/poster_sheet_builder.h"

#include <gtest/gtest.h>

#include "kt01/export/excel/excel_format_utils.h"
#include "kt01/export/excel/excel_strings.h"
#include "kt01/export/excel/sheet_probe.h"
#include "kt01/export/pdf/timetable_school.h"
#include "kt01/export/school_builder.h"
#include "kt01/import_export/xlsx/xlsx_writer.h"

namespace kt {
namespace {

using test::SchoolBuilder;
using test::SlotSpec;

// Builds the poster in the constructor and keeps the workbook and a probe on it, not the list of
// items. The flag chooses the corner heading and is also passed on, because a teacher's cells are
// composed differently from a group's.
struct Poster {
    Poster(const std::vector<const KTObject*>& items, bool teacherPoster)
    {
        XlsxSheet& sheet = workbook.addSheet(QStringLiteral("Poster"));
        buildPosterSheet(
            sheet, items, [](const KTObject& item) { return item.getDescription(); },
            teacherPoster ? QStringLiteral("Professors") : QStringLiteral("Student Groups"), ExcelStrings(),
            teacherPoster);
        probe.emplace(sheet, workbook.styles());
    }

    XlsxWorkbook workbook;
    std::optional<test::SheetProbe> probe;
};

// A course with one group on the grid, and one lecture per (name, day, slot, length) placed there.
struct PlacedGroup {
    StudentGroup* group = nullptr;
    // In the order of the placements, including lectures that were left unplaced.
    std::vector<GroupLecture*> lectures;
};

// Day and slot count from zero, and the length is in slots. A negative day means the lecture
// exists but is not placed.
struct Placement {
    const char* lecture;
    int day;
    int slot;
    int length;
};

PlacedGroup addPlacedGroup(
    SchoolBuilder& builder, const QString& name, TimeCollection* grid, const std::vector<Placement>& placements)
{
    Course* course = builder.addCourse(name, grid);
    std::vector<const CourseLecture*> courseLectures;
    for (const Placement& placement : placements)
        courseLectures.push_back(
            SchoolBuilder::addLecture(*course, QString::fromLatin1(placement.lecture), 1, QStringLiteral("#1976D2")));
    PlacedGroup placed;
    // The group is added once the course has its lectures. lectureOf then finds the group's own
    // lecture for each of them, and that one is placed, not the course's.
    placed.group = builder.addGroup(*course, name);
    for (std::size_t i = 0; i < placements.size(); ++i) {
        GroupLecture* lecture = SchoolBuilder::lectureOf(*placed.group, *courseLectures[i]);
        if (placements[i].day >= 0)
            SchoolBuilder::place(*lecture, 0, placements[i].day, placements[i].slot, placements[i].length);
        placed.lectures.push_back(lecture);
    }
    return placed;
}

TEST(PosterSheet, GridsShareColumnsOfTheSameIntervalAndTheLongerComesFirst)
{
    IDGenerator::instance().resetForTests();
    SchoolBuilder builder;
    // The outer list holds days and the inner one the slots of a day, each as start and duration
    // in minutes. The first two grids are separate objects with the same interval, so they test
    // that columns are shared by time and not by grid.
    TimeCollection* first = builder.addGrid({{{480, 45}}});
    TimeCollection* second = builder.addGrid({{{480, 45}}});
    TimeCollection* third = builder.addGrid({{{480, 90}}});
    const PlacedGroup a = addPlacedGroup(builder, QStringLiteral("A"), first, {{"Maths", 0, 0, 1}});
    const PlacedGroup b = addPlacedGroup(builder, QStringLiteral("B"), second, {{"Music", 0, 0, 1}});
    const PlacedGroup c = addPlacedGroup(builder, QStringLiteral("C"), third, {{"Drama", 0, 0, 1}});
    const Poster poster({a.group, b.group, c.group}, false);
    const test::SheetProbe& sheet = *poster.probe;
    EXPECT_EQ(sheet.text(QStringLiteral("A1")), QStringLiteral("Student Groups"));
    EXPECT_EQ(sheet.text(QStringLiteral("B1")), QStringLiteral("Monday"));
    EXPECT_EQ(sheet.text(QStringLiteral("B2")), QStringLiteral("08:00-09:30"));
    EXPECT_EQ(sheet.text(QStringLiteral("C2")), QStringLiteral("08:00-08:45"));
    EXPECT_FALSE(sheet.has(QStringLiteral("D2")));
    EXPECT_EQ(sheet.text(QStringLiteral("A3")), QStringLiteral("A: A"));
    EXPECT_EQ(sheet.text(QStringLiteral("C3")), QStringLiteral("Maths"));
    EXPECT_EQ(sheet.text(QStringLiteral("C4")), QStringLiteral("Music"));
    EXPECT_EQ(sheet.text(QStringLiteral("B5")), QStringLiteral("Drama"));
    // 08:00-08:45 lies inside Drama's time, so Drama covers it too.
    EXPECT_EQ(sheet.text(QStringLiteral("C5")), QString());
    EXPECT_EQ(sheet.style(QStringLiteral("C5")), sheet.style(QStringLiteral("B5")));
    // The corner heading spans both header rows, Monday spans its two time columns, and Drama
    // spans the two intervals that its 90 minutes cover. Maths and Music fill one column each and
    // are not merged.
    EXPECT_EQ(sheet.merges, (QStringList{QStringLiteral("A1:A2"), QStringLiteral("B1:C1"), QStringLiteral("B5:C5")}));
    EXPECT_EQ(sheet.style(QStringLiteral("B1")).fillColor, QStringLiteral("C9DAF8"));
    EXPECT_EQ(sheet.style(QStringLiteral("B2")).fillColor, QStringLiteral("EFEFEF"));
    EXPECT_EQ(sheet.style(QStringLiteral("C3")).fillColor, QStringLiteral("1976D2"));
    EXPECT_EQ(sheet.style(QStringLiteral("C3")).fontColor, QStringLiteral("FFFFFF"));
}

TEST(PosterSheet, WithNothingPlacedEveryIntervalIsAColumnAndEveryRowIsBordered)
{
    IDGenerator::instance().resetForTests();
    SchoolBuilder builder;
    TimeCollection* grid = builder.addGrid({{{480, 45}, {530, 45}}, {{600, 60}}});
    // Day -1 leaves Maths unplaced, so no session says which intervals are in use and the poster
    // falls back to the grid's whole week: two columns for Monday and one for Tuesday.
    const PlacedGroup group = addPlacedGroup(builder, QStringLiteral("A"), grid, {{"Maths", -1, 0, 1}});
    const Professor* idle = builder.addTeacher(QStringLiteral("Idle Teacher"));
    // The teacher has no lectures and brings no grid; the columns come from the group's. The
    // teacher still gets a row, with bordered empty cells.
    const Poster poster({idle, group.group}, true);
    const test::SheetProbe& sheet = *poster.probe;
    EXPECT_EQ(sheet.text(QStringLiteral("B2")), QStringLiteral("08:00-08:45"));
    EXPECT_EQ(sheet.text(QStringLiteral("C2")), QStringLiteral("08:50-09:35"));
    EXPECT_EQ(sheet.text(QStringLiteral("D1")), QStringLiteral("Tuesday"));
    EXPECT_EQ(sheet.text(QStringLiteral("D2")), QStringLiteral("10:00-11:00"));
    EXPECT_EQ(sheet.text(QStringLiteral("A3")), QStringLiteral("Idle Teacher"));
    for (const char* reference : {"B3", "C3", "D3", "B4", "D4"}) {
        EXPECT_EQ(sheet.text(QString::fromLatin1(reference)), QString()) << reference;
        EXPECT_TRUE(sheet.style(QString::fromLatin1(reference)).border) << reference;
    }
    EXPECT_EQ(sheet.dimension, QStringLiteral("A1:D4"));
}

TEST(PosterSheet, OnlyUsedIntervalsAndDaysAreShownAndADoublePeriodSpansAllOfItsColumns)
{
    IDGenerator::instance().resetForTests();
    SchoolBuilder builder;
    // Two days with the same four periods. Maths takes slots 1 and 2 of the second day, so of
    // eight possible columns only 08:50-09:35 and 09:40-10:25 on Tuesday remain.
    TimeCollection* grid =
        builder.addGrid(std::vector<std::vector<SlotSpec>>(2, {{480, 45}, {530, 45}, {580, 45}, {630, 45}}));
    const PlacedGroup group = addPlacedGroup(builder, QStringLiteral("A"), grid, {{"Maths", 1, 1, 2}});
    const Poster poster({group.group}, false);
    const test::SheetProbe& sheet = *poster.probe;
    // Nothing is placed on Monday: Tuesday's header comes first.
    EXPECT_EQ(sheet.text(QStringLiteral("B1")), QStringLiteral("Tuesday"));
    EXPECT_EQ(sheet.text(QStringLiteral("B2")), QStringLiteral("08:50-09:35"));
    EXPECT_EQ(sheet.text(QStringLiteral("C2")), QStringLiteral("09:40-10:25"));
    EXPECT_FALSE(sheet.has(QStringLiteral("D2")));
    EXPECT_EQ(sheet.text(QStringLiteral("B3")), QStringLiteral("Maths"));
    EXPECT_TRUE(sheet.merges.contains(QStringLiteral("B3:C3")));
    EXPECT_EQ(sheet.style(QStringLiteral("C3")), sheet.style(QStringLiteral("B3")));
}

TEST(PosterSheet, ASessionIsCutBeforeTheNextCellOfItsRow)
{
    IDGenerator::instance().resetForTests();
    SchoolBuilder builder;
    TimeCollection* grid = builder.addGrid({{{480, 45}, {530, 45}, {580, 45}}});
    // Long covers all three slots, which is why three columns are shown, but Short begins in the
    // second.
    const PlacedGroup group =
        addPlacedGroup(builder, QStringLiteral("A"), grid, {{"Long", 0, 0, 3}, {"Short", 0, 1, 1}});
    const Poster poster({group.group}, false);
    const test::SheetProbe& sheet = *poster.probe;
    EXPECT_EQ(sheet.text(QStringLiteral("B3")), QStringLiteral("Long"));
    EXPECT_EQ(sheet.text(QStringLiteral("C3")), QStringLiteral("Short"));
    // Long does not resume after Short: its cell ends in column B, and the third column stays
    // unfilled. Cut to one column, it needs no merge either, so only the header merges are left.
    EXPECT_FALSE(sheet.style(QStringLiteral("D3")).fillColor);
    EXPECT_EQ(sheet.merges, (QStringList{QStringLiteral("A1:A2"), QStringLiteral("B1:D1")}));
}

TEST(PosterSheet, ASlotBeyondItsDayIsNotShown)
{
    IDGenerator::instance().resetForTests();
    SchoolBuilder builder;
    TimeCollection* grid = builder.addGrid({{{480, 45}}});
    // Slot 5 does not exist on a day with one slot, so the lecture has no time to appear under.
    // The sheet then looks as if nothing were placed: the grid's own interval is the column, and
    // the group's cell is empty.
    const PlacedGroup group = addPlacedGroup(builder, QStringLiteral("A"), grid, {{"Lost", 0, 5, 1}});
    const Poster poster({group.group}, false);
    const test::SheetProbe& sheet = *poster.probe;
    EXPECT_EQ(sheet.text(QStringLiteral("B2")), QStringLiteral("08:00-08:45"));
    EXPECT_EQ(sheet.text(QStringLiteral("B3")), QString());
}

// Each test gets a fresh school, so renaming a lecture in one does not affect the others.
struct TimetablePosters : ::testing::Test {
    test::TimetableSchool s;
};

TEST_F(TimetablePosters, TheStudentPosterJoinsCollisionsAndMarksMultiSessions)
{
    const Poster poster({s.group1A, s.group2B}, false);
    const test::SheetProbe& sheet = *poster.probe;
    QString collision;
    QString multi;
    // The cells are found by their text, so the test does not depend on where the school places
    // these lessons. The asserts below stop it if either search found nothing.
    for (const auto& [reference, cell] : sheet.cells) {
        if (cell.text.contains(QStringLiteral("History")))
            collision = reference;
        if (cell.text.endsWith(QStringLiteral("\nShared lesson")))
            multi = reference;
    }
    ASSERT_FALSE(collision.isEmpty());
    // The group lists Art before History: Art's colours stay.
    EXPECT_EQ(sheet.text(collision), QStringLiteral("Art\nHistory"));
    EXPECT_EQ(sheet.style(collision).fillColor, QStringLiteral("E91E63"));
    EXPECT_EQ(sheet.style(collision).fontColor, QStringLiteral("FFFFFF"));
    ASSERT_FALSE(multi.isEmpty());
    EXPECT_EQ(
        sheet.text(multi), QStringLiteral("Advanced Mathematics, Environmental Sciences, Physics\nShared lesson"));
    EXPECT_EQ(sheet.text(QStringLiteral("B3")), QStringLiteral("Maths"));
    EXPECT_TRUE(sheet.merges.contains(QStringLiteral("B3:C3")));
    // The row of the collision holds two lines, more where the multi-session's names wrap.
    const int collisionRow = collision.mid(1).toInt() - 1;
    // The row comes from the reference without its column letter, less one because heights are
    // looked up from zero: a cell in sheet row 4 gives 3.
    EXPECT_GE(sheet.rowHeight(collisionRow), rowHeightForLines(2, 9));
    EXPECT_EQ(sheet.pageSetup.at(QStringLiteral("fitToWidth")), QStringLiteral("1"));
    EXPECT_EQ(sheet.pageSetup.at(QStringLiteral("paperSize")), QStringLiteral("9"));
    // The day and time headers and the names beside them stay in view.
    EXPECT_EQ(sheet.pane.at(QStringLiteral("topLeftCell")), QStringLiteral("B3"));
    EXPECT_EQ(sheet.pane.at(QStringLiteral("state")), QStringLiteral("frozen"));
}

TEST_F(TimetablePosters, TheTeacherPosterAddsTheGroupsUnlessTheyEqualTheLecture)
{
    // The lecture now has the same text as the group that would be listed under it, so the cell
    // shows it once. Chemistry differs from its group and keeps both lines.
    s.maths->setName(QStringLiteral("ESO1: 1A"));
    const Poster poster({s.ada}, true);
    const test::SheetProbe& sheet = *poster.probe;
    EXPECT_EQ(sheet.text(QStringLiteral("A3")), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(sheet.text(QStringLiteral("A1")), QStringLiteral("Professors"));
    QStringList texts;
    for (const auto& [reference, cell] : sheet.cells) {
        // One teacher fills one row, sheet row 3, so a reference ending in 3 is a cell of hers.
        // The name in A3 is collected too, which does no harm to the checks below.
        if (reference.endsWith(QLatin1Char('3')) && !cell.text.isEmpty())
            texts << cell.text;
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("ESO1: 1A"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Chemistry\nESO2: 2B"))) << texts.join(u'|').toStdString();
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(QStringLiteral("Shared lesson")));
}

TEST(PosterSheet, TextColourFollowsTheLuminanceOfTheBackground)
{
    // The two greys lie on either side of the limit: 808080 gets black text and 7F7F7F, one step
    // darker, gets white. A text that is no colour gets black.
    const std::pair<const char*, const char*> cases[] = {{"1976D2", "FFFFFF"}, {"808080", "000000"},
        {"7F7F7F", "FFFFFF"}, {"E3F2FD", "000000"}, {"000000", "FFFFFF"}, {"zzzzzz", "000000"}};
    for (const auto& [background, font] : cases)
        EXPECT_EQ(_contrastFont(QString::fromLatin1(background)), QString::fromLatin1(font)) << background;
}

TEST(PosterSheet, ASessionWithoutAUsableColourIsDrawnPaleBlue)
{
    IDGenerator::instance().resetForTests();
    SchoolBuilder builder;
    TimeCollection* grid = builder.addGrid({{{480, 45}}});
    const PlacedGroup group = addPlacedGroup(builder, QStringLiteral("A"), grid, {{"Maths", 0, 0, 1}});
    // The three-digit form does not count as a colour, so the pale blue default takes its place.
    // The text colour goes with that default: black, as the table above expects for E3F2FD.
    group.lectures.front()->setColorOverride(QStringLiteral("#abc"));
    const Session& session = *group.lectures.front()->sessions().front();
    const PosterColors colors = _cellColors(session);
    EXPECT_EQ(colors.background, QStringLiteral("E3F2FD"));
    EXPECT_EQ(colors.font, QStringLiteral("000000"));
}

}  // namespace
}  // namespace kt
