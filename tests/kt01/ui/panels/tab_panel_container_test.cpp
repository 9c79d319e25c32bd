/*
 * Drives the tab container the way the application does: a selection message goes out on the bus,
 * and the container picks the panel types for the node type, gets the panels from the factory and
 * fills its tab bar. Stub panels record the objects and calls they receive, so tests can follow a
 * panel while it is shown, hidden, cached and let go. Selections take effect during send(), but
 * document changes are queued, so deliver() follows each broadcast before its effect is checked.
 */
#include "kt01/ui/panels/tab_panel_container.h"

#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/room_instance.h"
#include "kt01/ui/panels/base_panel.h"
#include "kt01/ui/support/app_language.h"
#include "kt01/ui/support/panel_fixture.h"
#include "kt01/ui/support/screenshot.h"

namespace kt {
namespace {

using test::StubPanel;

// The objects are members so that they outlive the containers, which the tests create as locals
// and whose panels point to these objects.
class TabPanelContainerTest : public test::PanelFixture {
protected:
    TabPanelContainerTest()
    {
        // The id is part of the factory's cache key, so fixed, distinct ids keep the three
        // professors' panels apart.
        professor.id = 1;
        other.id = 2;
        third.id = 3;
        room.id = 10;
        course.id = 20;
        groupLecture.id = 30;
    }

    // Sends the selection in map form over the bus, so the container's parsing of the message is
    // tested too.
    void select(KTObject* object, TreeNodeType type)
    {
        bus->send(kTreeSelectionTopic, TreeSelectionMessage::single(object, type).toMap());
    }

    // Gives null if the tab holds something other than a stub, an error panel for instance, so a
    // non-null result also shows that the object passed the row's check.
    StubPanel* stubAt(const TabPanelContainer& container, int index)
    {
        return dynamic_cast<StubPanel*>(container.panelAt(index));
    }

    // Tests compare types because the same panel can sit at different positions for different node
    // types. Needs a selection first: with no descriptors, at() would be out of range.
    QString currentType(const TabPanelContainer& container)
    {
        return container.currentDescriptors().at(container.currentTabIndex()).type();
    }

    Professor professor{QStringLiteral("Ada")};
    Professor other{QStringLiteral("Bo")};
    Professor third{QStringLiteral("Cy")};
    RoomInstance room{QStringLiteral("Lab")};
    RoomCategory category{QStringLiteral("Labs")};
    Course course{QStringLiteral("Year 1")};
    GroupSimpleLecture groupLecture{QStringLiteral("Maths 1A")};
};

TEST_F(TabPanelContainerTest, StartsEmptyAndShowsTheTabsOfASelection)
{
    registerStubs();
    TabPanelContainer container(*document, *bus);
    EXPECT_TRUE(container.isShowingEmptyState());
    EXPECT_TRUE(test::saveScreenshot(container, QStringLiteral("panel_container_empty")));

    select(&professor, TreeNodeType::professor);
    EXPECT_FALSE(container.isShowingEmptyState());
    ASSERT_EQ(container.tabBar()->count(), 4);
    EXPECT_EQ(container.tabBar()->tabText(0), QStringLiteral("Timetable"));
    EXPECT_EQ(container.tabBar()->tabText(3), QStringLiteral("Wishes"));
    EXPECT_TRUE(container.tabBar()->isVisibleTo(&container));
    // With several tabs the titles are on the tabs, and the header stays empty.
    EXPECT_EQ(container.headerTitle(), QString());
    ASSERT_NE(stubAt(container, 0), nullptr);
    EXPECT_EQ(stubAt(container, 0)->object, &professor);
    // No state has been saved for this professor yet, so there is no restore call before this one.
    EXPECT_EQ(stubAt(container, 0)->calls, QStringList{QStringLiteral("showing")});
    // The log counts from 0, so the fourth tab is listed as 3.
    EXPECT_TRUE(console.contains(QStringLiteral("  3: WishesPanel (priority: 1)")));
}

TEST_F(TabPanelContainerTest, WishesTabIsKeptByPanelType)
{
    registerStubs();
    TabPanelContainer container(*document, *bus);
    select(&professor, TreeNodeType::professor);
    // Wishes is tab 3 for a professor but tab 2 for a room. The container follows the panel type,
    // so the index moves from 3 to 2 when the room is selected. A course has no such tab, and the
    // selection falls back to 0.
    container.selectTab(3);
    EXPECT_EQ(currentType(container), QStringLiteral("WishesPanel"));
    select(&other, TreeNodeType::professor);
    EXPECT_EQ(container.currentTabIndex(), 3);
    EXPECT_EQ(stubAt(container, 3)->object, &other);
    select(&room, TreeNodeType::room);
    EXPECT_EQ(currentType(container), QStringLiteral("WishesPanel"));
    EXPECT_EQ(container.currentTabIndex(), 2);
    select(&course, TreeNodeType::course);
    EXPECT_EQ(container.currentTabIndex(), 0);
}

// A room-category row publishes the node type of rooms; the category gets only the panels that
// can show one, not the room's timetable and wishes as error panels.
TEST_F(TabPanelContainerTest, ARoomCategoryGetsOnlyThePanelsThatCanShowIt)
{
    registerStubs();
    TabPanelContainer container(*document, *bus);
    select(&category, TreeNodeType::room);
    ASSERT_EQ(container.currentDescriptors().size(), 1);
    EXPECT_EQ(container.currentDescriptors().front().type(), QStringLiteral("SummarizableStatisticsPanel"));
    // With a single panel left, its title moves to the header.
    EXPECT_EQ(container.headerTitle(), QStringLiteral("Statistics"));
    ASSERT_NE(stubAt(container, 0), nullptr);
    EXPECT_EQ(stubAt(container, 0)->object, &category);
    EXPECT_TRUE(console.contains(QStringLiteral("Skipping panel WishesPanel: it cannot show a RoomCategory")));

    // A room keeps its three tabs, each a panel.
    select(&room, TreeNodeType::room);
    ASSERT_EQ(container.tabBar()->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(stubAt(container, i), nullptr) << i;
}

// The tab strip follows each selection's tabs: after a room's three tabs a lecture's five show
// whole in a 1000-pixel panel, without elided labels or scroll arrows.
TEST_F(TabPanelContainerTest, EveryTabLabelShowsInAThousandPixelPanel)
{
    registerStubs();
    CourseSimpleLecture lecture(QStringLiteral("Maths"));
    lecture.id = 40;
    // German labels are the longer ones.
    for (const QString& code : {QStringLiteral("en"), QStringLiteral("de")}) {
        SCOPED_TRACE(code.toStdString());
        // Declared before the host, so the language outlasts the widgets and the whole pass is
        // built and measured in one language.
        test::ScopedAppLanguage language(code);
        QWidget host;
        host.resize(1000, 700);
        auto* container = new TabPanelContainer(*document, *bus, &host);
        // The host has no layout, so the container's size is set by hand.
        container->setGeometry(0, 0, 1000, 700);
        host.show();
        // The lecture comes twice, after three tabs and after four, so a strip that kept the
        // previous selection's width would be caught both times.
        for (const auto& [object, type, tabs] : {std::tuple{static_cast<KTObject*>(&room), TreeNodeType::room, 3},
                 std::tuple{static_cast<KTObject*>(&lecture), TreeNodeType::courseLecture, 5},
                 std::tuple{static_cast<KTObject*>(&professor), TreeNodeType::professor, 4},
                 std::tuple{static_cast<KTObject*>(&lecture), TreeNodeType::courseLecture, 5}}) {
            select(object, type);
            // Layout requests are posted events and handling one can post another, so the queue is
            // run several times before anything is measured.
            for (int i = 0; i < 4; ++i)
                QCoreApplication::processEvents();
            QTabBar* bar = container->tabBar();
            ASSERT_EQ(bar->count(), tabs);
            SCOPED_TRACE(bar->tabText(0).toStdString());
            // A bar narrower than its size hint would have to elide labels or scroll.
            EXPECT_GE(bar->width(), bar->sizeHint().width());
            for (int i = 0; i < bar->count(); ++i) {
                // The tab must end inside the bar and be at least as wide as its text; either
                // check alone would miss a label cut off by the other cause.
                EXPECT_LE(bar->tabRect(i).right(), bar->width()) << bar->tabText(i).toStdString();
                EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
                    << bar->tabText(i).toStdString();
            }
            // QTabBar keeps its scroll arrows as child buttons even when they are not needed, so
            // their visibility is checked and not their absence.
            for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
                EXPECT_FALSE(arrow->isVisible()) << "no scroll arrows";
        }
        EXPECT_TRUE(
            test::saveScreenshot(host, QStringLiteral("panel_container_lecture_tabs_") + code, QSize(1000, 300)));
    }
}

TEST_F(TabPanelContainerTest, ManyProfessorsGetTheWholeList)
{
    registerStubs();
    TabPanelContainer container(*document, *bus);
    bus->send(kTreeSelectionTopic,
        TreeSelectionMessage::multi({&professor, &other, &third}, TreeNodeType::manyProfessors).toMap());
    ASSERT_NE(stubAt(container, 0), nullptr);
    EXPECT_EQ(stubAt(container, 0)->objects, (EntityList{&professor, &other, &third}));
    EXPECT_EQ(container.headerTitle(), QStringLiteral("Multi-View"));
    // The container is never shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() tells whether the bar itself was hidden, as it should be for a single panel.
    EXPECT_FALSE(container.tabBar()->isVisibleTo(&container));

    // After a list of three, a single selection has to hand the panel one plain object again.
    select(&professor, TreeNodeType::professor);
    EXPECT_EQ(stubAt(container, 0)->object, &professor);
}

TEST_F(TabPanelContainerTest, HeadersOfSinglePanels)
{
    registerStubs();
    TabPanelContainer container(*document, *bus);
    // A collection selection names just a node type, without an object.
    bus->send(kTreeSelectionTopic, TreeSelectionMessage::collection(TreeNodeType::groups).toMap());
    EXPECT_EQ(container.headerTitle(), QStringLiteral("Student Groups"));
    EXPECT_EQ(stubAt(container, 0)->listConfiguration, QStringLiteral("studentGroupConfig"));
    select(&groupLecture, TreeNodeType::groupLecture);
    // A group lecture also has one panel, but its title key is empty, so the header must not keep
    // "Student Groups" from the selection before.
    EXPECT_EQ(container.headerTitle(), QString());
    EXPECT_EQ(stubAt(container, 0)->panelClass, QStringLiteral("GroupLectureTabbedPanel"));
}

TEST_F(TabPanelContainerTest, PanelsWithoutBuilderShowThePlaceholder)
{
    // Only tab 1 gets a builder. For the other three the factory has nothing to build with, and
    // the container has to show a placeholder in their place and still offer all the tabs.
    registerStubs({QStringLiteral("ProfessorOptionsPanel")});
    TabPanelContainer container(*document, *bus);
    select(&professor, TreeNodeType::professor);
    // The timetable and wishes rows check the object first; their panels are not built yet.
    EXPECT_TRUE(container.isShowingPlaceholder(0));
    EXPECT_FALSE(container.isShowingPlaceholder(1));
    EXPECT_TRUE(container.isShowingPlaceholder(2));
    EXPECT_TRUE(container.isShowingPlaceholder(3));
    EXPECT_TRUE(test::saveScreenshot(container, QStringLiteral("panel_container_professor")));
    container.selectTab(1);
    EXPECT_TRUE(test::saveScreenshot(container, QStringLiteral("panel_container_professor_options")));
}

TEST_F(TabPanelContainerTest, ScheduleChangesRebuildWithTheSameTab)
{
    registerStubs();
    TabPanelContainer container(*document, *bus);
    // Nothing is selected yet, so this change must leave the empty state as it is.
    document->broadcastChange(DataChange(ChangeType::updated, QStringLiteral("schedule")));
    deliver();
    EXPECT_TRUE(container.isShowingEmptyState());

    select(&professor, TreeNodeType::professor);
    container.selectTab(2);
    // Cleared so that a saved-state line can come only from the changes below. The line is used as
    // the sign of a rebuild: a professor change must not cause one, a schedule change must.
    console.clear();
    document->broadcastChange(DataChange(ChangeType::updated, QStringLiteral("professor")));
    deliver();
    EXPECT_FALSE(console.contains(QStringLiteral("Saved state for panel")));

    document->broadcastChange(DataChange(ChangeType::updated, QStringLiteral("schedule")));
    deliver();
    EXPECT_TRUE(console.contains(QStringLiteral("Saved state for panel SummarizableStatisticsPanel")));
    EXPECT_EQ(container.currentTabIndex(), 2);
    EXPECT_EQ(container.tabBar()->count(), 4);
}

TEST_F(TabPanelContainerTest, StatesAreCapturedAndRestoredPerObject)
{
    registerStubs();
    TabPanelContainer container(*document, *bus);
    select(&professor, TreeNodeType::professor);
    container.selectTab(3);
    // The pointer is kept to show later that the very same panel comes back.
    StubPanel* wishes = stubAt(container, 3);
    wishes->scrollPosition = 42.0;
    // Drops the earlier calls, so the list holds just what the tab change causes.
    wishes->calls.clear();
    container.selectTab(0);  // the wishes tab is hidden: captured
    EXPECT_EQ(wishes->calls, QStringList{QStringLiteral("capture")});
    // States are filed under the object's toString(), not its numeric id.
    EXPECT_EQ(
        container.stateCache().getState(QStringLiteral("WishesPanel"), professor.toString())->scrollPosition, 42.0);

    // Selecting another professor and then the first again takes the panel off the screen and
    // brings it back.
    select(&other, TreeNodeType::professor);
    select(&professor, TreeNodeType::professor);
    container.selectTab(3);
    EXPECT_EQ(stubAt(container, 3), wishes);  // the cached panel comes back
    EXPECT_TRUE(wishes->calls.contains(QStringLiteral("restore:42")));
    // The restore comes before the last showing call, so the panel has its scroll position back
    // when it is told that it is on screen.
    EXPECT_EQ(wishes->calls.last(), QStringLiteral("showing"));
}

TEST_F(TabPanelContainerTest, APanelTakenOffTheScreenHearsNoChange)
{
    registerStubs();
    TabPanelContainer container(*document, *bus);
    select(&professor, TreeNodeType::professor);
    StubPanel* first = stubAt(container, 0);
    select(&room, TreeNodeType::room);
    // Both panels were the first tab: the professor's went back to the cache and the room's took
    // its place. The first one still exists, so its empty call list means it was not told of the
    // change.
    StubPanel* roomTimetable = stubAt(container, 0);
    first->calls.clear();
    document->broadcastChange(DataChange(ChangeType::updated, QStringLiteral("room")));
    deliver();
    EXPECT_TRUE(first->calls.isEmpty());
    EXPECT_EQ(roomTimetable->calls.last(), QStringLiteral("change:room"));
}

TEST_F(TabPanelContainerTest, UnknownNodeTypeShowsTheSchoolAndBadMessagesAreIgnored)
{
    registerStubs();
    TabPanelContainer container(*document, *bus);
    // The name matches no node type, and the message carries no object. The container falls back
    // to the school and its four tabs.
    bus->send(kTreeSelectionTopic, {{QStringLiteral("nodeType"), QStringLiteral("teacher")}});
    EXPECT_EQ(container.currentNodeType(), TreeNodeType::school);
    EXPECT_EQ(container.tabBar()->count(), 4);

    // A number where a list belongs makes reading the message fail. The error is logged and the
    // earlier selection stays in place.
    bus->send(kTreeSelectionTopic, {{QStringLiteral("selectedEntities"), 5}});
    EXPECT_TRUE(console.contains(QStringLiteral("Error handling tree selection message: ")));
    EXPECT_EQ(container.currentNodeType(), TreeNodeType::school);
}

TEST_F(TabPanelContainerTest, ClearingTheCacheWhilePanelsAreShownIsClean)
{
    registerStubs();
    {
        // The inner scope destroys the container before the final checks, while the document and
        // the bus live on.
        TabPanelContainer container(*document, *bus);
        select(&professor, TreeNodeType::professor);
        QPointer<BasePanel> shown = container.panelAt(0);
        // The panel has a parent, so the clear leaves it alive but the cache no longer knows it.
        PanelFactory::clearCache();
        ASSERT_FALSE(shown.isNull());
        select(&other, TreeNodeType::professor);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(shown.isNull());  // no longer cached, so deleted when the container let go
        // A rebuild after the clear must work with the new selection and must not touch the
        // deleted panel.
        document->broadcastChange(DataChange(ChangeType::updated, QStringLiteral("schedule")));
        deliver();
        EXPECT_EQ(stubAt(container, 0)->object, &other);
    }
    // The container is gone: the panels built for its bus went with it.
    EXPECT_EQ(PanelFactory::cacheSize(), 0);
    // With the container and its panels destroyed, this change must find no listener left to call.
    document->broadcastChange(DataChange(ChangeType::updated, QStringLiteral("schedule")));
    deliver();
}

}  // namespace
}  // namespace kt
