/*
 * Runs the course wizard on a school and checks both the courses it adds and the number it
 * returns. A year turns into a course with one lecture per subject, and a year that cannot be
 * added is logged without stopping the rest.
 */
#include "kt01/environment/course_wizard_logic.h"

#include <gtest/gtest.h>

#include "../objects/school_fixture.h"

namespace kt {
namespace {

class CourseWizardLogicTest : public test::SchoolTest {
protected:
    // Takes UTF-8 text so that names such as "1º ESO" can be written as plain literals.
    static SchoolYear year(const char* name, QStringList subjects)
    {
        return {QString::fromUtf8(name), std::move(subjects)};
    }
};

TEST_F(CourseWizardLogicTest, EveryYearBecomesACourseWithFourSessionsPerSubject)
{
    const int created = CourseWizardLogic::generateCoursesForSchool(
        *school, {year("1º ESO", {QStringLiteral("Matemáticas"), QStringLiteral("Música")}), year("2º ESO", {})});
    EXPECT_EQ(created, 2);
    ASSERT_EQ(school->courses().size(), 2u);
    Course* first = school->courses()[0];
    EXPECT_EQ(first->name(), QStringLiteral("1º ESO"));
    QStringList regular;
    for (CourseLecture* lecture : first->courseLectures()) {
        // Negative ids belong to the built-in Lunch and Break lectures, which must be left out
        // when the subjects are compared. The log line checked below counts 2 lectures, so it
        // leaves them out as well.
        if (lecture->id >= 0) {
            regular.append(lecture->name());
            EXPECT_EQ(lecture->sessionsPerWeek(), 4);
            EXPECT_EQ(lecture->color(), KTColor::forName(lecture->name()));
        }
    }
    EXPECT_EQ(regular, (QStringList{QStringLiteral("Matemáticas"), QStringLiteral("Música")}));
    // A year without subjects has only the Lunch and Break lectures.
    for (CourseLecture* lecture : school->courses()[1]->courseLectures())
        EXPECT_LT(lecture->id, 0);
    EXPECT_TRUE(console.contains(QStringLiteral("INFO: Wizard generated course: 1º ESO with 2 lectures")));
}

TEST_F(CourseWizardLogicTest, AYearWhoseNameIsTakenIsSkipped)
{
    Course* existing = addCourse(QStringLiteral("2º ESO"));
    // Measured beforehand because a new course already has its built-in lectures; an unchanged
    // count shows that subject B was not merged in.
    const auto lecturesBefore = existing->courseLectures().size();
    // The taken name is in the middle on purpose: "3º ESO" must still be created after the
    // failure. That makes 2 created and, with the existing course, 3 in total.
    const int created = CourseWizardLogic::generateCoursesForSchool(
        *school, {year("1º ESO", {QStringLiteral("A")}), year("2º ESO", {QStringLiteral("B")}), year("3º ESO", {})});
    EXPECT_EQ(created, 2);
    EXPECT_EQ(school->courses().size(), 3u);
    EXPECT_EQ(existing->courseLectures().size(), lecturesBefore);
    EXPECT_TRUE(console.contains(QStringLiteral("error: Failed to generate course 2º ESO")));
    EXPECT_EQ(CourseWizardLogic::generateCoursesForSchool(*school, {}), 0);
}

}  // namespace
}  // namespace kt
