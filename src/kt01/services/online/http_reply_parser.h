// Reads one HTTP/1.1 reply from the bytes of a connection, checking its caps as the bytes
// arrive: the status line and header lines together (interim 1xx replies and chunk trailers
// included) and the body after the chunked coding is removed. It never holds more than the
// caps allow plus one read, so a server that streams headers or body without end cannot make
// the client exhaust memory. The body is complete at its length, at its last chunk or, when the
// reply gives neither, when the server closes the connection.
#pragma once

#include <optional>
#include <utility>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace kt {

class HttpReplyParser {
public:
    struct Limits {
        qint64 maxHeaderBytes = 64 * 1024;
        qint64 maxBodyBytes = 8 * 1024 * 1024;
    };
    enum class Failure { none, malformed, headersTooLarge, bodyTooLarge, incomplete };

    // `headRequest`: the reply to a HEAD request, which has no body whatever its headers say.
    explicit HttpReplyParser(Limits limits, bool headRequest = false);

    // Takes the next bytes of the connection; bytes after a complete reply are ignored.
    void feed(QByteArrayView bytes);
    // The server closed the connection: a body that runs to the end is complete, anything else
    // unfinished fails as incomplete.
    void close();

    bool isComplete() const { return m_stage == Stage::complete; }
    bool hasFailed() const { return m_failure != Failure::none; }
    Failure failure() const { return m_failure; }
    // Why the reply could not be read (English, for logs and "HTTP error: " texts).
    const QString& errorText() const { return m_error; }

    int statusCode() const { return m_status; }
    const QList<std::pair<QByteArray, QByteArray>>& headers() const { return m_headers; }
    // The first header of that name (compared without case), trimmed.
    std::optional<QByteArray> header(QByteArrayView name) const;
    const QByteArray& body() const { return m_body; }

private:
    enum class Stage { statusLine, headers, body, bodyToClose, chunkSize, chunkData, chunkEnd, trailers, complete };

    bool step();
    bool stepHeaders();
    bool stepChunkSize();
    bool stepChunkEnd();
    std::optional<QByteArray> takeHeaderLine();
    std::optional<QByteArray> takeChunkLine();
    bool readStatusLine(const QByteArray& line);
    bool readHeaderLine(const QByteArray& line);
    void beginBody();
    qint64 takeBodyBytes(qint64 wanted);
    void fail(Failure failure, const QString& text);

    Limits m_limits;
    bool m_headRequest;
    Stage m_stage = Stage::statusLine;
    Failure m_failure = Failure::none;
    QString m_error;
    QByteArray m_pending;
    qint64 m_headerBytes = 0;
    int m_status = 0;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    qint64 m_remaining = 0;
    QByteArray m_body;
};

}  // namespace kt
