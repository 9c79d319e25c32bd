// One running instance per user: the first launch takes a lock file in a folder private to the
// user (runtime_folder.h) and listens on a local socket there; a later launch sends its document paths to that socket and
// ends. Only the same user can reach the socket (owner-only access, and the server checks the
// peer's user id), and a message is capped in size and in number of paths.
//
// A message is a 4-byte big-endian length followed by a UTF-8 JSON array of path strings; the
// server answers one byte, 'A' when it took the message, 'R' when it refused it; a connection
// from another user is closed without a word.
#pragma once

#include <functional>
#include <optional>

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace kt {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxMessageBytes = 64 * 1024;
    static constexpr qsizetype kMaxPaths = 256;
    static constexpr int kConnectionTimeoutMs = 5000;
    static constexpr int kMaxConnections = 16;

    // Reads the user id of the process at the other end of a connected socket.
    using PeerUidReader = std::function<std::optional<uid_t>(qintptr socketDescriptor)>;

    // `runtimeFolder`: an absolute folder private to the user (privateRuntimeFolder); with any
    // other the instance never claims, listens or sends.
    explicit SingleInstance(QString runtimeFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock; true when this process is the running instance. A lock left by a process
    // that has ended is taken over.
    bool claim();
    // Listens for later launches (after claim); a socket file left by an ended process is replaced.
    bool listen();
    // Tests replace the peer credential check's source.
    void setPeerUidReader(PeerUidReader reader) { m_peerUid = std::move(reader); }
    // How long a connection may take to deliver its whole message (kConnectionTimeoutMs).
    void setConnectionTimeout(int milliseconds) { m_connectionTimeoutMs = milliseconds; }

    QString socketPath() const;
    QString lockPath() const;

    static QByteArray encodeMessage(const QStringList& paths);
    // Decodes a whole message (length prefix included); nullopt with `reason` set when malformed.
    static std::optional<QStringList> decodeMessage(const QByteArray& message, QString* reason);

    // For a later launch: sends the paths to the running instance and waits for its answer.
    // True once the running instance took them.
    static bool sendToRunningInstance(
        const QString& runtimeFolder, const QStringList& paths, int timeoutMs = kConnectionTimeoutMs);

Q_SIGNALS:
    // A later launch sent these paths (as sent: the receiver checks them).
    void filesReceived(const QStringList& paths);
    // A connection or message was refused; the reason is also logged.
    void refused(const QString& reason);

private:
    void acceptConnections();
    void readFrom(QLocalSocket* socket);
    // Logs the reason, answers 'R' when `answer` is set, and closes the connection.
    void refuse(QLocalSocket* socket, const QString& reason, bool answer = true);

    QString m_folder;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
    PeerUidReader m_peerUid;
    int m_connectionTimeoutMs = kConnectionTimeoutMs;
};

}  // namespace kt
