/*
 * Checks the split between school tree and detail panels, from the width arithmetic up to clicks
 * in a shown window. The first tests exercise ResizablePanelController alone; the later ones place
 * a DocumentWindowContent in a host widget and follow a tree click or a drag through to the
 * window's selection, the stored width and the panels. Content refers to the window and the window
 * to the document, so teardown runs in that order. Several tests process events after a change
 * before they look at the rebuilt widgets.
 */
#include "kt01/ui/document/document_window_content.h"

#include <cmath>
#include <limits>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/school_fixture.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/ui/document/resizable_panel_controller.h"
#include "kt01/ui/document/resize_handle.h"
#include "kt01/ui/lists/object_generator_list_panel.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/panels/tab_panel_container.h"
#include "kt01/ui/support/fixture_school.h"
#include "kt01/ui/support/panel_fixture.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/tree/school_tree_model.h"
#include "kt01/ui/tree/school_tree_view.h"
#include "kt01/workspace/document_window.h"
#include "kt01/workspace/panel_size_persistence.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

// A new controller allows 200 to 500. Values outside are pulled to the nearer limit, as 150
// becomes 200 and 900 becomes 500, while NaN, which has no nearer limit, becomes the minimum.
TEST(ResizablePanelController, StartsWithinItsLimits)
{
    EXPECT_EQ(ResizablePanelController(250).size(), 250);
    EXPECT_EQ(ResizablePanelController(150).size(), 200);
    EXPECT_EQ(ResizablePanelController(900).size(), 500);
    EXPECT_EQ(ResizablePanelController(std::nan("")).size(), 200);
}

TEST(ResizablePanelController, TheMaximumFollowsTheLayoutAndNeverNotifies)
{
    // Created before the controller is used, so that the message about the rejected maximum at the
    // end is captured.
    ConsoleCapture console;
    ResizablePanelController controller(500);
    int notified = 0;
    controller.addListener([&] { ++notified; });

    // A 1400-pixel content: up to 700, the tree stays 500 until dragged.
    controller.updateMaxSize(700);
    EXPECT_EQ(controller.size(), 500);
    // 500 + 500 would be 1000, so the size stops at the new maximum of 700. The count of one below
    // comes from this step; raising the maximum added nothing to it.
    controller.updateSizeSafely(500);
    EXPECT_EQ(controller.size(), 700);
    EXPECT_TRUE(controller.isAtConstraint());
    EXPECT_EQ(notified, 1);

    // Shrinking from 1000 to 600 lowers a 450 tree to 300 at once, silently.
    controller.updateMaxSize(500);
    // The lower maximum has just cut the size from 700 to 500, and the delta brings it to 450.
    controller.updateSizeSafely(-50);
    EXPECT_EQ(controller.size(), 450);
    // The step to 450 notified the listener, so the count starts again from zero to isolate the
    // silent change that follows.
    notified = 0;
    controller.updateMaxSize(300);
    EXPECT_EQ(controller.size(), 300);
    EXPECT_EQ(notified, 0);

    // A 350-pixel content: half of it is below 200, so nothing changes.
    controller.updateMaxSize(175);
    // A maximum below the minimum of 200 is rejected as a whole: the former limit of 300 stays in
    // force and the size is untouched.
    EXPECT_EQ(controller.maxSize(), 300);
    EXPECT_EQ(controller.size(), 300);
    EXPECT_TRUE(console.contains(QStringLiteral("Invalid max size: 175.0")));
}

TEST(ResizablePanelController, DeltasStopAtTheLimitsAndBadOnesAreIgnored)
{
    ConsoleCapture console;
    ResizablePanelController controller(300);
    int notified = 0;
    controller.addListener([&] { ++notified; });
    // 300 - 1000 is far below the minimum, so the size stops at 200 and the listener hears of one
    // change.
    controller.updateSizeSafely(-1000);
    EXPECT_EQ(controller.size(), 200);
    // The size is already at the minimum, so this delta changes nothing and the count stays at
    // one.
    controller.updateSizeSafely(-5);
    EXPECT_EQ(notified, 1);
    // An infinite delta is ignored instead of being limited to the maximum; the size remains 200
    // and the listener is not called.
    controller.updateSizeSafely(std::numeric_limits<double>::infinity());
    controller.updateSizeSafely(std::nan(""));
    EXPECT_EQ(controller.size(), 200);
    EXPECT_TRUE(console.contains(QStringLiteral("Invalid resize delta: Infinity")));
    EXPECT_TRUE(console.contains(QStringLiteral("Invalid resize delta: NaN")));
    controller.updateSizeSafely(12.5);
    EXPECT_EQ(controller.size(), 212.5);
    EXPECT_FALSE(controller.isAtConstraint());
    controller.startResize();
    EXPECT_TRUE(controller.isResizing());
    controller.endResize();
    EXPECT_FALSE(controller.isResizing());
    // The four notifications are the step down to 200, the step up to 212.5, the start of the
    // resize and its end.
    EXPECT_EQ(notified, 4);
    EXPECT_EQ(ResizablePanelController::formatNumber(412.5), QStringLiteral("412.5"));
}

// Sets up a small school inside a document and shows the content of a window for it. The tests
// choose the configuration and width through makeContent, and TearDown takes everything apart from
// the content downwards.
class DocumentWindowContentTest : public SchoolTest {
protected:
    void SetUp() override
    {
        course = addCourse(QStringLiteral("Course 7"));
        addLecture(*course, QStringLiteral("Maths"));
        addGroup(*course, QStringLiteral("A"));
        ada = addProfessor(QStringLiteral("Ada"));
        bob = addProfessor(QStringLiteral("Bob"));
        // The category has to exist before the room, which is created with its id.
        labs = school->addRoomCategory(std::make_unique<RoomCategory>(QStringLiteral("Labs")));
        room = addRoom(QStringLiteral("R1"), labs->id);
        // The address is taken before the school is moved into the document, after which the
        // fixture's own pointer is empty. The object stays the same, so this pointer and those to
        // its courses, professors and rooms remain usable.
        schoolPointer = school.get();
        document = std::make_unique<DataEnvironment>(QStringLiteral("/docs/a.ktt"), std::move(school));
        AppTheme::attach(&host, AppTheme::light());
    }

    // Destroys the content before the window it refers to, and the window before its document. A
    // test that has deleted the content itself must set the pointer to null, which makes the
    // delete here a no-op.
    void TearDown() override
    {
        delete content;
        window.reset();
        document.reset();
    }

    DocumentWindowContent& makeContent(Json configuration = Json::object(), int width = 1000)
    {
        // Assigning a new window destroys the previous one, so a test that calls this more than
        // once has to delete the former content first.
        window = std::make_unique<DocumentWindow>(std::move(configuration), *document, WindowType::document);
        content = new DocumentWindowContent(*window, persistence, &host);
        content->setGeometry(0, 0, width, 600);
        host.resize(width, 600);
        host.show();
        content->show();
        // Delivers the events raised by showing the widgets, so the caller gets a content that has
        // been laid out.
        QApplication::processEvents();
        return *content;
    }

    void resizeContent(int width)
    {
        // The fixture gives the host no layout, so the content's geometry is set by hand along
        // with it.
        host.resize(width, 600);
        content->setGeometry(0, 0, width, 600);
    }

    // Drags the splitter sideways by `dx`.
    void dragHandle(int dx)
    {
        ResizeHandle* handle = content->resizeHandle();
        // The target is kept in screen coordinates because the handle moves along with the drag.
        // For dx = 100 the move arrives at local x = 104; once the handle has followed by 100
        // pixels, the release at the same screen point is at local x = 4 again.
        const QPoint start = handle->mapToGlobal(QPoint(4, 100));
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(4, 100));
        QTest::mouseMove(handle, handle->mapFromGlobal(start + QPoint(dx, 0)));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(start + QPoint(dx, 0)));
    }

    // These pointers borrow objects that the school owns; the fixture does not delete them.
    Course* course = nullptr;
    Professor* ada = nullptr;
    Professor* bob = nullptr;
    RoomCategory* labs = nullptr;
    Room* room = nullptr;
    School* schoolPointer = nullptr;
    // Declared before persistence, which is constructed on it. It outlives a single content, so a
    // test can build several contents over the same stored width.
    InMemoryPreferenceStore store;
    PanelSizePersistence persistence{store};
    std::unique_ptr<DataEnvironment> document;
    std::unique_ptr<DocumentWindow> window;
    QWidget host;
    // A child of host, yet deleted explicitly so that it goes before the window.
    DocumentWindowContent* content = nullptr;
};

TEST_F(DocumentWindowContentTest, TheTreeStartsAtTheStoredWidth)
{
    struct Case {
        std::optional<double> stored;
        double width;
    };
    // The case without a stored width must run first, because the later passes write to the same
    // store. A stored 900 opens at 500 although half of the 1400 pixels would allow 700: the
    // starting limit applies to the stored value.
    for (const Case& c : {Case{std::nullopt, 250}, Case{150, 200}, Case{900, 500}, Case{320, 320}}) {
        if (c.stored)
            persistence.saveTreePanelWidth(*c.stored);
        DocumentWindowContent& shown = makeContent(Json::object(), 1400);
        EXPECT_EQ(shown.panelController().size(), c.width);
        EXPECT_EQ(shown.treePanel()->width(), c.width);
        EXPECT_EQ(shown.resizeHandle()->x(), c.width);
        // The handle takes 8 pixels between the two sides. With a tree of 320, the panels start at
        // x = 328 and are 1072 wide.
        EXPECT_EQ(shown.tabContainer()->geometry(), QRect(c.width + 8, 0, 1400 - c.width - 8, 600));
        delete content;
        content = nullptr;
    }
}

TEST_F(DocumentWindowContentTest, TheSplitterDragsWithinHalfTheContentAndStoresTheWidthAtTheEnd)
{
    DocumentWindowContent& shown = makeContent(Json::object(), 1400);
    EXPECT_EQ(shown.panelController().maxSize(), 700);
    // The tree opens at the default 250, so this drag ends at 350; the next would reach 1350 and
    // stops at 700, half of the content.
    dragHandle(100);
    EXPECT_EQ(shown.treePanel()->width(), 350);
    EXPECT_EQ(persistence.loadTreePanelWidth(), 350);
    dragHandle(1000);
    EXPECT_EQ(shown.treePanel()->width(), 700);
    EXPECT_EQ(persistence.loadTreePanelWidth(), 700);

    // A narrower content lowers the tree within the same layout.
    resizeContent(600);
    // No events are processed after the resize, so the new limit of 300 must already have been
    // applied by the geometry change itself.
    EXPECT_EQ(shown.treePanel()->width(), 300);
    EXPECT_EQ(shown.tabContainer()->x(), 308);
}

TEST_F(DocumentWindowContentTest, TheHandleLightsUpAndTurnsAmberAtALimit)
{
    DocumentWindowContent& shown = makeContent();
    ResizeHandle* handle = shown.resizeHandle();
    const ThemeRoles& roles = AppTheme::light().roles;
    EXPECT_EQ(handle->barColor(), roles.divider);
    EXPECT_EQ(handle->stripColor(), QColor(Qt::transparent));
    // The state is set on the controller without any mouse input, which shows that the handle
    // takes its colours from the controller.
    shown.panelController().startResize();
    EXPECT_EQ(handle->barColor(), roles.primary);
    EXPECT_EQ(handle->stripColor(), withOpacity(roles.primary, 0.3));
    shown.panelController().updateSizeSafely(-1000);
    // The size has stopped at 200 while the resize is still running, and the limit colour takes
    // precedence over the primary one.
    EXPECT_EQ(handle->barColor(), ResizeHandle::kLimitBar);
    EXPECT_EQ(handle->stripColor(), QColor(0xFF, 0xC1, 0x07, 102));
    shown.panelController().endResize();
    // Nothing has moved the size away from 200, yet the plain colour is back: the amber belongs to
    // a running resize, not to the width as such.
    EXPECT_EQ(handle->barColor(), roles.divider);
}

TEST_F(DocumentWindowContentTest, RowsResolveToTheirObjects)
{
    ConsoleCapture console;
    makeContent();
    // Room and category share the same id on purpose. The row type has to choose the kind of
    // object, and without the clash a lookup in the wrong kind could go unnoticed.
    ASSERT_EQ(room->id, labs->id);
    const QString courseId = QString::number(course->id);
    // Describes one row as the tree reports it and the object it should select. The id is absent
    // for a plain heading, and a null entity means that the selection must be empty.
    struct Case {
        QString type;
        std::optional<QString> id;
        KTObject* entity;
    };
    // The "groups" and "lectures" rows carry the id of their course and resolve to the course
    // itself. The last entry has to stay last, because its message is checked after the loop and
    // each pass clears the console.
    const Case cases[] = {
        {"groups", courseId, course},
        {"lectures", courseId, course},
        {"roomCategory", QString::number(labs->id), labs},
        {"room", QString::number(room->id), room},
        {"professor", QString::number(bob->id), bob},
        {"professors", std::nullopt, nullptr},
        {"group_sub_lecture", QStringLiteral("99999"), nullptr},
        {"course_sub_lecture", QStringLiteral("99999"), nullptr},
        {"nonsense", courseId, nullptr},
    };
    for (const Case& c : cases) {
        // Without this, the "NULL" line of an earlier pass would satisfy the check of a later one.
        console.clear();
        content->onSelectionChanged(c.type, c.id, 1, {});
        // The type is recorded even when no object is found, so it can be set while the list of
        // entities is empty.
        EXPECT_EQ(window->selectedEntityType(), c.type);
        const std::vector<KTObject*> expected = c.entity ? std::vector<KTObject*>{c.entity} : std::vector<KTObject*>{};
        EXPECT_EQ(window->selectedEntities(), expected) << c.type.toStdString();
        EXPECT_TRUE(console.contains(
            QStringLiteral("  Final entity: ") + (c.entity ? c.entity->className() : QStringLiteral("NULL"))));
        if (c.type.endsWith(QLatin1String("sub_lecture"))) {
            // A sub-lecture found nowhere adds no line of its own.
            const qsizetype start = console.lines().indexOf(QStringLiteral("=== onSelectionChanged ==="));
            // The final line comes four lines after the header; an additional message in between
            // would push it further down.
            EXPECT_EQ(console.lines().indexOf(QStringLiteral("  Final entity: NULL")), start + 4);
        }
    }
    EXPECT_TRUE(console.contains(QStringLiteral("  Unknown entity type: nonsense")));
}

TEST_F(DocumentWindowContentTest, ATreeClickBecomesTheWindowsSelectionAndCtrlGathers)
{
    ConsoleCapture console;
    DocumentWindowContent& shown = makeContent();
    QTreeView* tree = shown.treeView()->treeView();
    const QModelIndex professors = shown.treeView()->model()->findByExpansionKey(QStringLiteral("professors"));
    // Rows under a collapsed parent have no visible rectangle to click, so the heading is opened
    // and events are processed before the rows are used.
    tree->setExpanded(professors, true);
    QApplication::processEvents();
    const QModelIndex adaRow = shown.treeView()->model()->find(QStringLiteral("professor"), QString::number(ada->id));
    const QModelIndex bobRow = shown.treeView()->model()->find(QStringLiteral("professor"), QString::number(bob->id));
    ASSERT_TRUE(adaRow.isValid() && bobRow.isValid());
    tree->scrollTo(bobRow);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(adaRow).center());
    EXPECT_EQ(window->selectedEntityType(), QStringLiteral("professor"));
    EXPECT_EQ(window->selectedEntities(), std::vector<KTObject*>({ada}));
    EXPECT_TRUE(console.contains(QStringLiteral("  Found professor: Ada")));
    // With Ctrl held, Bob is added to the selection behind Ada instead of replacing her, and the
    // order of the entities follows the clicks.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, tree->visualRect(bobRow).center());
    EXPECT_EQ(window->selectedEntities(), std::vector<KTObject*>({ada, bob}));
    EXPECT_TRUE(console.contains(QStringLiteral("  action: 2")));
    // The detail area heard the tree on the window's own bus.
    EXPECT_EQ(shown.tabContainer()->currentObjects().size(), 2);
}

TEST_F(DocumentWindowContentTest, TheTreeBadgesFollowTheDocumentsFindings)
{
    DocumentWindowContent& shown = makeContent();
    // This plain index is used again after each notification, so the test relies on the model
    // keeping its rows while only the findings change.
    const QModelIndex professors = shown.treeView()->model()->findByExpansionKey(QStringLiteral("professors"));
    EXPECT_TRUE(shown.treeView()->errorBadgeProblems(professors).empty());
    ProblemOptions options;
    options.severity = ProblemSeverity::error;
    options.entityType = QStringLiteral("Professor");
    options.entityId = QString::number(ada->id);
    // The finding names Ada through type and id, but the badge is read from the "professors"
    // heading: a finding on a professor also has to show at the row above.
    document->addProblem(TimetableProblem(QStringLiteral("Ada is double-booked"), {}, nullptr, options));
    document->notifyListeners();
    ASSERT_EQ(shown.treeView()->errorBadgeProblems(professors).size(), 1u);
    // Replacing the findings with an empty list and notifying again must clear the badge, not
    // merely stop adding to it.
    document->setProblems({});
    document->notifyListeners();
    EXPECT_TRUE(shown.treeView()->errorBadgeProblems(professors).empty());
}

// Save As hands the same school to a new document: the panels are built again with it, so that
// an edit made in them afterwards marks the document that is saved.
TEST_F(DocumentWindowContentTest, ANewDocumentOfTheSameSchoolBuildsThePanelsAgain)
{
    DocumentWindowContent& shown = makeContent();
    ASSERT_EQ(&shown.tabContainer()->dataEnvironment(), document.get());
    // The old document gives up the school but remains alive in the fixture, so the checks below
    // can tell the two documents apart by address.
    auto saved = std::make_unique<DataEnvironment>(QStringLiteral("/docs/b.ktt"), document->handOverSchool());
    window->updateDataEnvironment(*saved);
    QApplication::processEvents();
    ASSERT_NE(shown.tabContainer(), nullptr);
    EXPECT_EQ(&shown.tabContainer()->dataEnvironment(), saved.get());
    // The document is new but the school is not: the tree must still show the very same object.
    EXPECT_EQ(&shown.treeView()->model()->school(), schoolPointer);
    // The new document is a local and ends with this test, before TearDown runs. Content and
    // window refer to it, so both have to go here first.
    delete content;
    content = nullptr;
    window.reset();
}

TEST_F(DocumentWindowContentTest, TheProfessorManagementViewShowsTheListAlone)
{
    DocumentWindowContent& shown = makeContent(Json{{"viewType", "professor_management"}});
    EXPECT_EQ(shown.treeView(), nullptr);
    EXPECT_EQ(shown.resizeHandle(), nullptr);
    EXPECT_EQ(shown.tabContainer(), nullptr);
    ASSERT_NE(shown.professorView(), nullptr);
    // The list fills the content except for a margin of 16 pixels on each side, which leaves 968
    // by 568.
    EXPECT_EQ(shown.professorView()->geometry(), QRect(16, 16, 1000 - 32, 600 - 32));
}

TEST_F(DocumentWindowContentTest, ABadConfigurationShowsTheErrorAndRetryBuildsAgain)
{
    ConsoleCapture console;
    // The view type is given as a number instead of a string, which makes the build fail. The
    // content keeps the error and shows it in place of the tree.
    DocumentWindowContent& shown = makeContent(Json{{"viewType", 5}});
    ASSERT_TRUE(shown.error().has_value());
    EXPECT_EQ(shown.treeView(), nullptr);
    EXPECT_TRUE(console.contains(QStringLiteral("Error rendering DocumentWindowContent: ")));
    auto* retry = shown.errorView()->findChild<QPushButton*>(QStringLiteral("retryButton"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), QStringLiteral("Retry"));
    const auto* text = shown.errorView()->findChild<QLabel*>(QStringLiteral("errorText"));
    EXPECT_EQ(text->text(), *shown.error());

    // Retry builds again, and fails again while the configuration is bad.
    console.clear();
    retry->click();
    QApplication::processEvents();
    EXPECT_TRUE(console.contains(QStringLiteral("Error rendering DocumentWindowContent: ")));
    ASSERT_TRUE(shown.error().has_value());

    // A change of the window builds the content again too.
    window->restoreState(Json{{"configuration", Json::object()}});
    QApplication::processEvents();
    EXPECT_FALSE(shown.error().has_value());
    EXPECT_EQ(shown.errorView(), nullptr);
    EXPECT_NE(shown.treeView(), nullptr);
}

// Browsing the school with the real panels: the cache of built panels fills while the user clicks
// one row after the other, and a hidden list panel, still subscribed to the window's bus, is
// evicted while the bus delivers the click that builds the new row's panels.
class BrowsingTest : public PanelFixture {
protected:
    BrowsingTest()
    {
        registerRealPanels();
        AppTheme::attach(&host, AppTheme::light());
    }
    // Runs before the members are destroyed, so the content and then the window go while the
    // document they use still exists.
    ~BrowsingTest() override
    {
        delete content;
        window.reset();
    }

    // Called by the test itself rather than by the constructor. Expanding the whole tree at the
    // end gives every row a rectangle that can be clicked.
    void open()
    {
        window = std::make_unique<DocumentWindow>(Json::object(), *f.document, WindowType::document);
        content = new DocumentWindowContent(*window, persistence, &host);
        host.resize(1200, 900);
        content->setGeometry(0, 0, 1200, 900);
        host.show();
        QApplication::processEvents();
        content->treeView()->expandAll();
    }

    // Node string and id of every row of the expanded tree, top to bottom.
    std::vector<std::pair<QString, QString>> rows(const QModelIndex& parent = {}) const
    {
        const SchoolTreeModel& model = *content->treeView()->model();
        std::vector<std::pair<QString, QString>> found;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            // A row is added before the rows below it, which gives the order on screen. Strings
            // are stored instead of model indexes, so the list stays usable if the model changes
            // between clicks.
            found.emplace_back(model.data(index, SchoolTreeModel::NodeStringRole).toString(),
                model.data(index, SchoolTreeModel::IdRole).toString());
            const auto below = rows(index);
            found.insert(found.end(), below.begin(), below.end());
        }
        return found;
    }

    void click(const std::pair<QString, QString>& row)
    {
        QTreeView* tree = content->treeView()->treeView();
        // The index is looked up afresh for each click. A failing ASSERT leaves this helper but
        // not the test that called it.
        const QModelIndex index = content->treeView()->model()->find(row.first, row.second);
        ASSERT_TRUE(index.isValid()) << row.first.toStdString();
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    }

    // Declared first and so destroyed last, because the window refers to its document.
    FixtureSchool f = buildFixtureSchool();
    InMemoryPreferenceStore store;
    PanelSizePersistence persistence{store};
    std::unique_ptr<DocumentWindow> window;
    QWidget host;
    DocumentWindowContent* content = nullptr;
};

TEST_F(BrowsingTest, AListPanelEvictedDuringAClickIsDeletedOnlyAfterTheClick)
{
    open();
    const std::vector<std::pair<QString, QString>> all = rows();
    const auto professors =
        std::find_if(all.begin(), all.end(), [](const auto& row) { return row.first == QStringLiteral("professors"); });
    ASSERT_NE(professors, all.end());
    click(*professors);
    // A QPointer becomes null when its object is deleted, so the test can tell a panel that has
    // left the cache from one that no longer exists.
    const QPointer<BasePanel> list = content->tabContainer()->panelAt(0);
    ASSERT_NE(dynamic_cast<ObjectGeneratorListPanel*>(list.data()), nullptr);

    // The list is the oldest panel of the cache; the other rows fill it until one more click
    // evicts the list, which is hidden by then and still hears the window's bus.
    int clicks = 0;
    for (const auto& row : all) {
        // Another click on this row would bring the list back into use and delay its eviction.
        if (row == *professors)
            continue;
        click(row);
        ++clicks;
        if (!PanelFactory::isCached(list))
            break;
    }
    // Guards against an empty proof: with too few rows the list would still be cached, and the
    // checks on its eviction would mean nothing.
    ASSERT_FALSE(PanelFactory::isCached(list)) << "the " << clicks << " rows do not fill the cache";
    EXPECT_EQ(PanelFactory::cacheSize(), PanelFactory::kCacheCapacity);
    EXPECT_FALSE(list.isNull()) << "deleted while the bus was still delivering the click";
    // The evicted panel has been taken out of its container as well, so only the pending deletion
    // is left for it.
    EXPECT_EQ(list->parentWidget(), nullptr);

    // Delivers the pending deferred deletions for all objects, since no event loop runs in the
    // test body to do so.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());
    // Browsing goes on: the list opens afresh.
    click(*professors);
    EXPECT_NE(dynamic_cast<ObjectGeneratorListPanel*>(content->tabContainer()->panelAt(0)), nullptr);
    // Opening the list again puts it back into a full cache, which has to stay at its capacity
    // instead of growing by one.
    EXPECT_EQ(PanelFactory::cacheSize(), PanelFactory::kCacheCapacity);
}

}  // namespace
}  // namespace kt::test
