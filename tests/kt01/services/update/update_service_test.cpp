/*
 * Runs the update service against a local HTTPS server that plays the appcast feed, with 1.4.2+57
 * as the installed version. Each test sets the feed's body or status, waits for a check to finish,
 * then looks at the outcome, at the notices gathered by the handler and at the console lines. A
 * last test covers the feed parser and version ordering directly, without a server.
 */
#include "kt01/services/update/update_service.h"

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/online/support/test_endpoint.h"
#include "kt01/services/update/appcast.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using test::TestHttpsServer;
using test::TestReply;
using test::waitForTask;

QByteArray feed(const QByteArray& items)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:app="https://kestrune.example/appcast"><channel><title>Kestrune Timetable</title>)"
        + items + "</channel></rss>";
}

// Puts version and build in child elements; the parser test at the end covers the other form,
// attributes on the enclosure. The arguments are inserted without XML escaping, so they must not
// contain markup characters.
QByteArray item(const QByteArray& version, const QByteArray& build, const QByteArray& notes)
{
    return "<item><title>Version " + version + "</title><app:shortVersionString>" + version
        + "</app:shortVersionString><app:version>" + build + "</app:version><app:releaseNotesLink>" + notes
        + "</app:releaseNotesLink><enclosure url=\"https://downloads.example/k.tar.gz\" length=\"1\"/></item>";
}

class UpdateServiceTest : public ::testing::Test {
protected:
    UpdateServiceTest()
    {
        service.setNoticeHandler([this](const UpdateNotice& notice) { notices.push_back(notice); });
    }

    // Tests call this again for the same path and rely on the newest reply being the one served.
    void serve(const QByteArray& body) { server.route("GET", "/appcast-linux.xml", TestReply::text(200, body)); }

    // Must stay above service, whose initializer calls server.origin(): members are initialized in
    // the order of their declaration.
    TestHttpsServer server;
    UpdateService service{server.origin() + QStringLiteral("/appcast-linux.xml"), QStringLiteral("1.4.2+57"),
        test::TestPki::instance().clientTrustingTestCa()};
    std::vector<UpdateNotice> notices;
};

TEST_F(UpdateServiceTest, ANewerVersionRaisesANotice)
{
    // The newest entry stands in the middle, so taking the first or the last item would fail.
    // 1.4.3 is also newer than 1.4.2 but must lose to 1.5.0.
    serve(feed(item("1.4.1", "50", "https://notes.example/1.4.1") + item("1.5.0", "60", "https://notes.example/1.5.0")
        + item("1.4.3", "58", "https://notes.example/1.4.3")));
    const UpdateCheck result = waitForTask(service.checkNow());
    EXPECT_EQ(result.outcome, UpdateCheck::Outcome::UpdateAvailable);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front().version, QStringLiteral("1.5.0"));
    EXPECT_EQ(notices.front().build, QStringLiteral("60"));
    EXPECT_EQ(notices.front().notesUrl, QUrl(QStringLiteral("https://notes.example/1.5.0")));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front().header("X-Client-Platform"), "linux");
    EXPECT_FALSE(server.requests().front().hasHeader("Authorization"));

    // The same version is told once per run.
    waitForTask(service.checkNow());
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(UpdateServiceTest, TheSameOrAnOlderVersionIsSilence)
{
    // The cases are the installed version itself, 1.4 with build 99, 1.3.9 with build 80, and a
    // feed without items. A higher build does not help a lower version: 1.4 counts as 1.4.0, which
    // is below 1.4.2. A feed without items is up to date, not a failure.
    for (const QByteArray& items : {item("1.4.2", "57", "https://n.example/"), item("1.4", "99", "https://n.example/"),
             item("1.3.9", "80", "https://n.example/"), QByteArray()}) {
        serve(feed(items));
        test::ConsoleCapture console;
        const UpdateCheck result = waitForTask(service.checkNow());
        EXPECT_EQ(result.outcome, UpdateCheck::Outcome::UpToDate);
        EXPECT_TRUE(console.lines().isEmpty());
    }
    EXPECT_TRUE(notices.empty());
}

// Only the link is lost; the notice is still raised. Version 2.0 wins although its build 1 is
// below the installed 57, since builds matter only between equal versions.
TEST_F(UpdateServiceTest, ANotesLinkThatIsNotHttpsIsDropped)
{
    serve(feed(item("2.0", "1", "http://notes.example/2.0")));
    waitForTask(service.checkNow());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_FALSE(notices.front().notesUrl.has_value());
}

TEST_F(UpdateServiceTest, BadFeedsAreLoggedOnly)
{
    // Each reason is a fragment of the expected error, so a feed refused for the wrong cause fails
    // the test. Cutting 10 bytes leaves the malformed feed ending in "</chan". The DTD case would
    // announce 2.0 if its entity were expanded. The oversized body is 2 MiB of spaces and must be
    // refused for its size, not its syntax. The HTML page is well-formed XML, so only its root
    // element gives it away.
    const struct {
        const char* name;
        TestReply reply;
        const char* reason;
    } cases[] = {
        {"malformed", TestReply::text(200, feed(item("2.0", "1", "https://n.example/")).chopped(10)),
            "not well-formed"},
        {"DTD",
            TestReply::text(200,
                R"(<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY v "2.0">]><rss><channel><item><app:shortVersionString>&v;</app:shortVersionString></item></channel></rss>)"),
            "DTD"},
        {"oversized", TestReply::text(200, QByteArray(2 * 1024 * 1024, ' ')), "larger than"},
        {"an HTML page",
            TestReply::text(200,
                "<html><head><title>Sign in</title></head><body><p>Please sign in</p>"
                "</body></html>"),
            "not an appcast: its root is <html>"},
        {"empty", TestReply::text(200, ""), "not well-formed"},
        {"missing", TestReply::text(404, "no"), "status 404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", "/appcast-linux.xml", c.reply);
        // A new capture for each case, so that the count of one line below covers this check
        // alone.
        test::ConsoleCapture console;
        const UpdateCheck result = waitForTask(service.checkNow());
        EXPECT_EQ(result.outcome, UpdateCheck::Outcome::Failed);
        EXPECT_TRUE(result.error.contains(QLatin1String(c.reason))) << result.error.toStdString();
        ASSERT_EQ(console.lines().size(), 1);
        EXPECT_TRUE(console.lines().front().startsWith(QStringLiteral("[UpdateService] Manual update check failed: ")));
    }
    EXPECT_TRUE(notices.empty());
}

TEST_F(UpdateServiceTest, InitChecksInTheBackground)
{
    serve(feed(item("3.0", "1", "https://n.example/3")));
    waitForTask(service.init());
    ASSERT_EQ(notices.size(), 1u);

    server.route("GET", "/appcast-linux.xml", TestReply::text(500, "down"));
    // A second service is needed because the fixture's own has already run init. Its failure is
    // logged as a "Desktop" check, where checkNow logs a "Manual" one.
    UpdateService failing(server.origin() + QStringLiteral("/appcast-linux.xml"), QStringLiteral("1.0+1"),
        test::TestPki::instance().clientTrustingTestCa());
    test::ConsoleCapture console;
    waitForTask(failing.init());
    EXPECT_TRUE(console.contains(
        QStringLiteral("[UpdateService] Desktop update check failed: the feed answered with status 500")));

    UpdateService unconfigured(QString(), QStringLiteral("1.0+1"));
    waitForTask(unconfigured.init());
    EXPECT_TRUE(console.contains(QStringLiteral("[UpdateService] no update feed is configured")));
}

TEST(AppcastTest, VersionsAndEnclosureAttributes)
{
    // The prefix is bound to another namespace URI than in feed(), so the parser must not depend
    // on that one URI.
    const std::vector<AppcastItem> items = Appcast::parse(
        R"(<rss xmlns:app="urn:x"><channel><item><enclosure app:shortVersionString="2.1" app:version="7" url="https://d/"/></item></channel></rss>)");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front().version, QStringLiteral("2.1"));
    EXPECT_EQ(items.front().build, QStringLiteral("7"));

    // Dereferences both parse results unchecked, so it may be given only strings that parse.
    const auto newer = [](const char* a, const char* b) {
        return AppVersion::parseClientVersion(QString::fromLatin1(a))
            ->isNewerThan(*AppVersion::parseClientVersion(QString::fromLatin1(b)));
    };
    EXPECT_TRUE(newer("1.10", "1.9"));
    EXPECT_TRUE(newer("1.4.2+58", "1.4.2+57"));
    EXPECT_FALSE(newer("1.4.2+57", "1.4.2+57"));
    EXPECT_FALSE(newer("1.4", "1.4.0"));
    EXPECT_TRUE(newer("1.4.0.1", "1.4"));
    EXPECT_FALSE(AppVersion::parse(QStringLiteral("1.x")).has_value());
    EXPECT_FALSE(AppVersion::parse(QStringLiteral("1.2"), QStringLiteral("b7")).has_value());
}

}  // namespace
}  // namespace kt
