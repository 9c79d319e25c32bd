/*
 * Checks what the crash report service sends, how often and in which form, against a local HTTPS
 * server that records the requests. A test reports errors, received() waits for the expected posts
 * and returns their texts, and the test compares them. Sending runs in the background, so log
 * lines are awaited with a running event loop. The last tests let errors escape from detached
 * tasks, once with the service installed as handler and once without.
 */
#include "kt01/services/error/crash_report_service.h"

#include <QDir>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/online/support/test_endpoint.h"
#include "kt01/utils/detached_task.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using test::TestHttpsServer;
using test::TestReply;

class CrashReportTest : public ::testing::Test {
protected:
    CrashReportTest()
    {
        server.route("POST", "/v1/exceptions", TestReply::json(201, "{}"));
        // The provider reads the member when it is called, so a test can change the token between
        // reports.
        service.setTokenProvider([this] { return token; });
        service.setVersion(QStringLiteral("1.4.2+57"));
    }

    // The report texts the server received once the expected posts arrived. Every post the
    // service sends is counted as it leaves, so when the count is then the number expected no
    // other post can still be on its way.
    QStringList received(int expected)
    {
        server.waitForRequests(expected, 10'000);
        EXPECT_EQ(service.sentCount(), expected);
        QStringList texts;
        // The server keeps all requests since the test began, so a second call also returns the
        // earlier texts. The header is compared with the present token, so a test must not change
        // it between a report and this check.
        for (const test::RecordedRequest& request : server.requests()) {
            EXPECT_EQ(request.header("Authorization"), "Bearer " + token.value_or(QString()).toUtf8());
            texts.append(fromUtf8(test::jsonOf(request.body).at("exceptionText").get<std::string>()));
        }
        return texts;
    }

    // Declared before the service, which is built from its endpoint; it is also destroyed after
    // the service.
    TestHttpsServer server;
    CrashReportService service{test::testEndpoint(server)};
    std::optional<QString> token = QStringLiteral("access-token");
};

TEST_F(CrashReportTest, TheReportText)
{
    test::ConsoleCapture console;
    service.report(QStringLiteral("StateError: bad"), QStringLiteral("#0 a\n#1 b"), QStringLiteral("Ctx.hook"));
    const QStringList texts = received(1);
    // Stops here on an empty list, which front() must not be called on.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.front(),
        QStringLiteral("appVersion: 1.4.2+57\nplatform: linux ") + QSysInfo::prettyProductName()
            + QStringLiteral("\nlocale: ") + QLocale::system().name()
            + QStringLiteral("\ncontext: Ctx.hook\nerror: StateError: bad\nstack:\n#0 a\n#1 b"));
    // The line is logged once the answer is back, which can be after the server has recorded the
    // request, so it needs its own wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return console.contains(QStringLiteral("[CrashReport] sent (201)")); }, 5000));
}

TEST_F(CrashReportTest, EachErrorOncePerPlace)
{
    // The first two stacks differ only in their fourth line and count as one place; the third
    // differs in its first line and counts as another. Four reports therefore give two posts.
    const QString here = QStringLiteral("#0 f\n#1 g\n#2 h\n#3 first caller");
    const QString sameTop = QStringLiteral("#0 f\n#1 g\n#2 h\n#3 another caller");
    const QString elsewhere = QStringLiteral("#0 x\n#1 g\n#2 h");
    service.report(QStringLiteral("E"), here, QStringLiteral("c"));
    service.report(QStringLiteral("E"), here, QStringLiteral("c"));
    service.report(QStringLiteral("E"), sameTop, QStringLiteral("c"));
    service.report(QStringLiteral("E"), elsewhere, QStringLiteral("c"));
    EXPECT_EQ(received(2).size(), 2);
    EXPECT_EQ(service.sentCount(), 2);
}

TEST_F(CrashReportTest, TenPerRun)
{
    // The texts differ so that the limit of ten is what drops the eleventh, not the rule against
    // repeats.
    for (int i = 1; i <= 11; ++i)
        service.report(QStringLiteral("error %1").arg(i), QString(), QStringLiteral("c"));
    const QStringList texts = received(10);
    EXPECT_EQ(texts.size(), 10);
    EXPECT_EQ(service.sentCount(), 10);
    EXPECT_TRUE(texts.filter(QStringLiteral("error: error 11")).isEmpty());
}

TEST_F(CrashReportTest, NobodySignedInIsNotCounted)
{
    // A missing token and an empty one both mean that nobody is signed in.
    for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>(QString())}) {
        token = none;
        service.report(QStringLiteral("E"), QString(), QStringLiteral("c"));
    }
    EXPECT_EQ(service.sentCount(), 0);

    // Signed in, the next report goes out; by the time it arrived an earlier post would have too,
    // and each one that arrived carries the token.
    token = QStringLiteral("t");
    // The same error was reported twice before without a token. That it goes out now shows that
    // unsent reports are not remembered as duplicates.
    service.report(QStringLiteral("E"), QString(), QStringLiteral("c"));
    EXPECT_EQ(received(1).size(), 1);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(CrashReportTest, LongReportsAreCutAndSecretsScrubbed)
{
    const QString jwt = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJleHAiOjF9.c2ln");
    const QString error = QStringLiteral("failed with Authorization: Bearer abc.DEF-123= and ") + jwt
        + QStringLiteral(" in ") + QDir::homePath() + QStringLiteral("/school.ktt");
    // The stack alone exceeds the limit of 10,000 characters. The error stands before it in the
    // report, so its scrubbed text survives the cut.
    service.report(error, QString(12'000, u'x'), QStringLiteral("c"));
    const QStringList texts = received(1);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.front().size(), 10'000);
    // The word Bearer is replaced together with its token, and the home directory is shortened to
    // ~.
    EXPECT_TRUE(texts.front().contains(
        QStringLiteral("error: failed with Authorization: [token] and [token] in ~/school.ktt\nstack:\nxxx")));
    EXPECT_FALSE(texts.front().contains(QStringLiteral("abc.DEF")));
}

TEST_F(CrashReportTest, AnUnreachableServiceIsLoggedOnly)
{
    CrashReportService offline(ServiceEndpoint{QString(), test::testPinning()});
    offline.setTokenProvider([] { return QStringLiteral("t"); });
    test::ConsoleCapture console;
    offline.report(QStringLiteral("E"), QString(), QStringLiteral("c"));
    // Status 0 stands for no HTTP answer. The report still counts as sent, because counting
    // happens as it leaves.
    EXPECT_TRUE(QTest::qWaitFor([&] { return console.contains(QStringLiteral("[CrashReport] sent (0)")); }, 5000));
    EXPECT_EQ(offline.sentCount(), 1);
}

TEST_F(CrashReportTest, ErrorsEscapingDetachedTasksAreReported)
{
    service.install();
    const auto failing = []() -> QCoro::Task<> {
        // The pause suspends the task, so the error is thrown from the event loop after
        // runDetached has returned and no caller could catch it.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw StateError(QStringLiteral("lost in the background"));
    };
    runDetached(failing(), QStringLiteral("a background step"));
    const QStringList texts = received(1);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.front().contains(QStringLiteral("context: ") + QLatin1String(kDetachedTaskContext)));
    // The description given to runDetached takes the place of the stack.
    EXPECT_TRUE(texts.front().contains(QStringLiteral("error: lost in the background\nstack:\na background step")));

    // The host's event-loop guard reports through the same handler.
    reportUncaughtError(std::make_exception_ptr(std::runtime_error("in an event handler")), QStringLiteral("QWidget"),
        QString::fromLatin1(CrashReportService::kEventLoopContext));
    // Two in total: the detached task's report and this one.
    EXPECT_EQ(received(2).size(), 2);
}

TEST(UncaughtErrorTest, WithoutAHandlerTheErrorIsLogged)
{
    test::ConsoleCapture console;
    // The lambda object is gone before the coroutine resumes. That works because it captures
    // nothing; a captured value would be read after its end.
    runDetached(
        []() -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw std::runtime_error("nobody listens");
        }(),
        QStringLiteral("somewhere"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return console.contains(QStringLiteral("[Uncaught] QCoro::Task.detached: nobody listens")); }, 5000));
}

}  // namespace
}  // namespace kt
