/*
 * Follows a message from the panel that holds it, through the toaster that listens to the panel,
 * to the host that shows it as a snack bar, and then checks the bars and the host on their own.
 * The toaster presents at the end of the current turn of the event loop, so the tests call
 * processEvents() between posting a message and looking at the host. Where time matters a
 * ManualClock is installed, and bars and messages expire only when the test advances it. The host
 * is reached through a global key, which the fixture sets and clears.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "kt01/ui/root/message_toaster.h"
#include "kt01/ui/root/snack_bar_host.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/clock.h"
#include "kt01/workspace/user_message.h"
#include <tuple>

using namespace kt;
using namespace std::chrono_literals;

namespace {

// A window with a mounted snack-bar host and a shown toaster over a child screen.
struct ToasterFixture {
    // The panel is only referred to, so the tests declare it before the fixture and it outlives
    // the toaster that listens to it.
    explicit ToasterFixture(MessagesPanel& panel)
    {
        window.resize(900, 600);
        AppTheme::attach(&window, AppTheme::light());
        toaster = new MessageToaster(&panel, new QLabel(QStringLiteral("screen")), &window);
        toaster->resize(window.size());
        host = new SnackBarHost(&window);
        // The toaster is not given the host. It finds it through this global key, which is why a
        // test can take the host away by mounting null.
        rootScaffoldMessengerKey().mount(host);
        window.show();
    }
    // Clears the key while the host still exists. The window deletes the host after this body, and
    // the next test would otherwise find a pointer to a destroyed widget.
    ~ToasterFixture() { rootScaffoldMessengerKey().mount(nullptr); }

    QWidget window;
    MessageToaster* toaster = nullptr;
    SnackBarHost* host = nullptr;
};

// Gives the ids in the panel's own order, so that comparing them with shownIds() checks the order
// as well as the content.
QStringList idsOf(const MessagesPanel& panel)
{
    QStringList ids;
    for (const UserMessage& message : panel.messages())
        ids << message.id();
    return ids;
}

}  // namespace

TEST(MessageToasterTest, MessagesHeldAtStartAreNeverPresented)
{
    ManualClock clock;
    // The clock is declared first, so it outlives the ScopedClock that installs it. The panel
    // comes after both and is gone before the clock is uninstalled.
    ScopedClock installed(clock);
    MessagesPanel panel;
    // Posted before the toaster exists, so the toaster meets this message as one already held by
    // the panel.
    panel.showInfo("before");
    ToasterFixture fixture(panel);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fixture.host->shownIds().isEmpty());
    panel.showSuccess("after");
    QCoreApplication::processEvents();
    ASSERT_EQ(fixture.host->shownIds().size(), 1);
    EXPECT_EQ(fixture.host->currentSnackBar()->titleLabel()->text(), "after");
    panel.disposePanel();
}

TEST(MessageToasterTest, ThreeQuickMessagesArePresentedInOrderAndTheThirdStays)
{
    ManualClock clock;
    ScopedClock installed(clock);
    MessagesPanel panel;
    ToasterFixture fixture(panel);
    panel.showInfo("one");
    panel.showWarning("two");
    panel.showError("three");
    EXPECT_TRUE(fixture.host->shownIds().isEmpty());  // not before the end of this turn
    QCoreApplication::processEvents();
    // shownIds() keeps a record of what was presented, and not only of the bar visible now, so a
    // skipped message would be noticed even though "three" has taken its place.
    EXPECT_EQ(fixture.host->shownIds(), idsOf(panel));
    ASSERT_NE(fixture.host->currentSnackBar(), nullptr);
    EXPECT_EQ(fixture.host->currentSnackBar()->titleLabel()->text(), "three");
    panel.disposePanel();
}

TEST(MessageToasterTest, SeenSetIsCutBackAbove200WithoutRepeatingCurrentMessages)
{
    ManualClock clock;
    ScopedClock installed(clock);
    MessagesPanel panel;
    ToasterFixture fixture(panel);
    for (int i = 0; i < 150; ++i)
        panel.showInfo(QStringLiteral("old %1").arg(i));
    clock.advance(6s);  // all dismissed by the panel
    ASSERT_TRUE(panel.messages().empty());
    // Dismissing messages does not shrink the set: the panel is empty, yet the 150 ids are still
    // remembered, because the limit of 200 has not been passed.
    EXPECT_EQ(fixture.toaster->seenIds().size(), 150);
    for (int i = 0; i < 60; ++i)
        panel.showInfo(QStringLiteral("new %1").arg(i));
    // The 201st id cut the set back to the 51 shown then; nine more came after.
    EXPECT_EQ(fixture.toaster->seenIds().size(), 60);
    QCoreApplication::processEvents();
    // A dismissal makes the panel notify while 59 messages are still held. Had the cut dropped the
    // ids of current messages, they would now be presented again.
    panel.dismissMessage(panel.messages().front().id());  // one more notification
    QCoreApplication::processEvents();
    // 150 old and 60 new messages make 210. removeDuplicates() returns how many entries it
    // removed, so 0 means that no message was presented twice.
    EXPECT_EQ(fixture.host->shownIds().size(), 210);
    QStringList shown = fixture.host->shownIds();
    EXPECT_EQ(shown.removeDuplicates(), 0);
    panel.disposePanel();
}

TEST(MessageToasterTest, WithoutAMessengerNothingIsPresentedThenOrLater)
{
    ManualClock clock;
    ScopedClock installed(clock);
    MessagesPanel panel;
    ToasterFixture fixture(panel);
    rootScaffoldMessengerKey().mount(nullptr);
    panel.showInfo("lost");
    QCoreApplication::processEvents();
    // The host is back before the second message. Only "seen" appears, so a message that found no
    // host is not kept for later.
    rootScaffoldMessengerKey().mount(fixture.host);
    panel.showInfo("seen");
    QCoreApplication::processEvents();
    ASSERT_EQ(fixture.host->shownIds().size(), 1);
    EXPECT_EQ(fixture.host->currentSnackBar()->titleLabel()->text(), "seen");
    panel.disposePanel();
}

TEST(MessageToasterTest, AHiddenToasterPresentsNothing)
{
    ManualClock clock;
    ScopedClock installed(clock);
    MessagesPanel panel;
    ToasterFixture fixture(panel);
    // The host stays mounted and the panel is still listened to, so the hidden toaster is the only
    // thing that can hold the message back.
    fixture.toaster->hide();
    panel.showInfo("while hidden");
    QCoreApplication::processEvents();
    EXPECT_TRUE(fixture.host->shownIds().isEmpty());
    panel.disposePanel();
}

TEST(MessageToasterTest, ANewPanelIsListenedToAndTheOldOneNoLonger)
{
    ManualClock clock;
    ScopedClock installed(clock);
    MessagesPanel first;
    MessagesPanel second;
    second.showInfo("already there");
    ToasterFixture fixture(first);
    // What the new panel already holds is treated like messages held at the start: "already there"
    // is not presented, and of the two posted afterwards only the one from the new panel is.
    fixture.toaster->setPanel(&second);
    first.showInfo("from the old panel");
    second.showInfo("from the new panel");
    QCoreApplication::processEvents();
    ASSERT_EQ(fixture.host->shownIds().size(), 1);
    EXPECT_EQ(fixture.host->currentSnackBar()->titleLabel()->text(), "from the new panel");
    first.disposePanel();
    second.disposePanel();
}

TEST(SnackBarTest, DescriptionLineOnlyWhenThereIsOne)
{
    QWidget window;
    const UserMessage bare(MessageType::success, "Saved: school.ktt", std::nullopt, 5s);
    SnackBar titleOnly(bare, &window);
    EXPECT_EQ(titleOnly.descriptionLabel(), nullptr);
    const UserMessage empty(MessageType::info, "Title", QString(), 5s);
    EXPECT_EQ(SnackBar(empty, &window).descriptionLabel(), nullptr);
    const UserMessage full(MessageType::error, "Error saving document", "Disk full", 10s);
    SnackBar both(full, &window);
    ASSERT_NE(both.descriptionLabel(), nullptr);
    EXPECT_EQ(both.descriptionLabel()->text(), "Disk full");
    // No theme is attached to this window, and the colour expected is the one the table in the
    // next test lists for errors in the light theme.
    EXPECT_EQ(both.typeIcon()->colour(), QColor(0xD5402B));
}

TEST(SnackBarTest, TypeColoursFollowTheTheme)
{
    QWidget light;
    AppTheme::attach(&light, AppTheme::light());
    QWidget dark;
    AppTheme::attach(&dark, AppTheme::dark());
    // Each type with its colour in the light theme and then in the dark one. QColor ignores the
    // alpha byte of a QRgb, so these six-digit values give opaque colours.
    const std::tuple<MessageType, QRgb, QRgb> cases[] = {
        {MessageType::success, 0x1E8A5A, 0x49A97D},
        {MessageType::info, 0x2D72C9, 0x5B92E5},
        {MessageType::warning, 0xC77A12, 0xD9A14A},
        {MessageType::error, 0xD5402B, 0xE5705E},
    };
    for (const auto& [type, onLight, onDark] : cases) {
        EXPECT_EQ(SnackBar::colourFor(type, &light), QColor(onLight));
        EXPECT_EQ(SnackBar::colourFor(type, &dark), QColor(onDark));
    }
}

TEST(SnackBarHostTest, BarLeavesAfterItsTimeOrByItsCloseButton)
{
    ManualClock clock;
    ScopedClock installed(clock);
    QWidget window;
    window.resize(800, 600);
    SnackBarHost host(&window);
    host.showSnackBar(UserMessage(MessageType::warning, "Careful", std::nullopt, 8s));
    // One second short of the bar's 8 s it must still be there, and the next second removes it, so
    // the limit is checked from both sides.
    clock.advance(7s);
    EXPECT_NE(host.currentSnackBar(), nullptr);
    clock.advance(1s);
    EXPECT_EQ(host.currentSnackBar(), nullptr);

    host.showSnackBar(UserMessage(MessageType::info, "Hello", std::nullopt, 5s));
    host.currentSnackBar()->closeButton()->click();
    // The clock has not moved since this bar was shown, so the click alone took it away.
    EXPECT_EQ(host.currentSnackBar(), nullptr);
}

TEST(SnackBarHostTest, ToastScreenshot)
{
    ManualClock clock;
    ScopedClock installed(clock);
    for (bool dark : {false, true}) {
        QWidget window;
        AppTheme::attach(&window, dark ? AppTheme::dark() : AppTheme::light());
        // Makes the bare widget paint the theme's background, so the picture has a proper ground
        // behind the bar.
        window.setAutoFillBackground(true);
        window.resize(800, 300);
        SnackBarHost host(&window);
        window.show();
        host.showSnackBar(
            UserMessage(MessageType::error, "Error saving document", "The folder is read-only: /srv/school.ktt", 10s));
        EXPECT_TRUE(test::saveScreenshot(window, dark ? "toast_dark" : "toast_light", window.size()));
        // An empty list of faults is expected from both checks. Comparing whole lists makes a
        // failure print the widgets concerned instead of only a count.
        EXPECT_EQ(test::clippedWidgets(window), test::WidgetFaults());
        EXPECT_EQ(test::textsAgainstTheContrastRule(window), test::WidgetFaults());
    }
}
