/*
 * These tests drive the course wizard from tick box to school: years are ticked through the
 * selector, the create button tries to turn each ticked year into a course, and the outcome is
 * read from the school, the list of refused years and the message panel. The fixture builds a
 * fresh dialog for every test over an empty school and a fixed set of two countries, so nothing
 * carries over between tests.
 */
#include "kt01/ui/wizard/course_wizard_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "kt01/objects/course.h"
#include "kt01/objects/school.h"
#include "kt01/ui/support/app_language.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/workspace/user_message.h"
#include "support/console_capture.h"

namespace kt {
namespace {

SchoolYear year(const char* name, QStringList lectures)
{
    return SchoolYear{QString::fromUtf8(name), std::move(lectures)};
}

SchoolSystemSelector::Loader twoCountries()
{
    // The coroutine captures nothing and builds its data in its own frame, so it does not depend
    // on the lambda object still existing. With no co_await it has nothing to wait for.
    return []() -> QCoro::Task<SchoolSystemData> {
        SchoolSystemData data;
        data.systems = {
            SchoolSystem{QStringLiteral("Spain"),
                {SchoolCycle{QStringLiteral("Primaria"),
                     {year("1º", {QStringLiteral("Matemáticas"), QStringLiteral("Lengua")}), year("2º", {})}},
                    SchoolCycle{QStringLiteral("ESO"), {year("1º ESO", {QStringLiteral("Física")})}}}},
            SchoolSystem{QStringLiteral("UK"), {SchoolCycle{QStringLiteral("Key Stage 1"), {year("Year 1", {})}}}},
        };
        co_return data;
    };
}

// In the order they were created.
QStringList courseNames(const School& school)
{
    std::vector<Course*> courses = school.courses();
    std::sort(courses.begin(), courses.end(), [](const Course* a, const Course* b) { return a->id < b->id; });
    QStringList names;
    for (const Course* course : courses)
        names << course->name();
    return names;
}

class CourseWizardDialogTest : public ::testing::Test {
protected:
    // A Spanish interface opens the wizard on Spain, whatever the desktop's region.
    test::ScopedDefaultLocale spanish{QStringLiteral("es")};
    School school;
    MessagesPanel messages;
    // Declared last because it is built from the school and the messages, under the Spanish
    // locale, and so that it is destroyed before them.
    CourseWizardDialog dialog{school, &messages, twoCountries()};

    // Rows are numbered across the cycles of the country: for Spain 0 is 1º, 1 is 2º and 2 is 1º
    // ESO.
    QCheckBox* yearBox(std::size_t index) const { return dialog.selector()->yearRows().at(index).box; }
};

TEST_F(CourseWizardDialogTest, CreateIsDisabledUntilAYearIsTickedAndCountsThem)
{
    EXPECT_FALSE(dialog.createButton()->isEnabled());
    EXPECT_EQ(dialog.createButton()->text(), QStringLiteral("Create 0 Courses"));
    yearBox(0)->setChecked(true);
    yearBox(2)->setChecked(true);
    EXPECT_TRUE(dialog.createButton()->isEnabled());
    EXPECT_EQ(dialog.createButton()->text(), QStringLiteral("Create 2 Courses"));
}

TEST_F(CourseWizardDialogTest, CoursesAreCreatedInTheOrderTicked)
{
    // The ticks go 2, 0, 1 so that the expected order differs from the order of the rows; courses
    // made by walking the rows would come out as 1º, 2º, 1º ESO and fail.
    yearBox(2)->setChecked(true);
    yearBox(0)->setChecked(true);
    yearBox(1)->setChecked(true);
    dialog.createButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(courseNames(school), QStringList({"1º ESO", "1º", "2º"}));
    EXPECT_TRUE(dialog.refusedYears().isEmpty());
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(CourseWizardDialogTest, ChangingTheCountryClearsTheTickedYears)
{
    yearBox(0)->setChecked(true);
    QComboBox* box = dialog.selector()->countryBox();
    const int uk = box->findText(QStringLiteral("United Kingdom"));
    box->setCurrentIndex(uk);
    // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex, so the
    // signal is sent by hand.
    Q_EMIT box->activated(uk);
    EXPECT_EQ(dialog.createButton()->text(), QStringLiteral("Create 0 Courses"));
    EXPECT_FALSE(dialog.createButton()->isEnabled());
}

TEST_F(CourseWizardDialogTest, AYearWhoseNameIsTakenIsReportedAndTheOthersAreCreated)
{
    // This course takes the name before the wizard runs. Being created first it has the lower id,
    // which is why 1º leads the list below and only 1º ESO is new.
    ASSERT_NE(school.addCourse(std::make_unique<Course>(QStringLiteral("1º"))), nullptr);
    yearBox(0)->setChecked(true);
    yearBox(2)->setChecked(true);
    test::ConsoleCapture console;
    dialog.createButton()->click();
    EXPECT_TRUE(console.contains(QStringLiteral("Failed to generate course 1º")));
    EXPECT_EQ(courseNames(school), QStringList({"1º", "1º ESO"}));
    EXPECT_EQ(dialog.refusedYears(), QStringList({"1º"}));
    ASSERT_EQ(messages.messages().size(), 1u);
    const UserMessage warning = messages.messages().front();
    EXPECT_EQ(warning.type(), MessageType::warning);
    EXPECT_EQ(warning.title(), QStringLiteral("Some courses were not created"));
    EXPECT_EQ(warning.description(), QStringLiteral("A course with this name already exists: 1º"));
}

TEST_F(CourseWizardDialogTest, CancelCreatesNothing)
{
    yearBox(0)->setChecked(true);
    dialog.cancelButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(courseNames(school).isEmpty());
}

TEST_F(CourseWizardDialogTest, Screenshot)
{
    yearBox(0)->setChecked(true);
    yearBox(2)->setChecked(true);
    EXPECT_TRUE(test::saveScreenshot(dialog, QStringLiteral("course_wizard_dialog"), dialog.sizeHint()));
    EXPECT_EQ(test::clippedWidgets(dialog), test::WidgetFaults());
}

}  // namespace
}  // namespace kt
