/*
 * Implements the test server on Qt's event loop, in the thread of the test that creates it. A
 * finished TLS connection goes to accept, its bytes collect in a buffer per socket, and readFrom
 * cuts a complete request out of that buffer, records it and passes it to answer. There the
 * route's handler picks a reply, which is either written out and closed or handed to one of the
 * misbehaving variants. Nothing moves unless an event loop runs, so a test has to wait through one
 * and must not block the thread.
 */
#include "kt01/services/online/support/test_https_server.h"

#include <QTest>
#include <QTimer>

namespace kt::test {

namespace {

// Limits headers and body together. A connection whose buffer grows past it is aborted and its
// request is not recorded.
constexpr int kMaxRequestBytes = 1024 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    // Statuses the tests use without a phrase here, such as 502 or 503, get this filler; the
    // number carries the meaning.
    default:
        return "Status";
    }
}

// The request in the buffer when it is complete, consuming it.
std::optional<RecordedRequest> takeRequest(QByteArray& buffer)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes
    // below.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    // Stays 0 without a Content-Length header, so such a request is complete as soon as its
    // headers are.
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.emplaceBack(name, value);
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n". For "POST /a HTTP/1.1", "Content-Length: 5" and the
    // body "hello", headerEnd is 35 and total 44. With fewer bytes the buffer stays untouched and
    // the next read tries again.
    const qsizetype total = headerEnd + 4 + contentLength;
    if (buffer.size() < total)
        return std::nullopt;
    request.body = buffer.mid(headerEnd + 4, contentLength);
    buffer.remove(0, total);
    return request;
}

}  // namespace

QByteArray RecordedRequest::path() const
{
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Gives the first match. A missing header and an empty one look alike here; hasHeader tells them
// apart.
QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

QList<QByteArray> RecordedRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto& header : headers)
        names.append(header.first.toLower());
    return names;
}

TestReply TestReply::json(int status, const QByteArray& body)
{
    return TestReply{status, body, {{"Content-Type", "application/json"}}, Behaviour::Answer};
}

TestReply TestReply::text(int status, const QByteArray& body)
{
    return TestReply{status, body, {{"Content-Type", "text/plain"}}, Behaviour::Answer};
}

TestReply TestReply::neverAnswer()
{
    // The status 0 is never sent, as answer returns before it writes a status line.
    return TestReply{0, {}, {}, Behaviour::NeverAnswer};
}

TestReply TestReply::closeAtOnce()
{
    return TestReply{0, {}, {}, Behaviour::CloseAtOnce};
}

TestReply TestReply::redirect(const QByteArray& location)
{
    return TestReply{302, {}, {{"Location", location}}, Behaviour::Answer};
}

TestReply TestReply::trickle(std::chrono::milliseconds interval)
{
    TestReply reply{200, {}, {}, Behaviour::Trickle};
    reply.interval = interval;
    return reply;
}

TestReply TestReply::endlessHeaders()
{
    return TestReply{200, {}, {}, Behaviour::EndlessHeaders};
}

TestHttpsServer::TestHttpsServer(Chain chain)
{
    const TestIdentity& identity = chain == Chain::TestCa ? TestPki::instance().trusted() : TestPki::instance().other();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity.leaf);
    configuration.setPrivateKey(identity.key);
    // The server asks the client for no certificate; only the client checks its peer.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] { accept(); });
    // Port 0 lets the system pick a free port, so several servers can run side by side; origin()
    // reports the one chosen. Without a listening server no test could say anything, hence the
    // hard stop.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("the test server cannot listen: %s", qPrintable(m_server.errorString()));
}

TestHttpsServer::~TestHttpsServer()
{
    // Closed sockets have deleted themselves and left null pointers behind. Aborting the others
    // here runs their disconnected handlers while m_buffers still exists.
    for (const QPointer<QSslSocket>& socket : std::as_const(m_sockets)) {
        if (socket)
            socket->abort();
    }
}

QString TestHttpsServer::origin() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

void TestHttpsServer::route(const QByteArray& method, const QByteArray& path, Handler handler)
{
    m_routes[{method, path}] = std::move(handler);
}

void TestHttpsServer::route(const QByteArray& method, const QByteArray& path, TestReply reply)
{
    route(method, path, [reply](const RecordedRequest&) { return reply; });
}

bool TestHttpsServer::waitForRequests(int count, int milliseconds) const
{
    // Counts requests on all routes since the server was built, not just new ones.
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, milliseconds);
}

void TestHttpsServer::accept()
{
    // Takes every waiting connection, since one signal may find several in the queue.
    while (m_server.hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection());
        if (!socket)
            continue;
        socket->setParent(this);
        m_sockets.append(socket);
        QObject::connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
        QObject::connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            m_buffers.erase(socket);
            // The socket is still emitting the signal at this point, so it may only be deleted
            // later, from the event loop.
            socket->deleteLater();
        });
        // Data may have arrived before readyRead was connected, and no further signal would
        // announce it.
        readFrom(socket);
    }
}

void TestHttpsServer::readFrom(QSslSocket* socket)
{
    // The reference ends with the connection: abort() can run the disconnected handler, which
    // erases this entry. So nothing touches buffer after abort() or answer(), and the request is a
    // copy of its own.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    if (buffer.size() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    if (const std::optional<RecordedRequest> request = takeRequest(buffer)) {
        // Recorded before it is answered, so requests that get a broken reply or none are counted
        // too.
        m_requests.append(*request);
        answer(socket, *request);
    }
}

void TestHttpsServer::answer(QSslSocket* socket, const RecordedRequest& request)
{
    // Looked up without the query, so "/v1/a?x=1" finds the route "/v1/a"; the handler still sees
    // the full target.
    const auto found = m_routes.find({request.method, request.path()});
    const TestReply reply =
        found == m_routes.end() ? TestReply::json(404, R"({"error":"No such route"})") : found->second(request);
    if (reply.behaviour == TestReply::Behaviour::NeverAnswer)
        return;
    if (reply.behaviour == TestReply::Behaviour::CloseAtOnce) {
        socket->abort();
        return;
    }
    if (reply.behaviour == TestReply::Behaviour::Trickle) {
        trickle(socket, reply.interval);
        return;
    }
    if (reply.behaviour == TestReply::Behaviour::EndlessHeaders) {
        streamHeaders(socket);
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    out += reply.body;
    socket->write(out);
    // Closes only after the pending bytes have gone out, whereas abort() would drop them.
    socket->disconnectFromHost();
}

void TestHttpsServer::trickle(QSslSocket* socket, std::chrono::milliseconds interval)
{
    // The header line is never finished, so the client keeps receiving bytes but no complete
    // reply; a limit on idle time alone would not end the wait if it is longer than the interval.
    socket->write("HTTP/1.1 200 OK\r\nX-Slow: ");
    // As a child of the socket the timer stops when the socket is deleted.
    auto* timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write("a"); });
    timer->start(interval);
}

void TestHttpsServer::streamHeaders(QSslSocket* socket)
{
    constexpr qint64 kLowWater = 64 * 1024;
    QByteArray lines;
    // Each line has 10 + 54 + 2 = 66 bytes, so the block has 67,584, just above the 65,536 of
    // kLowWater. One write is enough to reach the mark.
    for (int i = 0; i < 1024; ++i)
        lines += "X-Filler: " + QByteArray(54, 'h') + "\r\n";
    // Topped up as the client reads, so the stream never ends while the client listens.
    auto more = [socket, lines] {
        while (socket->state() == QAbstractSocket::ConnectedState
            && socket->bytesToWrite() + socket->encryptedBytesToWrite() < kLowWater)
            socket->write(lines);
    };
    socket->write("HTTP/1.1 200 OK\r\n");
    QObject::connect(socket, &QIODevice::bytesWritten, socket, more);
    more();
}

}  // namespace kt::test
