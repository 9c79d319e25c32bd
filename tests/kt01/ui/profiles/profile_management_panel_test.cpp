// The profile list: its summaries, New and Edit through the wizard, Duplicate and Delete.
#include "kt01/ui/profiles/profile_management_panel.h"

#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/profiles/profile_wizard_panel.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/screenshot.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

// Builds a fixture school for each test and shows the profile list over its document. Tests change
// profiles directly in the school or press buttons as a user would, and then read the result from
// the cards, from panel->profiles() or from the school. A panel has to be made with list() before
// card(), pressOnCard() or names() is used, since all three read the current panel.
class ProfileManagementPanelTest : public ::testing::Test {
protected:
    ProfileManagementPanelTest() { fixture = buildFixtureSchool(); }

    // Makes a fresh panel for one kind, named by its profile class, and replaces the previous one.
    // A reference returned by an earlier call is dead after the next, including the calls made
    // through summaryOf().
    ProfileManagementPanel& list(const QString& kind)
    {
        panel = std::make_unique<ProfileManagementPanel>(*fixture.document, kind);
        panel->resize(900, 600);
        panel->show();
        QCoreApplication::processEvents();
        return *panel;
    }

    // The school takes ownership; the reference is for setting values afterwards. The tests add
    // profiles this way before calling list(), so that the new panel draws their cards.
    ProfessorProfile& professorProfile(const QString& name)
    {
        return *fixture.school->addProfessorProfile(std::make_unique<ProfessorProfile>(name));
    }

    // The card of the profile of that name in the view shown; a redrawn view's old cards are hidden.
    QFrame* card(const QString& name) const
    {
        for (QFrame* frame : panel->findChildren<QFrame*>(QStringLiteral("profileCard"))) {
            if (!frame->isVisibleTo(panel.get()))
                continue;
            for (const QLabel* label : frame->findChildren<QLabel*>()) {
                // The summary label is passed over so that only the title can match, even if a
                // summary happened to read like a profile's name.
                if (label->text() == name && label->objectName() != QStringLiteral("summary"))
                    return frame;
            }
        }
        return nullptr;
    }

    // The summary line of the profile's card in a list built afresh.
    QString summaryOf(const QString& kind, const QString& name)
    {
        // Values set directly on a profile are picked up because the whole list is built again.
        list(kind);
        const QFrame* found = card(name);
        const QLabel* summary = found ? found->findChild<QLabel*>(QStringLiteral("summary")) : nullptr;
        // A missing card turns into a marker text, so the comparison fails with the name in its
        // message instead of crashing on a null pointer.
        return summary ? summary->text() : QStringLiteral("<no card %1>").arg(name);
    }

    // Clicks the visible button whose accessible name or text is `label`, inside `within`.
    static bool press(const QWidget* within, const QString& label)
    {
        // Takes the first match and returns right after the click. The click can redraw the view,
        // so neither the button nor the rest of the list is touched afterwards.
        for (QAbstractButton* button : within->findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(within->window())
                && (button->accessibleName() == label || button->text() == label)) {
                button->click();
                QCoreApplication::processEvents();
                return true;
            }
        }
        return false;
    }

    // Clicks the action (Edit, Duplicate, Delete) of the profile's card.
    bool pressOnCard(const QString& name, const QString& action)
    {
        // False when there is no card of that name as well as when the card has no such button.
        const QFrame* found = card(name);
        return found && press(found, action);
    }

    // Keeps the panel's own order, in which a new or duplicated profile comes last; the tests rely
    // on this when they read back().
    QStringList names() const
    {
        QStringList result;
        for (const Profile* profile : panel->profiles())
            result << profile->name();
        return result;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // panel goes before the school and document it shows.
    ConsoleCapture console;
    FixtureSchool fixture;
    std::unique_ptr<ProfileManagementPanel> panel;
};

TEST_F(ProfileManagementPanelTest, ProfessorSummariesListTheValuesInForce)
{
    const QString teachers = QStringLiteral("ProfessorProfile");
    const QString plain = QStringLiteral("Plain");
    ProfessorProfile& profile = professorProfile(plain);
    // -1 stands for no limit, so nothing is left to list.
    profile.setMaxGaps(-1);
    EXPECT_EQ(summaryOf(teachers, plain), QStringLiteral("No active constraints"));
    profile.maxSessions = 20;
    EXPECT_EQ(summaryOf(teachers, plain), QStringLiteral("Max Weekly Sessions: 20"));
    profile.setMaxDailyPermanenceHours(1439);  // no limit
    EXPECT_EQ(summaryOf(teachers, plain), QStringLiteral("Max Weekly Sessions: 20"));
    // The daily stay is in minutes in spite of its name: 990 is 16 * 60 + 30, shown as 16:30. The
    // weekly stay two lines down is in hours and shows as 30h.
    profile.setMaxDailyPermanenceHours(990);
    profile.setFreeDays(1);
    profile.setMaxPermanenceHours(30);
    // The parts come in a fixed order, not the order of setting: the free days were set after the
    // weekly sessions and still come first.
    EXPECT_EQ(summaryOf(teachers, plain),
        QStringLiteral("Free Days: 1 • Max Weekly Sessions: 20 • Max Stay: 30h • Max Daily Stay: 16:30"));
}

TEST_F(ProfileManagementPanelTest, LectureSummariesReadTheItemsByTheirClass)
{
    LectureProfile& profile = *fixture.school->addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("L")));
    profile.setAfternoonStart(std::nullopt);
    // Set by key and as text, unlike the two items below, which are set through their own
    // accessors; the summary has to read both ways of setting.
    profile.setValue(QStringLiteral("morningEnd"), QStringLiteral("12:30"));
    // The expected summary has no afternoon part, so the afternoon start is cleared once more
    // after the morning end is set.
    profile.setAfternoonStart(std::nullopt);
    profile.maxConsecutiveDaysItem().setValue(2);
    profile.sessionDistanceItem().setValue(3);
    const QString lectures = QStringLiteral("LectureProfile");
    EXPECT_EQ(summaryOf(lectures, QStringLiteral("L")),
        QStringLiteral("Max Consec: 2 • Min Distance: 3 • Morning End: 12:30"));
    // A newly made lecture profile has nothing to list, and the wording for that differs from the
    // one for teachers.
    fixture.school->addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("Empty")));
    EXPECT_EQ(summaryOf(lectures, QStringLiteral("Empty")), QStringLiteral("No specific constraints"));
}

TEST_F(ProfileManagementPanelTest, CopiesTakeTheFirstFreeCopyName)
{
    // One profile to duplicate, the names already taken, and the name its copy must get. Numbering
    // starts at 2: with "B copy" and "B copy 2" taken, the next free name is "B copy 3". The space
    // at the end of "c copy " does not make that name count as free either.
    struct CopyCase {
        QString source;
        QStringList others;
        QString copy;
    };
    const std::vector<CopyCase> cases{
        {QStringLiteral("A"), {}, QStringLiteral("A copy")},
        {QStringLiteral("B"), {QStringLiteral("B copy"), QStringLiteral("B copy 2")}, QStringLiteral("B copy 3")},
        // The school compares names without regard to case: "c copy" is taken too.
        {QStringLiteral("C"), {QStringLiteral("c copy ")}, QStringLiteral("C copy 2")},
    };
    // All sources and taken names are in the school before the list is built, so each has a card
    // and each name is in the way from the start.
    for (const CopyCase& c : cases) {
        professorProfile(c.source);
        for (const QString& other : c.others)
            professorProfile(other);
    }
    list(QStringLiteral("ProfessorProfile"));
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        // Each duplication redraws the list, and the next turn has to find its card in the new
        // view.
        ASSERT_TRUE(pressOnCard(c.source, appStrings()->canvasToolbarLabelDuplicate()));
        EXPECT_EQ(names().back(), c.copy);
    }
}

TEST_F(ProfileManagementPanelTest, DuplicatingCopiesTheTeacherLimitsButNotTheWeeklySessions)
{
    ProfessorProfile& source = professorProfile(QStringLiteral("A"));
    // Takes the first copy name in another case, so the duplicate has to become "A copy 2".
    professorProfile(QStringLiteral("a copy"));
    source.setFreeDays(2);
    source.setMaxPermanenceHours(25);
    source.setMaxDailyPermanenceHours(600);
    source.compactSessions = true;
    source.maxSessions = 20;
    source.setAdditional(QStringLiteral("Part-time staff"));
    list(QStringLiteral("ProfessorProfile"));
    ASSERT_TRUE(pressOnCard(QStringLiteral("A"), appStrings()->canvasToolbarLabelDuplicate()));
    ASSERT_EQ(names().back(), QStringLiteral("A copy 2"));
    // The cast holds because this list shows only teacher profiles, and the assert on the name
    // above makes sure the last one is the copy.
    const auto* copy = static_cast<const ProfessorProfile*>(panel->profiles().back());
    EXPECT_EQ(copy->freeDays(), 2);
    EXPECT_EQ(copy->maxPermanenceHours(), 25);
    EXPECT_EQ(copy->maxDailyPermanenceHours(), 600);
    EXPECT_TRUE(copy->compactSessions);
    EXPECT_EQ(copy->additional(), QStringLiteral("Part-time staff"));
    // The weekly sessions do not come along: the source has 20 and the copy starts at -1, which
    // means unset.
    EXPECT_EQ(copy->maxSessions, -1);
}

TEST_F(ProfileManagementPanelTest, ADuplicatedLectureProfileStartsWithItsItemsUnset)
{
    // One value of each sort is set on the source: an item, which the copy must not take over, and
    // the priority and additional text, which it must.
    fixture.mornings->maxMorningsItem().setValue(2);
    fixture.mornings->priority = 8;
    fixture.mornings->setAdditional(QStringLiteral("Labs in the morning"));
    list(QStringLiteral("LectureProfile"));
    ASSERT_TRUE(pressOnCard(fixture.mornings->name(), appStrings()->canvasToolbarLabelDuplicate()));
    const auto* copy = static_cast<const LectureProfile*>(panel->profiles().back());
    EXPECT_EQ(copy->name(), QStringLiteral("Mornings copy"));
    EXPECT_EQ(copy->priority, 8);
    EXPECT_EQ(copy->additional(), QStringLiteral("Labs in the morning"));
    // The source's item holds 2 and the copy's is back to -1, the unset value.
    EXPECT_EQ(copy->maxMorningsItem().rawInteger(), -1);
}

TEST_F(ProfileManagementPanelTest, DeletingAProfileLeavesItsUsersWithoutOne)
{
    // Checked first, since the test shows something only if the teacher really uses the profile to
    // be deleted.
    ASSERT_EQ(fixture.ada->getProfile(), fixture.compact);
    list(QStringLiteral("ProfessorProfile"));
    ASSERT_TRUE(pressOnCard(fixture.compact->name(), appStrings()->delete_()));
    // Compact is the only teacher profile in the fixture, so deleting it empties the list.
    EXPECT_TRUE(panel->profiles().empty());
    // Both sides of the link must go: the profile looked up and the stored id. An id left behind
    // would point to a profile that no longer exists.
    EXPECT_EQ(fixture.ada->getProfile(), nullptr);
    EXPECT_EQ(fixture.ada->profileID(), std::nullopt);

    const GroupLecture* maths = FixtureSchool::lectureOf(*fixture.group1A, *fixture.maths);
    ASSERT_EQ(maths->getLectureProfile(), fixture.mornings);
    // The second half needs the other kind, so the teacher list is replaced by a lecture list.
    list(QStringLiteral("LectureProfile"));
    ASSERT_TRUE(pressOnCard(fixture.mornings->name(), appStrings()->delete_()));
    EXPECT_EQ(maths->lectureProfileID, std::nullopt);
}

TEST_F(ProfileManagementPanelTest, NewAndEditShowTheWizardAndBackShowsTheList)
{
    ProfileManagementPanel& shown = list(QStringLiteral("ProfessorProfile"));
    // A form left without setting anything leaves the list as it was.
    ASSERT_TRUE(press(&shown, QStringLiteral("New Professor Profile")));
    ASSERT_TRUE(shown.isShowingWizard());
    ASSERT_TRUE(press(&shown, appStrings()->profileMgmtPanelBackToList()));
    // New must not leave an untouched profile behind: after going back, only Compact is there.
    EXPECT_EQ(names(), QStringList{QStringLiteral("Compact")});
    ASSERT_TRUE(press(&shown, QStringLiteral("New Professor Profile")));
    ASSERT_TRUE(shown.isShowingWizard());
    ASSERT_NE(shown.wizard(), nullptr);
    EXPECT_EQ(shown.wizard()->profile()->name(), QStringLiteral("New Professor Profile"));
    // Switching on one section is enough to count as setting something, so this time going back
    // keeps the profile.
    shown.wizard()->setSectionOn(22, true);
    ASSERT_TRUE(press(&shown, appStrings()->profileMgmtPanelBackToList()));
    EXPECT_FALSE(shown.isShowingWizard());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Compact"), QStringLiteral("New Professor Profile")}));
    ASSERT_TRUE(pressOnCard(fixture.compact->name(), appStrings()->edit()));
    // Edit works on the school's own profile and not on a copy, so the pointers are equal and the
    // count below stays at two.
    EXPECT_EQ(shown.wizard()->profile(), fixture.compact);
    EXPECT_EQ(fixture.school->professorProfiles().size(), 2u);
}

TEST_F(ProfileManagementPanelTest, TheNewButtonIsAnnouncedByItsText)
{
    ProfileManagementPanel& shown = list(QStringLiteral("LectureProfile"));
    QPushButton* add = nullptr;
    for (QPushButton* button : shown.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("New Lecture Profile"))
            add = button;
    }
    ASSERT_NE(add, nullptr);
    // Asks for the name the way a screen reader gets it, through Qt's accessibility interface,
    // which Qt owns and the test must not delete.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(add);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("New Lecture Profile"));
}

TEST_F(ProfileManagementPanelTest, TheListWithSummaries)
{
    ProfessorProfile& busy = professorProfile(QStringLiteral("Part-time"));
    busy.setFreeDays(2);
    busy.maxSessions = 12;
    // In minutes: 360 is six hours, shown with a leading zero as 06:00.
    busy.setMaxDailyPermanenceHours(360);
    professorProfile(QStringLiteral("Unlimited")).setMaxGaps(-1);
    ProfileManagementPanel& shown = list(QStringLiteral("ProfessorProfile"));
    QStringList summaries;
    // Collects the summaries of all cards and looks for the expected ones among them, so the order
    // of the cards and the fixture's own Compact do not matter.
    for (const QLabel* label : shown.findChildren<QLabel*>(QStringLiteral("summary")))
        summaries << label->text();
    EXPECT_TRUE(summaries.contains(QStringLiteral("Free Days: 2 • Max Weekly Sessions: 12 • Max Daily Stay: 06:00")))
        << summaries.join(u'|').toStdString();
    EXPECT_TRUE(summaries.contains(QStringLiteral("No active constraints")));
    EXPECT_TRUE(test::saveScreenshot(shown, QStringLiteral("profile_management_list"), shown.size()));
}

}  // namespace
}  // namespace kt::test
