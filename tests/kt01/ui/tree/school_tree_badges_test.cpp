/*
 * Checks how problems turn into error badges on the rows of the school tree, and how sessions
 * without a place are counted beside them. The tests share one small school: a course with Maths,
 * a group that takes it, a professor who teaches it and a room. Problems made by finding() go in
 * through setProblems and are read back per row with errorBadgeProblems. An error shows on the row
 * it concerns or, while that row is hidden, on the closed row above it, so what is expanded
 * matters as much as which problems are set. Selections come back through a callback that fills
 * calls.
 */
#include "kt01/ui/tree/school_tree_badges.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include "generated/messages.h"
#include "kt01/messaging/message_bus.h"
#include "kt01/objects/school_fixture.h"
#include "kt01/services/localization/message_lookup.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/tree/school_tree_model.h"
#include "kt01/ui/tree/school_tree_view.h"
#include "kt01/utils/clock.h"

namespace kt::test {
namespace {

// A null id leaves entityId unset, while an empty but non-null id is stored as an empty text. The
// key test uses both forms.
TimetableProblem finding(const QString& type, const QString& id, ProblemSeverity severity = ProblemSeverity::error,
    const QString& title = QStringLiteral("Clash"))
{
    ProblemOptions options;
    options.severity = severity;
    options.entityType = type;
    if (!id.isNull())
        options.entityId = id;
    return TimetableProblem(title, QStringLiteral("details"), nullptr, options);
}

class SchoolTreeBadgesTest : public SchoolTest {
protected:
    // The 2 given for Maths leads to the two sessions of mathsOfGroup that the pending counts
    // start from. Ada is assigned to the group's lecture, not to the course's, so her row counts
    // that group's sessions.
    void SetUp() override
    {
        course = addCourse(QStringLiteral("Year 1"));
        maths = addLecture(*course, QStringLiteral("Maths"), 2);
        group = addGroup(*course, QStringLiteral("1A"));
        mathsOfGroup = groupLectureOf(*group, maths->id);
        ada = addProfessor(QStringLiteral("Ada"));
        mathsOfGroup->addProfessor(*ada);
        room = addRoom(QStringLiteral("R1"));
    }

    // The view is shown because the click test needs real row rectangles and a visible popover.
    // The callback captures the fixture, so a view must be gone before the fixture is; the tests
    // hold it in a local variable.
    std::unique_ptr<SchoolTreeView> makeView()
    {
        auto view = std::make_unique<SchoolTreeView>(*school, *strings, &bus,
            [this](const QString& nodeString, const std::optional<QString>& id, int action,
                const std::vector<KTObject*>& entities) {
                // A selection without an id is recorded with a null text.
                calls.push_back({nodeString, id.value_or(QString()), action, entities});
            });
        view->resize(300, 420);
        view->show();
        return view;
    }

    // Finds an object's row by node type and id together. Branches such as "professors" stand for
    // no object of their own and are found by expansion key with branch() instead.
    QModelIndex row(const SchoolTreeView& view, const QString& nodeString, const KTObject& object) const
    {
        return view.model()->find(nodeString, QString::number(object.id));
    }
    QModelIndex branch(const SchoolTreeView& view, const QString& key) const
    {
        return view.model()->findByExpansionKey(key);
    }
    // Number of problems on the row's own badge, 0 when it has none. The cast lets expectations
    // compare with plain int literals.
    static int badge(const SchoolTreeView& view, const QModelIndex& index)
    {
        return static_cast<int>(view.errorBadgeProblems(index).size());
    }
    static void expand(SchoolTreeView& view, const QModelIndex& index) { view.treeView()->expand(index); }

    struct Call {
        QString nodeString;
        QString id;
        int action;
        std::vector<KTObject*> entities;
    };

    // English is fixed here because the tooltips are compared word for word, whatever the locale
    // of the machine.
    std::unique_ptr<S> strings = S::delegate().load(QLocale(QStringLiteral("en")));
    MessageBus bus;
    std::vector<Call> calls;
    Course* course = nullptr;
    CourseLecture* maths = nullptr;
    StudentGroup* group = nullptr;
    GroupLecture* mathsOfGroup = nullptr;
    Professor* ada = nullptr;
    Room* room = nullptr;
};

// Keys run from the row itself up to its top branch. For group lecture 12 in group 5 of course 3
// they are grouplecture:12, group:5, branch:groups:3, course:3, branch:courses. Order counts, as
// the lists are compared as a whole.
TEST_F(SchoolTreeBadgesTest, KeysNameTheRowAndEveryBranchAboveIt)
{
    const SchoolTreeBadges badges(*school);
    const QString c = QString::number(course->id);
    const QString g = QString::number(group->id);
    const QString gl = QString::number(mathsOfGroup->id);
    const QString l = QString::number(maths->id);
    const QString p = QString::number(ada->id);
    // Spelling variants of a type have to give the same keys, and roomCategory shares those of a
    // room. The ids 9, 4 and 5 are written by hand: the branch of these types follows from the
    // type alone, while a group lecture needs its group and course looked up. An empty or a null
    // id gives no keys.
    const struct {
        QString type;
        QString id;
        QStringList keys;
    } cases[] = {
        {"GroupLecture", gl,
            {"grouplecture:" + gl, "group:" + g, "branch:groups:" + c, "course:" + c, "branch:courses"}},
        {"group_lecture", gl,
            {"grouplecture:" + gl, "group:" + g, "branch:groups:" + c, "course:" + c, "branch:courses"}},
        {"StudentGroup", g, {"group:" + g, "branch:groups:" + c, "course:" + c, "branch:courses"}},
        {"CourseLecture", l, {"courselecture:" + l, "branch:lectures:" + c, "course:" + c, "branch:courses"}},
        {"Course", c, {"course:" + c, "branch:courses"}},
        {"Professor", p, {"professor:" + p, "branch:professors"}},
        {"PROFESSOR", p, {"professor:" + p, "branch:professors"}},
        {"roomCategory", "9", {"room:9", "branch:rooms"}},
        {"meeting", "4", {"meeting:4", "branch:meetings"}},
        {"standby", "5", {"standby:5", "branch:standbys"}},
        // An object the school does not know keeps the keys found before the search failed.
        {"group_lecture", "999", {"grouplecture:999"}},
        {"Session", "7", {"session:7"}},
        {"Professor", "", {}},
        {"Professor", QString(), {}},
    };
    // The loop variable hides the course id, also called c, that the table above was built with.
    for (const auto& c : cases)
        EXPECT_EQ(badges.problemNodeKeys(finding(c.type, c.id)), c.keys)
            << c.type.toStdString() << " " << c.id.toStdString();
}

// Opens the path to the lecture one row at a time and checks that exactly one row of the chain
// carries the error at each step.
TEST_F(SchoolTreeBadgesTest, AGroupLectureErrorMovesDownTheChainAsTheRowsOpen)
{
    auto view = makeView();
    view->setProblems({finding(QStringLiteral("GroupLecture"), QString::number(mathsOfGroup->id))});
    const QModelIndex courses = branch(*view, QStringLiteral("courses"));
    EXPECT_EQ(badge(*view, courses), 1);
    EXPECT_EQ(badge(*view, branch(*view, QStringLiteral("professors"))), 0);

    // The indexes are looked up once and reused in the loop. That works because expanding rows
    // does not change the model; a rebuild would make them stale.
    const QModelIndex courseRow = row(*view, QStringLiteral("course"), *course);
    const QModelIndex groups = branch(*view, QStringLiteral("groups_") + QString::number(course->id));
    const QModelIndex groupRow = row(*view, QStringLiteral("group"), *group);
    const QModelIndex lectureRow = row(*view, QStringLiteral("group_lecture"), *mathsOfGroup);
    const QModelIndex chain[] = {courses, courseRow, groups, groupRow};
    // With opened 0, Courses has just been opened: it expects 0 and the course row below it 1.
    // With opened 3 the group row is open too, the inner limit is held at 3, and the four rows
    // expect 0 because the error has moved on to the lecture row.
    for (std::size_t opened = 0; opened < std::size(chain); ++opened) {
        expand(*view, chain[opened]);
        // The rows on screen: the opened ones and the next one down the chain.
        for (std::size_t i = 0; i <= std::min(opened + 1, std::size(chain) - 1); ++i)
            EXPECT_EQ(badge(*view, chain[i]), i == opened + 1 ? 1 : 0) << opened << " " << i;
    }
    // The leaf row always shows its own error.
    EXPECT_EQ(badge(*view, lectureRow), 1);
    EXPECT_EQ(view->errorBadgeProblems(lectureRow).front()->title(), QStringLiteral("Clash"));
    // The Lectures branch of the course is not on the way.
    EXPECT_EQ(badge(*view, branch(*view, QStringLiteral("lectures_") + QString::number(course->id))), 0);
    test::saveScreenshot(*view, QStringLiteral("tree_badges_expanded"), QSize(300, 420));
}

// Each finding in the first list fails for a different reason: warning severity, info severity, or
// an error with no entity id. The branch is checked while closed and Ada's row once open, so a
// badge in either place would be noticed.
TEST_F(SchoolTreeBadgesTest, WarningsAndFindingsWithoutEntityIdGiveNoBadge)
{
    auto view = makeView();
    const QString p = QString::number(ada->id);
    view->setProblems({finding(QStringLiteral("Professor"), p, ProblemSeverity::warning),
        finding(QStringLiteral("Professor"), p, ProblemSeverity::info), finding(QStringLiteral("Professor"), {})});
    EXPECT_EQ(badge(*view, branch(*view, QStringLiteral("professors"))), 0);
    view->expandAll();
    EXPECT_EQ(badge(*view, row(*view, QStringLiteral("professor"), *ada)), 0);

    // The same professor with error severity does get a badge, which shows that the severity held
    // it back before. The count of 1 also shows that setProblems replaces the earlier list.
    view->setProblems({finding(QStringLiteral("Professor"), p)});
    EXPECT_EQ(badge(*view, row(*view, QStringLiteral("professor"), *ada)), 1);
    EXPECT_EQ(badge(*view, branch(*view, QStringLiteral("professors"))), 0);
    // Closing the rows hides Ada again, so her error returns to the branch.
    view->collapseAll();
    EXPECT_EQ(badge(*view, branch(*view, QStringLiteral("professors"))), 1);
}

// Follows a click on a badge through to the selection: the click opens a menu of the row's errors,
// and choosing an entry selects the object it concerns.
TEST_F(SchoolTreeBadgesTest, TheBadgeListsTheErrorsAndSelectsTheChosenObjectPlainly)
{
    Professor* bob = addProfessor(QStringLiteral("Bob"));
    auto view = makeView();
    view->setProblems({finding(QStringLiteral("Professor"), QString::number(ada->id), ProblemSeverity::error,
                           QStringLiteral("Ada teaches two groups at once on Monday at 08:00")),
        finding(QStringLiteral("Professor"), QString::number(ada->id), ProblemSeverity::error,
            QStringLiteral("Ada has no free day"))});
    view->setSelectionInputs(QStringLiteral("school"), {}, {});
    view->expandAll();
    // Ctrl gathers Bob first; the choice in the list still replaces the selection.
    QTreeView* tree = view->treeView();
    const QModelIndex bobRow = row(*view, QStringLiteral("professor"), *bob);
    // Mouse positions are in viewport coordinates, so the event goes to the viewport and not to
    // the tree. The rows must be expanded by now, since visualRect is empty for a hidden row.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, tree->visualRect(bobRow).center());
    ASSERT_FALSE(calls.empty());

    const QModelIndex adaRow = row(*view, QStringLiteral("professor"), *ada);
    const QRect badgeRect = view->errorBadgeRect(adaRow);
    ASSERT_FALSE(badgeRect.isEmpty());
    // Taken after Bob's click, so the later comparisons count only what the badge and its menu
    // cause.
    const std::size_t before = calls.size();
    // Ctrl is held here as well, to show that it does not carry over into the choice made from the
    // menu.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, badgeRect.center());
    EXPECT_EQ(calls.size(), before) << "a touch on the badge selects nothing by itself";
    QMenu* popover = view->problemPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    // Stops the test on a wrong count, because the entries are then read by position.
    ASSERT_EQ(popover->actions().size(), 2);
    EXPECT_EQ(popover->actions()[1]->text(), QStringLiteral("Ada has no free day"));
    test::saveScreenshot(*popover, QStringLiteral("tree_badges_popover"), popover->sizeHint());

    popover->actions()[0]->trigger();
    EXPECT_EQ(calls.size(), before) << "the choice is applied once the menu has closed";
    // Runs the deferred selection; until the event loop turns, calls has not grown.
    QCoreApplication::processEvents();
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back().nodeString, QStringLiteral("professor"));
    EXPECT_EQ(calls.back().id, QString::number(ada->id));
    // Action 1 with Ada as the sole entity is a plain selection: Bob, gathered before, is dropped.
    EXPECT_EQ(calls.back().action, 1);
    EXPECT_EQ(calls.back().entities, std::vector<KTObject*>({ada}));
}

TEST_F(SchoolTreeBadgesTest, ThePopoverClosesByItselfAfterThreeSeconds)
{
    // The clock is installed before the view exists and, being declared first, is removed after
    // the view is destroyed. Time moves only through advance(), so nothing here really waits.
    ManualClock clock;
    ScopedClock installed(clock);
    auto view = makeView();
    view->setProblems({finding(QStringLiteral("Professor"), QString::number(ada->id))});
    const QModelIndex professors = branch(*view, QStringLiteral("professors"));
    view->openProblemPopover(professors);
    // A QPointer turns null if the menu is deleted on closing. The check after the timeout
    // therefore accepts either a deleted or a hidden menu.
    QPointer<QMenu> popover = view->problemPopover();
    ASSERT_NE(popover, nullptr);
    clock.advance(std::chrono::milliseconds(2999));
    EXPECT_TRUE(popover->isVisible());
    // 2999 ms plus this one make 3000, the first moment at which the menu may be closed.
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(!popover || !popover->isVisible());
    // The timer fires once and is not started again.
    EXPECT_EQ(clock.activeTimerCount(), 0);

    // Closed earlier, the popover leaves no timer behind.
    view->openProblemPopover(professors);
    ASSERT_NE(view->problemPopover(), nullptr);
    view->problemPopover()->close();
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

// Follows one lecture with two sessions: both unplaced give 2, placing one gives 1, and taking its
// day away gives 2 again. The tooltip changes between plural and singular with the count.
TEST_F(SchoolTreeBadgesTest, PendingBadgesCountSessionsStillToPlace)
{
    auto view = makeView();
    view->expandAll();
    const QModelIndex adaRow = row(*view, QStringLiteral("professor"), *ada);
    ASSERT_EQ(mathsOfGroup->sessions().size(), 2u);
    EXPECT_EQ(view->pendingCount(adaRow), 2);
    EXPECT_EQ(view->pendingTooltip(adaRow), QStringLiteral("2 sessions still to place"));
    // Day 0 and slot 1 are both valid places, so a day of 0 must not be taken for a missing one.
    mathsOfGroup->sessions().front()->setLocation(0, 1);
    EXPECT_EQ(view->pendingCount(adaRow), 1);
    EXPECT_EQ(view->pendingTooltip(adaRow), QStringLiteral("1 session still to place"));
    // The same session counts on the row of its group as well as on that of its professor.
    EXPECT_EQ(view->pendingCount(row(*view, QStringLiteral("group"), *group)), 1);
    // A slot without a day is still to place.
    mathsOfGroup->sessions().front()->setLocation(-1, 1);
    EXPECT_EQ(view->pendingCount(adaRow), 2);
    // A room's row shows no pending count, and its tooltip is empty rather than speaking of 0
    // sessions.
    EXPECT_EQ(view->pendingCount(row(*view, QStringLiteral("room"), *room)), 0);
    EXPECT_TRUE(view->pendingTooltip(row(*view, QStringLiteral("room"), *room)).isEmpty());
}

TEST_F(SchoolTreeBadgesTest, LunchAndBreakSessionsAreNeverPending)
{
    Course* meals = addCourse(QStringLiteral("Meals"));
    StudentGroup* diners = addGroup(*meals, QStringLiteral("D"));
    TimeCollection* week = school->getTimeCollection();
    // One break and one lunch slot on day 0 give the group two sessions once the constraints are
    // applied, although its course has no lecture added here.
    week->setSlotType(0, 1, TimeCollection::kBreakSlot);
    week->setSlotType(0, 3, TimeCollection::kLunchSlot);
    school->applyLunchBreakConstraints();
    ASSERT_EQ(diners->getSessions().size(), 2u);
    // Taking away their places makes these sessions look unplaced, so the count of 0 must come
    // from their being lunch and break.
    for (Session* session : diners->getSessions())
        session->setLocation(-1, -1);
    EXPECT_EQ(SchoolTreeBadges::pendingSessionsForGroup(*diners), 0);
    // The group with Maths counts only its Maths sessions.
    EXPECT_EQ(SchoolTreeBadges::pendingSessionsForGroup(*group), 2);
}

TEST_F(SchoolTreeBadgesTest, ScreenshotOfTheCollapsedTree)
{
    // With both errors set and only Courses closed, that branch shows 1 and not 2: Ada's error
    // belongs to the open Professors branch. The result of saving the picture is checked as well.
    auto view = makeView();
    view->setProblems({finding(QStringLiteral("GroupLecture"), QString::number(mathsOfGroup->id)),
        finding(QStringLiteral("Professor"), QString::number(ada->id))});
    view->expandAll();
    view->treeView()->collapse(branch(*view, QStringLiteral("courses")));
    EXPECT_EQ(badge(*view, branch(*view, QStringLiteral("courses"))), 1);
    EXPECT_TRUE(test::saveScreenshot(*view, QStringLiteral("tree_badges_collapsed"), QSize(300, 420)));
}

}  // namespace
}  // namespace kt::test
