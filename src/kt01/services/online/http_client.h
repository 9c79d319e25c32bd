// One HTTPS exchange of the online services: request out, whole reply in, every outcome a value.
// Each send uses its own connection, closed when the reply has been read; nothing is pooled.
// Every exchange has a transfer time-out, follows redirects only within the same origin (so an
// Authorization header never leaves it) and caps the reply size.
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
    // Sent in this order, after any header the network layer adds itself.
    QList<std::pair<QByteArray, QByteArray>> headers;
    // No value: the request carries no content.
    std::optional<QByteArray> body;
};

struct HttpOutcome {
    enum class Kind {
        Reply,  // an HTTP reply with any status
        NetworkFailure,  // no connection, connection lost, time-out, unknown host
        ProtocolFailure,  // malformed reply, refused or looping redirect, oversized reply
        TlsFailure,  // the TLS handshake failed (untrusted chain, wrong host name, ...)
        OtherFailure,
    };
    Kind kind = Kind::OtherFailure;
    int statusCode = 0;
    QByteArray body;
    // The network layer's description of a failure; empty for a reply.
    QString errorText;

    bool isReply() const { return kind == Kind::Reply; }
};

class HttpClient {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};
    static constexpr qint64 kDefaultMaxReplyBytes = 8 * 1024 * 1024;

    explicit HttpClient(QSslConfiguration tls, std::chrono::milliseconds timeout = kDefaultTimeout,
        qint64 maxReplyBytes = kDefaultMaxReplyBytes);

    QCoro::Task<HttpOutcome> send(HttpRequest request) const;

    const QSslConfiguration& tls() const { return m_tls; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

private:
    QSslConfiguration m_tls;
    std::chrono::milliseconds m_timeout;
    qint64 m_maxReplyBytes;
};

}  // namespace kt
