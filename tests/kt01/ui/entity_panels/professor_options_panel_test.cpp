/*
 * Checks the two drop-downs that give a professor a seminar and a profile. Both choices reach the
 * professor at once, but choosing a profile is recorded in the change history while choosing a
 * seminar marks the document as changed without a record.
 */
#include "kt01/ui/entity_panels/professor_options_panel.h"

#include <QComboBox>
#include <gtest/gtest.h>

#include "kt01/objects/course_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/fixture_school.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class ProfessorOptionsPanelTest : public ::testing::Test {
protected:
    ProfessorOptionsPanelTest()
    {
        f.school->addSeminar(QStringLiteral("Maths"));
        f.school->addSeminar(QStringLiteral("Languages"));
        f.school->addProfessorProfile(std::make_unique<ProfessorProfile>());
        // The additions above would leave the document changed already; marking it saved means
        // that a later unsaved state comes from the panel.
        test::markDocumentSaved(*f.document);
    }

    static QStringList items(const QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
};

TEST_F(ProfessorOptionsPanelTest, TheSeminarIsChosenWithoutAChangeRecord)
{
    ProfessorOptionsPanel panel(*f.document, f.ada);
    // The entry for no seminar comes first and the others are sorted by name: Maths was added
    // before Languages but is listed after it.
    EXPECT_EQ(items(panel.seminarBox()),
        (QStringList{QStringLiteral("(None)"), QStringLiteral("Languages"), QStringLiteral("Maths")}));
    const std::size_t changes = f.document->changeHistory().size();
    panel.chooseSeminar(QStringLiteral("Maths"));
    EXPECT_EQ(f.ada->seminar(), QStringLiteral("Maths"));
    EXPECT_EQ(panel.seminarBox()->currentText(), QStringLiteral("Maths"));
    // A missing value is the choice of no seminar and unsets it instead of storing an empty name.
    panel.chooseSeminar(std::nullopt);
    EXPECT_FALSE(f.ada->seminar().has_value());
    EXPECT_EQ(f.document->changeHistory().size(), changes);
    EXPECT_TRUE(f.document->hasUnsavedChanges());
}

TEST_F(ProfessorOptionsPanelTest, TheProfileIsChosenAndReportedAlsoForNone)
{
    ProfessorOptionsPanel panel(*f.document, f.ada);
    // The profile added by the fixture has no name and is listed under a substitute; Compact is
    // the one Ada starts with.
    EXPECT_EQ(items(panel.profileBox()),
        (QStringList{QStringLiteral("(None)"), QStringLiteral("Compact"), QStringLiteral("Unnamed Profile")}));
    EXPECT_EQ(panel.profileBox()->currentText(), QStringLiteral("Compact"));

    // Choosing no profile is a change like any other, recorded with the same description as an
    // assignment.
    panel.chooseProfile(nullptr);
    EXPECT_FALSE(f.ada->profileID().has_value());
    EXPECT_EQ(f.ada->getProfile(), nullptr);
    const DataChange& change = f.document->changeHistory().back();
    EXPECT_EQ(change.entityType(), QStringLiteral("professor"));
    EXPECT_EQ(change.entityId(), QString::number(f.ada->id));
    EXPECT_EQ(change.description(), QStringLiteral("Assigned profile to Ada"));
    EXPECT_EQ(panel.profileBox()->currentText(), QStringLiteral("(None)"));

    panel.chooseProfile(f.compact);
    EXPECT_EQ(f.ada->getProfile(), f.compact);
}

TEST_F(ProfessorOptionsPanelTest, WithoutAProfessorTheChoicesAreDisabled)
{
    // A lecture is passed where a professor is expected; the panel must cope with it by disabling
    // both boxes.
    ProfessorOptionsPanel panel(*f.document, f.maths);
    EXPECT_FALSE(panel.seminarBox()->isEnabled());
    EXPECT_FALSE(panel.profileBox()->isEnabled());
}

}  // namespace
}  // namespace kt
