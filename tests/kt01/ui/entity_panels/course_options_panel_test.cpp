/*
 * Runs the course options panel against a fixture school and checks that each action leaves
 * matching traces in the model, the document's change history and the panel's own widgets. Actions
 * that ask the user something are coroutines, so the fixture's helpers pump the Qt event loop,
 * answer the dialog and then wait for the task to end. Messages to the user are read back from a
 * snack bar host that the fixture mounts under a global key. Each test arranges the model first
 * and builds its panel afterwards, so the panel starts from that state.
 */
#include "kt01/ui/entity_panels/course_options_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/dialogs/text_input_dialog.h"
#include "kt01/ui/root/snack_bar_host.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "support/console_capture.h"

namespace kt {
namespace {

// Member order matters here: the snack bar host takes the address of the window, so the window is
// declared first. Panels are locals of the tests and are therefore destroyed before the document
// they refer to.
class CourseOptionsPanelTest : public ::testing::Test {
protected:
    CourseOptionsPanelTest()
    {
        // These two cycles plus the "(None)" entry give the three items that the cycle test
        // expects in the combo box.
        f.school->addCycle(QStringLiteral("Primary"));
        f.school->addCycle(QStringLiteral("Secondary"));
        // Runs after the cycles are added, so that unsaved changes seen later come from the test's
        // own actions and not from this setup.
        test::markDocumentSaved(*f.document);
        rootScaffoldMessengerKey().mount(&snackBars);
    }
    // The key is global and outlives the fixture, so it must let go of the host before the
    // snackBars member is destroyed, or it would keep a dangling pointer.
    ~CourseOptionsPanelTest() override { rootScaffoldMessengerKey().mount(nullptr); }

    // Runs the action, typing the text into the name dialog it opens (none cancels).
    static void answeringName(QCoro::Task<> task, const std::optional<QString>& text)
    {
        // The dialog appears only while events are processed, so the loop polls for it until the
        // task is done. A second name dialog opened by the same task would get the same answer,
        // and a task that never finishes keeps the loop running.
        while (!task.isReady()) {
            if (auto* dialog = test::openDialog<TextInputDialog>()) {
                if (text) {
                    dialog->field()->setText(*text);
                    test::confirmAnswering(*dialog);
                } else {
                    dialog->reject();
                }
            }
            QCoreApplication::processEvents();
        }
        QCoro::waitFor(std::move(task));
    }

    // Runs the action, answering its confirmation with the button (none dismisses it).
    static void answeringAlert(QCoro::Task<> task, const std::optional<QString>& button)
    {
        // The task is passed as an lvalue and stays owned here, which is why it can still be moved
        // into waitFor afterwards.
        test::completeAnswering(task, button);
        QCoro::waitFor(std::move(task));
    }

    // Gives an empty string when no snack bar is showing, so comparing with QString() asserts that
    // no message is on display.
    QString lastSnackBar() const
    {
        return snackBars.currentSnackBar() ? snackBars.currentSnackBar()->titleLabel()->text() : QString();
    }

    // Calls back() on the history, so at least one change must have been recorded before this is
    // used.
    const DataChange& lastChange() const { return f.document->changeHistory().back(); }

    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
    QWidget window;
    SnackBarHost snackBars{&window};
};

// Choosing a cycle writes to the course and marks the document unsaved, but adds no history entry.
// The size taken before the choice is what proves the latter.
TEST_F(CourseOptionsPanelTest, TheCycleIsChosenWithoutAChangeRecord)
{
    CourseOptionsPanel panel(*f.document, f.year1);
    QComboBox* cycles = panel.cycleBox();
    ASSERT_EQ(cycles->count(), 3);
    EXPECT_EQ(cycles->itemText(0), QStringLiteral("(None)"));
    EXPECT_EQ(cycles->currentIndex(), 0);
    const std::size_t changes = f.document->changeHistory().size();
    panel.chooseCycle(QStringLiteral("Secondary"));
    EXPECT_EQ(f.year1->cycle(), QStringLiteral("Secondary"));
    EXPECT_EQ(panel.cycleBox()->currentText(), QStringLiteral("Secondary"));
    EXPECT_EQ(f.document->changeHistory().size(), changes);
    EXPECT_TRUE(f.document->hasUnsavedChanges());
    panel.chooseCycle(std::nullopt);
    // Accepts either form of "no cycle": an empty optional or an optional holding an empty string.
    // Only a non-empty name fails.
    EXPECT_FALSE(f.year1->cycle().has_value() && !f.year1->cycle()->isEmpty());
}

// The time collection box is absent, not merely disabled, while the school has a single
// collection. For a course lecture the cycle box still exists but is disabled, and the button for
// adding topics is not created at all.
TEST_F(CourseOptionsPanelTest, OneCollectionShowsNoTimeStructureAndNotACourseDisablesTheCycle)
{
    CourseOptionsPanel single(*f.document, f.year1);
    EXPECT_EQ(single.timeCollectionBox(), nullptr);
    CourseOptionsPanel lecture(*f.document, f.maths);
    EXPECT_FALSE(lecture.cycleBox()->isEnabled());
    EXPECT_EQ(lecture.addTopicButton(), nullptr) << "no diversification without a course";
}

// A second collection makes the box appear. The three attempts then cover a refused question, an
// unknown id and a confirmed change, in that order, because only the last one may alter the
// course.
TEST_F(CourseOptionsPanelTest, ChangingTheTimeCollectionAsksFirst)
{
    auto afternoon = std::make_unique<TimeCollection>(QStringLiteral("Afternoon"));
    afternoon->initialize(5);
    TimeCollection* second = f.school->addTimeCollection(std::move(afternoon));
    ASSERT_NE(second, nullptr);
    CourseOptionsPanel panel(*f.document, f.year1);
    ASSERT_NE(panel.timeCollectionBox(), nullptr);
    EXPECT_EQ(panel.timeCollectionBox()->currentText(), f.school->getTimeCollection()->getName());
    const std::size_t changes = f.document->changeHistory().size();

    answeringAlert(panel.chooseTimeCollection(second->id), QStringLiteral("Cancel"));
    EXPECT_EQ(f.year1->getTimeCollection(), f.school->getTimeCollection());
    // The answer offered is the accepting one, so it is the unknown id and not a cancelled
    // question that leaves the course alone. The size check below covers the cancelled attempt
    // too, since the count was taken before both.
    answeringAlert(panel.chooseTimeCollection(987654), QStringLiteral("Change"));
    EXPECT_EQ(f.document->changeHistory().size(), changes) << "an unknown collection is ignored";

    answeringAlert(panel.chooseTimeCollection(second->id), QStringLiteral("Change"));
    EXPECT_EQ(f.year1->getTimeCollection(), second);
    EXPECT_EQ(lastChange().entityType(), QStringLiteral("course"));
    EXPECT_EQ(lastChange().entityId(), QString::number(f.year1->id));
    EXPECT_EQ(lastChange().description(), QStringLiteral("Changed time collection of Year 1 to Afternoon"));
    // The box is fetched from the panel again instead of being kept in a variable, so the check
    // holds even if the panel has rebuilt its widgets.
    EXPECT_EQ(panel.timeCollectionBox()->currentText(), QStringLiteral("Afternoon"));
}

// The first topic also creates a diversification group, named "DIVER " plus the course name and
// fed by the course's existing groups. Later topics find that group and add only themselves.
TEST_F(CourseOptionsPanelTest, TheFirstTopicCreatesTheDiverGroupOnce)
{
    CourseOptionsPanel panel(*f.document, f.year1);
    // The surrounding spaces are typed on purpose: "  Sciences " must be stored as "Sciences", and
    // the history text uses the trimmed name as well.
    answeringName(panel.addTopic(), QStringLiteral("  Sciences "));
    ASSERT_EQ(f.year1->diversificationTopics().size(), 1u);
    EXPECT_EQ(f.year1->diversificationTopics().front().name, QStringLiteral("Sciences"));
    ASSERT_EQ(f.year1->diversificationGroups().size(), 1u);
    const StudentGroup* diver = f.year1->diversificationGroups().front();
    EXPECT_EQ(diver->name(), QStringLiteral("DIVER Year 1"));
    // Vector equality also checks the order, so 1A has to come before 1B.
    EXPECT_EQ(diver->feederGroupIds, (std::vector<qint64>{f.group1A->id, f.group1B->id}));
    EXPECT_EQ(lastChange().description(), QStringLiteral("Added diversification topic Sciences"));
    EXPECT_EQ(lastChange().entityType(), QStringLiteral("course"));
    EXPECT_EQ(lastSnackBar(), QStringLiteral("Diversification group DIVER Year 1 created — select its feeder groups"));

    // Clears the message about the created group. Without this, the empty text expected after the
    // second topic could not show that no new message appeared.
    snackBars.removeCurrentSnackBar();
    answeringName(panel.addTopic(), QStringLiteral("Arts"));
    EXPECT_EQ(f.year1->diversificationTopics().size(), 2u);
    EXPECT_EQ(f.year1->diversificationGroups().size(), 1u);
    EXPECT_EQ(lastSnackBar(), QString());
    ASSERT_EQ(panel.topicRows().size(), 2u);
    EXPECT_EQ(panel.topicRows()[1].title, QStringLiteral("Arts"));
    EXPECT_EQ(panel.topicRows()[1].subtitle,
        QStringLiteral("Assign a main lecture and its substituted lectures in each lecture's options"));

    // A cancelled dialog and a name of blanks only are both ignored: two topics remain and the
    // history does not grow.
    const std::size_t changes = f.document->changeHistory().size();
    answeringName(panel.addTopic(), std::nullopt);
    answeringName(panel.addTopic(), QStringLiteral("   "));
    EXPECT_EQ(f.year1->diversificationTopics().size(), 2u);
    EXPECT_EQ(f.document->changeHistory().size(), changes);
}

// The topic and its group succeed or fail separately. When the group's name is already taken, the
// topic is still added and the user is told why no group came with it.
TEST_F(CourseOptionsPanelTest, ADiverGroupTheCourseRefusesIsReportedAsNotCreated)
{
    // Occupies the name the panel will derive for the course. The group's kind is left at its
    // default, so it does not count among the diversification groups, which stay empty.
    f.school->addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("DIVER Year 1")), f.year1);
    CourseOptionsPanel panel(*f.document, f.year1);
    answeringName(panel.addTopic(), QStringLiteral("Sciences"));
    EXPECT_EQ(f.year1->diversificationTopics().size(), 1u);
    EXPECT_TRUE(f.year1->diversificationGroups().empty());
    EXPECT_EQ(lastSnackBar(),
        QStringLiteral(
            "Diversification group DIVER Year 1 was not created: the course already has a group with that name"));
}

TEST_F(CourseOptionsPanelTest, TopicsListTheirLecturesAndAreRenamedAndDeleted)
{
    const DiversificationTopic topic = f.year1->addDiversificationTopic(QStringLiteral("Sciences"));
    // A main lecture alone is not enough. Until a substituted lecture is assigned too, the row
    // keeps showing the hint instead of the lecture lists.
    ASSERT_TRUE(f.year1->setLectureDiverRole(*f.maths, DiverRole::main, topic.id));
    CourseOptionsPanel inert(*f.document, f.year1);
    EXPECT_EQ(inert.topicRows().front().subtitle,
        QStringLiteral("Assign a main lecture and its substituted lectures in each lecture's options"));
    ASSERT_TRUE(f.year1->setLectureDiverRole(*f.physics, DiverRole::substitute, topic.id));
    // The second role was set directly on the model, so a new panel is built to read the topic
    // with both roles filled.
    CourseOptionsPanel panel(*f.document, f.year1);
    ASSERT_EQ(panel.topicRows().size(), 1u);
    EXPECT_EQ(
        panel.topicRows().front().subtitle, QStringLiteral("Main lectures: Maths\nSubstituted lectures: Physics"));

    // Confirming the unchanged name must not record a rename, so the latest history entry has to
    // be something else.
    answeringName(panel.renameTopic(topic.id), QStringLiteral("Sciences"));
    EXPECT_NE(lastChange().description(), QStringLiteral("Renamed diversification topic to Sciences"));
    answeringName(panel.renameTopic(topic.id), QStringLiteral("STEM"));
    EXPECT_EQ(f.year1->diversificationTopics().front().name, QStringLiteral("STEM"));
    EXPECT_EQ(lastChange().description(), QStringLiteral("Renamed diversification topic to STEM"));
    EXPECT_EQ(lastChange().entityType(), QStringLiteral("course"));

    answeringAlert(panel.deleteTopic(topic.id), QStringLiteral("Cancel"));
    EXPECT_EQ(f.year1->diversificationTopics().size(), 1u);
    answeringAlert(panel.deleteTopic(topic.id), QStringLiteral("Delete"));
    EXPECT_TRUE(f.year1->diversificationTopics().empty());
    // Deleting the topic also releases its lectures: Maths falls back from the main role to the
    // common one.
    EXPECT_EQ(f.maths->diverRole, DiverRole::common);
    // Deletion is filed under "schedule", whereas adding and renaming a topic are filed under
    // "course".
    EXPECT_EQ(lastChange().entityType(), QStringLiteral("schedule"));
    EXPECT_EQ(lastChange().description(), QStringLiteral("Deleted diversification topic STEM"));
}

// The count in the question covers both roles: one main lecture and one substituted lecture make
// 2.
TEST_F(CourseOptionsPanelTest, TheDeleteQuestionCountsTheTopicsTypedLectures)
{
    const DiversificationTopic topic = f.year1->addDiversificationTopic(QStringLiteral("Sciences"));
    f.year1->setLectureDiverRole(*f.maths, DiverRole::main, topic.id);
    f.year1->setLectureDiverRole(*f.physics, DiverRole::substitute, topic.id);
    CourseOptionsPanel panel(*f.document, f.year1);
    // Started by hand because the helper would answer the question before its text could be read.
    // The task is kept so that it can be finished below.
    QCoro::Task<> deleting = panel.deleteTopic(topic.id);
    AlertDialog* alert = nullptr;
    while (!(alert = test::openAlert()))
        QCoreApplication::processEvents();
    QStringList texts;
    for (const QLabel* label : alert->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Deleting Sciences reverts its 2 lecture(s) to Common. Main lectures "
                                              "return to the normal groups and their placed sessions are removed.")))
        << texts.join(QLatin1Char('|')).toStdString();
    // Cancelling lets the suspended coroutine run to its end while the panel it belongs to still
    // exists.
    answeringAlert(std::move(deleting), QStringLiteral("Cancel"));
}

// A group may feed at most one diversification group. A chip taken elsewhere is disabled and its
// tooltip names the taker, and each click has to update the other block's chips as well.
TEST_F(CourseOptionsPanelTest, AGroupThatFeedsOneDiverGroupIsDisabledInTheOthers)
{
    StudentGroup* group1C = f.school->addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("1C")), f.year1);
    for (const QString& name : {QStringLiteral("PDC A"), QStringLiteral("PDC B")}) {
        auto diver = std::make_unique<StudentGroup>(name);
        // The kind is set before the pointer is moved into the school, because the local pointer
        // is empty afterwards.
        diver->kind = GroupKind::diversification;
        f.school->addStudentGroup(std::move(diver), f.year1);
    }
    StudentGroup* pdcA = f.year1->diversificationGroups()[0];
    StudentGroup* pdcB = f.year1->diversificationGroups()[1];
    pdcA->feederGroupIds = {f.group1A->id};
    CourseOptionsPanel panel(*f.document, f.year1);
    ASSERT_EQ(panel.feederBlocks().size(), 2u);
    EXPECT_EQ(panel.feederBlocks()[0].title, QStringLiteral("PDC A — Feeder groups"));
    // Chips follow the course's ordinary groups in order: index 0 is 1A, 1 is 1B and 2 is 1C. The
    // two PDC groups get no chip.
    const auto& chipsB = panel.feederBlocks()[1].chips;
    ASSERT_EQ(chipsB.size(), 3u);
    EXPECT_FALSE(chipsB[0]->isEnabled());
    EXPECT_EQ(chipsB[0]->toolTip(), QStringLiteral("Already feeds PDC A"));
    EXPECT_TRUE(chipsB[1]->isEnabled());
    // In the block that already uses 1A, the chip stays enabled as well as checked, since this is
    // where the user can release it.
    EXPECT_TRUE(panel.feederBlocks()[0].chips[0]->isChecked());
    EXPECT_TRUE(panel.feederBlocks()[0].chips[0]->isEnabled());

    // Taking 1C for PDC B stores its id, records a change on PDC B and disables the 1C chip in PDC
    // A's block.
    chipsB[2]->click();
    EXPECT_EQ(pdcB->feederGroupIds, (std::vector<qint64>{group1C->id}));
    EXPECT_EQ(lastChange().entityType(), QStringLiteral("group"));
    EXPECT_EQ(lastChange().entityId(), QString::number(pdcB->id));
    EXPECT_EQ(lastChange().description(), QStringLiteral("Changed feeders of PDC B"));
    EXPECT_FALSE(panel.feederBlocks()[0].chips[2]->isEnabled());
    // Clicking the checked chip releases 1A from PDC A, which makes it available again to PDC B.
    panel.feederBlocks()[0].chips[0]->click();
    EXPECT_TRUE(pdcA->feederGroupIds.empty());
    EXPECT_TRUE(panel.feederBlocks()[1].chips[0]->isEnabled());
}

// Fills the optional parts together so that the picture shows them: a second time collection, one
// topic with both roles and one without lectures, a fed diversification group and a chosen cycle.
TEST_F(CourseOptionsPanelTest, ScreenshotWithTopicsAndFeederChips)
{
    auto afternoon = std::make_unique<TimeCollection>(QStringLiteral("Afternoon"));
    afternoon->initialize(5);
    f.school->addTimeCollection(std::move(afternoon));
    const DiversificationTopic sciences = f.year1->addDiversificationTopic(QStringLiteral("Sciences"));
    f.year1->addDiversificationTopic(QStringLiteral("Arts"));
    f.year1->setLectureDiverRole(*f.maths, DiverRole::main, sciences.id);
    f.year1->setLectureDiverRole(*f.physics, DiverRole::substitute, sciences.id);
    auto diver = std::make_unique<StudentGroup>(QStringLiteral("DIVER Year 1"));
    diver->kind = GroupKind::diversification;
    diver->feederGroupIds = {f.group1A->id};
    f.school->addStudentGroup(std::move(diver), f.year1);
    f.year1->setCycle(QStringLiteral("Primary"));
    CourseOptionsPanel panel(*f.document, f.year1);
    EXPECT_TRUE(test::saveScreenshot(panel, QStringLiteral("course_options_panel"), QSize(820, 760)));
    // Comparing with a default-built WidgetFaults means the check must come back with nothing
    // reported.
    EXPECT_EQ(test::clippedWidgets(panel), test::WidgetFaults());
}

}  // namespace
}  // namespace kt
