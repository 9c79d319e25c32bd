/*
 * Sends a request as a chain of exchanges, one per hop, until a reply is no redirect or something
 * fails. A redirect is followed only when its target has the scheme, host and port of the first
 * address; the request is then rewritten for the target and the loop starts the next exchange. The
 * hops share one settings object, so the total deadline runs on across them.
 */
#include "kt01/services/online/http_client.h"

#include <QDeadlineTimer>

#include <qcoro/qcorosignal.h>

#include "kt01/services/online/delete_later.h"
#include "kt01/services/online/http_exchange.h"

namespace kt {

namespace {

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// An unstated port counts as the scheme's default, so https without a port matches https on 443.
bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const int defaultPort = a.scheme() == QLatin1String("https") ? 443 : 80;
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(defaultPort) == b.port(defaultPort);
}

HttpOutcome protocolFailure(const QString& text)
{
    HttpOutcome outcome;
    outcome.kind = HttpOutcome::Kind::ProtocolFailure;
    outcome.errorText = text;
    return outcome;
}

// The request again at the redirect's address: 303, and 301 or 302 after a POST, become a GET
// without content, as browsers do; 307 and 308 repeat the request as it was.
HttpRequest redirected(HttpRequest request, int status, const QUrl& target)
{
    request.url = target;
    // A HEAD stays a HEAD even after a 303, and a PUT after a 301 or 302 is repeated with its
    // body.
    const bool toGet =
        status == 303 ? request.method != "HEAD" : (status == 301 || status == 302) && request.method == "POST";
    if (toGet) {
        request.method = "GET";
        request.body.reset();
    }
    return request;
}

}  // namespace

HttpClient::HttpClient(
    QSslConfiguration tls, std::chrono::milliseconds timeout, qint64 maxReplyBytes, std::chrono::milliseconds deadline)
    : m_tls(std::move(tls))
    , m_timeout(timeout)
    , m_maxReplyBytes(maxReplyBytes)
    , m_deadline(deadline)
{
}

QCoro::Task<HttpOutcome> HttpClient::send(HttpRequest request) const
{
    // The expiry is fixed once, before the loop: with a 30 s deadline, a first hop of 12 s leaves
    // 18 s for the rest.
    const HttpExchange::Settings settings{
        m_tls, {kMaxHeaderBytes, m_maxReplyBytes}, m_timeout, m_deadline, QDeadlineTimer(m_deadline)};
    const QUrl origin = request.url;
    for (int hop = 0;; ++hop) {
        // The exchange goes later, not at once: this step resumes inside its finished signal.
        const LaterPtr<HttpExchange> exchange(new HttpExchange(request, settings));
        exchange->start();
        // start() may already have emitted finished(), for example for an unknown scheme; waiting
        // for it then would never resume.
        if (!exchange->isFinished())
            co_await qCoro(exchange.get(), &HttpExchange::finished);
        const HttpOutcome& outcome = exchange->outcome();
        const std::optional<QByteArray> location = exchange->replyHeader("Location");
        if (!outcome.isReply() || !isRedirect(outcome.statusCode) || !location)
            co_return outcome;
        const QUrl target = request.url.resolved(QUrl::fromEncoded(*location));
        if (!target.isValid() || !sameOrigin(target, origin))
            co_return protocolFailure(QStringLiteral("Insecure redirect"));
        // Hops count from 0, so with a limit of 5 five redirects are followed and the sixth fails.
        if (hop == kMaxRedirects)
            co_return protocolFailure(QStringLiteral("Too many redirects"));
        request = redirected(std::move(request), outcome.statusCode, target);
    }
}

}  // namespace kt
