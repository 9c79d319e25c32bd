/*
 * Checks when a mounted panel hears of document changes and what state a plain panel captures. The
 * first two tests build a stub panel through the factory, parent it to a container, broadcast
 * changes and call deliver() to let the queued records arrive. The third constructs a BasePanel
 * directly and follows its state object up to the panel's destruction.
 */
#include "kt01/ui/panels/base_panel.h"

#include <gtest/gtest.h>

#include "kt01/ui/support/panel_fixture.h"

namespace kt {
namespace {

class BasePanelTest : public test::PanelFixture { };

DataChange change(const QString& entityType)
{
    return DataChange(ChangeType::updated, entityType);
}

TEST_F(BasePanelTest, ChangesReachAMountedPanelInOrder)
{
    registerStubs({QStringLiteral("FreeFormPanel")});
    QWidget container;
    auto* panel = dynamic_cast<test::StubPanel*>(
        PanelFactory::createPanel(PanelDescriptor(QStringLiteral("FreeFormPanel"), {}, 1), *document, {}, *bus));
    ASSERT_NE(panel, nullptr);
    // Having a parent is what counts as mounted in these tests, so this comes before the
    // broadcasts.
    panel->setParent(&container);
    document->broadcastChange(change(QStringLiteral("professor")));
    document->broadcastChange(change(QStringLiteral("schedule")));
    EXPECT_TRUE(panel->calls.isEmpty());  // delivered from the event loop, not during the broadcast
    deliver();
    EXPECT_EQ(panel->calls, (QStringList{QStringLiteral("change:professor"), QStringLiteral("change:schedule")}));
}

TEST_F(BasePanelTest, APanelOffTheScreenHearsNothing)
{
    registerStubs({QStringLiteral("FreeFormPanel")});
    QWidget container;
    auto* panel = dynamic_cast<test::StubPanel*>(
        PanelFactory::createPanel(PanelDescriptor(QStringLiteral("FreeFormPanel"), {}, 1), *document, {}, *bus));
    panel->setParent(&container);
    document->broadcastChange(change(QStringLiteral("room")));
    PanelFactory::releasePanel(panel);  // back to the cache before the record arrives
    // The change was broadcast while the panel was still mounted, so an empty call list shows that
    // mounting is judged at delivery, not at broadcast.
    deliver();
    EXPECT_TRUE(panel->calls.isEmpty());
}

TEST_F(BasePanelTest, DefaultStateCapturesAFreshStateAndUnsubscribesWhenGone)
{
    auto panel = std::make_unique<BasePanel>(*document);
    ASSERT_NE(panel->panelState(), nullptr);
    EXPECT_TRUE(panel->panelState()->isSubscribed());
    // Taken before the capture and compared with >=, because both times may fall in the same clock
    // tick.
    const Timestamp before = Timestamp::now();
    const PanelState state = panel->panelState()->captureState();
    EXPECT_EQ(state.scrollPosition, 0.0);
    EXPECT_TRUE(state.formValues.isEmpty());
    EXPECT_TRUE(state.expandedSections.isEmpty());
    EXPECT_GE(state.savedAt, before);
    panel.reset();
    document->broadcastChange(change(QStringLiteral("professor")));
    deliver();  // no listener of the deleted panel is left to run
}

}  // namespace
}  // namespace kt
