/*
 * Exercises both ends of a FileOpenChannel in one process, with host() and library() each able to
 * send calls and to install a handler. A call is only queued by invokeMethod, so the tests install
 * handlers, send, and then let the event loop run through waitFor or test::runPostedEvents before
 * they look at what arrived. waitFor suits something that must happen, while runPostedEvents comes
 * before checks that something did not. Handlers and answer callbacks write into locals captured
 * by reference, and those locals are what the expectations read.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QPoint>
#include <QTest>

#include "channel/file_open_channel.h"
#include "support/posted_events.h"

namespace kt {
namespace {

// Waits for the channel's queued deliveries.
bool waitFor(const std::function<bool()>& condition)
{
    // Spins the event loop while it polls the condition, and returns false if it still does not
    // hold after 2000 ms, which the callers turn into a failure with ASSERT_TRUE.
    return QTest::qWaitFor(condition, 2000);
}

TEST(FileOpenChannel, CarriesItsNameAndDeliversCallsFromTheEventLoopInOrder)
{
    FileOpenChannel channel;
    EXPECT_EQ(channel.name(), QStringLiteral("com.kestrune.timetable/file_open"));
    QStringList received;
    channel.library().setMethodCallHandler([&](const MethodCall& call, FileOpenChannel::ReplyCallback reply) {
        // Joins method and arguments into one string, so that a single comparison covers content
        // and order: openFiles with /a.ktt is recorded as "openFiles=/a.ktt".
        received.append(call.method + u'=' + call.arguments.toStringList().join(u','));
        reply(MethodResult::success());
    });
    ASSERT_TRUE(channel.host().invokeMethod(QStringLiteral("openFiles"), QStringList{QStringLiteral("/a.ktt")}));
    ASSERT_TRUE(channel.host().invokeMethod(QStringLiteral("openFiles"), QStringList{QStringLiteral("/b.ktt")}));
    // No event loop has run since the two sends, so anything received by now would have come from
    // a direct call.
    EXPECT_TRUE(received.isEmpty()) << "delivered inside invokeMethod";
    ASSERT_TRUE(waitFor([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (QStringList{QStringLiteral("openFiles=/a.ktt"), QStringLiteral("openFiles=/b.ktt")}));
}

TEST(FileOpenChannel, HoldsCallsUntilTheOtherSideInstallsItsHandler)
{
    FileOpenChannel channel;
    std::optional<MethodResult> answer;
    channel.library().invokeMethod(QStringLiteral("getPendingFiles"), {}, [&](const MethodResult& r) { answer = r; });
    channel.library().invokeMethod(QStringLiteral("second"));
    // Gives the two calls a chance to run while the host has no handler; the first must stay
    // unanswered rather than be answered with a failure.
    test::runPostedEvents();
    EXPECT_FALSE(answer.has_value());

    QStringList order;
    channel.host().setMethodCallHandler([&](const MethodCall& call, FileOpenChannel::ReplyCallback reply) {
        order.append(call.method);
        reply(MethodResult::success(QStringList{QStringLiteral("/x.ktt")}));
    });
    // Waits for both, since the answer to the first call says nothing about whether the second has
    // been delivered yet.
    ASSERT_TRUE(waitFor([&] { return answer.has_value() && order.size() == 2; }));
    EXPECT_EQ(order, (QStringList{QStringLiteral("getPendingFiles"), QStringLiteral("second")}));
    EXPECT_TRUE(answer->isSuccess());
    EXPECT_EQ(answer->value().toStringList(), QStringList{QStringLiteral("/x.ktt")});
}

TEST(FileOpenChannel, AnswersReachTheCallerOnceAndMayComeLater)
{
    FileOpenChannel channel;
    FileOpenChannel::ReplyCallback later;
    // Keeps the reply callback instead of calling it, so the answer is given after the handler has
    // returned.
    channel.host().setMethodCallHandler(
        [&](const MethodCall&, FileOpenChannel::ReplyCallback reply) { later = std::move(reply); });
    int answers = 0;
    std::optional<MethodResult> answer;
    channel.library().invokeMethod(QStringLiteral("openFileDialog"), {}, [&](const MethodResult& r) {
        ++answers;
        answer = r;
    });
    ASSERT_TRUE(waitFor([&] { return static_cast<bool>(later); }));
    later(MethodResult::error(QStringLiteral("INVALID_ARG"), QStringLiteral("path required")));
    // The second use of the same reply must have no effect: the caller still sees the error, not
    // "ignored".
    later(MethodResult::success(QStringLiteral("ignored")));
    ASSERT_TRUE(waitFor([&] { return answers > 0; }));
    // The wait above ends at the first answer, so the loop runs once more to let a duplicate show
    // up in the count.
    test::runPostedEvents();
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(answer->isError());
    EXPECT_EQ(answer->errorCode(), QStringLiteral("INVALID_ARG"));
    EXPECT_EQ(answer->errorMessage(), QStringLiteral("path required"));
    EXPECT_TRUE(answer->errorDetails().isNull());
}

TEST(FileOpenChannel, CarriesOnlyChannelValues)
{
    // Pairs a value with whether the channel may carry it. An empty QVariant counts as a value,
    // also inside a map, and the last case shows that a list is refused for an element it
    // contains.
    const std::vector<std::pair<QVariant, bool>> cases{
        {QVariant(), true},
        {QStringLiteral("text"), true},
        {QStringList{QStringLiteral("a"), QStringLiteral("b")}, true},
        {QVariantMap{{QStringLiteral("path"), QStringLiteral("/a.ktt")}, {QStringLiteral("bookmark"), QVariant()}},
            true},
        {QVariantList{1, 2.5, true}, true},
        {QVariant::fromValue(static_cast<QObject*>(nullptr)), false},
        {QVariantList{QVariant::fromValue(QPoint(1, 2))}, false},
    };
    for (const auto& [value, carried] : cases)
        EXPECT_EQ(isChannelValue(value), carried) << value.typeName();

    FileOpenChannel channel;
    bool called = false;
    // The handler is installed so that a call queued despite the refusal would be noticed; without
    // one it would merely be held.
    channel.library().setMethodCallHandler([&](const MethodCall&, FileOpenChannel::ReplyCallback) { called = true; });
    EXPECT_FALSE(channel.host().invokeMethod(QStringLiteral("openFiles"), QVariant::fromValue(QPoint(1, 2))));
    test::runPostedEvents();
    EXPECT_FALSE(called);
}

TEST(FileOpenChannel, AResultThatIsNoChannelValueBecomesAnError)
{
    FileOpenChannel channel;
    channel.host().setMethodCallHandler([](const MethodCall&, FileOpenChannel::ReplyCallback reply) {
        // The handler reports success, but with a QPoint as its value, so the caller gets an
        // INVALID_RESULT error in place of the answer.
        reply(MethodResult::success(QVariant::fromValue(QPoint(1, 2))));
    });
    std::optional<MethodResult> answer;
    channel.library().invokeMethod(QStringLiteral("x"), {}, [&](const MethodResult& r) { answer = r; });
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->isError());
    EXPECT_EQ(answer->errorCode(), QStringLiteral("INVALID_RESULT"));
}

TEST(FileOpenChannel, NothingQueuedRunsAfterTheChannelIsGone)
{
    bool called = false;
    {
        // The inner scope destroys the channel while its call is still queued; the flag lives
        // outside, so it can be checked after the events have run.
        FileOpenChannel channel;
        channel.library().setMethodCallHandler(
            [&](const MethodCall&, FileOpenChannel::ReplyCallback) { called = true; });
        channel.host().invokeMethod(QStringLiteral("openFiles"), QStringList{QStringLiteral("/a.ktt")});
    }
    test::runPostedEvents();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace kt
