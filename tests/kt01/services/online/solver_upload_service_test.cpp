/*
 * Runs SolverUploadService against an HTTPS server on the loopback address and checks what arrives
 * there, what is printed and which waits are asked for. The fixture supplies a fixed clock for
 * token expiry, a wait that records instead of pausing, and a private temporary folder that shows
 * whether the upload touched the disk. A typical test sets a route, starts a console capture, runs
 * the upload to its end through waitForTask and then compares the recorded request and lines.
 * Several tests pick lines by index, so their order counts: JSON size, ZIP size, then the POST or
 * the token error.
 */
#include "kt01/services/online/solver_upload_service.h"

#include <optional>

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include "kt01/services/online/support/test_endpoint.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/utils/clock.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using std::chrono::milliseconds;
using test::TestHttpsServer;
using test::TestReply;
using test::waitForTask;

const QString kSchool = QStringLiteral("Lindenhof");
const QString kExercise = QStringLiteral("1765000000000_0123456789abcdef");
// The moment the fixture's clock shows. It is the payload's 2025-12-06T05:46:40Z, and times 1000
// it gives the number in front of kExercise.
constexpr qint64 kNowSeconds = 1'765'000'000;

// JWT parts use the URL alphabet without '=' padding, so plain toBase64 output would not make a
// well-formed part.
QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A token with the given claims; the signature is never checked locally.
QString tokenWith(const Json& claims)
{
    const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    return QString::fromLatin1(
        header + '.' + base64Url(QByteArray::fromStdString(claims.dump())) + '.' + base64Url("signature"));
}

// Carries exp as a JSON integer in whole seconds; the same number as text is an error of its own,
// tested below.
QString tokenExpiringAt(qint64 seconds)
{
    return tokenWith(Json{{"sub", "u-1"}, {"exp", seconds}});
}

// Something like a solved school: long enough to compress, keys in a fixed order.
Json samplePayload()
{
    Json sessions = Json::array();
    // The sessions repeat the same keys 120 times, which makes the archive clearly smaller than
    // the JSON. Tests call this function again to get the expected bytes, so it must return the
    // same content on every call.
    for (int i = 0; i < 120; ++i)
        sessions.push_back(Json{{"id", i}, {"day", i % 5}, {"slot", i % 8}, {"subject", "Mathematik"}});
    return Json{{"schoolId", toUtf8(kSchool)}, {"schoolObjectId", 7}, {"exerciseId", toUtf8(kExercise)},
        {"timestamp", "2025-12-06T05:46:40.000Z"}, {"school", Json{{"name", "Lindenhof"}, {"sessions", sessions}}},
        {"schedule", Json{{"placements", Json::array()}}},
        {"stats", Json{{"sessionsPlaced", 118}, {"totalSessions", 120}}}};
}

struct ArchiveEntry {
    QString name;
    zip_uint16_t method = 0;
    // The unpacked bytes, or empty when the entry could not be read in full.
    QByteArray content;
};

// The entries of a ZIP archive held in memory, read back with libzip.
std::optional<QList<ArchiveEntry>> readArchive(const QByteArray& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes with the caller. libzip reads straight from them, so they must stay
    // alive until the archive is closed.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    // ZIP_CHECKCONS adds stricter consistency checks on opening, so an archive whose headers
    // disagree comes back as nullopt.
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // libzip takes over the source only when the open succeeds; after a failure it still has
        // to be freed here.
        if (source)
            zip_source_free(source);
        return std::nullopt;
    }
    QList<ArchiveEntry> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        ArchiveEntry entry{QString::fromUtf8(stat.name), stat.comp_method, QByteArray(qsizetype(stat.size), '\0')};
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        const zip_int64_t read = file ? zip_fread(file, entry.content.data(), stat.size) : -1;
        if (file)
            zip_fclose(file);
        // A short or failed read empties the content, so that zero padding is never compared as if
        // it came from the archive.
        if (read != zip_int64_t(stat.size))
            entry.content.clear();
        entries.append(entry);
    }
    // Also releases the source, which belongs to the archive since the open.
    zip_close(archive);
    return entries;
}

// Every entry of a folder, hidden ones included.
QStringList entriesOf(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Each test gets its own server, folder, clock and list of waits. The order of the fields matters:
// the server is built before SetUp changes TMPDIR, and the clock before the ScopedClock that is
// given it, so the clock is also destroyed after it.
class SolverUploadServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test certificates exist (the server made them) before the temporary folder moves.
        ASSERT_TRUE(privateTemp.isValid());
        // Read before TMPDIR changes, because tempPath follows that variable on Unix;
        // expectNoFileWritten looks in both folders later.
        m_sharedTemp = QDir::tempPath();
        // qgetenv gives empty bytes for an unset variable and for an empty one, so this flag tells
        // TearDown which of the two to restore.
        m_hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
        m_oldTmpDir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(privateTemp.path()));
        // Without this check an empty private folder would prove nothing, as the upload might be
        // looking at another one.
        ASSERT_EQ(QDir::tempPath(), privateTemp.path());
    }

    void TearDown() override
    {
        if (m_hadTmpDir)
            qputenv("TMPDIR", m_oldTmpDir);
        else
            qunsetenv("TMPDIR");
    }

    // Stands in for the pause between attempts: it notes the delay and finishes at once, so waits
    // of 1, 2 and 4 seconds do not cost a test 7 seconds. The callback writes into the fixture,
    // which must therefore outlive it.
    SolverUploadService::Wait recordingWait()
    {
        return [this](milliseconds delay) -> QCoro::Task<> {
            waits.append(delay);
            co_return;
        };
    }

    SolverUploadService serviceFor(
        const ServiceEndpoint& endpoint, SolverUploadService::Resolver resolver = ConnectivityService::systemResolver())
    {
        return SolverUploadService(endpoint, std::move(resolver), recordingWait());
    }

    // The service is taken by value and lives until waitForTask has returned, so it cannot go away
    // in mid-upload here. AnUploadOutlivesItsService covers that case.
    SolverUploadResult upload(SolverUploadService service, const QString& token)
    {
        return waitForTask(service.uploadSolverResult(kExercise, samplePayload(), token, kSchool));
    }

    SolverUploadResult upload(const QString& token) { return upload(serviceFor(test::testEndpoint(server)), token); }

    // Nothing was written to the temporary folder the upload saw, and no upload file appeared in
    // the shared one.
    void expectNoFileWritten() const
    {
        EXPECT_EQ(entriesOf(privateTemp.path()), QStringList());
        // Other programs may write to the shared folder, so only names starting with solver_result
        // count there.
        const QStringList added = QDir(m_sharedTemp).entryList({QStringLiteral("solver_result*")}, QDir::AllEntries);
        EXPECT_EQ(added, QStringList());
    }

    // A plain substring search in each line. The token must not be empty, because every string
    // contains the empty one.
    void expectTokenNeverLogged(const test::ConsoleCapture& console, const QString& token) const
    {
        for (const QString& line : console.lines())
            EXPECT_FALSE(line.contains(token)) << line.toStdString();
    }

    TestHttpsServer server;
    QTemporaryDir privateTemp;
    // The delays asked for, oldest first. They add up over all uploads of a test, so a loop that
    // expects waits clears the list for each case.
    QList<milliseconds> waits;
    ManualClock clock{Timestamp::fromMicroseconds(kNowSeconds * 1'000'000)};
    ScopedClock clockInUse{clock};
    // Valid for an hour by the fixed clock, however long the test really takes.
    const QString validToken = tokenExpiringAt(kNowSeconds + 3600);

private:
    QString m_sharedTemp;
    bool m_hadTmpDir = false;
    QByteArray m_oldTmpDir;
};

TEST_F(SolverUploadServiceTest, PostsOneDeflatedJsonEntryWithTheBearerToken)
{
    server.route("POST", "/v1/solver/results", TestReply::json(201, R"({"id":"res-42","stored":true})"));
    test::ConsoleCapture console;
    const SolverUploadResult result = upload(validToken);

    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.id, QStringLiteral("res-42"));
    EXPECT_EQ(result.toString(), QStringLiteral("SolverUploadResult(ok, id=res-42)"));
    // Ends the test when no request arrived, since front() needs a list that is not empty.
    ASSERT_EQ(server.requests().size(), 1);
    const test::RecordedRequest& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/solver/results");
    EXPECT_EQ(request.header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(request.header("Authorization"), "Bearer " + validToken.toLatin1());

    const QByteArray json = QByteArray::fromStdString(samplePayload().dump());
    const std::optional<QList<ArchiveEntry>> entries = readArchive(request.body);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1);
    EXPECT_EQ(entries->front().name, QStringLiteral("solver_result.json"));
    EXPECT_EQ(entries->front().method, ZIP_CM_DEFLATE);
    // Byte for byte, so the key order of the payload survives.
    EXPECT_EQ(entries->front().content, json);
    EXPECT_LT(request.body.size(), json.size());

    // The archive's share of the JSON size in percent, with one decimal: 1000 bytes out of 8000
    // would print as 12.5.
    const QString ratio = QString::number(double(request.body.size()) / double(json.size()) * 100.0, 'f', 1);
    // The whole list is compared, so an extra, missing or reordered line fails too.
    EXPECT_EQ(console.lines(),
        QStringList({
            QStringLiteral("[SOLVER-UPLOAD] JSON encoded: %1 bytes").arg(json.size()),
            QStringLiteral("[SOLVER-UPLOAD] ZIP created: %1 bytes (ratio: %2%)").arg(request.body.size()).arg(ratio),
            QStringLiteral("[SOLVER-UPLOAD] POSTing to %1/v1/solver/results (%2 bytes)")
                .arg(server.origin())
                .arg(request.body.size()),
            QStringLiteral("[SOLVER-UPLOAD] Upload succeeded (id=res-42, school=Lindenhof, exercise=%1)")
                .arg(kExercise),
        }));
    EXPECT_TRUE(waits.isEmpty());
    expectTokenNeverLogged(console, validToken);
    expectNoFileWritten();
}

struct TokenCase {
    const char* name;
    QString token;
    QString error;
};

// Each message must reach both the result and the console, and the server must see no request from
// any of the cases.
TEST_F(SolverUploadServiceTest, ARejectedTokenSendsNothing)
{
    const qint64 expiredAt = kNowSeconds - 60;
    // The message gives local time with six decimals. Qt formats three, so "000" is appended: on a
    // machine set to UTC, 1764999940 becomes 2025-12-06T05:45:40.000000.
    const QString expiredText =
        QDateTime::fromSecsSinceEpoch(expiredAt).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + "000";
    // Some cases differ from a good token in one point only. The four-part token is validToken
    // with a part added, and the textual exp names the same second as validToken, 1765003600, so
    // just the part count or the type can be what is refused.
    const TokenCase cases[] = {
        {"empty", QString(), QStringLiteral("JWT absent or malformed")},
        {"two parts", QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJleHAiOjk5OTk5OTk5OTl9"),
            QStringLiteral("JWT absent or malformed")},
        {"four parts", validToken + QStringLiteral(".extra"), QStringLiteral("JWT absent or malformed")},
        {"expired a minute ago", tokenExpiringAt(expiredAt), QStringLiteral("JWT expired at ") + expiredText},
        {"no exp", tokenWith(Json{{"sub", "u-1"}}), QStringLiteral("JWT has no exp claim")},
        {"exp as text", tokenWith(Json{{"exp", "1765003600"}}),
            QStringLiteral("JWT validation error: the exp claim is not an integer")},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ConsoleCapture console;
        const SolverUploadResult result = upload(c.token);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.error, c.error);
        // Index 2 is where a good token gives the POSTing line, so the archive has already been
        // built in memory when the token is refused. value() returns an empty string for a missing
        // line, which fails the comparison without an out-of-range access.
        EXPECT_EQ(console.lines().value(2), QStringLiteral("[SOLVER-UPLOAD] ") + c.error);
        // The empty token would be found in every line, so that case looks for the word Bearer
        // instead.
        expectTokenNeverLogged(console, c.token.isEmpty() ? QStringLiteral("Bearer") : c.token);
    }
    EXPECT_TRUE(server.requests().isEmpty());
    expectNoFileWritten();
}

TEST_F(SolverUploadServiceTest, ATokenThatDoesNotDecodeIsAValidationError)
{
    // All three have three parts and so get past the shape check. They fail on the base-64, on the
    // JSON, and on an array where an object of claims is needed.
    const QString cases[] = {
        QStringLiteral("header.%%%%.signature"),  // not base-64
        QStringLiteral("header.") + QString::fromLatin1(base64Url("not json")) + QStringLiteral(".signature"),
        QStringLiteral("header.") + QString::fromLatin1(base64Url("[1,2]")) + QStringLiteral(".signature"),
    };
    for (const QString& token : cases) {
        SCOPED_TRACE(token.toStdString());
        const std::optional<QString> error = SolverUploadService::validateJwt(token);
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->startsWith(QStringLiteral("JWT validation error: "))) << error->toStdString();
    }
    EXPECT_EQ(SolverUploadService::validateJwt(validToken), std::nullopt);
    // Expiry exactly now has not passed yet; far-off claims do not overflow.
    EXPECT_EQ(SolverUploadService::validateJwt(tokenExpiringAt(kNowSeconds)), std::nullopt);
    // Turned into milliseconds, the largest qint64 would no longer fit in 64 bits; a wrapped value
    // could make this token look expired.
    EXPECT_EQ(
        SolverUploadService::validateJwt(tokenWith(Json{{"exp", std::numeric_limits<qint64>::max()}})), std::nullopt);
    // value_or turns a missing error into an empty string, so a token accepted by mistake fails
    // the prefix check.
    EXPECT_TRUE(SolverUploadService::validateJwt(tokenWith(Json{{"exp", std::numeric_limits<qint64>::min()}}))
                    .value_or(QString())
                    .startsWith(QStringLiteral("JWT expired at ")));
}

struct ConnectivityCase {
    const char* name;
    QString apiBaseUrl;
    SolverUploadService::Resolver resolver;
    // What a failing look-up logs before the upload is skipped.
    QStringList lookupLines = {};
};

// The look-up comes first: a skipped upload prints no JSON or ZIP line. Three cases use the
// running server's address, so an upload that went ahead regardless would show up there as a
// request.
TEST_F(SolverUploadServiceTest, AnUnresolvableHostSkipsTheUpload)
{
    const auto answering = [](QList<QHostAddress> addresses) -> SolverUploadService::Resolver {
        return [addresses](QString) -> QCoro::Task<QList<QHostAddress>> {
            const QList<QHostAddress> answer = addresses;
            co_return answer;
        };
    };
    const auto failing = [](QString) -> QCoro::Task<QList<QHostAddress>> {
        throw std::runtime_error("lookup failed");
        // Never reached, but co_return is what makes this lambda a coroutine. The exception then
        // travels in the task and appears where it is awaited; without this line the call itself
        // would throw.
        co_return QList<QHostAddress>();
    };
    // The .invalid domain is reserved and does not resolve. In the last case the resolver would
    // give a usable address, so the empty base URL alone has to stop the upload.
    const ConnectivityCase cases[] = {
        {"no such host", QStringLiteral("https://solver-upload.invalid/v1"), ConnectivityService::systemResolver()},
        {"no address", server.origin() + QStringLiteral("/v1"), answering({})},
        {"null address", server.origin() + QStringLiteral("/v1"), answering({QHostAddress()})},
        {"look-up fails", server.origin() + QStringLiteral("/v1"), failing,
            {QStringLiteral("[SOLVER-UPLOAD] look-up failed: lookup failed")}},
        {"no service configured", QString(), answering({QHostAddress(QHostAddress::LocalHost)})},
    };
    for (const ConnectivityCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ServiceEndpoint endpoint{c.apiBaseUrl, test::testPinning(), HttpClient::kDefaultTimeout};
        test::ConsoleCapture console;
        const SolverUploadResult result = upload(serviceFor(endpoint, c.resolver), validToken);
        EXPECT_EQ(result.toString(), QStringLiteral("SolverUploadResult(fail, error=No connectivity)"));
        EXPECT_EQ(console.lines(),
            c.lookupLines
                + QStringList(QStringLiteral("[SOLVER-UPLOAD] Skipping upload — no connectivity (school=Lindenhof, "
                                             "exercise=%1)")
                                  .arg(kExercise)));
    }
    // Any address counts, not only the first.
    const ServiceEndpoint endpoint = test::testEndpoint(server);
    EXPECT_TRUE(waitForTask(
        serviceFor(endpoint, answering({QHostAddress(), QHostAddress(QHostAddress::LocalHost)})).checkConnectivity()));
    EXPECT_TRUE(server.requests().isEmpty());
    expectNoFileWritten();
}

// Two failures and a success make three requests but only two waits, since nothing is waited for
// after the success.
TEST_F(SolverUploadServiceTest, RetriesServerErrorsWithGrowingWaits)
{
    int calls = 0;
    server.route("POST", "/v1/solver/results", [&calls](const test::RecordedRequest&) {
        ++calls;
        if (calls == 1)
            return TestReply::text(500, "Internal failure");
        if (calls == 2)
            return TestReply::text(502, "Bad gateway");
        return TestReply::json(200, R"({"id":"third-time"})");
    });
    test::ConsoleCapture console;
    const SolverUploadResult result = upload(validToken);

    EXPECT_EQ(result.toString(), QStringLiteral("SolverUploadResult(ok, id=third-time)"));
    EXPECT_EQ(server.requests().size(), 3);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(waits, (QList<milliseconds>{milliseconds(1000), milliseconds(2000)}));
    // Skips the JSON, ZIP and POST lines, which are printed once per upload and not once per
    // attempt.
    EXPECT_EQ(console.lines().mid(3),
        QStringList({
            QStringLiteral("[SOLVER-UPLOAD] HTTP 500: Internal failure"),
            QStringLiteral("[SOLVER-UPLOAD] Retry 1/3 after 1s"),
            QStringLiteral("[SOLVER-UPLOAD] HTTP 502: Bad gateway"),
            QStringLiteral("[SOLVER-UPLOAD] Retry 2/3 after 2s"),
            QStringLiteral("[SOLVER-UPLOAD] Upload succeeded (id=third-time, school=Lindenhof, exercise=%1)")
                .arg(kExercise),
        }));
    // Every attempt sends the same archive.
    EXPECT_EQ(server.requests()[0].body, server.requests()[2].body);
    expectNoFileWritten();
}

// The first 401 or 403 ends the upload, with one request and no wait.
TEST_F(SolverUploadServiceTest, AuthorisationFailuresAreNotRetried)
{
    const QByteArray longBody(5000, 'x');
    for (const int status : {401, 403}) {
        SCOPED_TRACE(status);
        // A new server for each status, so the count of requests starts at zero.
        TestHttpsServer refusing;
        refusing.route("POST", "/v1/solver/results", TestReply::text(status, longBody));
        test::ConsoleCapture console;
        const SolverUploadResult result = upload(serviceFor(test::testEndpoint(refusing)), validToken);

        EXPECT_EQ(result.toString(), QStringLiteral("SolverUploadResult(fail, error=Auth error (%1))").arg(status));
        EXPECT_EQ(refusing.requests().size(), 1);
        // A long page from the service is cut short on the console.
        EXPECT_EQ(console.lines().value(3),
            QStringLiteral("[SOLVER-UPLOAD] HTTP %1: %2…").arg(status).arg(QString(2000, u'x')));
        expectTokenNeverLogged(console, validToken);
    }
    EXPECT_TRUE(waits.isEmpty());
    expectNoFileWritten();
}

struct ReplyCase {
    const char* name;
    TestReply reply;
    QString id;
};

// The status alone decides about success; the body is only searched for an id. A missing or null
// id leaves the string empty, and the number 981 becomes the text "981".
TEST_F(SolverUploadServiceTest, ASuccessWithoutAnIdIsStillASuccess)
{
    const ReplyCase cases[] = {
        {"plain text", TestReply::text(200, "stored"), QString()},
        {"empty body", TestReply::text(204, ""), QString()},
        {"array", TestReply::json(200, R"(["id"])"), QString()},
        {"object without id", TestReply::json(201, R"({"stored":true})"), QString()},
        {"null id", TestReply::json(200, R"({"id":null})"), QString()},
        {"numeric id", TestReply::json(200, R"({"id":981})"), QStringLiteral("981")},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the same method and path again replaces the reply of the previous case.
        server.route("POST", "/v1/solver/results", c.reply);
        test::ConsoleCapture console;
        const SolverUploadResult result = upload(validToken);
        EXPECT_TRUE(result.success);
        EXPECT_EQ(result.id, c.id);
    }
    EXPECT_TRUE(waits.isEmpty());
    expectNoFileWritten();
}

struct NetworkFailureCase {
    const char* name;
    TestHttpsServer::Chain chain;
    QString logPrefix;
};

TEST_F(SolverUploadServiceTest, GivesUpAfterFourFailedAttempts)
{
    // The first server completes TLS, reads the request and drops the connection. The second shows
    // a certificate from a CA outside the client's trust set, so the connection fails before a
    // request is sent. Both kinds are retried but logged under different prefixes.
    const NetworkFailureCase cases[] = {
        {"connection closed", TestHttpsServer::Chain::TestCa,
            QStringLiteral("[SOLVER-UPLOAD] SocketException on attempt ")},
        {"untrusted server", TestHttpsServer::Chain::OtherCa,
            QStringLiteral("[SOLVER-UPLOAD] Unexpected error on attempt ")},
    };
    for (const NetworkFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        waits.clear();
        TestHttpsServer failing(c.chain);
        failing.route("POST", "/v1/solver/results", TestReply::closeAtOnce());
        test::ConsoleCapture console;
        const SolverUploadResult result = upload(serviceFor(test::testEndpoint(failing)), validToken);

        EXPECT_EQ(result.toString(), QStringLiteral("SolverUploadResult(fail, error=Upload failed after 4 attempts)"));
        EXPECT_EQ(waits, (QList<milliseconds>{milliseconds(1000), milliseconds(2000), milliseconds(4000)}));
        // Collects the one digit behind the prefix. Attempts are numbered from 0, so the first try
        // and its three retries give 0 to 3.
        QStringList attempts;
        for (const QString& line : console.lines()) {
            if (line.startsWith(c.logPrefix))
                attempts.append(line.mid(c.logPrefix.size(), 1));
        }
        EXPECT_EQ(attempts, QStringList({"0", "1", "2", "3"}));
        expectTokenNeverLogged(console, validToken);
    }
    expectNoFileWritten();
}

// The service is destroyed during the first retry wait, yet the second attempt must still go out
// and return its id. The task therefore has to hold whatever it needs and must not reach back into
// the service.
TEST_F(SolverUploadServiceTest, AnUploadOutlivesItsService)
{
    int calls = 0;
    server.route("POST", "/v1/solver/results", [&calls](const test::RecordedRequest&) {
        return ++calls == 1 ? TestReply::text(503, "busy") : TestReply::json(200, R"({"id":"late"})");
    });
    // Declared before it is filled, so that the wait callback can refer to the variable it will
    // empty.
    std::unique_ptr<SolverUploadService> service;
    service = std::make_unique<SolverUploadService>(
        test::testEndpoint(server), ConnectivityService::systemResolver(), [&service](milliseconds) -> QCoro::Task<> {
            // The owner lets the service go while the upload waits for its retry.
            service.reset();
            co_return;
        });
    test::ConsoleCapture console;
    const SolverUploadResult result =
        waitForTask(service->uploadSolverResult(kExercise, samplePayload(), validToken, kSchool));
    // Shows that the wait really ran and the service was gone before the success.
    EXPECT_EQ(service, nullptr);
    EXPECT_EQ(result.id, QStringLiteral("late"));
}

// The argument counts retries from 1, and each step doubles the delay: 1000 ms times 2 to the
// power of n - 1, so the third gives 4000.
TEST(SolverUploadServiceArchiveTest, RetryDelaysDoubleFromOneSecond)
{
    EXPECT_EQ(SolverUploadService::retryDelay(1), milliseconds(1000));
    EXPECT_EQ(SolverUploadService::retryDelay(2), milliseconds(2000));
    EXPECT_EQ(SolverUploadService::retryDelay(3), milliseconds(4000));
}

TEST(SolverUploadServiceArchiveTest, TheArchiveHoldsTheBytesUnchanged)
{
    // A tiny text that deflate can hardly shrink, one with multi-byte UTF-8 characters that must
    // not be recoded, and 200,000 equal bytes that shrink to very little.
    for (const QByteArray& json : {QByteArray("{}"), QByteArray(R"({"name":"Größe ✓"})"), QByteArray(200'000, ' ')}) {
        const std::optional<QList<ArchiveEntry>> entries = readArchive(SolverUploadService::zipArchive(json));
        ASSERT_TRUE(entries.has_value());
        ASSERT_EQ(entries->size(), 1);
        EXPECT_EQ(entries->front().content, json);
    }
}

}  // namespace
}  // namespace kt
