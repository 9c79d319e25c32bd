/*
 * Drives FixSessionsPanel, the screen on which a group's, teacher's or lecture's sessions are
 * placed on a weekly grid, through real widgets and checks sizes, colours, texts and the timetable
 * data behind them. A test first arranges sessions and the week through the fixture, then builds a
 * shown panel with panelFor and acts on it by clicks, drops or direct calls. Changes made to the
 * data behind the panel's back reach the screen only after model().loadData() and rebuildNow(), or
 * after the event loop has run. Widgets are looked up again after such a rebuild rather than kept.
 * The last test writes pictures.
 */
#include "kt01/ui/fix_sessions/fix_sessions_panel.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTransform>
#include <gtest/gtest.h>

#include "kt01/fix_sessions/fix_sessions_fixture.h"
#include "kt01/objects/diversification_kinds.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/time/wisher.h"
#include "kt01/ui/fix_sessions/fix_sessions_band.h"
#include "kt01/ui/fix_sessions/fix_sessions_grid.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/timetable/preferences_box.h"
#include "kt01/ui/timetable/timetable_geometry.h"

namespace kt::test {
namespace {

// The panel keeps working on the fixture's document and entity, so a test holds it in a local
// unique_ptr, which is destroyed before the fixture's own members are.
class FixSessionsPanelTest : public FixSessionsFixture {
protected:
    // Data should be arranged before this call, because the panel is built from it here. show()
    // matters for every isVisible() check: a Qt child counts as visible only when its ancestors
    // are shown too.
    std::unique_ptr<FixSessionsPanel> panelFor(KTObject& entity, QSize size = {1000, 700})
    {
        auto panel = std::make_unique<FixSessionsPanel>(*document, entity);
        panel->resize(size);
        panel->show();
        settle();
        return panel;
    }
    // One pass may post further events, such as a layout request that follows a rebuild, so three
    // passes let short chains run out. It does not wait for timers that are still to expire.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(FixSessionsPanelTest, BelowFiveHundredTwentyPixelsOnlyTheListIsShown)
{
    // 519 is one pixel below the limit, and the resize to 520 further down is the first width of
    // the wide layout, so the pair pins the boundary exactly.
    auto panel = panelFor(*groupA, {519, 600});
    EXPECT_TRUE(panel->isNarrow());
    EXPECT_TRUE(panel->sourceList()->isVisible());
    EXPECT_FALSE(panel->grid()->isVisible());

    // Choosing a source opens its compact detail: its unplaced sessions over the grid.
    panel->tapSource(panel->model().sources().back());
    // Runs the rebuild at once, so the checks below need not go through the event loop.
    panel->rebuildNow();
    EXPECT_TRUE(panel->compactDetailShown());
    EXPECT_TRUE(panel->grid()->isVisible());
    EXPECT_TRUE(panel->unplacedBox()->isVisible());
    EXPECT_FALSE(panel->sourceList()->isVisible());

    // There is no settle() after this resize: the panel must switch layout while it handles the
    // resize event. The compact detail was open just before, so this also checks that the list
    // comes back when the panel widens.
    panel->resize(520, 600);
    EXPECT_FALSE(panel->isNarrow());
    EXPECT_TRUE(panel->sourceList()->isVisible());
    EXPECT_TRUE(panel->grid()->isVisible());
    EXPECT_EQ(panel->topBand()->height(), 240);
    EXPECT_EQ(panel->sourceList()->width(), 156);
}

// In the narrowest list "Lectures & Meetings" wraps beside the group's two buttons, whole.
TEST_F(FixSessionsPanelTest, TheListTitleWrapsBesideItsButtons)
{
    auto panel = panelFor(*groupA, {520, 700});
    const auto* title = panel->sourceList()->findChild<QLabel*>(QStringLiteral("sourceListTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Lectures & Meetings"));
    EXPECT_TRUE(test::showsWholeText(*title));
    EXPECT_LE(title->geometry().right(), panel->sourceList()->width());
    EXPECT_EQ(test::buttonsOverlapping(*title), QStringList());
}

TEST_F(FixSessionsPanelTest, ALowPanelKeepsAnEightyPixelBand)
{
    auto panel = panelFor(*groupA, {900, 200});
    EXPECT_EQ(panel->topBand()->height(), 80);
    // One pixel separates band and grid, so a band of 80 puts the grid at 81. The same pixel
    // appears in the 700 - 240 - 1 sums further down.
    EXPECT_EQ(panel->grid()->y(), 81);
}

TEST_F(FixSessionsPanelTest, EightDaysScrollSideways)
{
    // The number of days has to change before the panel is built, since the columns are made from
    // the week.
    week->initialize(8);
    auto panel = panelFor(*groupA, {520, 700});
    const FixSessionsGrid& grid = *panel->grid();

    // Columns do not shrink below 150 pixels here: 8 × 150 = 1200, far more than the 520 of the
    // panel, so the body has to scroll.
    EXPECT_DOUBLE_EQ(grid.metrics().columnWidth, 150);
    ASSERT_EQ(grid.dayLabels().size(), 8);
    EXPECT_EQ(grid.dayLabels()[7], QStringLiteral("Day 8"));
    EXPECT_EQ(grid.body()->widget()->width(), 1200);
    // The header follows the body.
    grid.body()->horizontalScrollBar()->setValue(300);
    EXPECT_EQ(grid.header()->horizontalScrollBar()->value(), 300);
}

TEST_F(FixSessionsPanelTest, ZoomStaysBetweenHalfAndFourTimes)
{
    auto panel = panelFor(*groupA);
    FixSessionsGrid& grid = *panel->grid();
    EXPECT_EQ(grid.zoomLabel()->text(), QStringLiteral("100%"));
    // Taken at 100% as the base for the halving check, so the test does not depend on what the
    // scale is at this panel size.
    const double atOne = grid.metrics().pixelsPerMinute;

    QTest::mouseClick(grid.zoomOutButton(), Qt::LeftButton);
    QTest::mouseClick(grid.zoomOutButton(), Qt::LeftButton);
    EXPECT_EQ(grid.zoomLabel()->text(), QStringLiteral("50%"));
    EXPECT_FALSE(grid.zoomOutButton()->isEnabled());
    // At this panel size the scale at 100% is the 1.5 floor, so 50% gives 0.75. Zoom therefore
    // multiplies after the floor; were the floor applied last, this value would stay at 1.5.
    EXPECT_DOUBLE_EQ(grid.metrics().pixelsPerMinute, atOne / 2);
    // A step of 25 points fits both counts: 100 - 2 × 25 = 50, and 50 + 14 × 25 = 400. With a
    // smaller step the label would not reach 400% in 14 presses.
    for (int press = 0; press < 14; ++press)
        QTest::mouseClick(grid.zoomInButton(), Qt::LeftButton);
    EXPECT_EQ(grid.zoomLabel()->text(), QStringLiteral("400%"));
    EXPECT_FALSE(grid.zoomInButton()->isEnabled());
    EXPECT_DOUBLE_EQ(panel->zoom(), 4.0);
}

TEST_F(FixSessionsPanelTest, CompactDensityShrinksRowsAfterTheFloor)
{
    // 700 - 240 - 1 pixels of grid leave 389 for 480 minutes: below the 1.5 floor.
    auto panel = panelFor(*groupA, {1000, 700});
    FixSessionsGrid& grid = *panel->grid();
    // 389 / 480 is about 0.81 pixels per minute, so the floor of 1.5 wins and the rows scroll
    // instead of being squeezed.
    EXPECT_DOUBLE_EQ(grid.metrics().pixelsPerMinute, 1.5);
    const int rowHeight = grid.cellAt(0, 0)->height();

    QTest::mouseClick(grid.compactButton(), Qt::LeftButton);

    // 1.5 × 0.78 = 1.17 lies below the floor on purpose: the compact factor is applied to the
    // floored value. Applying the floor afterwards would leave the compact button without effect
    // at this size.
    EXPECT_DOUBLE_EQ(grid.metrics().pixelsPerMinute, 1.5 * 0.78);
    // Cell heights are whole pixels, so the product is rounded: a row of 90 would become
    // qRound(70.2) = 70.
    EXPECT_EQ(grid.cellAt(0, 0)->height(), qRound(rowHeight * 0.78));
}

TEST_F(FixSessionsPanelTest, ASessionOverABreakIsDrawnInTwoSegments)
{
    // The break takes up none of the session's length. Three slots starting at slot 2 cover slot
    // 2, skip the break at 3 and go on through 4 and 5, which gives segments of one and two slots.
    week->setSlotType(1, 3, TimeCollection::kBreakSlot);
    Session& long3 = *sessionOf(*groupA, *maths, 0);
    long3.setLength(3);
    place(long3, 1, 2, SessionStatus::fixed);
    auto panel = panelFor(*groupA);

    const auto segments = panel->grid()->itemsOf(long3.id);
    ASSERT_EQ(segments.size(), 2u);
    const DropCell* breakCell = panel->grid()->cellAt(1, 3);
    // QRect::bottom() is y + height - 1, so the + 1 yields the first pixel below the box. The two
    // checks together say that the segments touch the break on both sides without covering it.
    EXPECT_EQ(segments[0]->geometry().bottom() + 1, breakCell->y());
    EXPECT_EQ(segments[1]->y(), breakCell->geometry().bottom() + 1);
    EXPECT_EQ(segments[1]->height(), 2 * breakCell->height() + 0);
}

TEST_F(FixSessionsPanelTest, DoubleClickingTheTopBoxSendsItUnder)
{
    Session& fixed = *sessionOf(*groupA, *maths, 0);
    Session& free = *sessionOf(*groupA, *physics, 0);
    place(fixed, 0, 1, SessionStatus::fixed);
    place(free, 0, 1, SessionStatus::free);
    auto panel = panelFor(*groupA);
    // Reads the items afresh on each call, so it stays valid after the grid has been restacked.
    // The last item in the list is the one drawn on top.
    const auto top = [&] { return panel->grid()->items().back()->sessionId(); };
    ASSERT_EQ(top(), free.id);

    GridSessionItem* item = panel->grid()->itemsOf(free.id).front();
    // These are two plain press and release pairs sent straight to the widget, with no
    // MouseButtonDblClick event, so the panel has to recognise the double click from the clicks
    // themselves. Both use the same pointer, so the first click must not delete the item.
    QTest::mouseClick(item, Qt::LeftButton);
    QTest::mouseClick(item, Qt::LeftButton);
    settle();
    EXPECT_EQ(top(), fixed.id);

    // The other session is on top now, and sending it under as well shows that the order can be
    // swapped back and forth.
    item = panel->grid()->itemsOf(fixed.id).front();
    QTest::mouseClick(item, Qt::LeftButton);
    QTest::mouseClick(item, Qt::LeftButton);
    settle();
    EXPECT_EQ(top(), free.id);
}

TEST_F(FixSessionsPanelTest, AFreeSessionInConflictIsTiltedAndAFixedOneIsNot)
{
    Session& fixed = *sessionOf(*groupA, *maths, 0);
    Session& free = *sessionOf(*groupA, *physics, 0);
    place(fixed, 0, 1, SessionStatus::fixed);
    place(free, 0, 1, SessionStatus::autolocated);
    auto panel = panelFor(*groupA);

    GridSessionItem* tilted = panel->grid()->itemsOf(free.id).front();
    GridSessionItem* upright = panel->grid()->itemsOf(fixed.id).front();
    EXPECT_TRUE(tilted->isTilted());
    EXPECT_FALSE(upright->isTilted());
    EXPECT_TRUE(upright->collisionText().startsWith(QStringLiteral("Overlapping sessions:")));
    EXPECT_TRUE(upright->isDraggable());
    // Both stand on the same slot; the tilted one is large enough to draw its turned box whole.
    EXPECT_EQ(upright->geometry(), upright->slotRect());
    EXPECT_EQ(tilted->slotRect(), upright->slotRect());
    const QRectF slot(tilted->slotRect());
    // QTransform applies the last added step to a point first: the centre moves to the origin, the
    // turn is made there, and the centre moves back. The result is a rotation about the middle of
    // the slot, not about the corner of the grid.
    QTransform turn;
    turn.translate(slot.center().x(), slot.center().y());
    turn.rotateRadians(GridSessionItem::kTiltRadians);
    turn.translate(-slot.center().x(), -slot.center().y());
    // mapRect gives the upright bounding box of the turned slot, which for width w, height h and
    // angle a is w·|cos a| + h·|sin a| wide. An item only as large as its slot would have its
    // corners clipped.
    EXPECT_TRUE(QRectF(tilted->geometry()).contains(turn.mapRect(slot)));
    place(free, 0, 1, SessionStatus::free);
    // place() changes the session without telling the panel, so the model has to be reloaded
    // before the widgets are rebuilt; rebuilding alone could show the old status. The item is then
    // fetched anew. A merely free box on the grid cannot be dragged, while the fixed one above
    // can.
    panel->model().loadData();
    panel->rebuildNow();
    EXPECT_FALSE(panel->grid()->itemsOf(free.id).front()->isDraggable());
}

TEST_F(FixSessionsPanelTest, WhileDraggingCellsDiversificationRefusesAreGrey)
{
    // Sets up a group fed by A and B with a lecture of its own. Feeder A has maths fixed at day 0,
    // slot 0, so that cell is refused for the new group's session, while day 1, slot 0 stays
    // allowed.
    auto bio = std::make_unique<CourseSimpleLecture>(QStringLiteral("Bio"));
    bio->diverRole = DiverRole::main;
    bio->diverTopicId = 1;
    bio->initialiseWeeklyLoad(2);
    // Ownership passes to the year, and the moved-from pointer is null afterwards, so only the
    // returned pointer may be used from here on.
    CourseLecture* bioLecture = year1->addLecture(std::move(bio));
    auto diver = std::make_unique<StudentGroup>(QStringLiteral("D"));
    diver->kind = GroupKind::diversification;
    StudentGroup* d = school->addStudentGroup(std::move(diver), year1);
    d->feederGroupIds = {groupA->id, groupB->id};
    place(*sessionOf(*groupA, *maths, 0), 0, 0, SessionStatus::fixed);
    addLunchAt(4);
    Session& bioD = *sessionOf(*d, *bioLecture, 0);
    auto panel = panelFor(*d);
    panel->model().selectSource(lectureOf(*d, *bioLecture));
    panel->rebuildNow();
    // The model's answers are asserted before the colours, so a failure below points at the
    // drawing of the cells and not at the rule.
    ASSERT_FALSE(panel->model().diverAllows(bioD, 0, 0));
    ASSERT_TRUE(panel->model().diverAllows(bioD, 1, 0));

    panel->beginDrag(bioD.id);
    EXPECT_EQ(panel->grid()->cellAt(0, 0)->look(), DropCell::Look::refused);
    EXPECT_EQ(panel->grid()->cellAt(1, 0)->look(), DropCell::Look::idle);
    // A reserved cell looks idle but does not take the drop.
    EXPECT_EQ(panel->grid()->cellAt(1, 4)->look(), DropCell::Look::idle);
    // Grey is therefore not the full answer to whether a drop will succeed: only diversification
    // refusals are coloured, and canAcceptDrop has the last word.
    EXPECT_FALSE(panel->model().canAcceptDrop(bioD, 1, 4));
    panel->endDrag();
    EXPECT_EQ(panel->grid()->cellAt(0, 0)->look(), DropCell::Look::idle);
}

TEST_F(FixSessionsPanelTest, ADropPlacesTheSessionInOrangeAndARefusedOneSaysSo)
{
    addLunchAt(4);
    auto panel = panelFor(*groupA);
    panel->tapSource(lectureOf(*groupA, *maths));
    panel->rebuildNow();
    Session& maths0 = *sessionOf(*groupA, *maths, 0);
    // The test takes ownership of the mime data. Reading it back must give the very same session
    // object, as the pointers are compared.
    const std::unique_ptr<QMimeData> mime(panel->mimeDataFor(maths0));
    EXPECT_EQ(panel->sessionFromMime(mime.get()), &maths0);

    // A refused drop must leave the session unscheduled and put up the notice; the same call one
    // slot higher then succeeds.
    panel->dropOnCell(maths0.id, 2, 4);  // lunch
    EXPECT_FALSE(maths0.isScheduled());
    EXPECT_EQ(panel->notice(), QStringLiteral("This session cannot be placed there. Nothing was changed."));

    panel->dropOnCell(maths0.id, 2, 3);
    settle();
    EXPECT_EQ(maths0.day, 2);
    // The orange marks the session that was dropped last. Maths has three sessions, so one placed
    // leaves two chips, and taking it off the grid again brings back the third.
    EXPECT_EQ(panel->sessionColorOverride(maths0), QColor::fromRgba(FixSessionsPanel::kLastDropOrange));
    EXPECT_EQ(panel->grid()->itemsOf(maths0.id).size(), 1u);
    EXPECT_EQ(panel->unplacedBox()->chips().size(), 2u);

    panel->dropOnUnplaced(maths0.id);
    settle();
    EXPECT_FALSE(maths0.isScheduled());
    EXPECT_EQ(panel->unplacedBox()->chips().size(), 3u);
}

TEST_F(FixSessionsPanelTest, PlaceholdersOfALectureWithoutSessionsAreDroppedLikeSessions)
{
    GroupLecture* physicsA = lectureOf(*groupA, *physics);
    for (Session* session : physicsA->sessions())
        physicsA->removeSession(*session);
    // The panel is opened on the lecture itself, which has no sessions left, yet it offers two
    // chips to place.
    auto panel = panelFor(*physicsA);
    ASSERT_EQ(panel->unplacedBox()->chips().size(), 2u);
    const qint64 placeholder = panel->unplacedBox()->chips().front()->sessionId();
    // Placeholders carry negative ids, which sets them apart from real sessions while the same
    // drop calls and lookups go on working by id.
    EXPECT_LT(placeholder, 0);

    panel->dropOnCell(placeholder, 1, 1);
    settle();

    EXPECT_EQ(panel->grid()->itemsOf(placeholder).size(), 1u);
    EXPECT_EQ(panel->unplacedBox()->chips().size(), 1u);
    panel.reset();  // the boxes of placeholders go before the placeholders themselves
}

TEST_F(FixSessionsPanelTest, SourceRowsCountWhatIsLeftToPlaceAndChipsShowTheirLength)
{
    sessionOf(*groupA, *physics, 0)->setLength(2);
    auto panel = panelFor(*groupA);
    panel->tapSource(lectureOf(*groupA, *physics));
    panel->rebuildNow();

    // Searches the current rows on each call, so it can be used again after a rebuild. A lecture
    // without a row gives an empty Row, which is why the badge is checked for null before its text
    // is read.
    const auto rowOf = [&](const CourseLecture& lecture) {
        for (const FixSessionsSourceList::Row& row : panel->sourceList()->rows()) {
            if (row.source == lectureOf(*groupA, lecture))
                return row;
        }
        return FixSessionsSourceList::Row{};
    };
    ASSERT_NE(rowOf(*maths).badge, nullptr);
    EXPECT_EQ(rowOf(*maths).badge->text(), QStringLiteral("3"));
    EXPECT_EQ(rowOf(*maths).badge->toolTip(), QStringLiteral("3 sessions still to place"));
    place(*sessionOf(*groupA, *maths, 0), 0, 0, SessionStatus::fixed);
    place(*sessionOf(*groupA, *maths, 1), 1, 0, SessionStatus::fixed);
    panel->model().loadData();
    panel->rebuildNow();
    // Two of the three maths sessions are placed, so one is left and the wording must change to
    // the singular.
    EXPECT_EQ(rowOf(*maths).badge->toolTip(), QStringLiteral("1 session still to place"));

    const auto& chips = panel->unplacedBox()->chips();
    ASSERT_EQ(chips.size(), 2u);
    // The first chip is the physics session that was given length 2. It carries a ×2 badge, while
    // the second chip, of ordinary length, has no badge at all.
    EXPECT_EQ(chips[0]->size(), QSize(130, 140));
    ASSERT_NE(chips[0]->badge(), nullptr);
    EXPECT_EQ(chips[0]->badge()->text(), QStringLiteral("×2"));
    EXPECT_EQ(chips[1]->badge(), nullptr);
    EXPECT_NE(panel->sourceList()->copyButton(), nullptr);
    EXPECT_NE(panel->sourceList()->freeRemoveButton(), nullptr);
    // A teacher's panel leaves out the copy button but keeps the one for removing, so callers must
    // expect copyButton() to be null.
    auto teacher = panelFor(*ada);
    EXPECT_EQ(teacher->sourceList()->copyButton(), nullptr);
    EXPECT_NE(teacher->sourceList()->freeRemoveButton(), nullptr);
}

TEST_F(FixSessionsPanelTest, TheMenuOfAFixedSessionOffersUnfixFreeAndProperties)
{
    Session& maths0 = *sessionOf(*groupA, *maths, 0);
    place(maths0, 0, 0, SessionStatus::fixed);
    auto panel = panelFor(*groupA);

    // The menu is built but not opened, so the test owns it, can read its actions and can trigger
    // them without a popup blocking the run.
    std::unique_ptr<QMenu> menu(panel->buildContextMenu(maths0));
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
    EXPECT_EQ(texts,
        (QStringList{QStringLiteral("Unfix"), QStringLiteral("Free (Remove)"), QStringLiteral("---"),
            QStringLiteral("Properties")}));

    // Unfixing changes only the status: the session becomes free but keeps its day, unlike the
    // entry that also removes it from the grid.
    menu->actions().front()->trigger();
    EXPECT_EQ(maths0.getStatus(), SessionStatus::free);
    EXPECT_EQ(maths0.day, 0);
}

TEST_F(FixSessionsPanelTest, CellsAndSessionBoxesTellAssistiveTechnologyWhatTheyAre)
{
    Session& maths0 = *sessionOf(*groupA, *maths, 0);
    place(maths0, 1, 2, SessionStatus::free);
    auto panel = panelFor(*groupA);
    panel->tapSource(lectureOf(*groupA, *maths));
    panel->rebuildNow();

    EXPECT_EQ(panel->grid()->cellAt(0, 0)->accessibleName(), QStringLiteral("Monday 8:00"));
    // Slots here are an hour long and start at 8:00, so slot 3 is 11:00; day 4 counted from Monday
    // as 0 is Friday.
    EXPECT_EQ(panel->grid()->cellAt(4, 3)->accessibleName(), QStringLiteral("Friday 11:00"));
    const QString name = QStringLiteral("Session %1").arg(maths0.id);
    GridSessionItem* item = panel->grid()->itemsOf(maths0.id).front();
    EXPECT_EQ(item->accessibleName(), name);
    EXPECT_EQ(item->accessibleDescription(), QStringLiteral("Status: free"));
    const SessionChip* chip = panel->unplacedBox()->chips().front();
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("Session %1").arg(chip->sessionId()));
    EXPECT_EQ(chip->accessibleDescription(), QStringLiteral("Status: free"));

    std::unique_ptr<QMenu> menu(panel->buildContextMenu(maths0));
    // The first entry depends on the status: for this free session it fixes, while for a fixed one
    // it reads Unfix. The item is looked up again after the rebuild, as the earlier pointer may no
    // longer be valid.
    menu->actions().front()->trigger();  // Fix
    panel->rebuildNow();
    EXPECT_EQ(panel->grid()->itemsOf(maths0.id).front()->accessibleDescription(), QStringLiteral("Status: fixed"));
}

TEST_F(FixSessionsPanelTest, TheFactoryBuildsThePanel)
{
    PanelFactory factory;
    FixSessionsPanel::registerWithFactory(factory);
    EXPECT_TRUE(PanelFactory::hasBuilder(QStringLiteral("FixSessionsPanel")));
    // Builders are registered and queried through static functions, so a registration outlives the
    // local factory. Passing an empty builder under the same name keeps this one from carrying
    // over into later tests in the same process.
    PanelFactory::registerBuilder(QStringLiteral("FixSessionsPanel"), {});
}

TEST_F(FixSessionsPanelTest, AWeekThatFitsNeverScrollsSidewaysAndItsTimeLabelsAreWhole)
{
    // 700 - 240 - 1 pixels of grid are too few for 480 minutes at 1.5 px/min: the rows scroll.
    auto panel = panelFor(*groupA, {1000, 700});
    FixSessionsGrid& grid = *panel->grid();
    QScrollBar* sideways = grid.body()->horizontalScrollBar();
    // Needed for the rest to mean anything: the vertical bar takes width away from the viewport,
    // and columns fitted to the full width would then overflow and bring up the sideways bar.
    ASSERT_TRUE(grid.body()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(sideways->isVisible());
    EXPECT_EQ(sideways->maximum(), 0);
    EXPECT_LE(grid.body()->widget()->width(), grid.body()->viewport()->width());
    // The ruler's view is as high as the body's: at the last row both have scrolled equally.
    EXPECT_EQ(grid.ruler()->viewport()->height(), grid.body()->viewport()->height());
    grid.body()->verticalScrollBar()->setValue(grid.body()->verticalScrollBar()->maximum());
    EXPECT_EQ(grid.ruler()->verticalScrollBar()->value(), grid.body()->verticalScrollBar()->value());

    // Every time label, centred on its line, lies inside the ruler, the first and last included.
    const QWidget& ruler = *grid.ruler()->widget();
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(10);
    // A label centred on its line reaches half the font height above and below it. The font is
    // rebuilt here as a fixed font of 10 pixels to get that height.
    const double half = QFontMetricsF(mono).height() / 2;
    const auto rows = TimeTableGeometry::timeColumnRows(
        *panel->model().timeCollection(), grid.metrics().pixelsPerMinute, grid.metrics().gridStart);
    ASSERT_FALSE(rows.empty());
    // The row at 0 is added by hand so that the top edge of the day is tested whatever
    // timeColumnRows returns. There the margin alone must cover half a label, since 0 +
    // kLabelMargin - half may not be negative.
    for (const auto& row : {rows.front(), rows.back(), TimeTableGeometry::Row{0, QStringLiteral("8:00")}}) {
        SCOPED_TRACE(row.label.toStdString());
        EXPECT_GE(row.y + FixSessionsGrid::kLabelMargin - half, 0);
        EXPECT_LE(row.y + FixSessionsGrid::kLabelMargin + half, ruler.height());
    }
    // The body's rows start level with the ruler's.
    EXPECT_EQ(grid.bodyContent()->y(), FixSessionsGrid::kLabelMargin);

    // A panel high enough for the whole day scrolls in neither direction.
    auto tall = panelFor(*groupA, {1000, 1300});
    EXPECT_FALSE(tall->grid()->body()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(tall->grid()->body()->verticalScrollBar()->isVisible());
}

TEST_F(FixSessionsPanelTest, PressingASessionShadesTheGridWithItsWishes)
{
    ada->getWisher()->setWish(1, 2, WishValue::impossible);
    Session& maths0 = *sessionOf(*groupA, *maths, 0);
    place(maths0, 0, 0, SessionStatus::fixed);
    // The high panel shows the whole day without scrolling.
    auto panel = panelFor(*groupA, {1000, 1300});
    FixSessionsGrid& grid = *panel->grid();
    // A point inside the cell, clear of its lines and of the cross in its middle.
    const auto shadeAt = [&](int day, int slot) {
        const DropCell* cell = grid.cellAt(day, slot);
        return grid.bodyContent()->grab().toImage().pixelColor(cell->geometry().topLeft() + QPoint(4, 4));
    };
    const QColor surface = AppColors::of(grid.bodyContent()).surface;
    // Wish colours are translucent, so the expected pixel is the usual blend of shade over
    // surface: with alpha 0.5, a surface channel of 1.0 and a shade of 0.8 give 0.9.
    const auto over = [&](const QColor& shade) {
        const double a = shade.alphaF();
        return QColor::fromRgbF(surface.redF() * (1 - a) + shade.redF() * a,
            surface.greenF() * (1 - a) + shade.greenF() * a, surface.blueF() * (1 - a) + shade.blueF() * a);
    };
    // Allows two steps of 255 per channel, because painting and this calculation may round
    // differently.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
            && std::abs(a.blue() - b.blue()) <= 2;
    };
    EXPECT_TRUE(near(shadeAt(1, 2), surface));

    panel->pressSession(maths0.id);
    EXPECT_TRUE(near(shadeAt(1, 2), over(PreferencesBox::colorFor(WishValue::impossible))));
    // Slot 3 has no wish set, yet it is shaded too, with the colour for 0: pressing shades neutral
    // slots as well as those with a wish.
    EXPECT_TRUE(near(shadeAt(1, 3), over(PreferencesBox::colorFor(0))));

    panel->releaseSession();
    EXPECT_TRUE(near(shadeAt(1, 2), surface));
}

TEST_F(FixSessionsPanelTest, ABoxInConflictShowsItsCollisionTipAfterAMoment)
{
    Session& maths0 = *sessionOf(*groupA, *maths, 0);
    Session& physics0 = *sessionOf(*groupA, *physics, 0);
    place(maths0, 0, 1, SessionStatus::free);
    place(physics0, 0, 1, SessionStatus::free);
    auto panel = panelFor(*groupA);
    FixSessionsGrid& grid = *panel->grid();
    ASSERT_FALSE(grid.itemsOf(maths0.id).empty());
    GridSessionItem* item = grid.itemsOf(maths0.id).front();
    const auto expected = panel->model().getCollisionTooltip(maths0, panel->model().placedSessions(), true);
    // An assertion and not an expectation, since the optional is dereferenced right below.
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(item->collisionText(), *expected);
    EXPECT_TRUE(item->toolTip().isEmpty());  // not the toolkit's own tooltip and delay

    // sendEvent delivers at once and takes no ownership, so the event can live on the stack and
    // the pending state can be checked before any timer has run. QTRY_VERIFY then keeps the event
    // loop going until the tip appears.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), item->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(item, &enter);
    CollisionTip& tip = *grid.collisionTip();
    EXPECT_TRUE(tip.isPending());
    EXPECT_FALSE(tip.isVisible());
    QTRY_VERIFY(tip.isVisible());
    EXPECT_EQ(tip.text(), *expected);
    // White text on a dark card.
    const QImage card = tip.grab().toImage();
    // Three pixels from the left edge at half height is meant to hit the card's background and not
    // its text. value() is the largest of the colour channels, so a value below 10 means nearly
    // black.
    const QColor edge = card.pixelColor(3, card.height() / 2);
    EXPECT_EQ(edge.alpha(), CollisionTip::kBackgroundAlpha);
    EXPECT_LT(edge.value(), 10);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(item, &leave);
    EXPECT_FALSE(tip.isVisible());
}

TEST_F(FixSessionsPanelTest, TheDetailsOfAMultiSessionListEverySynchronisedLecture)
{
    GroupLecture* mathsA = lectureOf(*groupA, *maths);
    mathsA->addRoomID(QString::number(r1->id));
    auto created = std::make_unique<MultiSession>();
    created->setTimeCollection(week);
    // The school owns the session after addSession. The cast back is valid because the object was
    // created as a MultiSession a few lines above.
    auto* multi = static_cast<MultiSession*>(school->addSession(std::move(created)));
    ASSERT_TRUE(school->moveToMultiSession(*multi, *sessionOf(*groupA, *maths, 0)));
    ASSERT_TRUE(school->moveToMultiSession(*multi, *sessionOf(*groupB, *physics, 0)));
    place(*multi, 1, 2, SessionStatus::fixed);
    auto panel = panelFor(*groupA);

    std::unique_ptr<QDialog> dialog(panel->buildSessionDetails(*multi));
    QStringList lines;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        // Labels without text, such as a row's colour square, are left out so that the lists hold
        // only readable lines.
        if (!label->text().isEmpty())
            lines << label->text();
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("Status: Fixed")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Time: Tuesday ") + week->getInterval(1, 2).getStart().toString()));
    EXPECT_TRUE(lines.contains(QStringLiteral("Synchronized Lectures:")));
    const auto rows = dialog->findChildren<QWidget*>(QStringLiteral("childRow"));
    ASSERT_EQ(rows.size(), 2);
    const auto rowLines = [](const QWidget* row) {
        QStringList texts;
        for (const QLabel* label : row->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                texts << label->text();
        }
        return texts;
    };
    EXPECT_EQ(rowLines(rows[0]),
        (QStringList{QStringLiteral("Maths"), QStringLiteral("Group: A"), QStringLiteral("Prof: Ada"),
            QStringLiteral("Room: R1")}));
    // Physics in group B has neither a teacher nor a room here, and the row leaves those lines out
    // instead of showing them empty.
    EXPECT_EQ(rowLines(rows[1]), (QStringList{QStringLiteral("Physics"), QStringLiteral("Group: B")}));
    const QLabel* square = rows[0]->findChild<QLabel*>(QStringLiteral("childColor"));
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->size(), QSize(10, 10));
    EXPECT_TRUE(square->styleSheet().contains(QColor(mathsA->getColor()).name()));

    // A single session's dialog has no rows and a title of its own label; an unplaced one has
    // its status and no time.
    Session& maths1 = *sessionOf(*groupA, *maths, 1);
    std::unique_ptr<QDialog> single(panel->buildSessionDetails(maths1));
    EXPECT_TRUE(single->findChildren<QWidget*>(QStringLiteral("childRow")).isEmpty());
    EXPECT_EQ(single->windowTitle(), QStringLiteral("Maths"));
    QStringList singleLines;
    for (const QLabel* label : single->findChildren<QLabel*>())
        singleLines << label->text();
    EXPECT_TRUE(singleLines.contains(QStringLiteral("Status: Free")));
    // contains() on a list matches whole entries only and would miss a line like "Time: Monday
    // 8:00". Joining the texts first turns this into a search for the prefix anywhere.
    EXPECT_FALSE(singleLines.join('|').contains(QStringLiteral("Time: ")));
}

// ---- Pictures for people to look at ----

TEST_F(FixSessionsPanelTest, ScreenshotOfATeachersWeek)
{
    // Slot 2 becomes a break on every day before any session is placed and before the lunch
    // constraints are applied from these slots.
    for (int day = 0; day < week->getDays(); ++day)
        week->setSlotType(day, 2, TimeCollection::kBreakSlot);
    school->applyLunchBreakConstraints();
    CourseLecture* chemistry = addLecture(QStringLiteral("Chemistry"), 3);
    GroupLecture* chemistryA = lectureOf(*groupA, *chemistry);
    chemistryA->addProfessor(*ada);
    lectureOf(*groupB, *physics)->addProfessor(*ada);
    lectureOf(*groupA, *maths)->addRoomID(QString::number(r1->id));
    place(*sessionOf(*groupA, *maths, 0), 0, 0, SessionStatus::fixed);
    sessionOf(*groupA, *maths, 1)->setLength(2);
    place(*sessionOf(*groupA, *maths, 1), 2, 3, SessionStatus::fixed);
    place(*sessionOf(*groupB, *physics, 0), 2, 3, SessionStatus::autolocated);  // clashes with Maths
    place(*sessionOf(*groupB, *physics, 1), 4, 5, SessionStatus::fixed);
    sessionOf(*groupA, *chemistry, 0)->setLength(2);
    auto panel = panelFor(*ada, {1100, 760});
    panel->tapSource(chemistryA);
    panel->rebuildNow();
    const qint64 dropped = sessionOf(*groupA, *chemistry, 1)->id;
    panel->dropOnCell(dropped, 3, 0);
    settle();

    ASSERT_EQ(panel->grid()->itemsOf(dropped).size(), 1u);
    // Chemistry has three sessions and one was just dropped, so two chips remain.
    EXPECT_EQ(panel->unplacedBox()->chips().size(), 2u);
    EXPECT_TRUE(panel->grid()->itemsOf(sessionOf(*groupB, *physics, 0)->id).front()->isTilted());
    EXPECT_TRUE(test::saveScreenshot(*panel, QStringLiteral("fix_sessions_teacher_week"), panel->size()));

    auto narrow = panelFor(*ada, {420, 700});
    EXPECT_TRUE(test::saveScreenshot(*narrow, QStringLiteral("fix_sessions_narrow_list"), narrow->size()));
    narrow->tapSource(chemistryA);
    narrow->rebuildNow();
    EXPECT_TRUE(test::saveScreenshot(*narrow, QStringLiteral("fix_sessions_narrow_detail"), narrow->size()));

    std::unique_ptr<QMenu> menu(panel->buildContextMenu(*sessionOf(*groupA, *maths, 0)));
    // The menu was never shown, so it has to be given its natural size before menu->size() is used
    // for the picture.
    menu->adjustSize();
    EXPECT_TRUE(test::saveScreenshot(*menu, QStringLiteral("fix_sessions_context_menu"), menu->size()));
}

}  // namespace
}  // namespace kt::test
