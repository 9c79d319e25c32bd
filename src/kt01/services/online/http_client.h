// One HTTPS exchange of the online services: request out, whole reply in, every outcome a value.
// Each send uses its own connection, closed when the reply has been read; nothing is pooled.
// Every exchange has an idle time-out and a total deadline (a server trickling a byte now and
// then is cut off all the same), follows redirects only within the same origin (so an
// Authorization header never leaves it), and caps the size of the reply's headers and body.
// Every HTTP status is a reply with its body; the caller judges it.
#pragma once

#include <chrono>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QList>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace kt {

struct HttpRequest {
    QByteArray method;
    QUrl url;
    // Sent in this order, after "Host" (the client adds "Content-Length" and "Connection").
    QList<std::pair<QByteArray, QByteArray>> headers;
    // No value: the request carries no content.
    std::optional<QByteArray> body;
};

struct HttpOutcome {
    enum class Kind {
        Reply,  // an HTTP reply with any status
        NetworkFailure,  // no connection, connection lost, time-out before connecting, unknown host
        // Connected, then nothing in or out for the idle time-out, or not done by the deadline.
        ServerStoppedAnswering,
        ProtocolFailure,  // malformed reply, refused or looping redirect, oversized reply
        TlsFailure,  // the TLS handshake failed (untrusted chain, wrong host name, ...)
        OtherFailure,
    };
    Kind kind = Kind::OtherFailure;
    int statusCode = 0;
    QByteArray body;
    // What went wrong, in English for the log; empty for a reply.
    QString errorText;

    bool isReply() const { return kind == Kind::Reply; }
};

class HttpClient {
public:
    // No byte in or out for this long ends an exchange (also while connecting).
    static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};
    // The longest a whole request may take, redirects included.
    static constexpr std::chrono::milliseconds kDefaultDeadline{30'000};
    static constexpr qint64 kDefaultMaxReplyBytes = 8 * 1024 * 1024;
    // The status line and all header lines of a reply together.
    static constexpr qint64 kMaxHeaderBytes = 64 * 1024;
    static constexpr int kMaxRedirects = 5;

    explicit HttpClient(QSslConfiguration tls, std::chrono::milliseconds timeout = kDefaultTimeout,
        qint64 maxReplyBytes = kDefaultMaxReplyBytes, std::chrono::milliseconds deadline = kDefaultDeadline);

    QCoro::Task<HttpOutcome> send(HttpRequest request) const;

    const QSslConfiguration& tls() const { return m_tls; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    std::chrono::milliseconds deadline() const { return m_deadline; }

private:
    QSslConfiguration m_tls;
    std::chrono::milliseconds m_timeout;
    qint64 m_maxReplyBytes;
    std::chrono::milliseconds m_deadline;
};

}  // namespace kt
