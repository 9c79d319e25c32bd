// A small HTTPS/1.1 server on 127.0.0.1 for tests of the online services. Routes answer by
// method and path; every request is logged with its headers in arrival order. A route can also
// behave as a hostile server would: never answer, close the connection at once, trickle its
// reply a byte at a time, or stream header lines without end. The server presents a leaf of the
// test CA or, for refusal tests, one of the other CA.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <utility>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QString>

#include "kt01/services/online/support/test_pki.h"

namespace kt::test {

struct RecordedRequest {
    QByteArray method;
    // The path with its query, as sent.
    QByteArray target;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray path() const;
    bool hasHeader(const QByteArray& name) const;
    QByteArray header(const QByteArray& name) const;
    // Names of the headers in the order sent, lower-cased.
    QList<QByteArray> headerNames() const;
};

struct TestReply {
    enum class Behaviour { Answer, NeverAnswer, CloseAtOnce, Trickle, EndlessHeaders };
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    Behaviour behaviour = Behaviour::Answer;
    // Trickle: the pause between two bytes.
    std::chrono::milliseconds interval{0};

    static TestReply json(int status, const QByteArray& body);
    static TestReply text(int status, const QByteArray& body);
    static TestReply neverAnswer();
    static TestReply closeAtOnce();
    static TestReply redirect(const QByteArray& location);
    // A status line, then one header byte per interval, for as long as the client listens.
    static TestReply trickle(std::chrono::milliseconds interval);
    // A status line, then header lines as fast as the client takes them, without end.
    static TestReply endlessHeaders();
};

class TestHttpsServer : public QObject {
public:
    enum class Chain { TestCa, OtherCa };
    using Handler = std::function<TestReply(const RecordedRequest&)>;

    explicit TestHttpsServer(Chain chain = Chain::TestCa);
    ~TestHttpsServer() override;

    quint16 port() const { return m_server.serverPort(); }
    // "https://127.0.0.1:<port>".
    QString origin() const;

    void route(const QByteArray& method, const QByteArray& path, Handler handler);
    void route(const QByteArray& method, const QByteArray& path, TestReply reply);

    const QList<RecordedRequest>& requests() const { return m_requests; }
    // Runs the event loop until n requests arrived or the time is up.
    bool waitForRequests(int count, int milliseconds = 10'000) const;

private:
    void accept();
    void readFrom(QSslSocket* socket);
    void answer(QSslSocket* socket, const RecordedRequest& request);
    static void trickle(QSslSocket* socket, std::chrono::milliseconds interval);
    static void streamHeaders(QSslSocket* socket);

    QSslServer m_server;
    std::map<std::pair<QByteArray, QByteArray>, Handler> m_routes;
    std::map<QSslSocket*, QByteArray> m_buffers;
    QList<QPointer<QSslSocket>> m_sockets;
    QList<RecordedRequest> m_requests;
};

}  // namespace kt::test
