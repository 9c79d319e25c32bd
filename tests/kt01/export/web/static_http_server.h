// Serves the files of one folder over plain HTTP on 127.0.0.1, for tests that load an exported
// web bundle in a browser. GET only, one request per connection; paths outside the folder and
// missing files get 404. Lives on the test's thread: the test keeps the event loop running
// while the browser loads. A file may be held back for a while (a slow answer).
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace kt::test {

class StaticHttpServer {
public:
    explicit StaticHttpServer(QString root)
        : m_root(QDir(std::move(root)).canonicalPath())
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    bool isListening() const { return m_server.isListening(); }
    // Answers requests for the file (a path under the folder, "timetables/tt_x.json") only after
    // the given time.
    void holdBack(const QString& path, int milliseconds) { m_held.insert(QLatin1Char('/') + path, milliseconds); }
    QString url(const QString& path = QString()) const
    {
        return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()) + path;
    }

private:
    void serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_requests[socket] += socket->readAll();
            if (!m_requests[socket].contains("\r\n\r\n"))
                return;
            const QList<QByteArray> requestLine = m_requests.take(socket).split('\n').first().trimmed().split(' ');
            const QByteArray target =
                requestLine.size() >= 2 && requestLine[0] == "GET" ? requestLine[1] : QByteArray();
            const int hold = m_held.value(QUrl::fromPercentEncoding(target.split('?').first()), 0);
            if (hold > 0)
                QTimer::singleShot(hold, socket, [this, socket, target] { respond(socket, target); });
            else
                respond(socket, target);
        });
    }

    void respond(QTcpSocket* socket, const QByteArray& target)
    {
        const QString path = QUrl::fromPercentEncoding(target.split('?').first());
        QString file = QFileInfo(m_root + QDir::cleanPath(QLatin1Char('/') + path)).canonicalFilePath();
        if (QFileInfo(file).isDir())
            file = QDir(file).filePath(QStringLiteral("index.html"));
        QFile content(file);
        const bool inside = file.startsWith(m_root + QLatin1Char('/'));
        if (!inside || !content.open(QIODevice::ReadOnly)) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            const QByteArray body = content.readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + typeOf(file)
                + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        }
        socket->disconnectFromHost();
    }

    static QByteArray typeOf(const QString& file)
    {
        const QString suffix = QFileInfo(file).suffix().toLower();
        const std::pair<const char*, const char*> types[] = {{"html", "text/html; charset=utf-8"},
            {"js", "text/javascript; charset=utf-8"}, {"css", "text/css; charset=utf-8"},
            {"json", "application/json; charset=utf-8"}, {"png", "image/png"}, {"jpg", "image/jpeg"},
            {"svg", "image/svg+xml"}, {"ico", "image/x-icon"}};
        for (const auto& [extension, type] : types) {
            if (suffix == QLatin1String(extension))
                return type;
        }
        return "application/octet-stream";
    }

    QString m_root;
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_requests;
    QHash<QString, int> m_held;
};

}  // namespace kt::test
