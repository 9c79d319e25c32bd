/*
 * Exercises the panel that edits one course lecture: its session count and distribution, its name,
 * alias and seminar, its optional flag, its role and its form as simple or multi-lecture. An
 * accepted edit changes the lecture and then appears in the document's change history or unsaved
 * flag; a refused one leaves both alone and sends an error to the workspace's message panel.
 * Conversion replaces the lecture by another object under the same id, so the panel, the window's
 * selection, the group lectures and the school's session lookup all have to move over to the new
 * one.
 */
#include "kt01/ui/entity_panels/course_lecture_configuration_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/dialogs/diver_role_choice.h"
#include "kt01/ui/pickers/distribution_dropdown.h"
#include "kt01/ui/pickers/session_count_picker.h"
#include "kt01/ui/support/dialog_driver.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/workspace/gui_environment.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class CourseLectureConfigurationPanelTest : public ::testing::Test {
protected:
    // Needs at least one recorded change, since back() on an empty history is undefined.
    const DataChange& lastChange() const { return f.document->changeHistory().back(); }
    std::vector<UserMessage> messages() { return workspace.messagesPanel().messages(); }

    // Every group of the course has one group lecture of the lecture, holding `sessions` sessions
    // that the school finds under their ids and that name that group lecture.
    void expectConsistentSessions(CourseLecture& lecture, int sessions) const
    {
        // Walks the groups of year 1, so it suits only lectures of that course.
        for (StudentGroup* group : f.year1->studentGroups()) {
            GroupLecture* groupLecture = test::FixtureSchool::lectureOf(*group, lecture);
            // A failed ASSERT leaves this helper but not the test that called it, which goes on
            // with its next line.
            ASSERT_NE(groupLecture, nullptr) << group->name().toStdString();
            // Compares addresses, so a group lecture that still points to the object from before a
            // conversion is caught even though the id is the same.
            EXPECT_EQ(groupLecture->getCourseLecture(), &lecture);
            EXPECT_EQ(static_cast<int>(groupLecture->sessions().size()), sessions);
            for (Session* session : groupLecture->sessions())
                EXPECT_EQ(f.school->findSessionById(QString::number(session->id)), session);
        }
    }

    test::ConsoleCapture console;
    // Built before the school and destroyed after it, so the workspace is there for as long as the
    // document is.
    GUIEnvironment workspace;
    test::FixtureSchool f = test::buildFixtureSchool();
};

TEST_F(CourseLectureConfigurationPanelTest, ThePickerOffersTheWeeksSlotsOrFiveWithoutACollection)
{
    CourseLectureConfigurationPanel week(*f.document, *f.maths);
    EXPECT_EQ(week.maxSessions(), 40);
    // Takes the time collection away from the course of the history lecture; with no slots to
    // count, the limit falls back to 5.
    f.year2->timeCollectionID = std::nullopt;
    CourseLectureConfigurationPanel noWeek(*f.document, *f.history);
    EXPECT_EQ(noWeek.maxSessions(), 5);
    // One entry for each count from 1 to 5, so the entry at index i stands for i + 1 sessions.
    EXPECT_EQ(noWeek.sessionPicker()->comboBox()->count(), 5);
}

TEST_F(CourseLectureConfigurationPanelTest, ANewCountGivesSingleSessionsAndIsReported)
{
    // Starts from an uneven distribution with the same total of 3, so the change to single
    // sessions shows.
    f.maths->updateDistribution({1, 2});
    CourseLectureConfigurationPanel panel(*f.document, *f.maths);
    EXPECT_EQ(panel.distributionDropdown()->shownText(), QStringLiteral("1+2"));
    QComboBox* counts = panel.sessionPicker()->comboBox();
    counts->setCurrentIndex(3);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test sends it itself. Index 3 is the count 4.
    Q_EMIT counts->activated(3);

    EXPECT_EQ(f.maths->sessionsPerWeek(), 4);
    // The old 1+2 is not stretched to the new total; four single sessions take its place.
    EXPECT_EQ(f.maths->getDistribution(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(panel.distributionDropdown()->shownText(), QStringLiteral("1+1+1+1"));
    EXPECT_EQ(lastChange().entityType(), QStringLiteral("course_lecture"));
    EXPECT_EQ(lastChange().description(), QStringLiteral("Sessions per week changed to 4"));

    // The blocks have to add up to the sessions per week: 2 + 2 matches the 4 set above.
    panel.changeDistribution(QStringLiteral("2+2"));
    EXPECT_EQ(f.maths->getDistribution(), (std::vector<int>{2, 2}));
    EXPECT_EQ(lastChange().description(), QStringLiteral("Distribution changed to 2+2"));
}

TEST_F(CourseLectureConfigurationPanelTest, ARefusedEditLeavesTheLectureAndShowsItsStoredValues)
{
    CourseLectureConfigurationPanel panel(*f.document, *f.maths);
    // Taken before the edits, so that the comparison below proves that none of them was recorded.
    const std::size_t reported = f.document->changeHistory().size();
    // Three ways to be refused: 41 is more than the 40 slots of the week, 1+1 adds up to 2 while
    // the lecture has 3 sessions, and "one" is not a number.
    panel.changeSessionsPerWeek(41);
    panel.changeDistribution(QStringLiteral("1+1"));
    panel.changeDistribution(QStringLiteral("one"));

    EXPECT_EQ(f.maths->sessionsPerWeek(), 3);
    EXPECT_EQ(f.maths->getDistribution(), (std::vector<int>{1, 1, 1}));
    // The widgets go back to the stored values, so the panel does not keep showing an input that
    // was turned down.
    EXPECT_EQ(panel.sessionPicker()->shownCount(), 3);
    EXPECT_EQ(panel.distributionDropdown()->shownText(), QStringLiteral("1+1+1"));
    EXPECT_EQ(f.document->changeHistory().size(), reported);
    ASSERT_EQ(messages().size(), 3u);
    EXPECT_EQ(messages()[0].type(), MessageType::error);
    EXPECT_EQ(messages()[0].description(), QStringLiteral("Sessions per week (41) exceeds available slots (40)"));
}

TEST_F(CourseLectureConfigurationPanelTest, OptionalAndMultiExcludeEachOther)
{
    CourseLectureConfigurationPanel simple(*f.document, *f.maths);
    EXPECT_TRUE(simple.multiLectureBox()->isEnabled());
    simple.optionalBox()->click();
    EXPECT_TRUE(f.maths->optional);
    // Each flag locks the box of the other: an optional lecture cannot be made multi, and below a
    // multi-lecture cannot be made optional.
    EXPECT_FALSE(simple.multiLectureBox()->isEnabled());
    EXPECT_TRUE(simple.optionalBox()->isChecked());

    CourseLectureConfigurationPanel multi(*f.document, *f.languages);
    EXPECT_TRUE(multi.multiLectureBox()->isChecked());
    EXPECT_FALSE(multi.optionalBox()->isEnabled());
}

TEST_F(CourseLectureConfigurationPanelTest, EveryPlainEditMarksTheDocumentChanged)
{
    // The seminar is added before the panel is built, so the panel can offer it.
    f.school->seminars = {QStringLiteral("Sciences")};
    CourseLectureConfigurationPanel panel(*f.document, *f.maths);
    const std::vector<std::function<void()>> edits = {
        [&] { QTest::keyClicks(panel.nameField(), QStringLiteral("s")); },
        [&] { QTest::keyClicks(panel.aliasField(), QStringLiteral("M")); },
        [&] { panel.changeSeminar(QStringLiteral("Sciences")); },
        [&] { panel.optionalBox()->click(); },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        // The flag is cleared before each edit; otherwise the first one would set it and hide a
        // later edit that forgets to.
        test::markDocumentSaved(*f.document);
        edits[i]();
        EXPECT_TRUE(f.document->hasUnsavedChanges()) << i;
    }
    // The typed letter lands behind the existing name, so "Maths" becomes "Mathss".
    EXPECT_EQ(f.maths->name(), QStringLiteral("Mathss"));
    EXPECT_EQ(f.maths->getAlias(), QStringLiteral("M"));
    EXPECT_EQ(f.maths->seminar, QStringLiteral("Sciences"));
    EXPECT_EQ(panel.seminarBox()->currentText(), QStringLiteral("Sciences"));
}

TEST_F(CourseLectureConfigurationPanelTest, LunchAndBreakShowNoRoleAndARoleMoveIsReported)
{
    const qint64 pdc = f.year1->addDiversificationTopic(QStringLiteral("PDC")).id;
    const qint64 arts = f.year1->addDiversificationTopic(QStringLiteral("Arts")).id;
    // Lunch and break are ordinary entries of the course with fixed ids, so they can be opened in
    // the panel, but they get no role box.
    for (qint64 special : {CourseLecture::kLunchId, CourseLecture::kBreakId}) {
        CourseLectureConfigurationPanel panel(*f.document, *f.year1->getLecture(special));
        EXPECT_EQ(panel.roleBox(), nullptr) << special;
    }
    CourseLectureConfigurationPanel panel(*f.document, *f.maths);
    ASSERT_NE(panel.roleBox(), nullptr);
    // Two topics, each with an "s:" and an "m:" entry, make four, and there is one entry more.
    EXPECT_EQ(panel.roleBox()->count(), 5);

    // `to` is the role asked for and `answer` the reply to a dialog if one opens. `stored` is the
    // role the lecture must have afterwards, and an empty `reported` means that no change may be
    // recorded.
    struct Case {
        QString to;
        std::optional<QString> answer;
        QString stored;
        QString reported;
    };
    const QString ok = appStrings()->ok();
    // The cases build on each other, so their order matters. The first two move the lecture to PDC
    // and then to Arts; the third asks for Arts again and records nothing; the fourth is cancelled
    // and stays with Arts; the fifth is confirmed and is recorded as a change of the schedule.
    const std::vector<Case> cases = {
        {QStringLiteral("s:%1").arg(pdc), ok, QStringLiteral("s:%1").arg(pdc), QStringLiteral("course_lecture")},
        {QStringLiteral("s:%1").arg(arts), ok, QStringLiteral("s:%1").arg(arts), QStringLiteral("course_lecture")},
        {QStringLiteral("s:%1").arg(arts), ok, QStringLiteral("s:%1").arg(arts), {}},
        {QStringLiteral("m:%1").arg(pdc), appStrings()->cancel(), QStringLiteral("s:%1").arg(arts), {}},
        {QStringLiteral("m:%1").arg(pdc), ok, QStringLiteral("m:%1").arg(pdc), QStringLiteral("schedule")},
    };
    for (const Case& c : cases) {
        const std::size_t before = f.document->changeHistory().size();
        QCoro::Task<> choosing = panel.changeDiverRole(c.to);
        test::completeAnswering(choosing, c.answer);
        EXPECT_EQ(DiverRoleChoice::of(*f.maths).encoded(), c.stored) << c.to.toStdString();
        // After a cancelled move the box must return to the stored role instead of showing the one
        // that was asked for.
        EXPECT_EQ(panel.roleBox()->currentData().toString(), c.stored);
        const bool reported = f.document->changeHistory().size() > before;
        EXPECT_EQ(reported, !c.reported.isEmpty()) << c.to.toStdString();
        if (reported) {
            EXPECT_EQ(lastChange().entityType(), c.reported);
        }
    }
}

TEST_F(CourseLectureConfigurationPanelTest, ConversionToMultiAndBackKeepsTheSessionsAndSelectsTheNewLecture)
{
    DocumentWindow window(Json::object(), *f.document, WindowType::document);
    workspace.setActiveWindow(&window);
    // The workspace lets go of the window before the window goes: it would otherwise call a
    // destroyed window when the fixture ends.
    const auto letGo = qScopeGuard([this] { workspace.setActiveWindow(nullptr); });
    // The id is copied before the first click, because the lecture is replaced and f.maths must
    // not be relied on afterwards. From here on the lecture is looked up by id.
    const qint64 id = f.maths->id;
    CourseLectureConfigurationPanel panel(*f.document, *f.maths);

    panel.multiLectureBox()->click();
    auto* multi = dynamic_cast<CourseMultiLecture*>(f.year1->getLecture(id));
    ASSERT_NE(multi, nullptr);
    // The panel has to hold the new object, or its next edit would go to the replaced one.
    EXPECT_EQ(&panel.lecture(), multi);
    EXPECT_TRUE(panel.multiLectureBox()->isChecked());
    EXPECT_EQ(window.selectedEntityType(), QStringLiteral("course_multi_lecture"));
    EXPECT_EQ(window.selectedEntities(), std::vector<KTObject*>{multi});
    // The three sessions survive the conversion and hang on the new group lectures; the same is
    // checked again after the way back.
    expectConsistentSessions(*multi, 3);

    panel.multiLectureBox()->click();
    CourseLecture* simple = f.year1->getLecture(id);
    ASSERT_NE(dynamic_cast<CourseSimpleLecture*>(simple), nullptr);
    EXPECT_EQ(&panel.lecture(), simple);
    EXPECT_EQ(window.selectedEntityType(), QStringLiteral("course_lecture"));
    expectConsistentSessions(*simple, 3);
    // One message for each conversion.
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].type(), MessageType::info);
}

TEST_F(CourseLectureConfigurationPanelTest, Screenshot)
{
    // The topic gives the role box something to offer and the alias fills its field, so the
    // picture shows more of the panel in use.
    f.year1->addDiversificationTopic(QStringLiteral("PDC"));
    f.maths->setAlias(QStringLiteral("Ma"));
    CourseLectureConfigurationPanel panel(*f.document, *f.maths);
    EXPECT_TRUE(test::saveScreenshot(panel, QStringLiteral("course_lecture_configuration_panel"), QSize(720, 900)));
    EXPECT_EQ(test::clippedWidgets(panel), test::WidgetFaults());
}

}  // namespace
}  // namespace kt
