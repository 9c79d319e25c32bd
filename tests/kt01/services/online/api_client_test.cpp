/*
 * Runs the API client against local HTTPS servers and checks both what it sends and how it reports
 * the outcome. A reply from the server keeps its HTTP status, and its body arrives as a JSON
 * object or as text under "raw". A request that fails without a usable reply gives status 0 and a
 * body with an "error" text, so callers get a response in both cases and no exception. Requests
 * are started as tasks and awaited with waitForTask(), after which the server's recorded requests
 * and, in some tests, the captured console lines are examined.
 */
#include "kt01/services/online/api_client.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include "kt01/services/online/client_info.h"
#include "kt01/services/online/support/test_endpoint.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt_version.h"
#include "support/console_capture.h"
#include "support/scoped_env.h"

namespace kt {
namespace {

using test::jsonOf;
using test::ScopedEnv;
using test::TestHttpsServer;
using test::TestReply;
using test::waitForTask;

class ApiClientTest : public ::testing::Test {
protected:
    // ClientInfo holds its version in static state. Without the reset, a version set by one test
    // would appear as a header in later ones that expect none.
    void TearDown() override { ClientInfo::reset(); }

    // The paths a server received before a request sent after them was answered: a request sent
    // earlier would have arrived by then, and the answer comes as soon as it may, however busy
    // the machine is.
    static QList<QByteArray> pathsBeforeAFollowUp(TestHttpsServer& target)
    {
        target.route("GET", "/v1/follow-up", TestReply::json(200, "{}"));
        // The temporary client lives until the end of the full expression, so it still exists
        // while waitForTask() waits. It carries no token, whatever the client under test was
        // given.
        const ApiResponse answer = waitForTask(ApiClient(test::testEndpoint(target)).get(QStringLiteral("/follow-up")));
        EXPECT_EQ(answer.statusCode, 200);
        QList<QByteArray> paths;
        for (const test::RecordedRequest& request : target.requests())
            paths.append(request.path());
        // The follow-up must come last in the record and is then dropped, so an empty result means
        // that nothing else arrived. The helper adds one request to the target's record, which
        // matters to a caller that counts requests afterwards.
        EXPECT_EQ(paths.value(paths.size() - 1), "/v1/follow-up");
        paths.removeLast();
        return paths;
    }

    TestHttpsServer server;
};

// The expected body is written as JSON text and parsed before the comparison, so spacing does not
// matter.
struct BodyCase {
    const char* name;
    TestReply reply;
    int status;
    const char* body;
};

// Only a reply that parses to a JSON object is passed on as it is. Arrays, numbers, strings, null,
// broken JSON and an empty body go unparsed under "raw": the reply 42 becomes {"raw":"42"}. The
// status plays no part in this, so a 401 with an object keeps its object and a 500 with plain text
// is wrapped.
TEST_F(ApiClientTest, ReplyBodiesBecomeObjectsOrRawText)
{
    const BodyCase cases[] = {
        {"object", TestReply::json(200, R"({"a":1,"b":"x"})"), 200, R"({"a":1,"b":"x"})"},
        {"error object with 401", TestReply::json(401, R"({"error":"bad"})"), 401, R"({"error":"bad"})"},
        {"empty array", TestReply::json(200, "[]"), 200, R"({"raw":"[]"})"},
        {"plain text 500", TestReply::text(500, "Internal failure"), 500, R"({"raw":"Internal failure"})"},
        {"empty body", TestReply::text(200, ""), 200, R"({"raw":""})"},
        {"number", TestReply::json(200, "42"), 200, R"({"raw":"42"})"},
        {"string", TestReply::json(200, R"("text")"), 200, R"({"raw":"\"text\""})"},
        {"null", TestReply::json(404, "null"), 404, R"({"raw":"null"})"},
        {"bad request with a code", TestReply::json(400, R"({"message":"Bad","code":"X"})"), 400,
            R"({"message":"Bad","code":"X"})"},
        {"proxy authentication", TestReply::json(407, R"({"error":"who"})"), 407, R"({"error":"who"})"},
        {"teapot", TestReply::text(418, "short and stout"), 418, R"({"raw":"short and stout"})"},
        {"broken JSON", TestReply::json(200, R"({"a":)"), 200, R"({"raw":"{\"a\":"})"},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The path stays the same in each pass, and the new route takes the place of the one
        // before.
        server.route("POST", "/v1/thing", c.reply);
        const ApiResponse response =
            waitForTask(ApiClient(test::testEndpoint(server)).post(QStringLiteral("/thing"), Json::object()));
        EXPECT_EQ(response.statusCode, c.status);
        EXPECT_EQ(response.body, jsonOf(c.body));
    }
}

// The text is well-formed JSON, but 100,000 levels deep, and a reader that recursed without a
// limit could exhaust the stack. It is treated like text that does not parse: the status stays 200
// and the whole reply is kept under "raw".
TEST_F(ApiClientTest, AReplyNestedBeyondTheReadersDepthIsRawText)
{
    const QByteArray deep = QByteArray(100'000, '[') + QByteArray(100'000, ']');
    server.route("GET", "/v1/deep", TestReply::json(200, deep));
    const ApiResponse response = waitForTask(ApiClient(test::testEndpoint(server)).get(QStringLiteral("/deep")));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, (Json{{"raw", deep.toStdString()}}));
    EXPECT_TRUE(response.toString().startsWith(QStringLiteral("ApiResponse(statusCode: 200, body: {\"raw\":\"[[[")));
}

TEST_F(ApiClientTest, SendsTheClientHeadersInOrderWithTheJsonBody)
{
    ClientInfo::init(QStringLiteral("1.4.2"), QStringLiteral("57"));
    server.route("POST", "/v1/auth/login", TestReply::json(200, "{}"));
    Json body = Json::object();
    body["email"] = "a@b.c";
    body["password"] = "pässword";
    waitForTask(ApiClient(test::testEndpoint(server), QStringLiteral("tok")).post(QStringLiteral("/auth/login"), body));

    ASSERT_EQ(server.requests().size(), 1);
    const test::RecordedRequest& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/auth/login");
    // The HTTP layer adds headers of its own, so the list is narrowed to those the client sets
    // before their order is compared.
    QList<QByteArray> ours;
    for (const QByteArray& name : request.headerNames()) {
        if (name == "content-type" || name == "authorization" || name.startsWith("x-client-"))
            ours.append(name);
    }
    EXPECT_EQ(ours, (QList<QByteArray>{"content-type", "authorization", "x-client-platform", "x-client-version"}));
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok");
    EXPECT_EQ(request.header("X-Client-Platform"), "linux");
    EXPECT_EQ(request.header("X-Client-Version"), "1.4.2+57");
    EXPECT_EQ(jsonOf(request.body), body);
    EXPECT_EQ(jsonOf(request.body).begin().key(), "email");
}

// Called without arguments, init() takes the version and build number of the build itself. The
// prefix check adds to the equality, which would also hold if both sides were empty.
TEST_F(ApiClientTest, TheVersionHeaderIsTheProjectVersionOfTheBuild)
{
    ClientInfo::init();
    server.route("GET", "/v1/auth/profile", TestReply::json(200, "{}"));
    waitForTask(ApiClient(test::testEndpoint(server)).get(QStringLiteral("/auth/profile")));

    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray sent = server.requests().front().header("X-Client-Version");
    EXPECT_EQ(sent,
        ClientInfo::versionText(QStringLiteral(KT_PROJECT_VERSION), QString::fromLatin1(build::kBuildNumber)).toUtf8());
    EXPECT_TRUE(sent.startsWith(KT_PROJECT_VERSION));
    EXPECT_EQ(ClientInfo::buildVersion().toUtf8(), sent);
}

// Without a version the build number is dropped too, so the result is an empty text and not "+57".
TEST(ClientInfoTest, TheBuildNumberFollowsThePlusOnlyWhenThereIsOne)
{
    EXPECT_EQ(ClientInfo::versionText(QStringLiteral("1.4.2"), QStringLiteral("57")), QStringLiteral("1.4.2+57"));
    EXPECT_EQ(ClientInfo::versionText(QStringLiteral("0.1.0"), QString()), QStringLiteral("0.1.0"));
    EXPECT_EQ(ClientInfo::versionText(QString(), QStringLiteral("57")), QString());
}

// ClientInfo is not initialised here, so there is no version to send. One request passes an empty
// token and the other passes none; both must leave out Authorization altogether instead of sending
// "Bearer " with nothing after it. The content type is sent even though a GET has no body.
TEST_F(ApiClientTest, AnEmptyTokenAndNoVersionSendNeitherHeader)
{
    server.route("GET", "/v1/auth/profile", TestReply::json(200, "{}"));
    waitForTask(ApiClient(test::testEndpoint(server), QString()).get(QStringLiteral("/auth/profile")));
    waitForTask(ApiClient(test::testEndpoint(server)).get(QStringLiteral("/auth/profile")));

    ASSERT_EQ(server.requests().size(), 2);
    for (const test::RecordedRequest& request : server.requests()) {
        EXPECT_FALSE(request.hasHeader("Authorization"));
        EXPECT_FALSE(request.hasHeader("X-Client-Version"));
        EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_TRUE(request.body.isEmpty());
    }
}

TEST_F(ApiClientTest, PutSendsItsBody)
{
    server.route("PUT", "/v1/auth/profile", TestReply::json(200, R"({"ok":true})"));
    const ApiResponse response = waitForTask(ApiClient(test::testEndpoint(server), QStringLiteral("t"))
                                                 .put(QStringLiteral("/auth/profile"), Json{{"name", "N"}}));
    EXPECT_EQ(response.statusCode, 200);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front().method, "PUT");
    EXPECT_EQ(jsonOf(server.requests().front().body), (Json{{"name", "N"}}));
}

// Written out as it stands, this token would end the Authorization line after "t" and make
// "X-Admin: yes" a header of its own. The request is refused as a whole, not sent with a shortened
// token.
TEST_F(ApiClientTest, ATokenWithALineBreakCannotAddHeaders)
{
    server.route("GET", "/v1/auth/profile", TestReply::json(200, "{}"));
    test::ConsoleCapture console;
    const ApiResponse response = waitForTask(ApiClient(test::testEndpoint(server), QStringLiteral("t\r\nX-Admin: yes"))
                                                 .get(QStringLiteral("/auth/profile")));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.body, (Json{{"error", "Unexpected error: A request header holds a line break"}}));
    EXPECT_EQ(pathsBeforeAFollowUp(server), QList<QByteArray>());
}

// request() takes the method as text, so an unsupported one shows up at run time. It is reported
// as an error body that names the method, and the follow-up confirms that nothing was sent.
TEST_F(ApiClientTest, AnotherMethodNeverTouchesTheNetwork)
{
    const ApiResponse response =
        waitForTask(ApiClient(test::testEndpoint(server), QStringLiteral("t"))
                        .request(QStringLiteral("PATCH"), QStringLiteral("/x"), Json::object()));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.body, (Json{{"error", "Unsupported HTTP method: PATCH"}}));
    EXPECT_EQ(pathsBeforeAFollowUp(server), QList<QByteArray>());
}

TEST_F(ApiClientTest, AClosedPortGivesTheNetworkError)
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port. Closing the probe leaves a number on which
    // nothing listens, so the connection is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    ServiceEndpoint endpoint{
        QStringLiteral("https://127.0.0.1:%1/v1").arg(port), test::testPinning(), std::chrono::milliseconds(2000)};
    // The capture has to exist before the request starts, because the log line is written while
    // the request runs.
    test::ConsoleCapture console;
    const ApiResponse response = waitForTask(ApiClient(endpoint).get(QStringLiteral("/auth/profile")));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.body, (Json{{"error", "Network error: unable to connect to server."}}));
    EXPECT_EQ(console.lines().filter(QStringLiteral("[ApiClient] SocketException: ")).size(), 1);
}

// A server that takes the connection and then says nothing stopped answering; one that closes it
// at once could not be talked to.
TEST_F(ApiClientTest, ASilentOrClosingServerGivesItsOwnNetworkErrorWithinTheTimeOut)
{
    server.route("GET", "/v1/silent", TestReply::neverAnswer());
    server.route("GET", "/v1/closing", TestReply::closeAtOnce());
    const std::pair<const char*, const char*> cases[] = {
        {"/silent", "Network error: the server stopped answering."},
        {"/closing", "Network error: unable to connect to server."},
    };
    for (const auto& [path, error] : cases) {
        SCOPED_TRACE(path);
        QElapsedTimer clock;
        clock.start();
        // The 700 ms are the idle time-out, which ends the silent case. The limit of 5000 ms below
        // leaves room for a slow machine and still fails if the client waits far beyond its
        // time-out.
        const ApiResponse response = waitForTask(
            ApiClient(test::testEndpoint(server, std::chrono::milliseconds(700))).get(QString::fromLatin1(path)));
        EXPECT_EQ(response.statusCode, 0);
        EXPECT_EQ(response.body, (Json{{"error", error}}));
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

TEST_F(ApiClientTest, ATricklingServerEndsAtTheTotalDeadline)
{
    // A byte now and then keeps the idle time-out from ever firing; the deadline still does.
    server.route("GET", "/v1/slow", TestReply::trickle(std::chrono::milliseconds(20)));
    // The first duration is the idle time-out and the second the total deadline. Bytes come about
    // every 20 ms, far below 5000 ms, so only the 300 ms deadline can end the request.
    const ServiceEndpoint endpoint =
        test::testEndpoint(server, std::chrono::milliseconds(5000), std::chrono::milliseconds(300));
    test::ConsoleCapture console;
    const ApiResponse response = waitForTask(ApiClient(endpoint).get(QStringLiteral("/slow")));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.body, (Json{{"error", "Network error: the server stopped answering."}}));
    // The error body is the same as for a silent server, so the log line is what tells the
    // deadline from the idle time-out.
    EXPECT_TRUE(console.contains(
        QStringLiteral("[ApiClient] SocketException: The request did not end within its deadline of 300 ms")))
        << console.lines().join(u'\n').toStdString();
}

// The server keeps sending headers and never reaches the body, so a limit on the body alone would
// not stop it. The cap of 65536 bytes (64 KiB) ends the request as an HTTP error, not as a network
// error.
TEST_F(ApiClientTest, HeadersWithoutEndAreCutOffAtTheirCap)
{
    server.route("GET", "/v1/headers", TestReply::endlessHeaders());
    test::ConsoleCapture console;
    const ApiResponse response = waitForTask(ApiClient(test::testEndpoint(server)).get(QStringLiteral("/headers")));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.body, (Json{{"error", "HTTP error: The reply's headers are larger than 65536 bytes"}}));
    EXPECT_TRUE(console.contains(QStringLiteral("[ApiClient] HttpException: ")));
}

TEST_F(ApiClientTest, AChainToAnotherRootIsRefusedEvenWhenTheSystemTrustsIt)
{
    TestHttpsServer other(TestHttpsServer::Chain::OtherCa);
    other.route("GET", "/v1/auth/profile", TestReply::json(200, "{}"));
    // OpenSSL reads this variable to find its default file of trusted roots. Pointing it at the
    // other root makes the chain valid for the system, so the refusal must come from the pinned
    // roots.
    const ScopedEnv certFile("SSL_CERT_FILE", test::TestPki::instance().other().caFile.toLocal8Bit());
    test::ConsoleCapture console;
    const ApiResponse response = waitForTask(ApiClient(test::testEndpoint(other)).get(QStringLiteral("/auth/profile")));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.body, (Json{{"error", "SSL/TLS handshake failed."}}));
    EXPECT_TRUE(console.contains(QStringLiteral("[ApiClient] HandshakeException: ")));
    // The handshake fails before any HTTP is exchanged, so the record is empty. A follow-up could
    // not be used here, because it would be refused by the same pinning.
    EXPECT_TRUE(other.requests().isEmpty());
}

// An empty set of roots and a null pointer must both mean that no chain is accepted. The
// environment variable names the root of this very server, so falling back to the system's roots
// would let the requests succeed.
TEST_F(ApiClientTest, WithoutPinnedRootsNothingIsTrusted)
{
    server.route("GET", "/v1/auth/profile", TestReply::json(200, "{}"));
    const ScopedEnv certFile("SSL_CERT_FILE", test::TestPki::instance().trusted().caFile.toLocal8Bit());
    for (const auto& pinning :
        {std::make_shared<const CertificatePinning>(QByteArray()), std::shared_ptr<const CertificatePinning>()}) {
        const ServiceEndpoint endpoint{server.origin() + QStringLiteral("/v1"), pinning};
        const ApiResponse response = waitForTask(ApiClient(endpoint).get(QStringLiteral("/auth/profile")));
        EXPECT_EQ(response.statusCode, 0);
        EXPECT_EQ(response.body, (Json{{"error", "SSL/TLS handshake failed."}}));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// A redirect to the client's own origin is followed, while one to the second server ends the
// request before that server is contacted. The client holds a token, which would otherwise travel
// to the other origin with the request.
TEST_F(ApiClientTest, RedirectsAreFollowedOnlyWithinTheOrigin)
{
    TestHttpsServer elsewhere;
    elsewhere.route("GET", "/v1/auth/profile", TestReply::json(200, R"({"where":"elsewhere"})"));
    server.route("GET", "/v1/cross", TestReply::redirect((elsewhere.origin() + "/v1/auth/profile").toUtf8()));
    server.route("GET", "/v1/same", TestReply::redirect((server.origin() + "/v1/here").toUtf8()));
    server.route("GET", "/v1/here", TestReply::json(200, R"({"where":"here"})"));
    const ApiClient client(test::testEndpoint(server), QStringLiteral("secret-token"));

    const ApiResponse same = waitForTask(client.get(QStringLiteral("/same")));
    EXPECT_EQ(same.statusCode, 200);
    EXPECT_EQ(same.body, (Json{{"where", "here"}}));

    test::ConsoleCapture console;
    const ApiResponse cross = waitForTask(client.get(QStringLiteral("/cross")));
    EXPECT_EQ(cross.statusCode, 0);
    EXPECT_EQ(cross.body, (Json{{"error", "HTTP error: Insecure redirect"}}));
    EXPECT_TRUE(console.contains(QStringLiteral("[ApiClient] HttpException: ")));
    EXPECT_EQ(pathsBeforeAFollowUp(elsewhere), QList<QByteArray>());
    // The three requests are /same, /here and /cross, so index 2 is the one answered with the
    // refused redirect. The follow-up above went to the other server and does not count here.
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[2].header("Authorization"), "Bearer secret-token");

    // The target is a path without an origin, so it is resolved against the address of the request
    // and stays within the same origin.
    server.route("GET", "/v1/loop", TestReply::redirect("/v1/loop"));
    const ApiResponse loop = waitForTask(client.get(QStringLiteral("/loop")));
    EXPECT_EQ(loop.body, (Json{{"error", "HTTP error: Too many redirects"}}));
    // Three requests came before. The first /loop makes four, and each redirect followed adds one
    // until the limit is reached.
    EXPECT_EQ(server.requests().size(), 4 + HttpClient::kMaxRedirects);
}

TEST_F(ApiClientTest, AnOversizedReplyIsAProtocolError)
{
    // The body is one byte over the limit of 8388608 bytes (8 MiB), the smallest size that must be
    // refused. The server's status 200 is then replaced by 0, and no part of the body is handed
    // over.
    server.route("GET", "/v1/huge", TestReply::json(200, QByteArray(HttpClient::kDefaultMaxReplyBytes + 1, ' ')));
    const ApiResponse response = waitForTask(ApiClient(test::testEndpoint(server)).get(QStringLiteral("/huge")));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.body, (Json{{"error", "HTTP error: The reply is larger than 8388608 bytes"}}));
}

// An empty address gives the same error as a server that cannot be reached, so callers need no
// separate case for a service that is not configured.
TEST_F(ApiClientTest, WithoutAServiceAddressNothingIsSent)
{
    const ApiResponse response =
        waitForTask(ApiClient(ServiceEndpoint{QString(), test::testPinning()}).get(QStringLiteral("/auth/profile")));
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_EQ(response.body, (Json{{"error", "Network error: unable to connect to server."}}));
}

// The body is written as compact JSON on one line, without spaces between its parts.
TEST(ApiResponseTest, TextForm)
{
    ApiResponse response;
    response.statusCode = 201;
    response.body = Json{{"a", 1}};
    EXPECT_EQ(response.toString(), QStringLiteral(R"(ApiResponse(statusCode: 201, body: {"a":1}))"));
}

}  // namespace
}  // namespace kt
