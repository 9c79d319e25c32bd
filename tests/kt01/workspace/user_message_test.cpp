/*
 * Drives a message panel from a clock moved by hand, so that timed dismissal is checked to the
 * millisecond without waiting. Each test starts with a fresh clock and an empty panel, shows
 * messages, then dismisses them by id or by advancing the clock. The results are read from the
 * messages on show, the history, the listener calls and the timers left.
 */
#include "kt01/workspace/user_message.h"

#include <set>

#include <gtest/gtest.h>

namespace kt {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class MessagesPanelTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the clock is in use before the
    // panel exists and outlives it.
    ManualClock clock;
    ScopedClock useClock{clock};
    MessagesPanel panel;
};

TEST_F(MessagesPanelTest, EachKindStaysForItsTime)
{
    struct Case {
        void (MessagesPanel::*show)(const QString&, const std::optional<QString>&);
        seconds time;
    };
    const Case cases[] = {{&MessagesPanel::showError, seconds(10)}, {&MessagesPanel::showWarning, seconds(8)},
        {&MessagesPanel::showSuccess, seconds(5)}, {&MessagesPanel::showInfo, seconds(5)}};
    for (const Case& c : cases) {
        (panel.*c.show)(QStringLiteral("t"), std::nullopt);
        // Stops one millisecond short, at 9,999 ms for the error: still shown there, gone at
        // 10,000.
        clock.advance(c.time - milliseconds(1));
        EXPECT_EQ(panel.messages().size(), 1u);
        clock.advance(milliseconds(1));
        EXPECT_TRUE(panel.messages().empty());
    }
    ASSERT_EQ(panel.messageHistory().size(), 4u);
    EXPECT_TRUE(panel.messageHistory().front().isDismissed());
    EXPECT_EQ(panel.messageHistory().front().type(), MessageType::error);
}

TEST_F(MessagesPanelTest, DismissingByHandCancelsTheTimer)
{
    panel.showError("first", QStringLiteral("why"));
    panel.showInfo("second");
    const QString id = panel.messages().front().id();
    int notified = 0;
    // Added after both messages are shown, so the count covers the dismissal alone.
    panel.addListener([&] { ++notified; });
    panel.dismissMessage(id);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(clock.activeTimerCount(), 1);
    // Longer than either display time: a timer left over for the first message would have fired by
    // now.
    clock.advance(seconds(20));
    EXPECT_EQ(panel.messageHistory().size(), 2u);
    EXPECT_EQ(panel.messageHistory().front().title(), QStringLiteral("first"));
}

TEST_F(MessagesPanelTest, AnUnknownIdChangesNothing)
{
    panel.showInfo("shown");
    int notified = 0;
    panel.addListener([&] { ++notified; });
    panel.dismissMessage("no-such-id");
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(panel.messages().size(), 1u);
}

TEST_F(MessagesPanelTest, HistoryKeepsTheLastHundred)
{
    // Titles run from 0 to 100, one more than the history holds, so the oldest, "0", drops out.
    for (int i = 0; i < 101; ++i) {
        panel.showInfo(QString::number(i));
        panel.dismissMessage(panel.messages().front().id());
    }
    const auto history = panel.messageHistory();
    ASSERT_EQ(history.size(), 100u);
    EXPECT_EQ(history.front().title(), QStringLiteral("1"));
    EXPECT_EQ(history.back().title(), QStringLiteral("100"));
}

TEST_F(MessagesPanelTest, MessagesMadeInOneMillisecondHaveDistinctIds)
{
    std::set<QString> ids;
    for (int i = 0; i < 5; ++i)
        ids.insert(UserMessage(MessageType::info, "t", {}, seconds(5)).id());
    EXPECT_EQ(ids.size(), 5u);
}

TEST_F(MessagesPanelTest, JsonAndTextForms)
{
    UserMessage message(MessageType::warning, "Window limit reached", std::nullopt, seconds(8));
    const Json json = message.toJson();
    EXPECT_EQ(json["type"], "warning");
    EXPECT_TRUE(json["description"].is_null());
    EXPECT_EQ(json["autoDismissAfter"], 8000);
    EXPECT_EQ(json["isDismissed"], false);
    // Keys keep the order they were written in; sorted by name, "autoDismissAfter" would come
    // first.
    EXPECT_EQ(json.begin().key(), "id");
    EXPECT_EQ(message.toString(),
        QStringLiteral("UserMessage(id: %1, type: warning, title: Window limit reached, dismissed: false)")
            .arg(message.id()));
}

}  // namespace
}  // namespace kt
