// One request and its reply on a connection of its own: the TCP connection, the TLS handshake
// with the given trust, the request written as HTTP/1.1 with "Connection: close", and the reply
// read through HttpReplyParser with its caps. A stretch with no byte in or out as long as the
// idle time-out ends the exchange, and so does its deadline. Used by HttpClient, which owns it
// for one hop of a request and follows redirects itself.
#pragma once

#include <chrono>
#include <optional>

#include <QDeadlineTimer>
#include <QObject>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>

#include "kt01/services/online/http_client.h"
#include "kt01/services/online/http_reply_parser.h"

namespace kt {

class HttpExchange : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QSslConfiguration tls;
        HttpReplyParser::Limits limits;
        std::chrono::milliseconds idleTimeout;
        // The whole request's deadline: its length (for the message) and when it runs out.
        std::chrono::milliseconds deadline;
        QDeadlineTimer expiry;
    };

    HttpExchange(HttpRequest request, Settings settings);
    ~HttpExchange() override;

    // Connects and sends; finished() follows, possibly before start returns.
    void start();
    bool isFinished() const { return m_finished; }
    const HttpOutcome& outcome() const { return m_outcome; }
    // A header of the reply (for the redirect's Location).
    std::optional<QByteArray> replyHeader(QByteArrayView name) const { return m_parser.header(name); }

Q_SIGNALS:
    void finished();

private:
    // The request as it goes on the wire; none when a header would break its line (a line
    // break or NUL inside a name or value, say a token from a hostile reply).
    static std::optional<QByteArray> requestBytes(const HttpRequest& request);
    void sendRequest();
    void readReply();
    void onSocketError(QAbstractSocket::SocketError error);
    void onClosed();
    void finish(HttpOutcome::Kind kind, const QString& errorText);
    void finishWithReply();
    void keepAlive();
    // A time-out after the connection was made is a server that stopped answering.
    HttpOutcome::Kind silenceKind() const;

    HttpRequest m_request;
    Settings m_settings;
    QSslSocket m_socket;
    QTimer m_idle;
    QTimer m_deadline;
    HttpReplyParser m_parser;
    QByteArray m_outgoing;
    HttpOutcome m_outcome;
    QString m_tlsErrors;
    bool m_connected = false;
    bool m_finished = false;
};

}  // namespace kt
