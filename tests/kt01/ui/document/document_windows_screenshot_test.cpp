// Pictures of real document windows on the canvas, light and dark, for people to look at: the
// demo school in three windows, the front one with Courses open and two teachers selected.
#include <random>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include "kt01/environment/demo_school_builder.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school_fixture.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/ui/canvas/canvas_test_support.h"
#include "kt01/ui/canvas/canvas_work_area.h"
#include "kt01/ui/document/document_window_content.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/panels/register_all_panels.h"
#include "kt01/ui/panels/tab_panel_container.h"
#include "kt01/ui/solver/fake_solver_run.h"
#include "kt01/ui/solver/solver_progress_dialog.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/tree/school_tree_model.h"
#include "kt01/ui/tree/school_tree_view.h"
#include "kt01/workspace/panel_size_persistence.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

// One pass of processEvents can post new events, such as the layout requests that follow a resize,
// so the queue is worked through several times. The fixed count keeps a widget that posts events
// without end from holding the test for ever, and nothing here waits for a timer that is not yet
// due.
void settle()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// Two years of the demo school, the same on every run.
void buildDemoSchool(School& school)
{
    // The generator is local and starts from a constant seed, so both passes of the theme loop
    // hand the builder the same sequence of numbers.
    std::mt19937 random(7);
    DemoSchoolBuilder::build(school,
        {{QStringLiteral("Year 1"), {QStringLiteral("Maths"), QStringLiteral("English"), QStringLiteral("Art")}},
            {QStringLiteral("Year 2"), {QStringLiteral("Maths"), QStringLiteral("Physics")}}},
        random);
}

// A canvas filling the host, which is shown at that size in the theme.
CanvasWorkArea* showCanvas(
    QWidget& host, FakeCanvasWorkspace& workspace, PanelSizePersistence& persistence, const AppTheme& theme, QSize size)
{
    // The theme goes on before the canvas is built, so a child that looks it up while being
    // constructed already finds it on the host.
    AppTheme::attach(&host, theme);
    host.resize(size);
    // The host is the parent and deletes the canvas; the pointer returned to the caller is
    // borrowed and ends with the host.
    auto* canvas = new CanvasWorkArea(workspace, DocumentWindowContent::factory(persistence), &host);
    // The host has no layout, so the canvas gets its size by hand and would not follow a later
    // resize.
    canvas->setGeometry(QRect(QPoint(0, 0), size));
    host.show();
    settle();
    return canvas;
}

TEST(DocumentWindowsScreenshot, ThreeDemoWindowsOnACanvas)
{
    // The objects are declared inside the loop, so each theme starts from a new store, workspace
    // and school, and no selection or panel size carries over from light to dark.
    for (const bool dark : {false, true}) {
        FreshIds ids;
        ConsoleCapture console;
        InMemoryPreferenceStore store;
        PanelSizePersistence persistence(store);
        FakeCanvasWorkspace workspace;
        DataEnvironment& demo = workspace.addDocument(QStringLiteral("/docs/Demo School.ktt"), "Demo School");
        buildDemoSchool(demo.school());
        // Declared after the workspace and the persistence, so it is destroyed before them and
        // takes the canvas that uses both along with it.
        QWidget host;
        CanvasWorkArea* canvas =
            showCanvas(host, workspace, persistence, dark ? AppTheme::dark() : AppTheme::light(), QSize(1280, 800));

        DocumentWindow& rooms = workspace.openWindow(demo);
        DocumentWindow& courses = workspace.openWindow(demo);
        DocumentWindow& teachers = workspace.openWindow(demo);
        rooms.setSelection(QStringLiteral("rooms"), nullptr, 1);
        courses.setSelection(QStringLiteral("courses"), nullptr, 1);
        const auto professors = demo.school().professors();
        // The next line reads elements 0 and 1, which would be undefined behaviour on a shorter
        // list; the assertion leaves the whole test, not just this pass.
        ASSERT_GE(professors.size(), 2u);
        // One professor is the main object and the list holds both, which is what later gives the
        // title "Multiple items" and two current objects in the tab container.
        teachers.setSelection(QStringLiteral("professor"), professors[0], 1, {professors[0], professors[1]});
        workspace.setActiveWindow(&teachers);
        // Side by side, so that every window shows.
        workspace.manager.distributeGrid();
        workspace.manager.bringToFront(teachers.id());
        settle();

        CanvasSubWindow* front = canvas->subWindow(teachers.id());
        ASSERT_NE(front, nullptr);
        auto* content = qobject_cast<DocumentWindowContent*>(front->content());
        ASSERT_NE(content, nullptr);
        SchoolTreeView* tree = content->treeView();
        tree->treeView()->setExpanded(tree->model()->findByExpansionKey(QStringLiteral("courses")), true);
        settle();
        EXPECT_EQ(front->title(), QStringLiteral("Multiple items"));
        EXPECT_EQ(canvas->subWindow(rooms.id())->title(), QStringLiteral("Rooms"));
        EXPECT_EQ(content->tabContainer()->currentObjects().size(), 2);
        // Looks at the second professor, who is in the list but is not the main object, so the
        // check fails if the tree follows the main object alone.
        EXPECT_TRUE(
            tree->isHighlighted(tree->model()->find(QStringLiteral("professor"), QString::number(professors[1]->id))));
        // Each theme has its own file name, so the second pass does not overwrite the first
        // picture.
        const QString name = dark ? QStringLiteral("document_windows_dark") : QStringLiteral("document_windows_light");
        EXPECT_TRUE(test::saveScreenshot(host, name, host.size()));
    }
}

// One window filling a 1280 x 800 screen (less the toolbar): the tree's header with a long school
// name beside its four buttons, and a group's week with the time of its first row.
TEST(DocumentWindowsScreenshot, ALongSchoolNameAndAGroupsWeekAt1280By800)
{
    FreshIds ids;
    ConsoleCapture console;
    PanelFactory factory;
    registerAllPanels(factory);
    InMemoryPreferenceStore store;
    PanelSizePersistence persistence(store);
    FakeCanvasWorkspace workspace;
    const QString name = QStringLiteral("Generated School 1000 Sessions of the Saint-Exupéry Lycée");
    DataEnvironment& demo = workspace.addDocument(QStringLiteral("/docs/generated-1000.ktt"), name);
    buildDemoSchool(demo.school());
    QWidget host;
    // 752 is the 800 of the screen less 48 for the toolbar.
    CanvasWorkArea* canvas = showCanvas(host, workspace, persistence, AppTheme::light(), QSize(1280, 752));

    DocumentWindow& window = workspace.openWindow(demo);
    StudentGroup* group = demo.school().studentGroups().front();
    window.setSelection(QStringLiteral("group"), group, 1);
    workspace.manager.maximizeWindow(window.id());
    settle();
    auto* content = qobject_cast<DocumentWindowContent*>(canvas->subWindow(window.id())->content());
    ASSERT_NE(content, nullptr);
    TabPanelContainer* tabs = content->tabContainer();
    // The tab is found by its text, so the test does not depend on the order of the tabs.
    for (int index = 0; index < tabs->tabBar()->count(); ++index) {
        if (tabs->tabBar()->tabText(index) == QStringLiteral("Timetable"))
            tabs->selectTab(index);
    }
    settle();

    // The whole name is on screen, wrapped beside the buttons rather than cut by them.
    const auto* title = content->treeView()->findChild<QLabel*>(QStringLiteral("schoolTreeTitle"));
    ASSERT_NE(title, nullptr);
    // QLabel::text() returns the full string even when the label is too small to paint it, so the
    // check of what is really shown has to follow.
    EXPECT_EQ(title->text(), name);
    EXPECT_TRUE(test::showsWholeText(*title));
    EXPECT_EQ(test::buttonsOverlapping(*title), QStringList());
    EXPECT_TRUE(test::saveScreenshot(host, QStringLiteral("document_window_1280x800"), host.size()));

    // The solver dialog half a minute into a search, over the same window.
    ManualClock clock;
    // With a clock moved by hand, 34 seconds pass without waiting. It is installed before the
    // dialog is built, so the dialog can take its start time from it, and it is destroyed before
    // the clock it refers to.
    ScopedClock installed(clock);
    FakeSolverRun run;
    auto* dialog = new SolverProgressDialog(run, nullptr, &host);
    // The state is filled in before report() is called, so whoever reacts to the report can
    // already read the phase and the figures.
    run.solving = true;
    run.phase = SolverPhase::improving;
    run.figures = SearchFigures{3, 2'001'250, 1'250};
    run.report(0.25, QStringLiteral("Solving timetable…"));
    clock.advance(std::chrono::seconds(34));
    dialog->show();
    settle();
    // The dialog is a window of its own and is missing from a grab of the host, so the two are
    // grabbed apart and painted together below.
    QPixmap scene = host.grab();
    const QPixmap shown = dialog->grab();
    QPainter painter(&scene);
    // An alpha of 80 out of 255 darkens the host by about 31 percent, so the dialog stands out.
    painter.fillRect(scene.rect(), QColor(0, 0, 0, 80));
    // Half of the space left over goes on each side: a dialog 480 wide on a scene of 1280 would
    // start at x = 400.
    painter.drawPixmap((scene.width() - shown.width()) / 2, (scene.height() - shown.height()) / 2, shown);
    // The painter has to let go of the pixmap before it is saved.
    painter.end();
    // The host is 752 high; a taller dialog would not fit, and the centring above would give it a
    // negative offset.
    EXPECT_LE(shown.height(), 752);
    EXPECT_TRUE(scene.save(test::screenshotDir() + QStringLiteral("/solver_dialog_1280x800.png")));
}

}  // namespace
}  // namespace kt::test
