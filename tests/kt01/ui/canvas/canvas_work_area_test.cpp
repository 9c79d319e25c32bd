/*
 * Drives the canvas with simulated mouse events and checks that the window manager, the
 * sub-windows and the workspace agree. Opening a document window registers it with the manager and
 * notifies the canvas, which shows a sub-window for it; presses, drags and control clicks on that
 * sub-window travel back to the manager or the workspace. Tests therefore let pending events run
 * before they compare the manager's geometry with the widgets. The title and header icon tests
 * need no canvas and call those classes directly. The Apple style switch is shared by the whole
 * process, so each test that turns it on turns it off again.
 */
#include "kt01/ui/canvas/canvas_work_area.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/ui/canvas/canvas_resize_handle.h"
#include "kt01/ui/canvas/canvas_test_support.h"
#include "kt01/ui/canvas/canvas_title_bar.h"
#include "kt01/ui/canvas/platform_header_icons.h"
#include "kt01/ui/dialogs/choice_dialog.h"
#include "kt01/ui/support/app_language.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/timetable/timetable_fixture.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

// A content that says which window it shows, so that a screenshot can be told apart.
QWidget* labelContent(DocumentWindow& window, QWidget* parent)
{
    // Two windows on one document read the same, since only the file path is shown. The parent
    // owns the label.
    auto* label = new QLabel(QStringLiteral("Content of ") + window.dataEnvironment().filePath(), parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

class CanvasWorkAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The canvas has its size and the host is shown before any window opens, because the
        // manager places and maximises windows within the size that the canvas reports to it.
        host.resize(1200, 800);
        AppTheme::attach(&host, AppTheme::light());
        canvas = new CanvasWorkArea(workspace, labelContent, &host);
        canvas->setGeometry(0, 0, 1200, 800);
        host.show();
        settle();
    }

    void TearDown() override
    {
        // A dialog is a top-level widget even when it has a parent, so this finds one that a test
        // left unanswered. Rejecting it and settling lets the work waiting on it finish before the
        // members are destroyed.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
        settle();
    }

    static void settle()
    {
        // Handling one event can post another, so a single pass might stop halfway through a chain
        // of updates.
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }

    DocumentWindow& open(DataEnvironment& document)
    {
        DocumentWindow& window = workspace.openWindow(document);
        settle();
        return window;
    }

    QRectF geometryOf(const DocumentWindow& window) const
    {
        // An id the manager does not know gives an empty rectangle, so a comparison fails instead
        // of reading an empty optional.
        const auto geometry = workspace.manager.getWindowGeometry(window.id());
        return geometry ? QRectF(geometry->position, geometry->size) : QRectF();
    }

    CanvasSubWindow& sub(const DocumentWindow& window) const
    {
        CanvasSubWindow* found = canvas->subWindow(window.id());
        // ASSERT macros only work in functions that return void, so a missing sub-window is
        // reported by an exception, which ends the test as a failure.
        if (!found)
            throw std::runtime_error("no sub-window");
        return *found;
    }

    // Drags with the left button from `from` (in the widget) by `by`, in two steps. The widget
    // may move under the pointer, so each step is given at a fixed place on the screen.
    static void drag(QWidget* widget, QPoint from, QPoint by)
    {
        // The start is taken in screen coordinates before the press can move anything. With by =
        // (-40, 30) the pointer goes to (-20, 15) from the start, then to (-40, 30).
        const QPoint start = widget->mapToGlobal(from);
        QTest::mousePress(widget, Qt::LeftButton, {}, from);
        QTest::mouseMove(widget, widget->mapFromGlobal(start + by / 2));
        QTest::mouseMove(widget, widget->mapFromGlobal(start + by));
        QTest::mouseRelease(widget, Qt::LeftButton, {}, widget->mapFromGlobal(start + by));
        settle();
    }

    void resizeCanvas(int width, int height)
    {
        // No layout ties the canvas to the host, so both are sized by hand.
        host.resize(width, height);
        canvas->setGeometry(0, 0, width, height);
        settle();
    }

    // Destruction runs from the bottom up: the host takes its child canvas with it while the
    // workspace the canvas was built on still exists.
    ConsoleCapture console;
    FakeCanvasWorkspace workspace;
    QWidget host;
    CanvasWorkArea* canvas = nullptr;
};

TEST_F(CanvasWorkAreaTest, ReportsItsSizeAndStacksWindowsInTheManagersOrder)
{
    EXPECT_EQ(workspace.manager.canvasSize(), QSizeF(1200, 800));
    DataEnvironment& document = workspace.addDocument(QStringLiteral("/docs/a.ktt"));
    DocumentWindow& first = open(document);
    DocumentWindow& second = open(document);
    DocumentWindow& third = open(document);
    const auto ids = [this] {
        QStringList stacked;
        for (const CanvasSubWindow* window : canvas->stackedSubWindows())
            stacked.append(window->windowId());
        return stacked;
    };
    // The front window of the z-order is the last child, drawn on top.
    EXPECT_EQ(ids(), QStringList({first.id(), second.id(), third.id()}));
    EXPECT_EQ(sub(second).geometry(), geometryOf(second).toRect());

    // A title-bar drag of the back window brings it on top and moves it by the pointer's way.
    const QRectF before = geometryOf(first);
    drag(sub(first).titleBar(), QPoint(300, 20), QPoint(-40, 30));
    EXPECT_EQ(ids(), QStringList({second.id(), third.id(), first.id()}));
    // Measured against the place before the drag, so the test does not depend on where the manager
    // puts a new window.
    EXPECT_EQ(geometryOf(first).topLeft(), before.topLeft() + QPointF(-40, 30));
    EXPECT_EQ(sub(first).pos(), (before.topLeft() + QPointF(-40, 30)).toPoint());
    EXPECT_TRUE(first.isActive());
    EXPECT_FALSE(workspace.manager.draggingWindowId().has_value());

    // A closed window leaves the canvas.
    QCoro::waitFor(workspace.closeDocumentWindow(second));
    // The canvas learns of the closing through the workspace's notification, so events must run
    // before the stack is read.
    settle();
    EXPECT_EQ(ids(), QStringList({third.id(), first.id()}));
}

TEST_F(CanvasWorkAreaTest, EdgesAndCornersResizeThroughTheManager)
{
    DocumentWindow& window = open(workspace.addDocument(QStringLiteral("/docs/a.ktt")));
    auto handle = [&](ResizeEdge edge) -> CanvasResizeHandle* {
        for (CanvasResizeHandle* candidate : sub(window).resizeHandles()) {
            if (candidate->edge() == edge)
                return candidate;
        }
        return nullptr;
    };
    ASSERT_EQ(sub(window).resizeHandles().size(), 8u);
    EXPECT_EQ(handle(ResizeEdge::right)->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(handle(ResizeEdge::topRight)->cursor().shape(), Qt::SizeBDiagCursor);
    const QSize size = sub(window).size();
    // The corners take 8 pixels at each end and the edge handle fills the rest: in a window 600
    // wide, the top handle starts at 8 and is 584 wide.
    EXPECT_EQ(handle(ResizeEdge::top)->geometry(), QRect(8, 0, size.width() - 16, 8));
    EXPECT_EQ(handle(ResizeEdge::bottomRight)->geometry(), QRect(size.width() - 8, size.height() - 8, 8, 8));

    const QRectF before = geometryOf(window);
    drag(handle(ResizeEdge::right), QPoint(4, 20), QPoint(50, 0));
    EXPECT_EQ(geometryOf(window), before.adjusted(0, 0, 50, 0));
    drag(handle(ResizeEdge::topLeft), QPoint(4, 4), QPoint(-20, -10));
    // Still compared with the rectangle from before both drags, so the changes add up: the left
    // edge moved by -20, the top by -10 and the right by 50, which makes the window 70 wider and
    // 10 higher.
    EXPECT_EQ(geometryOf(window), before.adjusted(-20, -10, 50, 0));
    // Never below 200 x 150.
    drag(handle(ResizeEdge::bottomRight), QPoint(4, 4), QPoint(-2000, -2000));
    // The pull of 2000 pixels goes far past the minimum in both directions, so the limits decide
    // the size, not the pointer.
    EXPECT_EQ(geometryOf(window).size(), QSizeF(200, 150));
    EXPECT_EQ(sub(window).size(), QSize(200, 150));
}

TEST_F(CanvasWorkAreaTest, AMaximisedWindowHasNoHandlesAndStaysPutButATapActivatesIt)
{
    DataEnvironment& document = workspace.addDocument(QStringLiteral("/docs/a.ktt"));
    DocumentWindow& window = open(document);
    DocumentWindow& other = open(document);
    // Maximising through the manager does not activate the window, which leaves the later press on
    // the title bar something to change.
    workspace.manager.maximizeWindow(window.id());
    settle();
    EXPECT_TRUE(sub(window).resizeHandles().empty());
    EXPECT_EQ(sub(window).geometry(), QRect(0, 0, 1200, 800));
    EXPECT_EQ(sub(window).controls()->state().isMaximized, true);
    EXPECT_FALSE(window.isActive());
    // The same gesture that moves a normal window: here the press still activates, but the 100
    // pixels of movement must have no effect.
    drag(sub(window).titleBar(), QPoint(300, 20), QPoint(100, 100));
    EXPECT_EQ(geometryOf(window), QRectF(0, 0, 1200, 800));
    EXPECT_TRUE(window.isActive());
    EXPECT_FALSE(other.isActive());

    // The restore control gives the window its earlier place back.
    sub(window).controls()->maximizeButton()->click();
    settle();
    EXPECT_FALSE(workspace.manager.getWindowGeometry(window.id())->isMaximized);
    EXPECT_EQ(sub(window).resizeHandles().size(), 8u);
}

// Each of two documents can fill the canvas, narrow or low; on a compact canvas (below both
// limits) a maximised window stays maximised, so its restore control is greyed.
TEST_F(CanvasWorkAreaTest, EveryDocumentCanFillTheCanvasWhateverItsSize)
{
    struct Case {
        QSize canvas;
        bool compact;
    };
    // 942 x 752 is narrower than 1000 but not lower than 700, 1028 x 668 is lower but not
    // narrower, and only 900 x 600 is below both limits and so compact.
    for (const Case& c : {Case{{942, 752}, false}, Case{{1028, 668}, false}, Case{{900, 600}, true}}) {
        SCOPED_TRACE(::testing::Message() << c.canvas.width() << " x " << c.canvas.height());
        resizeCanvas(c.canvas.width(), c.canvas.height());
        ASSERT_EQ(workspace.manager.isCompact(), c.compact);
        DocumentWindow& first = open(workspace.addDocument(QStringLiteral("/docs/first.ktt")));
        DocumentWindow& second = open(workspace.addDocument(QStringLiteral("/docs/second.ktt")));
        // The second window is maximised first and then covers the other one. The click still
        // arrives, because QTest sends it straight to the button and not to whatever lies on top.
        for (DocumentWindow* window : {&second, &first}) {
            QAbstractButton* maximize = sub(*window).controls()->maximizeButton();
            ASSERT_TRUE(maximize->isEnabled());
            QTest::mouseClick(maximize, Qt::LeftButton);
            settle();
            EXPECT_EQ(geometryOf(*window), QRectF(QPointF(0, 0), QSizeF(c.canvas)));
            EXPECT_EQ(sub(*window).controls()->maximizeButton()->isEnabled(), !c.compact);
        }
        // Each document has a single window, so even the compact case has nothing to close and
        // nothing to announce.
        EXPECT_EQ(canvas->viewsReducedDialog(), nullptr);
        // documentWindows() returns a fresh list of pointers, so the loop is not disturbed when
        // closing erases entries from the workspace. The next size starts with an empty canvas.
        for (DocumentWindow* window : workspace.documentWindows())
            waitForTask(workspace.closeDocumentWindow(*window));
        settle();
    }
}

TEST_F(CanvasWorkAreaTest, TheCloseControlAsksTheWorkspaceToCloseTheWindow)
{
    DocumentWindow& window = open(workspace.addDocument(QStringLiteral("/docs/a.ktt")));
    QTest::mouseClick(sub(window).controls()->closeButton(), Qt::LeftButton);
    settle();
    // The fake only notes the request, so a control that closed the window directly would show up
    // in the other list.
    EXPECT_EQ(workspace.closeRequests, QStringList({window.id()}));
    EXPECT_TRUE(workspace.closedWithoutAsking.isEmpty());
}

TEST_F(CanvasWorkAreaTest, ElevationAndOutlineFollowActivityAndDragging)
{
    DataEnvironment& document = workspace.addDocument(QStringLiteral("/docs/a.ktt"));
    DocumentWindow& first = open(document);
    DocumentWindow& second = open(document);
    // The expected levels are 8 for the active window, 2 for an inactive one and 12 for one being
    // dragged; the outline is 2 wide when active and 1 otherwise.
    workspace.setActiveWindow(&first);
    settle();
    EXPECT_EQ(sub(first).targetElevation(), 8);
    EXPECT_EQ(sub(first).outlineWidth(), 2);
    EXPECT_EQ(sub(second).targetElevation(), 2);
    EXPECT_EQ(sub(second).outlineWidth(), 1);
    // The active outline is drawn in blue along the frame's straight left edge.
    const QImage shot = sub(first).grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, shot.height() / 2), CanvasSubWindow::kActiveOutline);

    // Pressed and moved by hand instead of through drag(), which would release the button before
    // the raised level could be read. The press also takes activity from the first window, so that
    // one drops to 2.
    QTest::mousePress(sub(second).titleBar(), Qt::LeftButton, {}, QPoint(300, 20));
    QTest::mouseMove(sub(second).titleBar(), QPoint(320, 30));
    EXPECT_EQ(sub(second).targetElevation(), 12);
    EXPECT_EQ(sub(first).targetElevation(), 2);
    QTest::mouseRelease(sub(second).titleBar(), Qt::LeftButton, {}, QPoint(320, 30));
    settle();
    EXPECT_EQ(sub(second).targetElevation(), 8);
}

TEST_F(CanvasWorkAreaTest, APressInTheContentActivatesTheWindow)
{
    DataEnvironment& document = workspace.addDocument(QStringLiteral("/docs/a.ktt"));
    DocumentWindow& first = open(document);
    open(document);
    // With no window active beforehand, the click is the only thing that can activate one.
    workspace.setActiveWindow(nullptr);
    settle();
    // The event goes to the content widget itself, so the canvas has to notice presses that its
    // own frame does not receive.
    QTest::mouseClick(sub(first).content(), Qt::LeftButton, {}, QPoint(10, 10));
    settle();
    EXPECT_TRUE(first.isActive());
    EXPECT_EQ(sub(first).titleBar()->foreground(), AppTheme::light().roles.onPrimary);
}

TEST_F(CanvasWorkAreaTest, ASmallCanvasKeepsOneWindowPerDocumentAndSaysSoOnce)
{
    DataEnvironment& a = workspace.addDocument(QStringLiteral("/docs/a.ktt"));
    DataEnvironment& b = workspace.addDocument(QStringLiteral("/docs/b.ktt"));
    DocumentWindow& a1 = open(a);
    DocumentWindow& a2 = open(a);
    DocumentWindow& a3 = open(a);
    DocumentWindow& b1 = open(b);
    DocumentWindow& b2 = open(b);
    // The active window is the middle one of its document, neither first nor last, so keeping the
    // active window cannot be confused with keeping the first or the last.
    workspace.setActiveWindow(&a2);

    // Only narrower than 1000, or only lower than 700, keeps every window.
    resizeCanvas(999, 760);
    resizeCanvas(1100, 650);
    EXPECT_EQ(workspace.windows.size(), 5u);
    EXPECT_EQ(canvas->viewsReducedDialog(), nullptr);

    resizeCanvas(999, 650);
    // Document a keeps its active window a2. Document b has none, so its last window b2 stays, and
    // the other three are closed in the order in which they were opened.
    EXPECT_EQ(workspace.closedWithoutAsking, QStringList({a1.id(), a3.id(), b1.id()}));
    EXPECT_EQ(workspace.documentWindows(), std::vector<DocumentWindow*>({&a2, &b2}));
    // Only the active survivor is maximised; the one left in the other document keeps its normal
    // state.
    EXPECT_TRUE(workspace.manager.getWindowGeometry(a2.id())->isMaximized);
    EXPECT_FALSE(workspace.manager.getWindowGeometry(b2.id())->isMaximized);
    ASSERT_NE(canvas->viewsReducedDialog(), nullptr);
    auto* dialog = static_cast<ChoiceDialog*>(canvas->viewsReducedDialog());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Views Reduced"));
    EXPECT_EQ(dialog->text(),
        QStringLiteral("The window is too small to show multiple views. All but one view have "
                       "been closed and the remaining view maximized."));
    // Collapsing lasts until the dialog is answered, not just until the windows are closed.
    EXPECT_TRUE(canvas->isCollapsing());
    dialog->buttonFor(QStringLiteral("close"))->click();
    settle();
    EXPECT_FALSE(canvas->isCollapsing());

    // Each document has one window left: further layouts reduce nothing and say nothing.
    resizeCanvas(990, 640);
    EXPECT_EQ(canvas->viewsReducedDialog(), nullptr);
    EXPECT_EQ(workspace.windows.size(), 2u);
}

TEST_F(CanvasWorkAreaTest, WithoutAnActiveWindowTheLastOneOfTheDocumentStays)
{
    DataEnvironment& a = workspace.addDocument(QStringLiteral("/docs/a.ktt"));
    open(a);
    DocumentWindow& last = open(a);
    // The fake's openWindow activates nothing itself, so the order of opening is what singles out
    // the second window here.
    resizeCanvas(999, 650);
    EXPECT_EQ(workspace.documentWindows(), std::vector<DocumentWindow*>({&last}));
    EXPECT_TRUE(workspace.manager.getWindowGeometry(last.id())->isMaximized);
}

class CanvasTitleTest : public ::testing::Test {
protected:
    // Each member is built from the ones above it: the document comes from the workspace and the
    // window from the document, so the order of declaration matters.
    ConsoleCapture console;
    FakeCanvasWorkspace workspace;
    DataEnvironment& document = workspace.addDocument(QStringLiteral("/docs/a.ktt"), QStringLiteral("Hill School"));
    DocumentWindow& window = workspace.openWindow(document);
    KTObject first{QStringLiteral("First")};
    KTObject second{QStringLiteral("Second")};
};

TEST_F(CanvasTitleTest, TitlesFollowTheSelection)
{
    struct Case {
        std::optional<QString> type;
        std::vector<KTObject*> entities;
        QString title;
    };
    // No type and an unknown type share the title Timetable, and school takes the name of the
    // document's school. Listed entities win over the type: one gives its own text, two give
    // Multiple items.
    const Case cases[] = {
        {std::nullopt, {}, "Timetable"},
        {QStringLiteral("rooms"), {}, "Rooms"},
        {QStringLiteral("roomCategories"), {}, "Room Categories"},
        {QStringLiteral("standbys"), {}, "Stand-Bys"},
        {QStringLiteral("professors"), {}, "Professors"},
        {QStringLiteral("courses"), {}, "Courses"},
        {QStringLiteral("group_lecture"), {}, "Group Lecture"},
        {QStringLiteral("groups"), {}, "Student Groups"},
        {QStringLiteral("school"), {}, "Hill School"},
        {QStringLiteral("something"), {}, "Timetable"},
        {QStringLiteral("professor"), {&first}, "First"},
        {QStringLiteral("professor"), {&first, &second}, "Multiple items"},
    };
    for (const Case& c : cases) {
        // front() on an empty vector is undefined, so cases without entities pass a null primary
        // entity.
        window.setSelection(c.type, c.entities.empty() ? nullptr : c.entities.front(), 1, c.entities);
        EXPECT_EQ(CanvasSubWindow::getWindowTitle(window), c.title) << c.type.value_or("none").toStdString();
    }
    EXPECT_TRUE(console.contains(QStringLiteral("=== CanvasSubWindow._getWindowTitle() ===")));
}

// The titles are the user's language: the tree's words for its branches.
TEST_F(CanvasTitleTest, TitlesSpeakTheUsersLanguage)
{
    ScopedAppLanguage german(QStringLiteral("de"));
    // QString reads these plain literals as UTF-8, so the file must stay in that encoding for the
    // umlauts to match.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {QStringLiteral("professors"), "Lehrkräfte"},
        {QStringLiteral("rooms"), "Räume"},
        {QStringLiteral("courses"), "Kurse"},
        {std::nullopt, "Stundenplan"},
    };
    for (const auto& [type, title] : cases) {
        window.setSelection(type, nullptr, 1, {});
        EXPECT_EQ(CanvasSubWindow::getWindowTitle(window), title) << type.value_or("none").toStdString();
    }
    window.setSelection(QStringLiteral("professor"), &first, 1, {&first, &second});
    EXPECT_EQ(CanvasSubWindow::getWindowTitle(window), QStringLiteral("Mehrere Elemente"));
}

TEST_F(CanvasTitleTest, AnEntityWithoutTextsIsUnnamed)
{
    KTObject nameless;
    // An entity without any text and no entity at all are told apart: the first is Unnamed, the
    // second gets the title of the whole timetable.
    EXPECT_EQ(CanvasSubWindow::getEntityDescription(&nameless), QStringLiteral("Unnamed"));
    EXPECT_EQ(CanvasSubWindow::getEntityDescription(nullptr), QStringLiteral("Timetable"));
}

using LectureTitleTest = TimetableSchoolTest;

TEST_F(LectureTitleTest, LecturesOfGroupsReadCourseGroupAndLecture)
{
    GroupMultiLecture* languages = addLanguages();
    ASSERT_EQ(languages->subLectures().size(), 2u);
    // The group stands before the colon, the course and the lecture after it. The two checks below
    // show other entities described by their own formatted title or name.
    EXPECT_EQ(CanvasSubWindow::getEntityDescription(languages->subLectures()[0]),
        QStringLiteral("Year 1-A: Languages-French"));
    EXPECT_EQ(CanvasSubWindow::getEntityDescription(mathsA), mathsA->getFormattedTitle());
    EXPECT_EQ(CanvasSubWindow::getEntityDescription(ada), QStringLiteral("Ada"));
}

TEST(PlatformHeaderIcons, TheAppleSetIsThreeCirclesWhoseMaximiseGreysOutWhenItCannot)
{
    // The style is read when the icons are built, so the switch can go back at once. Resetting it
    // before the first assertion keeps a failure here from leaking the style into later tests.
    PlatformHeaderIcons::setAppleStyleForTesting(true);
    int maximized = 0;
    PlatformHeaderIcons icons([] {}, [&] { ++maximized; }, {.isMaximized = false, .canMaximize = false});
    PlatformHeaderIcons::setAppleStyleForTesting(false);
    ASSERT_TRUE(icons.isAppleStyle());
    // The casts are unchecked and rely on the assertion above, since only the Apple set is made of
    // these circles.
    auto* close = static_cast<MacCircleButton*>(icons.closeButton());
    auto* maximize = static_cast<MacCircleButton*>(icons.maximizeButton());
    EXPECT_EQ(close->fill(), QColor(0xFF, 0x5F, 0x57));
    EXPECT_EQ(static_cast<MacCircleButton*>(icons.minimizeButton())->fill(), QColor(0xFE, 0xBC, 0x2E));
    EXPECT_EQ(maximize->fill(), QColor(0x9E, 0x9E, 0x9E));
    EXPECT_EQ(close->size(), QSize(12, 12));
    // A click on the greyed circle must not reach the callback, so the counter stays at 0 until
    // setState allows maximising.
    maximize->click();
    EXPECT_EQ(maximized, 0);
    icons.setState({.isMaximized = true, .canMaximize = true});
    EXPECT_EQ(maximize->fill(), QColor(0x28, 0xC8, 0x40));
    EXPECT_EQ(maximize->accessibleName(), QStringLiteral("Restore"));
    maximize->click();
    EXPECT_EQ(maximized, 1);
}

TEST(PlatformHeaderIcons, ElsewhereTwoIconButtonsWithTooltips)
{
    int closed = 0;
    // The same constructor without the style switched on: there is no minimise button, and
    // setState changes the tooltip of the existing button.
    PlatformHeaderIcons icons([&] { ++closed; }, [] {}, {.isMaximized = false, .canMaximize = true});
    EXPECT_FALSE(icons.isAppleStyle());
    EXPECT_EQ(icons.minimizeButton(), nullptr);
    EXPECT_EQ(icons.maximizeButton()->toolTip(), QStringLiteral("Maximize"));
    EXPECT_EQ(icons.closeButton()->toolTip(), QStringLiteral("Close"));
    icons.setState({.isMaximized = true, .canMaximize = true});
    EXPECT_EQ(icons.maximizeButton()->toolTip(), QStringLiteral("Restore"));
    icons.closeButton()->click();
    EXPECT_EQ(closed, 1);
}

TEST(CanvasScreenshot, ThreeWindowsOnACanvas)
{
    struct Variant {
        const char* name;
        bool dark;
        bool apple;
    };
    for (const Variant& variant : {Variant{"canvas_three_windows_light", false, false},
             Variant{"canvas_three_windows_dark", true, false}, Variant{"canvas_three_windows_apple", false, true}}) {
        ConsoleCapture console;
        // Must come before the windows open, because their header icons take the style when they
        // are built.
        PlatformHeaderIcons::setAppleStyleForTesting(variant.apple);
        FakeCanvasWorkspace workspace;
        QWidget host;
        AppTheme::attach(&host, variant.dark ? AppTheme::dark() : AppTheme::light());
        host.resize(1100, 720);
        auto* canvas = new CanvasWorkArea(workspace, labelContent, &host);
        canvas->setGeometry(0, 0, 1100, 720);
        host.show();
        QApplication::processEvents();
        DataEnvironment& a = workspace.addDocument(QStringLiteral("/docs/Hill School.ktt"), QStringLiteral("Hill"));
        DataEnvironment& b = workspace.addDocument(QStringLiteral("/docs/Lake School.ktt"), QStringLiteral("Lake"));
        DocumentWindow& first = workspace.openWindow(a);
        DocumentWindow& second = workspace.openWindow(a);
        DocumentWindow& third = workspace.openWindow(b);
        first.setSelection(QStringLiteral("rooms"), nullptr, 1);
        second.setSelection(QStringLiteral("school"), nullptr, 1);
        workspace.setActiveWindow(&third);
        // Spread out, so that every title shows.
        workspace.manager.startDrag(first.id(), {});
        workspace.manager.updateDrag(QPointF(210, 90));
        workspace.manager.endDrag();
        // Puts the active window on top whatever the drag did to the order.
        workspace.manager.bringToFront(third.id());
        // More rounds than the fixture's settle(), so that queued work is done before the picture
        // is taken.
        for (int i = 0; i < 30; ++i)
            QApplication::processEvents();
        // Reset only after the events have run, since the sub-windows and their icons are created
        // by then, and before the assertion that could leave the loop early.
        PlatformHeaderIcons::setAppleStyleForTesting(false);
        ASSERT_EQ(canvas->stackedSubWindows().size(), 3u);
        EXPECT_EQ(canvas->subWindow(first.id())->title(), QStringLiteral("Rooms"));
        EXPECT_EQ(canvas->subWindow(second.id())->title(), QStringLiteral("Hill"));
        EXPECT_TRUE(test::saveScreenshot(host, QString::fromLatin1(variant.name), host.size()));
    }
}

}  // namespace
}  // namespace kt::test
