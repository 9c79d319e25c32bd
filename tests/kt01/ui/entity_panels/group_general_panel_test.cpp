/*
 * Checks that the group panel keeps at most one tutor, moves teachers between its assigned and
 * available lists, and rereads the model on refresh or when given another group.
 */
#include "kt01/ui/entity_panels/group_general_panel.h"

#include <QToolButton>
#include <gtest/gtest.h>

#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/ui/pickers/professor_selector_widget.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/object_names.h"
#include "kt01/ui/support/screenshot.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using test::namesOf;

class GroupGeneralPanelTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the panel already exists when the document
    // is marked saved.
    GroupGeneralPanelTest() { test::markDocumentSaved(*f.document); }

    QStringList assigned() const { return namesOf(panel.selector()->assignedList()->professors()); }
    QStringList available() const { return namesOf(panel.selector()->availableList()->professors()); }

    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
    // Declared after the school because it is built from the document and from group 1A.
    GroupGeneralPanel panel{*f.document, *f.group1A};
};

TEST_F(GroupGeneralPanelTest, ASecondTutorReplacesTheFirst)
{
    panel.assignTutor(*f.ada);
    EXPECT_EQ(assigned(), QStringList{"Ada"});
    panel.assignTutor(*f.bob);
    EXPECT_EQ(assigned(), QStringList{"Bob"});
    EXPECT_EQ(available(), QStringList{"Ada"});
    EXPECT_EQ(f.group1A->getTutor(), f.bob);
    // The link is kept on both sides, so replacing Ada must also clear the group from her own
    // tutor list.
    EXPECT_TRUE(f.ada->tutorGroupIDs.isEmpty()) << "the previous tutor is released";
    EXPECT_TRUE(f.document->hasUnsavedChanges());
    EXPECT_TRUE(test::saveScreenshot(panel, QStringLiteral("group_general_panel"), QSize(720, 520)));

    // Ada is no longer the tutor, so this call must leave Bob in place.
    panel.unassignTutor(*f.ada);
    EXPECT_EQ(f.group1A->getTutor(), f.bob) << "only the tutor can be unassigned";
    panel.unassignTutor(*f.bob);
    EXPECT_EQ(f.group1A->getTutor(), nullptr);
    EXPECT_TRUE(assigned().isEmpty());
}

TEST_F(GroupGeneralPanelTest, ATutorChosenElsewhereShowsAfterARefreshAndAnUnnamedTeacherSortsAsUnnamed)
{
    f.school->addProfessor(std::make_unique<Professor>(QString()));
    f.group1A->setTutor(f.ada);
    // The tutor was set directly on the model, and the lists stay as they were until the refresh
    // button is clicked.
    EXPECT_TRUE(assigned().isEmpty());
    EXPECT_EQ(available(), (QStringList{"Ada", "Bob"}));
    panel.refreshButton()->click();
    EXPECT_EQ(assigned(), QStringList{"Ada"});
    // The empty name comes after "Bob", although plain string order would put it first.
    EXPECT_EQ(available(), (QStringList{"Bob", ""}));

    panel.setGroup(*f.group1B);
    EXPECT_TRUE(assigned().isEmpty());
}

}  // namespace
}  // namespace kt
