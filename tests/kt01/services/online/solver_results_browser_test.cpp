/*
 * Runs SolverResultsBrowser against a local HTTPS server to check the requests it sends and how
 * replies become a page of results or a download. Each test sets a route, waits for the coroutine
 * and then looks at the recorded request or the returned value. Failures come back in the error
 * field as text for the user, not as exceptions. The reply tests at the end need no server: they
 * call the static functions directly or use an empty endpoint.
 */
#include "kt01/services/online/solver_results_browser.h"

#include <gtest/gtest.h>

#include "kt01/services/online/support/test_endpoint.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using test::TestHttpsServer;
using test::TestReply;
using test::waitForTask;

class SolverResultsBrowserTest : public ::testing::Test {
protected:
    // Must stay declared before browser, whose initializer builds its endpoint from this server;
    // members are initialized in declaration order.
    TestHttpsServer server;
    SolverResultsBrowser browser{test::testEndpoint(server), QStringLiteral("secret-token")};
};

TEST_F(SolverResultsBrowserTest, TheListAsksForTheDatesWithTheBearerToken)
{
    // The route names the path alone, while the recorded target also holds the query. Of the three
    // items, the bare 7 is dropped because it is not an object; r2 stays in spite of its
    // unreadable date.
    server.route("GET", "/v1/admin/solver/results/list",
        TestReply::json(200,
            R"({"items":[{"id":"r1","receivedAt":"2025-03-07T10:00:00Z","schoolName":"North","schoolId":"n1"},)"
            R"({"id":"r2","receivedAt":"x"},7]})"));
    // Starts capturing before the request, so that anything logged on the way is searched for the
    // token below.
    test::ConsoleCapture console;
    const SolverResultsPage page = waitForTask(browser.list(QDate(2025, 3, 1), QDate(2025, 3, 8)));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/v1/admin/solver/results/list?from=2025-03-01&to=2025-03-08");
    EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer secret-token");
    EXPECT_FALSE(page.error.has_value());
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.items[0].id, QStringLiteral("r1"));
    EXPECT_EQ(page.items[0].schoolName, QStringLiteral("North"));
    EXPECT_EQ(page.items[0].schoolId, QStringLiteral("n1"));
    // A missing school name becomes an empty string, but a missing school id stays unset, so the
    // two need different checks.
    EXPECT_TRUE(page.items[1].schoolName.isEmpty());
    EXPECT_FALSE(page.items[1].schoolId.has_value());
    for (const QString& line : console.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("secret-token"))) << line.toStdString();
}

// One failed list reply and the exact text expected in the page's error.
struct ListFailure {
    const char* name;
    TestReply reply;
    const char* error;
};

TEST_F(SolverResultsBrowserTest, ListFailuresBecomeTheBannerText)
{
    // The server's own message is used when the JSON body has one; otherwise a general text with
    // the status code takes its place, also when the body is not JSON.
    const ListFailure cases[] = {
        {"403 with message", TestReply::json(403, R"({"message":"Admins only"})"), "Admins only"},
        {"403 without message", TestReply::json(403, R"({})"), "Error fetching results (403)"},
        {"500 in plain text", TestReply::text(500, "oops"), "Error fetching results (500)"},
    };
    for (const ListFailure& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the same route again must replace the previous reply, or later cases would see
        // the first one.
        server.route("GET", "/v1/admin/solver/results/list", c.reply);
        const SolverResultsPage page = waitForTask(browser.list(QDate(2025, 1, 1), QDate(2025, 1, 2)));
        EXPECT_EQ(page.error, QString::fromUtf8(c.error));
        EXPECT_TRUE(page.items.empty());
    }
    // Valid JSON with status 200 still fails when the top level is an array, and it is reported
    // with the network error prefix.
    server.route("GET", "/v1/admin/solver/results/list", TestReply::json(200, "[1,2]"));
    const SolverResultsPage notObject = waitForTask(browser.list(QDate(2025, 1, 1), QDate(2025, 1, 2)));
    ASSERT_TRUE(notObject.error.has_value());
    EXPECT_TRUE(notObject.error->startsWith(QStringLiteral("Network error: "))) << notObject.error->toStdString();
}

TEST_F(SolverResultsBrowserTest, AnUntrustedServerIsANetworkError)
{
    TestHttpsServer other(TestHttpsServer::Chain::OtherCa);
    // The route would give a valid empty list, so the error can only come from the connection
    // being refused, not from the reply.
    other.route("GET", "/v1/admin/solver/results/list", TestReply::json(200, R"({"items":[]})"));
    const SolverResultsBrowser untrusted(test::testEndpoint(other), QStringLiteral("t"));
    const SolverResultsPage page = waitForTask(untrusted.list(QDate(2025, 1, 1), QDate(2025, 1, 2)));
    ASSERT_TRUE(page.error.has_value());
    EXPECT_TRUE(page.error->startsWith(QStringLiteral("Network error: ")));
}

TEST_F(SolverResultsBrowserTest, TheResultIdIsOnePercentEncodedSegment)
{
    // The slashes become %2F and the question mark %3F, while the dots stay. Unencoded, the id
    // would split into several path segments and a query, and reach another address.
    server.route("GET", "/v1/admin/solver/results/a%2F..%2Fb%3Fc",
        TestReply::json(200, R"({"resultJson":{"school":{"name":"North"},"schedule":[]}})"));
    const SolverResultDownload result = waitForTask(browser.download(QStringLiteral("a/../b?c")));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/v1/admin/solver/results/a%2F..%2Fb%3Fc");
    EXPECT_FALSE(result.error.has_value());
    // Only the inner school object is handed on; the schedule beside it is left out.
    EXPECT_EQ(result.content, Json::parse(R"({"name":"North"})"));
}

// A null content or error means that the field must be unset in the result, so each case checks
// both fields.
struct ResultCase {
    const char* name;
    int status;
    const char* body;
    const char* content;
    const char* error;
};

TEST(SolverResultsBrowserReply, ResultRepliesGiveTheSchoolOrTheError)
{
    // The payload's school is returned if it is an object; otherwise the whole payload is, so a
    // school of 3 gives back the object around it. A null payload counts as missing, whereas a
    // text payload gets its own message.
    const ResultCase cases[] = {
        {"school inside", 200, R"({"resultJson":{"school":{"n":1}}})", R"({"n":1})", nullptr},
        {"payload is the school", 200, R"({"resultJson":{"n":2}})", R"({"n":2})", nullptr},
        {"school not an object", 200, R"({"resultJson":{"school":3}})", R"({"school":3})", nullptr},
        {"no resultJson", 200, R"({})", nullptr, "No result data found for this file."},
        {"null resultJson", 200, R"({"resultJson":null})", nullptr, "No result data found for this file."},
        {"text payload", 200, R"({"resultJson":"abc"})", nullptr, "Unexpected result format."},
        {"403 message", 403, R"({"message":"No"})", nullptr, "No"},
        {"404 bare", 404, R"({})", nullptr, "Error loading file (404)"},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SolverResultDownload result = SolverResultsBrowser::resultFromReply(c.status, Json::parse(c.body));
        if (c.content)
            EXPECT_EQ(result.content, Json::parse(c.content));
        else
            EXPECT_FALSE(result.content.has_value());
        if (c.error)
            EXPECT_EQ(result.error, QString::fromUtf8(c.error));
        else
            EXPECT_FALSE(result.error.has_value());
    }
}

TEST(SolverResultsBrowserReply, NoServiceConfiguredIsANetworkError)
{
    // A default endpoint has no address to call. The task must still finish normally and carry the
    // failure in the page.
    const SolverResultsBrowser browser(ServiceEndpoint{}, QStringLiteral("t"));
    const SolverResultsPage page = waitForTask(browser.list(QDate(2025, 1, 1), QDate(2025, 1, 2)));
    ASSERT_TRUE(page.error.has_value());
    EXPECT_TRUE(page.error->startsWith(QStringLiteral("Network error: ")));
    // Month and day are padded to two digits, as the from and to parameters of the list request
    // need.
    EXPECT_EQ(SolverResultsBrowser::apiDate(QDate(2025, 3, 7)), QStringLiteral("2025-03-07"));
}

}  // namespace
}  // namespace kt
