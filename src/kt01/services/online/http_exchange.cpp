/*
 * Carries one request over its own socket and turns whatever happens into a single outcome.
 * start() checks and serialises the request, arms both timers and connects; once the connection is
 * ready the request is written, and arriving bytes go to the parser until it completes or fails.
 * Timers, socket errors, the server's close and the parser all end in finish(), whose first call
 * wins. After that the outcome no longer changes, and the handlers do nothing.
 */
#include "kt01/services/online/http_exchange.h"

#include <QUrl>

namespace kt {

namespace {

// Read in pieces no larger than this, so one read never holds more than the parser allows.
constexpr qint64 kReadPiece = 64 * 1024;

bool breaksTheLine(QByteArrayView text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

// QUrl gives an IPv6 host without brackets, so they are put back: host ::1 with port 8443 becomes
// "[::1]:8443". A port equal to the scheme's default is left out.
QByteArray hostHeader(const QUrl& url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (url.port() != -1 && url.port() != defaultPort)
        host += ':' + QByteArray::number(url.port());
    return host;
}

// An empty path must still be sent as "/", so an address with only the query x=1 gives "/?x=1". A
// fragment is not sent.
QByteArray requestTarget(const QUrl& url)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    return target;
}

HttpOutcome::Kind kindOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return HttpOutcome::Kind::TlsFailure;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
    case QAbstractSocket::ProxyProtocolError:
        return HttpOutcome::Kind::NetworkFailure;
    default:
        return HttpOutcome::Kind::OtherFailure;
    }
}

}  // namespace

// The parser is built from m_request and m_settings, not from the parameters, which have been
// moved from by then. This relies on both members being declared before m_parser.
HttpExchange::HttpExchange(HttpRequest request, Settings settings)
    : m_request(std::move(request))
    , m_settings(std::move(settings))
    , m_parser(m_settings.limits, m_request.method == "HEAD")
{
    // Bounds what the socket itself buffers; without it, a fast server could fill memory before
    // the parser sees the bytes and applies its caps.
    m_socket.setReadBufferSize(kReadPiece);
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_settings.idleTimeout);
    m_deadline.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        finish(silenceKind(), QStringLiteral("No data arrived or left for %1 ms").arg(m_settings.idleTimeout.count()));
    });
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        finish(silenceKind(),
            QStringLiteral("The request did not end within its deadline of %1 ms").arg(m_settings.deadline.count()));
    });
    // Only notes the texts and does not ignore the errors, so the handshake still fails;
    // onSocketError then reports these texts.
    connect(&m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        QStringList texts;
        for (const QSslError& error : errors)
            texts.append(error.errorString());
        m_tlsErrors = texts.join(QStringLiteral("; "));
    });
    connect(&m_socket, &QAbstractSocket::errorOccurred, this, &HttpExchange::onSocketError);
    connect(&m_socket, &QAbstractSocket::disconnected, this, &HttpExchange::onClosed);
    connect(&m_socket, &QIODevice::readyRead, this, &HttpExchange::readReply);
    connect(&m_socket, &QIODevice::bytesWritten, this, &HttpExchange::keepAlive);
    // This is the TCP connection, before any TLS handshake, so silence during the handshake
    // already counts as the server having stopped answering.
    connect(&m_socket, &QAbstractSocket::connected, this, [this] {
        m_connected = true;
        keepAlive();
    });
}

HttpExchange::~HttpExchange()
{
    // Disconnected first, because abort() can emit signals that would otherwise run handlers on an
    // object being destroyed.
    m_socket.disconnect(this);
    m_socket.abort();
}

std::optional<QByteArray> HttpExchange::requestBytes(const HttpRequest& request)
{
    if (breaksTheLine(request.method) || request.method.contains(' '))
        return std::nullopt;
    QByteArray bytes = request.method + ' ' + requestTarget(request.url) + " HTTP/1.1\r\n";
    bytes += "Host: " + hostHeader(request.url) + "\r\n";
    for (const auto& [name, value] : request.headers) {
        if (name.isEmpty() || breaksTheLine(name) || name.contains(':') || breaksTheLine(value))
            return std::nullopt;
        bytes += name + ": " + value + "\r\n";
    }
    // A POST or PUT without a body states a length of 0, while a GET without one sends no
    // Content-Length at all.
    if (request.body || request.method == "POST" || request.method == "PUT")
        bytes += "Content-Length: " + QByteArray::number(request.body ? request.body->size() : 0) + "\r\n";
    bytes += "Connection: close\r\n\r\n";
    if (request.body)
        bytes += *request.body;
    return bytes;
}

// The checks come before the timers and the connection, so a request refused here emits finished()
// before start() returns and never touches the network.
void HttpExchange::start()
{
    const QUrl& url = m_request.url;
    const bool secure = url.scheme() == QLatin1String("https");
    if (!secure && url.scheme() != QLatin1String("http")) {
        finish(HttpOutcome::Kind::ProtocolFailure, QStringLiteral("Protocol \"%1\" is unknown").arg(url.scheme()));
        return;
    }
    if (url.host().isEmpty()) {
        finish(HttpOutcome::Kind::OtherFailure, QStringLiteral("The address has no host"));
        return;
    }
    const std::optional<QByteArray> bytes = requestBytes(m_request);
    if (!bytes) {
        finish(HttpOutcome::Kind::OtherFailure, QStringLiteral("A request header holds a line break"));
        return;
    }
    m_outgoing = *bytes;
    m_idle.start();
    // Armed with what is left of the whole request's time, not its full length. An expiry already
    // past gives 0, and the timer fires on the next turn of the event loop.
    m_deadline.start(std::chrono::milliseconds(std::max<qint64>(0, m_settings.expiry.remainingTime())));
    if (secure) {
        m_socket.setSslConfiguration(m_settings.tls);
        // Over TLS the request waits for the end of the handshake, on plain HTTP only for the
        // connection.
        connect(&m_socket, &QSslSocket::encrypted, this, &HttpExchange::sendRequest);
        m_socket.connectToHostEncrypted(url.host(), quint16(url.port(443)));
    } else {
        connect(&m_socket, &QAbstractSocket::connected, this, &HttpExchange::sendRequest);
        m_socket.connectToHost(url.host(), quint16(url.port(80)));
    }
}

// Starting a running single-shot timer restarts its interval, so each sign of traffic grants the
// full idle time again. The total deadline is not extended.
void HttpExchange::keepAlive()
{
    if (!m_finished)
        m_idle.start();
}

HttpOutcome::Kind HttpExchange::silenceKind() const
{
    return m_connected ? HttpOutcome::Kind::ServerStoppedAnswering : HttpOutcome::Kind::NetworkFailure;
}

void HttpExchange::sendRequest()
{
    keepAlive();
    m_socket.write(m_outgoing);
}

void HttpExchange::readReply()
{
    if (m_finished)
        return;
    keepAlive();
    // Stops at the end of the reply even if more bytes wait; finish() drops those with the
    // connection.
    while (m_socket.bytesAvailable() > 0 && !m_parser.isComplete() && !m_parser.hasFailed())
        m_parser.feed(m_socket.read(kReadPiece));
    if (m_parser.hasFailed())
        finish(HttpOutcome::Kind::ProtocolFailure, m_parser.errorText());
    else if (m_parser.isComplete())
        finishWithReply();
}

void HttpExchange::onSocketError(QAbstractSocket::SocketError error)
{
    if (m_finished)
        return;
    // With "Connection: close" the server's close is the normal end of a reply, so it is judged by
    // what has arrived, not reported as an error at once.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onClosed();
        return;
    }
    const HttpOutcome::Kind kind = kindOf(error);
    const bool tls = kind == HttpOutcome::Kind::TlsFailure && !m_tlsErrors.isEmpty();
    finish(kind, tls ? m_tlsErrors : m_socket.errorString());
}

// The server closed the connection: what arrived before the close may still complete the reply.
void HttpExchange::onClosed()
{
    if (m_finished)
        return;
    // Bytes still in the socket must reach the parser before it is told of the close. With a
    // Content-Length of 100 and only 40 bytes received, the parser then fails as incomplete, which
    // is reported as a network failure.
    readReply();
    if (m_finished)
        return;
    m_parser.close();
    if (m_parser.isComplete())
        finishWithReply();
    else if (m_parser.failure() == HttpReplyParser::Failure::incomplete)
        finish(HttpOutcome::Kind::NetworkFailure, m_parser.errorText());
    else
        finish(HttpOutcome::Kind::ProtocolFailure, m_parser.errorText());
}

void HttpExchange::finishWithReply()
{
    // Filled in before finish(), since finish() emits the signal on which the waiting code reads
    // the outcome.
    m_outcome.statusCode = m_parser.statusCode();
    m_outcome.body = m_parser.body();
    finish(HttpOutcome::Kind::Reply, QString());
}

void HttpExchange::finish(HttpOutcome::Kind kind, const QString& errorText)
{
    if (m_finished)
        return;
    // Set before anything else so that a nested call returns at once. The signal comes last, when
    // the outcome is final and the socket is closed, because a receiver may resume directly inside
    // it.
    m_finished = true;
    m_idle.stop();
    m_deadline.stop();
    m_outcome.kind = kind;
    m_outcome.errorText = errorText;
    m_socket.disconnect(this);
    m_socket.abort();
    Q_EMIT finished();
}

}  // namespace kt
