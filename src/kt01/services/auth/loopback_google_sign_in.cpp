/*
 * Signs in with Google through the system browser, using the authorization code flow with PKCE and
 * a listener on the loopback address. signIn creates the one-time values, opens the listener,
 * launches the browser, waits for the redirect, checks it and passes the code to exchange, which
 * fetches the ID token. Connections are read independently by signal handlers, and the first
 * redirect or the time limit settles one shared promise. Timers and sockets are children of the
 * listener or of a socket, so they go when it goes.
 */
#include "kt01/services/auth/loopback_google_sign_in.h"

#include "kt01/services/online/delete_later.h"

#include <functional>
#include <memory>

#include <QCryptographicHash>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcorofuture.h>

#include "kt01/services/auth/token_claims.h"

namespace kt {

namespace {

constexpr qsizetype kMaxRedirectBytes = 16 * 1024;
constexpr std::chrono::milliseconds kReadLimit{10'000};
constexpr qsizetype kMaxConnections = 16;

QByteArray base64Url(const QByteArray& bytes)
{
    // The URL-safe alphabet without padding lets the values stand in a query without escaping.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray randomToken(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    // Fills whole 32-bit words, so the length must be a multiple of 4; a length of 50 would leave
    // two bytes uninitialised. The 48 bytes of the verifier are 12 words and give 64 characters,
    // the 24 of the state give 32.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(data.data()), bytes / 4);
    return base64Url(data);
}

bool isUsableEndpoint(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

struct Redirect {
    QByteArray target;
    // Becomes null if the socket is deleted before signIn answers, which is why signIn tests it
    // first.
    QPointer<QTcpSocket> socket;
};

using SettleRedirect = std::function<void(std::optional<Redirect>)>;

// A request to the listener is the browser's redirect when it carries the sign-in's answer.
bool carriesRedirect(const QByteArray& target)
{
    // The target is a path with a query, such as "/?code=x&state=y", which QUrl reads as a
    // relative URL. Whether the state is the right one is decided later, in signIn.
    const QUrlQuery query(QUrl(QString::fromLatin1(target)).query());
    return query.hasQueryItem(QStringLiteral("state")) || query.hasQueryItem(QStringLiteral("code"))
        || query.hasQueryItem(QStringLiteral("error"));
}

// Reads one connection on its own: the redirect settles the wait; any other request (a
// favicon) is answered "not found"; a connection that stays silent or sends too much is
// dropped without touching the others.
void serveConnection(QTcpServer& listener, QTcpSocket* socket, const SettleRedirect& settle)
{
    // As a direct child of the listener the socket is counted below and is deleted with it.
    socket->setParent(&listener);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The new socket is already in the count, so sixteen may be open and the seventeenth is
    // aborted.
    if (listener.findChildren<QTcpSocket*>(QString(), Qt::FindDirectChildrenOnly).size() > kMaxConnections) {
        socket->abort();
        return;
    }
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    QObject::connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    // Started once and not restarted by incoming data, so the ten seconds cover the whole request
    // line, even one that trickles in.
    idle->start(kReadLimit);
    struct Reading {
        QByteArray received;
        bool done = false;
    };
    // Shared because the handler outlives this function and must find the earlier bytes when a
    // request line arrives in pieces.
    auto reading = std::make_shared<Reading>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, idle, reading, settle] {
        // Headers after the request line may still arrive; they are left unread.
        if (reading->done)
            return;
        QByteArray& received = reading->received;
        // Reads at most one byte past the limit, enough to show that it was passed: with 16000
        // bytes held, it asks for 385 more.
        received += socket->read(kMaxRedirectBytes + 1 - received.size());
        const qsizetype end = received.indexOf("\r\n");
        if (end < 0) {
            if (received.size() > kMaxRedirectBytes)
                socket->abort();
            return;
        }
        reading->done = true;
        // Stopped so that the timer cannot abort the socket while signIn is still answering the
        // browser.
        idle->stop();
        const QList<QByteArray> requestLine = received.left(end).split(' ');
        // "GET /?code=x&state=y HTTP/1.1" splits into three parts, and the middle one is the
        // target.
        if (requestLine.size() == 3 && requestLine[0] == "GET" && carriesRedirect(requestLine[1])) {
            settle(Redirect{requestLine[1], socket});
            return;
        }
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // Unlike abort, this lets the written reply go out before the connection closes.
        socket->disconnectFromHost();
    });
}

// Serves the listener's connections until one brings the browser's redirect, or gives nothing
// when the wait ends first. Browsers open speculative connections that may stay idle, so no
// single connection may hold up the others.
QFuture<std::optional<Redirect>> awaitRedirect(QTcpServer& listener, std::chrono::milliseconds waitLimit)
{
    // Held by shared pointer because QPromise cannot be copied, while the std::function that
    // captures it must be copyable.
    auto promise = std::make_shared<QPromise<std::optional<Redirect>>>();
    promise->start();
    const SettleRedirect settle = [promise](std::optional<Redirect> redirect) {
        // The first outcome wins: a second redirect, or the time limit after a redirect, changes
        // nothing.
        if (promise->future().isFinished())
            return;
        promise->addResult(std::move(redirect));
        promise->finish();
    };
    // A child of the listener, so the limit cannot fire after the listener is gone.
    auto* limit = new QTimer(&listener);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, &listener, [settle] { settle(std::nullopt); });
    limit->start(waitLimit);
    QObject::connect(&listener, &QTcpServer::newConnection, &listener, [&listener, settle] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* socket = listener.nextPendingConnection())
            serveConnection(listener, socket, settle);
    });
    return promise->future();
}

QCoro::Task<> answerBrowser(QTcpSocket& socket, bool accepted)
{
    const QByteArray page = accepted ? "<html><body><p>Sign-in complete. You can close this window and return to "
                                       "Kestrune Timetable.</p></body></html>"
                                     : "<html><body><p>Sign-in was not completed. You can close this window."
                                       "</p></body></html>";
    socket.write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                 "Connection: close\r\nContent-Length: "
        + QByteArray::number(page.size()) + "\r\n\r\n" + page);
    // Gives the page up to ten seconds to go out. The outcome is not looked at, so a browser that
    // has gone away does not fail the sign-in.
    co_await qCoro(socket).waitForBytesWritten(kReadLimit);
    socket.disconnectFromHost();
}

}  // namespace

LoopbackGoogleSignIn::LoopbackGoogleSignIn(
    GoogleOAuthSettings settings, BrowserLauncher browser, QSslConfiguration tls, std::chrono::milliseconds waitLimit)
    : m_settings(std::move(settings))
    , m_browser(std::move(browser))
    , m_tls(std::move(tls))
    , m_waitLimit(waitLimit)
{
}

QCoro::Task<std::optional<GoogleAccount>> LoopbackGoogleSignIn::signIn()
{
    // Checked before a port is opened or the browser started.
    if (m_settings.clientId.isEmpty() || !isUsableEndpoint(m_settings.authorizationEndpoint)
        || !isUsableEndpoint(m_settings.tokenEndpoint))
        throw GoogleSignInError(QStringLiteral("Google sign-in is not configured"));

    // The browser carries just the SHA-256 hash of the verifier. The verifier itself goes to the
    // token endpoint in exchange, tying the code to this sign-in.
    const QByteArray verifier = randomToken(48);
    const QByteArray challenge = base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256));
    const QByteArray state = randomToken(24);

    const LaterPtr<QTcpServer> listener(new QTcpServer);
    // Port 0 lets the system choose a free port, so the redirect URI can be built only after
    // listening has begun.
    if (!listener->listen(QHostAddress::LocalHost, 0))
        throw GoogleSignInError(QStringLiteral("Could not listen for the sign-in answer"), listener->errorString());
    const QString redirectUri = QStringLiteral("http://127.0.0.1:%1/").arg(listener->serverPort());

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), m_settings.clientId);
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("email openid profile"));
    query.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("state"), QString::fromLatin1(state));
    QUrl consent = m_settings.authorizationEndpoint;
    consent.setQuery(query);
    // The listener is already open at this point, so a quick redirect is queued instead of
    // refused. An unset launcher counts as a failed launch.
    if (!m_browser || !m_browser(consent))
        throw GoogleSignInError(QStringLiteral("Could not open the system browser"));

    QFuture<std::optional<Redirect>> waiting = awaitRedirect(*listener, m_waitLimit);
    const std::optional<Redirect> redirect = co_await waiting;
    // Takes no new connections from here on, but the redirect's socket stays open for the answer.
    listener->close();
    // Running out of time looks the same to the caller as a cancelled sign-in.
    if (!redirect)
        co_return std::nullopt;
    const QUrlQuery answer(QUrl(QString::fromLatin1(redirect->target)).query());
    const bool stateMatches = answer.queryItemValue(QStringLiteral("state")) == QString::fromLatin1(state);
    const QString code = answer.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // Answered before the checks below can throw, so the browser shows a page for a refused
    // sign-in too.
    if (redirect->socket)
        co_await answerBrowser(*redirect->socket, stateMatches && !code.isEmpty());

    // Comes before the error is read, so an answer from another sign-in cannot pass for a
    // cancellation.
    if (!stateMatches)
        throw GoogleSignInError(QStringLiteral("The sign-in answer does not belong to this sign-in (state mismatch)"));
    const QString error = answer.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    // Refusing consent counts as cancelling and gives no account; other errors, or an answer
    // without a code, raise.
    if (error == QLatin1String("access_denied"))
        co_return std::nullopt;
    if (!error.isEmpty() || code.isEmpty())
        throw GoogleSignInError(QStringLiteral("Google did not complete the sign-in"), error);
    const GoogleAccount account = co_await exchange(code, QString::fromLatin1(verifier), redirectUri);
    m_lastEmail = account.email;
    co_return account;
}

QCoro::Task<GoogleAccount> LoopbackGoogleSignIn::exchange(QString code, QString verifier, QString redirectUri) const
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    form.addQueryItem(QStringLiteral("code"), code);
    form.addQueryItem(QStringLiteral("client_id"), m_settings.clientId);
    form.addQueryItem(QStringLiteral("code_verifier"), verifier);
    // Must be the same URI the consent request named, port included, or the token endpoint refuses
    // the code.
    form.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
    HttpRequest request{"POST", m_settings.tokenEndpoint,
        {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}},
        form.toString(QUrl::FullyEncoded).toUtf8()};
    const HttpOutcome outcome = co_await HttpClient(m_tls).send(std::move(request));
    if (!outcome.isReply())
        throw GoogleSignInError(QStringLiteral("Could not reach Google to finish the sign-in"), outcome.errorText);
    // Just the status goes into the details; the reply body is left out.
    if (outcome.statusCode != 200)
        throw GoogleSignInError(
            QStringLiteral("Google refused the sign-in code"), QStringLiteral("status %1").arg(outcome.statusCode));
    GoogleAccount account;
    try {
        const Json body = json::parse(outcome.body);
        const Json* idToken = json::member(body, "id_token");
        // A missing or mistyped token leaves idToken absent without raising;
        // AuthService::loginWithGoogle then reports that it got none.
        if (idToken && idToken->is_string())
            account.idToken = fromUtf8(idToken->get<std::string>());
    } catch (const std::exception& error) {
        throw GoogleSignInError(QStringLiteral("Google's answer is not JSON"), QString::fromUtf8(error.what()));
    }
    if (account.idToken) {
        // The email is a convenience: if the claims cannot be decoded or hold none, it stays empty
        // and the sign-in still succeeds.
        if (const std::optional<Json> claims = decodeTokenClaims(*account.idToken)) {
            const Json* email = json::member(*claims, "email");
            if (email && email->is_string())
                account.email = fromUtf8(email->get<std::string>());
        }
    }
    co_return account;
}

QCoro::Task<> LoopbackGoogleSignIn::signOut()
{
    // Forgets the email and sends no request; the browser's own Google session is not touched.
    m_lastEmail.clear();
    co_return;
}

QCoro::Task<> LoopbackGoogleSignIn::disconnect()
{
    // Does the same as signOut: no request is made to withdraw the consent given to the
    // application.
    m_lastEmail.clear();
    co_return;
}

}  // namespace kt
