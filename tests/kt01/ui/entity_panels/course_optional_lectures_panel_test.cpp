/*
 * Exercises the panel that shows one card for each lecture of a course, with a toggle between
 * mandatory and optional and, for an optional lecture, one chip for each group that may take it. A
 * toggle changes the course lecture, a chip the lecture of one group, and for a multi-lecture all
 * sub-lectures of that group. The cards then show the new count, and the document records the
 * change. Making a lecture mandatory also clears what single groups had opted out of.
 */
#include "kt01/ui/entity_panels/course_optional_lectures_panel.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class CourseOptionalLecturesPanelTest : public ::testing::Test {
protected:
    // Adds to year 1 a third ordinary group and a diversification group. The cards below count 3
    // groups and not 4, so the latter gets no chip.
    CourseOptionalLecturesPanelTest()
    {
        group1C = f.school->addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("1C")), f.year1);
        auto diversification = std::make_unique<StudentGroup>(QStringLiteral("PDC"));
        // Set before the move, after which the local pointer is null.
        diversification->kind = GroupKind::diversification;
        f.school->addStudentGroup(std::move(diversification), f.year1);
    }
    // The card of the lecture in the panel.
    static const CourseOptionalLecturesPanel::CardView& cardOf(
        const CourseOptionalLecturesPanel& panel, const CourseLecture& lecture)
    {
        // Cards are matched by title, so lecture names have to differ within a course. The tests
        // ask for the card again after each click, because a click changes what the cards show. A
        // missing card throws, which gtest reports as a failure of the test.
        for (const auto& card : panel.cards()) {
            if (card.title == lecture.name())
                return card;
        }
        throw std::runtime_error("no card");
    }
    static std::vector<bool> chipStates(const CourseOptionalLecturesPanel::CardView& card)
    {
        // One entry for each chip in the order of the groups: index 0 is 1A, index 1 is 1B and
        // index 2 is 1C.
        std::vector<bool> states;
        for (const QPushButton* chip : card.chips)
            states.push_back(chip->isChecked());
        return states;
    }

    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
    StudentGroup* group1C = nullptr;
};

TEST_F(CourseOptionalLecturesPanelTest, PlaceholdersForNoCourseAndForACourseWithOnlyLunchAndBreak)
{
    // The object handed over is a lecture and not a course, and the panel answers with a
    // placeholder.
    CourseOptionalLecturesPanel notACourse(*f.document, f.maths);
    EXPECT_EQ(notACourse.placeholderText(), QStringLiteral("Select a course to manage its optional lectures."));
    Course* empty = f.school->addCourse(std::make_unique<Course>(QStringLiteral("Year 3")));
    // A new course already comes with lunch and break, so the panel cannot go by an empty list
    // when it says that there are no lectures.
    ASSERT_EQ(empty->courseLectures().size(), 2u);
    CourseOptionalLecturesPanel noLectures(*f.document, empty);
    EXPECT_EQ(noLectures.placeholderText(), QStringLiteral("This course has no lectures yet."));
    EXPECT_TRUE(noLectures.cards().empty());
}

TEST_F(CourseOptionalLecturesPanelTest, OptionalThenMandatoryTurnsEveryChipOnAgain)
{
    CourseOptionalLecturesPanel panel(*f.document, f.year1);
    ASSERT_EQ(panel.cards().size(), 3u);
    EXPECT_EQ(cardOf(panel, *f.maths).subtitle, QStringLiteral("All groups take this lecture"));
    EXPECT_TRUE(cardOf(panel, *f.maths).chips.empty());

    // All groups start out taking the lecture, so the change to optional by itself takes it from
    // nobody: 3 of 3.
    cardOf(panel, *f.maths).toggle->click();
    EXPECT_TRUE(f.maths->optional);
    EXPECT_EQ(cardOf(panel, *f.maths).subtitle, QStringLiteral("3 of 3 groups take it"));
    EXPECT_EQ(chipStates(cardOf(panel, *f.maths)), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(f.document->changeHistory().back().entityType(), QStringLiteral("course_lecture"));
    EXPECT_EQ(f.document->changeHistory().back().description(), QStringLiteral("Lecture \"Maths\" set optional"));

    // Switches off 1B alone, leaving 2 of 3. This is recorded as a change of the group lecture,
    // whereas the toggle is recorded on the course lecture.
    cardOf(panel, *f.maths).chips[1]->click();
    EXPECT_FALSE(test::FixtureSchool::lectureOf(*f.group1B, *f.maths)->isDoOptional());
    EXPECT_EQ(cardOf(panel, *f.maths).subtitle, QStringLiteral("2 of 3 groups take it"));
    EXPECT_EQ(f.document->changeHistory().back().entityType(), QStringLiteral("group_lecture"));
    EXPECT_EQ(f.document->changeHistory().back().description(), QStringLiteral("1B does not perform \"Maths\""));

    cardOf(panel, *f.maths).toggle->click();
    EXPECT_FALSE(f.maths->optional);
    // Going back to mandatory turns 1B on again. Were its old choice kept, the second change to
    // optional below would bring it back and show 2 of 3.
    EXPECT_TRUE(test::FixtureSchool::lectureOf(*f.group1B, *f.maths)->isDoOptional());
    EXPECT_EQ(cardOf(panel, *f.maths).subtitle, QStringLiteral("All groups take this lecture"));
    cardOf(panel, *f.maths).toggle->click();
    EXPECT_EQ(chipStates(cardOf(panel, *f.maths)), (std::vector<bool>{true, true, true}));
}

TEST_F(CourseOptionalLecturesPanelTest, AMultiLectureIsTakenWhileOneOfItsSubLecturesIs)
{
    f.languages->optional = true;
    auto* languages1A = dynamic_cast<GroupMultiLecture*>(test::FixtureSchool::lectureOf(*f.group1A, *f.languages));
    ASSERT_NE(languages1A, nullptr);
    // One of the two sub-lectures is off and the other is still taken, so the chip of 1A stays on.
    languages1A->subLectures().at(0)->setDoOptional(false);
    CourseOptionalLecturesPanel some(*f.document, f.year1);
    EXPECT_EQ(chipStates(cardOf(some, *f.languages)), (std::vector<bool>{true, true, true}));

    languages1A->subLectures().at(1)->setDoOptional(false);
    // A second panel is built because the flags are set directly on the lecture; it reads them as
    // they are now. With both sub-lectures off, 1A no longer counts.
    CourseOptionalLecturesPanel none(*f.document, f.year1);
    EXPECT_EQ(chipStates(cardOf(none, *f.languages)), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(cardOf(none, *f.languages).subtitle, QStringLiteral("2 of 3 groups take it"));
}

TEST_F(CourseOptionalLecturesPanelTest, AMultiLectureChipSwitchesAllItsSubLectures)
{
    f.languages->optional = true;
    CourseOptionalLecturesPanel panel(*f.document, f.year1);
    // The first chip belongs to 1A and must switch off both of its sub-lectures; one left on would
    // keep the chip checked.
    cardOf(panel, *f.languages).chips[0]->click();
    const auto* languages1A =
        dynamic_cast<GroupMultiLecture*>(test::FixtureSchool::lectureOf(*f.group1A, *f.languages));
    for (const GroupSubLecture* sub : languages1A->subLectures())
        EXPECT_FALSE(sub->isDoOptional()) << sub->name().toStdString();
    EXPECT_EQ(chipStates(cardOf(panel, *f.languages)), (std::vector<bool>{false, true, true}));

    cardOf(panel, *f.languages).toggle->click();
    // The toggle makes the lecture mandatory again, which also restores the sub-lectures that the
    // chip had switched off.
    EXPECT_TRUE(languages1A->performs());
}

TEST_F(CourseOptionalLecturesPanelTest, Screenshot)
{
    f.maths->optional = true;
    // With 1B opted out, the picture shows chips in both states.
    test::FixtureSchool::lectureOf(*f.group1B, *f.maths)->setDoOptional(false);
    CourseOptionalLecturesPanel panel(*f.document, f.year1);
    EXPECT_TRUE(test::saveScreenshot(panel, QStringLiteral("course_optional_lectures_panel"), QSize(720, 420)));
    EXPECT_EQ(test::clippedWidgets(panel), test::WidgetFaults());
}

}  // namespace
}  // namespace kt
