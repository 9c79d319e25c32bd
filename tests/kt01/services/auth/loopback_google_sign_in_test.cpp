/*
 * Plays a whole Google sign-in on this machine, with a fake browser and a local HTTPS server as
 * the identity service. The provider hands its consent address to the browser's launcher, the
 * browser calls the redirect address named in it, and the provider exchanges the received code for
 * an ID token. The identity server compares that exchange with the consent address the browser
 * recorded, so both halves of the flow have to agree. The browser's switches produce the refusals,
 * delays and failures, which must end either as no account or as an exception.
 */
#include "kt01/services/auth/loopback_google_sign_in.h"

#include <functional>
#include <memory>

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "kt01/services/auth/auth_service.h"
#include "kt01/services/auth/test_tokens.h"
#include "kt01/services/online/support/test_endpoint.h"
#include "kt01/solver_cpsat/wait_for_task.h"

namespace kt {
namespace {

using test::TestHttpsServer;
using test::TestReply;
using test::waitForTask;

// A browser that follows the consent page at once: it calls the redirect address with a code
// and the state it was given (or a forged one, or an error).
class FakeBrowser {
public:
    // Lets a test send a state that does not belong to the request.
    QString stateToSend;  // empty: echo the request's state
    QString error;
    bool opens = true;
    bool answers = true;
    // Like browsers: idle speculative connections and a favicon request come before the redirect.
    bool speculates = false;
    QUrl consent;

    // The launcher keeps a pointer to this browser, so the browser must outlive the provider using
    // it. The switches are read when the launcher is called, not when it is made.
    LoopbackGoogleSignIn::BrowserLauncher launcher()
    {
        return [this](const QUrl& url) {
            // Recorded before any switch is looked at, because the identity server and the tests
            // read it later.
            consent = url;
            if (!opens)
                return false;
            // The zero timer puts the redirect off until control is back in the event loop, so the
            // launcher returns to the provider before its answer arrives. With m_network as
            // context, the timer dies with the browser.
            if (answers)
                QTimer::singleShot(0, &m_network, [this] { callBack(); });
            return true;
        };
    }

    QUrlQuery query() const { return QUrlQuery(consent); }

    // The favicon request's status, once answered.
    int faviconStatus = 0;

private:
    // Opens idle connections, then asks for the favicon and only after its answer redirects.
    void speculate(const QUrl& redirect, std::function<void()> then)
    {
        // These sockets connect and send nothing. They stay in m_idle, so they are still open when
        // the redirect comes; a listener that served just its first connection would hang on them.
        for (auto& idle : m_idle) {
            idle = std::make_unique<QTcpSocket>();
            idle->connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
            // This blocks the thread the test runs on, but the system completes a connection to a
            // listening port without the listener's event loop.
            idle->waitForConnected(2000);
        }
        QUrl favicon = redirect;
        favicon.setPath(QStringLiteral("/favicon.ico"));
        favicon.setQuery(QString());
        QNetworkReply* reply = m_network.get(QNetworkRequest(favicon));
        // The redirect waits for this answer whatever its status, so a listener that ignored the
        // favicon request would also hold up the sign-in.
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, then = std::move(then)] {
            faviconStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // The reply is still emitting its signal here, so it may only be deleted later.
            reply->deleteLater();
            then();
        });
    }

    void callBack()
    {
        // The redirect address is percent-encoded inside the consent query and must be fully
        // decoded to serve as an address again.
        QUrl redirect(query().queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        QUrlQuery answer;
        if (error.isEmpty())
            answer.addQueryItem(QStringLiteral("code"), QStringLiteral("the/code"));
        else
            answer.addQueryItem(QStringLiteral("error"), error);
        // The state goes along with an error as well, so a refusal can be matched to its request
        // just like a code.
        answer.addQueryItem(QStringLiteral("state"),
            stateToSend.isEmpty() ? query().queryItemValue(QStringLiteral("state")) : stateToSend);
        // Captures copies, since with speculation it runs after callBack() has returned. It is
        // mutable because it sets the query on its own copy of the address.
        auto send = [this, redirect, answer]() mutable {
            redirect.setQuery(answer);
            QNetworkReply* reply = m_network.get(QNetworkRequest(redirect));
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        };
        if (speculates)
            speculate(redirect, send);
        else
            send();
    }

    QNetworkAccessManager m_network;
    // Null until speculate() fills them, then kept open for the rest of the browser's life.
    std::unique_ptr<QTcpSocket> m_idle[2];
};

class LoopbackSignInTest : public ::testing::Test {
protected:
    LoopbackSignInTest()
    {
        // The handler looks at browser and idToken when a request arrives, so it sees the consent
        // address of the sign-in in progress.
        identity.route("POST", "/token", [this](const test::RecordedRequest& request) {
            const QUrlQuery form(QString::fromUtf8(request.body));
            const QByteArray verifier = form.queryItemValue(QStringLiteral("code_verifier")).toLatin1();
            // Repeats the S256 computation of PKCE: the challenge is the SHA-256 of the verifier
            // in URL-safe base64 without padding. The 32 hash bytes give 43 characters; with the
            // padding sign left on, the comparison below would fail.
            const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                             .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
            // The code contains a slash, so it arrives intact only if it was encoded and decoded
            // properly on the way. The redirect address must equal the one in the consent request,
            // and a client secret must not be sent.
            const bool valid = form.queryItemValue(QStringLiteral("grant_type")) == QLatin1String("authorization_code")
                && form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded) == QLatin1String("the/code")
                && form.queryItemValue(QStringLiteral("client_id")) == QLatin1String("client-1")
                && !form.hasQueryItem(QStringLiteral("client_secret"))
                && form.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)
                    == browser.query().queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)
                && QString::fromLatin1(challenge) == browser.query().queryItemValue(QStringLiteral("code_challenge"));
            // A request that misses one condition gets no ID token, so each test that receives the
            // token has also proved all of them.
            if (!valid)
                return TestReply::json(400, R"({"error":"invalid_grant"})");
            return TestReply::json(200, QByteArray::fromStdString(Json{{"id_token", toUtf8(idToken)}}.dump()));
        });
    }

    // Each call builds a new provider on the same browser and identity server. Tests of an
    // unanswered sign-in pass a short limit so that they need not sit out the default of 20
    // seconds.
    LoopbackGoogleSignIn provider(std::chrono::milliseconds waitLimit = std::chrono::seconds(20))
    {
        return LoopbackGoogleSignIn(
            GoogleOAuthSettings{QStringLiteral("client-1"), QUrl(identity.origin() + QStringLiteral("/auth")),
                QUrl(identity.origin() + QStringLiteral("/token"))},
            browser.launcher(), test::TestPki::instance().clientTrustingTestCa(), waitLimit);
    }

    TestHttpsServer identity;
    FakeBrowser browser;
    // The email appears nowhere else in the exchange, so the account's email has to come from this
    // token's claims.
    QString idToken = test::tokenWithClaims(Json{{"email", "g@x.y"}, {"aud", "client-1"}});
};

TEST_F(LoopbackSignInTest, TheBrowsersCodeIsExchangedForTheIdToken)
{
    LoopbackGoogleSignIn google = provider();
    const std::optional<GoogleAccount> account = waitForTask(google.signIn());
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->idToken, idToken);
    EXPECT_EQ(account->email, QStringLiteral("g@x.y"));

    const QUrlQuery consent = browser.query();
    EXPECT_EQ(browser.consent.path(), QStringLiteral("/auth"));
    EXPECT_EQ(consent.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_EQ(consent.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
    EXPECT_EQ(
        consent.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded), QStringLiteral("email openid profile"));
    // The redirect must go to the loopback address itself, with a port after the colon.
    EXPECT_TRUE(consent.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)
                    .startsWith(QStringLiteral("http://127.0.0.1:")));
    EXPECT_GE(consent.queryItemValue(QStringLiteral("state")).size(), 22);
    ASSERT_EQ(identity.requests().size(), 1);
}

TEST_F(LoopbackSignInTest, IdleConnectionsAndOtherRequestsDoNotHoldUpTheRedirect)
{
    browser.speculates = true;
    LoopbackGoogleSignIn google = provider();
    const std::optional<GoogleAccount> account = waitForTask(google.signIn());
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->idToken, idToken);
    EXPECT_EQ(identity.requests().size(), 1);
    // The listener turned the favicon request away with 404 and went on waiting, instead of taking
    // it for the redirect.
    EXPECT_EQ(browser.faviconStatus, 404);
}

TEST_F(LoopbackSignInTest, AWrongStateIsRefused)
{
    browser.stateToSend = QStringLiteral("forged");
    LoopbackGoogleSignIn google = provider();
    // A forged state is an error, not a cancellation, and the code that came with it must not
    // reach the token endpoint.
    EXPECT_THROW(waitForTask(google.signIn()), GoogleSignInError);
    EXPECT_TRUE(identity.requests().isEmpty());
}

// Separates giving up from breaking: a refusal and an unanswered page give no account, while a
// browser that cannot be opened throws.
TEST_F(LoopbackSignInTest, CancelledSignIns)
{
    browser.error = QStringLiteral("access_denied");
    LoopbackGoogleSignIn denied = provider();
    EXPECT_FALSE(waitForTask(denied.signIn()).has_value());

    browser.error.clear();
    browser.answers = false;
    // Nobody calls the redirect address, so the sign-in ends by itself after 300 milliseconds.
    LoopbackGoogleSignIn abandoned = provider(std::chrono::milliseconds(300));
    EXPECT_FALSE(waitForTask(abandoned.signIn()).has_value());

    // The launcher now returns false, and it does so before it looks at answers.
    browser.opens = false;
    LoopbackGoogleSignIn noBrowser = provider();
    EXPECT_THROW(waitForTask(noBrowser.signIn()), GoogleSignInError);
    EXPECT_TRUE(identity.requests().isEmpty());
}

TEST_F(LoopbackSignInTest, TheAccountServiceGetsTheIdToken)
{
    TestHttpsServer accounts;
    // A second server stands for the account service, which keeps its requests apart from those of
    // the identity server.
    accounts.route("POST", "/v1/auth/google", TestReply::json(200, R"({"accessToken":"A"})"));
    LoopbackGoogleSignIn google = provider();
    const AuthService auth(test::testEndpoint(accounts), &google);
    const LoginResult result = waitForTask(auth.loginWithGoogle());
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.accessToken, QStringLiteral("A"));
    ASSERT_EQ(accounts.requests().size(), 1);
    // Compares the whole body, so the account service is sent the ID token and nothing else.
    EXPECT_EQ(test::jsonOf(accounts.requests().front().body), (Json{{"idToken", toUtf8(idToken)}}));

    browser.answers = false;
    LoopbackGoogleSignIn slow = provider(std::chrono::milliseconds(200));
    // The service turns the missing account into an error text in the result. The temporary
    // service lives until the end of the full expression, which covers the whole wait.
    EXPECT_EQ(waitForTask(AuthService(test::testEndpoint(accounts), &slow).loginWithGoogle()).error,
        QStringLiteral("Sign-in cancelled."));
}

TEST(LoopbackSignInSettingsTest, WithoutSettingsSignInFails)
{
    // This launcher claims success, so the exception comes from the empty settings and not from a
    // browser that failed to open.
    LoopbackGoogleSignIn google(GoogleOAuthSettings{}, [](const QUrl&) { return true; });
    EXPECT_THROW(waitForTask(google.signIn()), GoogleSignInError);
}

}  // namespace
}  // namespace kt
