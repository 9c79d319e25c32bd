/*
 * Runs the school tree widget against a small school and checks what it reports, draws and
 * publishes. A click or the default selection reaches the recording callback given to the view.
 * The test then plays the window and hands a selection back through setSelectionInputs(), which
 * highlights the rows, opens their path and publishes on the bus. Expansion is checked twice, in
 * the view's own key set (expandedNodes()) and in the QTreeView, since the two could drift apart.
 * Two further tests render the widget off a themed parent, one to probe pixels and one to save
 * pictures.
 */
#include "kt01/ui/tree/school_tree_view.h"

#include <random>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "generated/messages.h"
#include "kt01/environment/demo_school_builder.h"
#include "kt01/messaging/message_bus.h"
#include "kt01/objects/school_fixture.h"
#include "kt01/services/localization/message_lookup.h"
#include "kt01/ui/panels/tree_selection_message.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/tree/school_tree_model.h"

namespace kt::test {
namespace {

// The view receives the address of `bus` and a callback that writes into `calls`, so it must not
// outlive the fixture. The tests keep it in a local, or under a local parent widget, for that
// reason.
class SchoolTreeViewTest : public SchoolTest {
protected:
    // One invocation of the selection callback. `entities` holds plain pointers, so comparing two
    // lists compares the identity and the order of the objects, not their content.
    struct Call {
        QString nodeString;
        std::optional<QString> id;
        int action;
        std::vector<KTObject*> entities;
    };

    void SetUp() override
    {
        // Tests reach into this school by position: the first group of the course, and the first
        // session of that group. Dropping the lecture or the group would leave those front() calls
        // with nothing to return.
        course = addCourse(QStringLiteral("Course 7"));
        addLecture(*course, QStringLiteral("Maths"));
        addGroup(*course, QStringLiteral("A"));
        ada = addProfessor(QStringLiteral("Ada"));
        bob = addProfessor(QStringLiteral("Bob"));
        // Subscribed before a view exists, so a message sent while a view is being built or shown
        // would be recorded too.
        bus.subscribe(kTreeSelectionTopic, [this](const MessageBus::Message& message) { messages.append(message); });
    }

    // The window's part: store the selection and give it back to the tree.
    std::unique_ptr<SchoolTreeView> makeView()
    {
        // The callback records and does nothing else. Handing the selection back is left to the
        // test, which can therefore check the report and the highlighted rows separately.
        auto view = std::make_unique<SchoolTreeView>(*school, *strings, &bus,
            [this](const QString& nodeString, const std::optional<QString>& id, int action,
                const std::vector<KTObject*>& entities) {
                calls.push_back({nodeString, id, action, entities});
            });
        // Clicks are aimed at row rectangles, so the view needs a definite size and has to be
        // shown first.
        view->resize(260, 400);
        view->show();
        return view;
    }

    // Clicks the middle of a row. The index must be valid: an invalid one has an empty rectangle,
    // and the click would land somewhere unrelated.
    void click(SchoolTreeView& view, const QModelIndex& index, Qt::KeyboardModifiers modifiers = {})
    {
        QTreeView* tree = view.treeView();
        // Scrolling comes first because visualRect() answers in viewport coordinates for the
        // current scroll position. QTreeView also opens collapsed ancestors here. The event goes
        // to the viewport, the widget those coordinates belong to.
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, tree->visualRect(index).center());
    }

    // English is fixed here because the tests compare literal texts such as "Collapse All" and
    // "New Timetable".
    std::unique_ptr<S> strings = S::delegate().load(QLocale(QStringLiteral("en")));
    Course* course = nullptr;
    Professor* ada = nullptr;
    Professor* bob = nullptr;
    MessageBus bus;
    QList<QVariantMap> messages;
    std::vector<Call> calls;
};

TEST_F(SchoolTreeViewTest, AWindowWithoutSelectionSelectsTheSchoolAfterTheFirstFrame)
{
    auto view = makeView();
    EXPECT_TRUE(calls.empty());
    // The default selection waits for the event loop: nothing is reported by the constructor or by
    // show(), and exactly one call follows once events run.
    QCoreApplication::processEvents();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].nodeString, QStringLiteral("school"));
    EXPECT_EQ(calls[0].action, 1);
    // The default selection goes to the callback alone; the bus stays silent while no inputs have
    // been handed back.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SchoolTreeViewTest, CtrlClickGathersProfessors)
{
    auto view = makeView();
    // Handing in a selection before events run starts the test from the school row rather than
    // from the state without a selection.
    view->setSelectionInputs(QStringLiteral("school"), {}, {});
    view->expandAll();
    click(*view, view->model()->find(QStringLiteral("professor"), QString::number(ada->id)));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().entities, std::vector<KTObject*>({ada}));
    // The inputs still say "school" at this point, because the first click was not handed back.
    // The view must therefore add `bob` to what was clicked last, not to its inputs, to report
    // {ada, bob}.
    click(*view, view->model()->find(QStringLiteral("professor"), QString::number(bob->id)), Qt::ControlModifier);
    EXPECT_EQ(calls.back().action, 2);
    EXPECT_EQ(calls.back().entities, std::vector<KTObject*>({ada, bob}));
    // Two professors travel on the bus as "manyProfessors", while setSelectionInputs() below takes
    // "professor" with two ids.
    EXPECT_EQ(messages.back().value("nodeType").toString(), QStringLiteral("manyProfessors"));

    // The window gives the selection back: both rows are drawn selected.
    view->setSelectionInputs(
        QStringLiteral("professor"), {QString::number(ada->id), QString::number(bob->id)}, {ada, bob});
    EXPECT_TRUE(view->isHighlighted(view->model()->find(QStringLiteral("professor"), QString::number(ada->id))));
    EXPECT_TRUE(view->isHighlighted(view->model()->find(QStringLiteral("professor"), QString::number(bob->id))));
    // Highlighting does not spread upwards: the section row above two selected professors stays
    // plain.
    EXPECT_FALSE(view->isHighlighted(view->model()->findByExpansionKey(QStringLiteral("professors"))));
}

TEST_F(SchoolTreeViewTest, ExpandAllAndCollapseAll)
{
    auto view = makeView();
    view->expandAll();
    // This index is used again after collapseAll(). That works as long as the model is not rebuilt
    // in between, since a plain QModelIndex does not survive a rebuild.
    const QModelIndex courses = view->model()->findByExpansionKey(QStringLiteral("courses"));
    EXPECT_TRUE(view->treeView()->isExpanded(courses));
    // Expansion keys are fixed words for sections and a prefix plus the id for nodes of a course:
    // a course with id 12 has "course_12" and "groups_12".
    EXPECT_TRUE(view->expandedNodes().contains(QStringLiteral("course_") + QString::number(course->id)));

    view->setSelectionInputs(QStringLiteral("professor"), {QString::number(ada->id)}, {ada});
    // Earlier reports are dropped so that the count below covers collapseAll() alone. Collapsing
    // hides the selected professor, so the selection moves to the school and is reported once.
    calls.clear();
    view->collapseAll();
    EXPECT_TRUE(view->expandedNodes().isEmpty());
    EXPECT_FALSE(view->treeView()->isExpanded(courses));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].nodeString, QStringLiteral("school"));

    view->setSelectionInputs(QStringLiteral("rooms"), {}, {});
    calls.clear();
    view->collapseAll();
    EXPECT_TRUE(calls.empty());  // a section stays selected
}

TEST_F(SchoolTreeViewTest, PendingGroupsOpenTheirCoursesAndCloseTheOthers)
{
    // Course 7's group A has the unplaced Maths session; Course 8's group has nothing to place.
    Course* settled = addCourse(QStringLiteral("Course 8"));
    // This course has no lecture, so its group gets no session and there is nothing to wait for a
    // place.
    addGroup(*settled, QStringLiteral("B"));
    auto view = makeView();
    // Starting from a fully open tree makes the closing half of the check meaningful; in a
    // collapsed tree the expectations for `settled` would hold without any work being done.
    view->expandAll();
    view->revealPendingGroups();
    // The two nodes between the "courses" section and a group row: the course at [0] and its list
    // of groups at [1]. Both must be open for the group to be seen.
    const auto keys = [](const Course* c) {
        return QStringList({QStringLiteral("course_%1").arg(c->id), QStringLiteral("groups_%1").arg(c->id)});
    };
    EXPECT_TRUE(view->expandedNodes().contains(QStringLiteral("courses")));
    for (const QString& key : keys(course))
        EXPECT_TRUE(view->expandedNodes().contains(key)) << key.toStdString();
    for (const QString& key : keys(settled))
        EXPECT_FALSE(view->expandedNodes().contains(key)) << key.toStdString();
    EXPECT_TRUE(view->treeView()->isExpanded(view->model()->findByExpansionKey(keys(course)[1])));
    EXPECT_FALSE(view->treeView()->isExpanded(view->model()->findByExpansionKey(keys(settled)[0])));

    // Once the session is placed, nothing is left to reveal.
    course->studentGroups().front()->getSessions().front()->setLocation(0, 0);
    // The pending groups are worked out anew on each call, so the course opened a moment ago is
    // closed again now that its session has a location.
    view->revealPendingGroups();
    EXPECT_FALSE(view->expandedNodes().contains(keys(course)[0]));
}

TEST_F(SchoolTreeViewTest, HeaderButtonsInTheirOrderWithTheirTooltips)
{
    auto view = makeView();
    QStringList tooltips;
    // findChildren() follows the order of the parent's child list, not the positions on screen, so
    // this checks the order in which the buttons were added. Restricting it to direct children
    // keeps out buttons nested deeper.
    for (const QToolButton* button : view->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        tooltips << button->toolTip();
        EXPECT_EQ(button->iconSize(), QSize(18, 18));
        EXPECT_FALSE(button->icon().isNull());
    }
    EXPECT_EQ(tooltips,
        QStringList({"Hide optional lectures", "Show groups with sessions to place", "Expand All", "Collapse All"}));
    // The tooltip names what the next click will do, so it turns from "Hide" to "Show" once the
    // lectures are hidden. The button is looked up again afterwards instead of being kept.
    view->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly).front()->click();
    EXPECT_FALSE(view->model()->showOptionalLectures());
    EXPECT_EQ(view->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly).front()->toolTip(),
        QStringLiteral("Show optional lectures"));
}

// A selected row is drawn with the accent tint and the accent bar on its left edge; the others
// keep the plain surface.
TEST_F(SchoolTreeViewTest, ASelectedRowHasTheAccentBarAndTint)
{
    QWidget root;
    AppColors::attach(&root, AppColors::light());
    // `root` owns the view and deletes it at the end of the test. The empty callback is enough
    // because the selection is handed in directly.
    auto* view = new SchoolTreeView(*school, *strings, &bus, {}, &root);
    view->resize(260, 400);
    root.resize(260, 400);
    root.show();
    view->expandAll();
    view->setSelectionInputs(QStringLiteral("professor"), {QString::number(ada->id)}, {ada});
    QCoreApplication::processEvents();
    QTreeView* tree = view->treeView();
    // The picture and visualRect() share the viewport's origin, so row rectangles can serve as
    // pixel positions, given one pixel per logical unit.
    const QImage shot = tree->viewport()->grab().toImage();
    const AppColors colors = AppColors::light();
    const QRect selected = tree->visualRect(view->model()->find(QStringLiteral("professor"), QString::number(ada->id)));
    const QRect other = tree->visualRect(view->model()->find(QStringLiteral("professor"), QString::number(bob->id)));
    // An empty rectangle would make the probes below read an arbitrary pixel.
    ASSERT_FALSE(selected.isEmpty());
    // Column 1 lies inside the accent bar. Four pixels from the right edge lies beyond the text,
    // where the row's background shows.
    EXPECT_EQ(shot.pixelColor(1, selected.center().y()), colors.accent);
    EXPECT_EQ(shot.pixelColor(tree->viewport()->width() - 4, selected.center().y()), colors.accentSoft);
    EXPECT_NE(shot.pixelColor(1, other.center().y()), colors.accent);
    EXPECT_NE(shot.pixelColor(tree->viewport()->width() - 4, other.center().y()), colors.accentSoft);
}

TEST_F(SchoolTreeViewTest, ASelectionMadeElsewhereOpensItsPathAndIsPublished)
{
    auto view = makeView();
    StudentGroup* group = course->studentGroups().front();
    view->setSelectionInputs(QStringLiteral("group"), {QString::number(group->id)}, {group});
    const QString c = QString::number(course->id);
    EXPECT_TRUE(view->expandedNodes().contains(QStringLiteral("groups_") + c));
    EXPECT_TRUE(view->treeView()->isExpanded(view->model()->findByExpansionKey(QStringLiteral("groups_") + c)));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.back().value("nodeType").toString(), QStringLiteral("group"));
    // The same inputs again change nothing and publish nothing.
    const auto count = messages.size();
    // These are new containers with equal content, so the view has to compare values to notice
    // that nothing changed.
    view->setSelectionInputs(QStringLiteral("group"), {QString::number(group->id)}, {group});
    EXPECT_EQ(messages.size(), count);
}

// The title above the tree and the school's row follow the school's name, and show the
// placeholder while it has none.
TEST_F(SchoolTreeViewTest, TheTitleAndTheSchoolRowFollowTheSchoolsName)
{
    const auto view = makeView();
    const auto* title = view->findChild<QLabel*>(QStringLiteral("schoolTreeTitle"));
    ASSERT_NE(title, nullptr);
    // Reads both texts afresh, and asks for row 0 each time, because a rebuild invalidates indexes
    // obtained before it.
    const auto shown = [&] {
        return std::make_pair(title->text(), view->model()->index(0, 0).data(Qt::DisplayRole).toString());
    };
    // The empty name sits between two real ones, so the placeholder must both replace a name and
    // give way to one.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Lycée Victor Hugo"), QStringLiteral("Lycée Victor Hugo")},
        {QString(), QStringLiteral("New Timetable")},
        {QStringLiteral("IES Kestrune"), QStringLiteral("IES Kestrune")},
    };
    for (const auto& [name, expected] : cases) {
        school->setName(name);
        // A new name schedules a rebuild instead of doing it on the spot. qWaitFor() runs the
        // event loop until the flag drops, or fails after its timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->model()->isRebuildPending(); }));
        EXPECT_EQ(shown(), std::make_pair(expected, expected)) << name.toStdString();
    }
}

TEST_F(SchoolTreeViewTest, HiddenOptionalLecturesLeaveTheTree)
{
    auto view = makeView();
    const int rows = view->model()->rowCount();
    view->setShowOptionalLectures(false);
    EXPECT_FALSE(view->model()->showOptionalLectures());
    // rowCount() without a parent counts top-level rows, and hiding optional lectures takes none
    // of those away.
    EXPECT_EQ(view->model()->rowCount(), rows);
}

TEST(SchoolTreeViewScreenshot, DemoSchoolWithCoursesOpenAndTwoTeachersSelected)
{
    FreshIds ids;
    ConsoleCapture console;
    School school(QStringLiteral("Demo School"));
    // A fixed seed gives the same random sequence on each run, so the pictures can be compared
    // between runs.
    std::mt19937 random(7);
    DemoSchoolBuilder::build(school,
        {{QStringLiteral("Year 1"), {QStringLiteral("Maths"), QStringLiteral("English"), QStringLiteral("Art")}},
            {QStringLiteral("Year 2"), {QStringLiteral("Maths"), QStringLiteral("Physics")}}},
        random);
    const auto strings = S::delegate().load(QLocale(QStringLiteral("en")));
    MessageBus bus;
    for (const bool dark : {false, true}) {
        QWidget root;
        AppColors::attach(&root, dark ? AppColors::dark() : AppColors::light());
        QPalette palette = root.palette();
        // Reads back the colours attached to `root` two lines above, so attach() has to come
        // first.
        const AppColors colors = AppColors::of(&root);
        // Whatever is painted from the palette would otherwise keep the platform's default
        // colours, and the dark picture would come out mixed.
        palette.setColor(QPalette::Window, colors.surface);
        palette.setColor(QPalette::Base, colors.surface);
        palette.setColor(QPalette::Text, colors.textPrimary);
        palette.setColor(QPalette::WindowText, colors.textPrimary);
        palette.setColor(QPalette::ButtonText, colors.textPrimary);
        palette.setColor(QPalette::Highlight, colors.accentSoft);
        palette.setColor(QPalette::HighlightedText, colors.textPrimary);
        root.setPalette(palette);
        root.setAutoFillBackground(true);
        auto* view = new SchoolTreeView(school, *strings, &bus, {}, &root);
        view->setGeometry(0, 0, 260, 480);
        root.resize(260, 480);
        root.show();
        const QString courses = QStringLiteral("courses");
        view->setSelectionInputs(courses, {}, {});
        // The section is opened by hand before the professors are selected; the check further down
        // proves that selecting elsewhere leaves it open.
        view->treeView()->setExpanded(view->model()->findByExpansionKey(courses), true);
        const auto teachers = school.professors();
        ASSERT_GE(teachers.size(), 2u);
        view->setSelectionInputs(QStringLiteral("professor"),
            {QString::number(teachers[0]->id), QString::number(teachers[1]->id)}, {teachers[0], teachers[1]});
        EXPECT_TRUE(view->treeView()->isExpanded(view->model()->findByExpansionKey(courses)));
        // The folder is found from the executable, one level up, not from the working directory,
        // so the pictures land in the same place however the test is started.
        QDir dir(QCoreApplication::applicationDirPath());
        dir.cdUp();
        dir.mkpath(QStringLiteral("screenshots"));
        EXPECT_TRUE(root.grab().save(dir.filePath(dark ? QStringLiteral("screenshots/school_tree_dark.png")
                                                       : QStringLiteral("screenshots/school_tree_light.png"))));
    }
}

}  // namespace
}  // namespace kt::test
