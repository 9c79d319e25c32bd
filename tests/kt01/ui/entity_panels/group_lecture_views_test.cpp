/*
 * Checks which pages the tabbed views of group lectures and their sublectures offer, and how the
 * options panels change them. The page list follows the state of the lecture: whether it is a
 * multi-lecture, whether it is synchronised with another group, and whether an optional one is
 * taken. Switching an optional lecture off or on in its options page must rebuild the pages of the
 * view around it. Further tests cover the profile chooser, the sublecture cards and the selection
 * message sent over the bus.
 */
#include "kt01/ui/entity_panels/group_lecture_views.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "generated/messages.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/group_lecture_options_panel.h"
#include "kt01/ui/entity_panels/group_lecture_sub_lectures_panel.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/panel_fixture.h"
#include "kt01/ui/support/screenshot.h"

namespace kt {
namespace {

using test::FixtureSchool;

// Type names as pageTypes() reports them. The tests compare whole lists, so the order of the pages
// is checked along with their presence.
const QString kTimetable = QStringLiteral("FixSessionsPanel");
const QString kOptions = QStringLiteral("GroupLectureOptionsPanel");
const QString kProfessors = QStringLiteral("LectureGeneralPanel");
const QString kRooms = QStringLiteral("RoomSelector");
const QString kRelationships = QStringLiteral("LectureRelationshipPanel");
const QString kSynchronisation = QStringLiteral("SynchronisationPanel");
const QString kSubOptions = QStringLiteral("GroupSubLecturePanel");

class GroupLectureViewsTest : public test::PanelFixture {
protected:
    GroupLectureViewsTest() { registerRealPanels(); }

public:
    GroupLecture* maths1A() const { return FixtureSchool::lectureOf(*f.group1A, *f.maths); }
    GroupMultiLecture* languages1A() const
    {
        // The cast is unchecked and relies on the fixture's languages lecture being a
        // multi-lecture.
        return static_cast<GroupMultiLecture*>(FixtureSchool::lectureOf(*f.group1A, *f.languages));
    }
    // Maths of 1A and 1B in one multi-session.
    void synchronise() const
    {
        auto* multi = static_cast<MultiSession*>(f.school->addSession(std::make_unique<MultiSession>()));
        // Moves the first maths session of each group, so both lectures must already have a
        // session when this is called.
        for (const StudentGroup* group : {f.group1A, f.group1B})
            f.school->moveToMultiSession(*multi, *FixtureSchool::lectureOf(*group, *f.maths)->sessions().front());
    }

    FixtureSchool f = test::buildFixtureSchool();
};

// Table of lecture states and the pages each must show. A multi-lecture has no professors or rooms
// page, and an optional lecture that is not taken keeps only its options, whether simple or
// multiple.
TEST_F(GroupLectureViewsTest, GroupLecturePagesFollowTheOptionalMultiAndSyncedFlags)
{
    const struct {
        const char* what;
        // Arranging is deferred to a function because the school is rebuilt for each case. A
        // lecture pointer taken while the table is being filled would refer to a school that has
        // since been replaced.
        std::function<GroupLecture*(GroupLectureViewsTest&)> arrange;
        QStringList pages;
    } cases[] = {
        {"a compulsory simple lecture", [](auto& t) { return t.maths1A(); },
            {kTimetable, kOptions, kProfessors, kRooms, kRelationships}},
        {"a synchronised one",
            [](auto& t) {
                t.synchronise();
                return t.maths1A();
            },
            {kTimetable, kOptions, kProfessors, kRooms, kRelationships, kSynchronisation}},
        {"a multi-lecture", [](auto& t) { return static_cast<GroupLecture*>(t.languages1A()); },
            {kTimetable, kOptions, kRelationships}},
        {"an optional lecture not taken",
            [](auto& t) {
                t.f.maths->optional = true;
                t.maths1A()->setPerforms(false);
                return t.maths1A();
            },
            {kOptions}},
        {"an optional multi-lecture none of whose options is taken",
            [](auto& t) {
                t.f.languages->optional = true;
                t.languages1A()->setPerforms(false);
                return static_cast<GroupLecture*>(t.languages1A());
            },
            {kOptions}},
    };
    for (const auto& c : cases) {
        // Starts each case from an untouched school, so flags such as optional or a synchronised
        // session do not leak into the next one.
        f = test::buildFixtureSchool();
        GroupLecture* lecture = c.arrange(*this);
        GroupLectureTabbedView view(*lecture, *f.document, *bus);
        EXPECT_EQ(view.pageTypes(), c.pages) << c.what;
        EXPECT_EQ(view.tabs()->currentIndex(), 0) << c.what;
        // Empties the factory's cache before the next round replaces the school that these panels
        // were built on.
        PanelFactory::clearCache();
    }
}

TEST_F(GroupLectureViewsTest, PerformOptionalOffLeavesOnlyOptionsAndOnBringsThePagesBack)
{
    f.maths->optional = true;
    GroupLectureTabbedView view(*maths1A(), *f.document, *bus);
    ASSERT_EQ(view.pageTypes().size(), 5);
    // Index 1 is the options page while all five pages are shown, because the timetable comes
    // first.
    auto* options = dynamic_cast<GroupLectureOptionsPanel*>(view.panelAt(1));
    ASSERT_NE(options, nullptr);
    ASSERT_NE(options->performSwitch(), nullptr);
    EXPECT_TRUE(options->performSwitch()->isChecked());

    // Switching off removes the lecture's sessions as well as the other pages. The options panel
    // itself survives the rebuild, so the same pointer is used to switch the lecture on again.
    options->performSwitch()->setChecked(false);
    EXPECT_EQ(view.pageTypes(), QStringList{kOptions});
    EXPECT_TRUE(maths1A()->sessionIDs().isEmpty());
    EXPECT_TRUE(f.document->hasUnsavedChanges());
    EXPECT_EQ(f.document->changeHistory().back().entityType(), change_entity::groupLecture);

    options->performSwitch()->setChecked(true);
    EXPECT_EQ(view.pageTypes().size(), 5);
    // Switching on creates sessions again, three of them, and does not merely bring back the
    // pages.
    EXPECT_EQ(maths1A()->sessions().size(), 3u);
}

TEST_F(GroupLectureViewsTest, SubLecturePagesFollowItsPerformedSwitch)
{
    GroupSubLecture* french = languages1A()->subLectures().front();
    GroupSubLectureTabbedView view(*f.document, *bus, *french);
    EXPECT_EQ(view.view()->pageTypes(), (QStringList{kSubOptions, kProfessors, kRooms}));
    // For a sublecture the options page comes first, so it keeps index 0 when the other pages go.
    auto* options = dynamic_cast<GroupSubLecturePanel*>(view.view()->panelAt(0));
    ASSERT_NE(options, nullptr);
    options->performSwitch()->setChecked(false);
    EXPECT_EQ(view.view()->pageTypes(), QStringList{kSubOptions});
    // Not performing a sublecture also takes away its professors.
    EXPECT_TRUE(french->professors().empty());
    EXPECT_TRUE(f.document->hasUnsavedChanges());
    EXPECT_EQ(options->informationRows(),
        (QStringList{QStringLiteral("Name: French"), QStringLiteral("MultiLecture: ") + languages1A()->name()}));
}

TEST_F(GroupLectureViewsTest, ChoosingAProfileAndNoneReportTheSameChange)
{
    GroupLectureOptionsPanel panel(*f.document, *maths1A());
    EXPECT_EQ(panel.performSwitch(), nullptr);  // a compulsory lecture
    QComboBox* chooser = panel.profileChooser();
    // Entry 0 stands for no profile, so entry 1 is the school's first profile and every profile
    // index is shifted by one.
    ASSERT_EQ(chooser->count(), 1 + static_cast<int>(f.school->lectureProfiles().size()));
    EXPECT_EQ(chooser->itemText(0), QStringLiteral("(None)"));
    EXPECT_EQ(chooser->currentText(), f.mornings->name());

    // The lecture starts with a profile, so clearing it first and then choosing entry 1 makes both
    // steps real changes. Each must add exactly one history entry, and both share the same
    // description.
    for (const int index : {0, 1}) {
        const std::size_t before = f.document->changeHistory().size();
        panel.chooseProfile(index);
        EXPECT_EQ(maths1A()->getLectureProfile(), index == 0 ? nullptr : f.school->lectureProfiles().front());
        ASSERT_EQ(f.document->changeHistory().size(), before + 1) << index;
        const DataChange& change = f.document->changeHistory().back();
        EXPECT_EQ(change.description().value_or(QString()), QStringLiteral("Assigned lecture profile"));
        EXPECT_EQ(change.entityId().value_or(QString()), QString::number(maths1A()->id));
        EXPECT_EQ(panel.profileChooser()->currentIndex(), index);
    }
    EXPECT_EQ(panel.informationRows(),
        (QStringList{QStringLiteral("Name: ") + maths1A()->name(), QStringLiteral("Active: Yes"),
            QStringLiteral("Course Lecture: Maths"), QStringLiteral("Optional: No")}));
}

TEST_F(GroupLectureViewsTest, TheMultiLecturesSubLecturesTabListsAndOpensThem)
{
    GroupLectureSubLecturesPanel panel(*f.document, *bus, *languages1A());
    // Each card joins the name, the professors and the rooms with line breaks, and an empty room
    // list reads "Not assigned".
    EXPECT_EQ(panel.cardTexts(),
        (QStringList{QStringLiteral("French\nProfessors: Ada\nRooms: Not assigned"),
            QStringLiteral("German\nProfessors: Bob\nRooms: Not assigned")}));
    QList<KTObject*> opened;
    bus->subscribe(kTreeSelectionTopic, [&opened](const MessageBus::Message& message) {
        opened = TreeSelectionMessage::fromMap(message).selectedEntities();
    });
    GroupSubLecture* german = languages1A()->subLectures()[1];
    // Opening a card publishes a tree selection message on the bus, and the subscriber above
    // collects the entities it carries.
    panel.open(*german);
    EXPECT_EQ(opened, QList<KTObject*>{german});

    // The factory's row of the multi-lecture's tab builds it.
    BasePanel* built = PanelFactory::createPanel(
        PanelDescriptor(QStringLiteral("GroupLectureSubLecturesTab"), QStringLiteral("sublectures"), 3), *f.document,
        PanelEntity(languages1A()), *bus);
    EXPECT_NE(dynamic_cast<GroupLectureSubLecturesPanel*>(built), nullptr);
}

TEST_F(GroupLectureViewsTest, ScreenshotOfTheGroupLectureViewWithAllPages)
{
    // Must come before the view is built: the shared session is what adds the sixth page.
    synchronise();
    GroupLectureTabbedView view(*maths1A(), *f.document, *bus);
    // Stops the test here if a page is missing, because index 5 below selects the synchronisation
    // page.
    ASSERT_EQ(view.pageTypes().size(), 6);
    view.tabs()->setCurrentIndex(1);
    EXPECT_TRUE(test::saveScreenshot(view, QStringLiteral("group_lecture_view_options"), QSize(820, 560)));
    view.tabs()->setCurrentIndex(5);
    EXPECT_TRUE(test::saveScreenshot(view, QStringLiteral("group_lecture_view_synchronisation"), QSize(820, 560)));
}

}  // namespace
}  // namespace kt
