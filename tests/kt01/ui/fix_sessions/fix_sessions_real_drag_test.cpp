// A drag through the windowing system, as a user makes it: the pointer is moved and pressed by
// the X server (xdotool), so the toolkit's own drag machinery carries the session to the cell.
// Needs a real X display: run under xvfb-run with QT_QPA_PLATFORM=xcb (`ctest -L xvfb`);
// elsewhere the test skips.
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "kt01/fix_sessions/fix_sessions_fixture.h"
#include "kt01/ui/fix_sessions/fix_sessions_band.h"
#include "kt01/ui/fix_sessions/fix_sessions_grid.h"
#include "kt01/ui/fix_sessions/fix_sessions_panel.h"
#include "support/posted_events.h"

namespace kt::test {
namespace {

using FixSessionsUnderX11 = FixSessionsFixture;

QStringList pointerTo(QPoint point)
{
    return {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
        QStringLiteral("sleep"), QStringLiteral("0.2")};
}

TEST_F(FixSessionsUnderX11, AnUnplacedSessionDraggedOntoAFreeCellIsPlacedThere)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed";

    GroupLecture* physicsA = lectureOf(*groupA, *physics);
    auto panel = std::make_unique<FixSessionsPanel>(*document, *groupA);
    panel->setWindowFlag(Qt::FramelessWindowHint);
    panel->setGeometry(0, 0, 1000, 760);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    panel->tapSource(physicsA);
    panel->rebuildNow();
    // The new chips and cells are laid out before their places on the screen are read.
    runPostedEvents();
    ASSERT_FALSE(panel->unplacedBox()->chips().empty());
    const SessionChip* chip = panel->unplacedBox()->chips().front();
    Session* session = panel->model().findShownSession(chip->sessionId());
    ASSERT_NE(session, nullptr);
    ASSERT_FALSE(session->isScheduled());
    const DropCell* cell = panel->grid()->cellAt(2, 1);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->isVisible());

    const QPoint from = chip->mapToGlobal(chip->rect().center());
    const QPoint to = cell->mapToGlobal(cell->rect().center());
    QStringList steps = pointerTo(from);
    steps << QStringLiteral("mousedown") << QStringLiteral("1");
    // Past the drag distance first, then across the grid in a few steps, as a hand moves.
    steps << pointerTo(from + QPoint(12, 12));
    for (int step = 1; step <= 4; ++step)
        steps << pointerTo(from + (to - from) * step / 4);
    steps << QStringLiteral("mouseup") << QStringLiteral("1");
    // While the toolkit carries the session, the panel knows what is dragged (the cells show
    // where it may go) and the chip stays in its place, faded.
    bool seenDragging = false;
    bool seenFaded = false;
    QPointer<const SessionChip> carried(chip);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const Session* dragging = panel->model().draggingSession();
        seenDragging = seenDragging || (dragging && dragging->id == session->id);
        seenFaded = seenFaded || (carried && carried->graphicsEffect());
    });
    watch.start(10);
    QProcess pointer;
    pointer.start(xdotool, steps);
    ASSERT_TRUE(pointer.waitForStarted());

    QTRY_VERIFY_WITH_TIMEOUT(session->isScheduled(), 20000);
    watch.stop();
    EXPECT_TRUE(seenDragging);
    EXPECT_TRUE(seenFaded);
    EXPECT_EQ(panel->model().draggingSession(), nullptr);
    EXPECT_EQ(session->day, 2);
    EXPECT_EQ(session->hour, 1);
    // The drop went through the panel's edit: reported, drawn on the grid, gone from the chips.
    QTRY_VERIFY_WITH_TIMEOUT(!panel->grid()->itemsOf(session->id).empty(), 5000);
    for (const SessionChip* shown : panel->unplacedBox()->chips())
        EXPECT_NE(shown->sessionId(), session->id);
    bool reported = false;
    for (const auto& [description, value] : sessionRecords())
        reported = reported || description == QStringLiteral("Session %1 moved to 2, 1").arg(session->id);
    EXPECT_TRUE(reported);
    pointer.waitForFinished(10000);
}

}  // namespace
}  // namespace kt::test
