/*
 * Lets one process per folder own a lock and a local socket, while later launches pass it their
 * paths as JSON behind a four-byte length and wait for a one-byte answer. claim() must succeed
 * before listen() will open the socket. Each admitted connection goes through readFrom() as data
 * arrives, until it is accepted with filesReceived or ends in refuse(), unless the peer leaves
 * first. The bytes so far and the answered mark are properties of the socket, so they vanish with
 * it.
 */
#include "host/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

#include "host/host_log.h"

namespace kt {

namespace {

constexpr qsizetype kHeaderBytes = 4;
constexpr char kAccepted = 'A';
constexpr char kRefused = 'R';
const char* const kBufferProperty = "kt_instance_buffer";
const char* const kAnsweredProperty = "kt_instance_answered";

// A relative name would put the socket in the shared temporary folder, where another user
// could listen in the instance's place: only an absolute folder is ever used.
bool isUsableFolder(const QString& folder)
{
    return !folder.isEmpty() && QDir::isAbsolutePath(folder);
}

QString socketFileIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("kestrune-timetable.socket"));
}

// The kernel records these credentials for the connecting process, so they do not rest on anything
// the peer sends.
std::optional<uid_t> socketPeerUid(qintptr descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

}  // namespace

// m_lock is built from m_folder, so m_folder must stay declared before it in the class.
SingleInstance::SingleInstance(QString runtimeFolder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(runtimeFolder))
    , m_lock(QDir(m_folder).filePath(QStringLiteral("kestrune-timetable.lock")))
    , m_peerUid(socketPeerUid)
{
    m_lock.setStaleLockTime(0);  // stale only when its owner has ended, never by age
}

SingleInstance::~SingleInstance()
{
    // Closed here while m_lock is still held. Left to QObject, which deletes children after the
    // members are gone, the server would remove its socket file when a new instance might already
    // be listening at that path.
    if (m_server)
        m_server->close();
}

QString SingleInstance::socketPath() const
{
    return socketFileIn(m_folder);
}

QString SingleInstance::lockPath() const
{
    return m_lock.fileName();
}

// Does not wait: when another live process holds the lock, the answer is false at once.
bool SingleInstance::claim()
{
    return isUsableFolder(m_folder) && m_lock.tryLock(0);
}

bool SingleInstance::listen()
{
    if (!m_lock.isLocked())
        return false;
    if (!m_server) {
        m_server = new QLocalServer(this);
        // Takes effect only when set before listen().
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        m_server->setMaxPendingConnections(kMaxConnections);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    // A repeated call changes nothing while listening; after a failed attempt the server object
    // remains and only the listening is tried again.
    if (m_server->isListening())
        return true;
    // Holding the lock means no other instance listens: a socket file left behind is stale.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath())) {
        hostLog(QStringLiteral("cannot listen for later launches: ") + m_server->errorString());
        return false;
    }
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Sockets arrive as children of the server; as direct children of this object they are
        // found by the count below.
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const std::optional<uid_t> peer = m_peerUid(socket->socketDescriptor());
        if (!peer || *peer != ::geteuid()) {
            // Nothing is read from or said to another user's process.
            refuse(socket,
                peer ? QStringLiteral("connection from user id %1").arg(*peer)
                     : QStringLiteral("connection whose user id is unknown"),
                false);
            continue;
        }
        // The count includes this socket, so kMaxConnections are admitted and the next is refused.
        // An answered socket still counts until it is deleted.
        if (findChildren<QLocalSocket*>(QString(), Qt::FindDirectChildrenOnly).size() > kMaxConnections) {
            refuse(socket, QStringLiteral("too many connections"));
            continue;
        }
        // A peer that never finishes its message does not keep the connection.
        QTimer::singleShot(m_connectionTimeoutMs, socket,
            [this, socket] { refuse(socket, QStringLiteral("message not complete in time")); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // Data may have arrived before readyRead was connected, and no further signal need
        // announce it.
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    QByteArray buffer = socket->property(kBufferProperty).toByteArray();
    // Reads at most one byte past the largest allowed message, enough to notice an excess without
    // storing more. The limit stays positive because a buffer is saved only while it is shorter
    // than a complete message.
    buffer += socket->read(kHeaderBytes + kMaxMessageBytes + 1 - buffer.size());
    if (buffer.size() < kHeaderBytes) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    // Bytes beyond the announced length are refused as well: for length 10 the message is 14
    // bytes, so a buffer of 15 is too long.
    if (length > static_cast<quint32>(kMaxMessageBytes) || buffer.size() > kHeaderBytes + qsizetype(length)) {
        refuse(socket, QStringLiteral("message larger than allowed"));
        return;
    }
    if (buffer.size() < kHeaderBytes + qsizetype(length)) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    QString reason;
    const std::optional<QStringList> paths = decodeMessage(buffer, &reason);
    if (!paths) {
        refuse(socket, reason);
        return;
    }
    // The timer started in acceptConnections() is not stopped by the disconnect below; this mark
    // makes its later refuse() return at once.
    socket->setProperty(kAnsweredProperty, true);
    // Ends the readyRead handling only; the connection that deletes the socket has the socket as
    // its receiver and stays.
    socket->disconnect(this);
    socket->write(&kAccepted, 1);
    socket->flush();
    socket->disconnectFromServer();
    // Emitted last, so the later launch has its answer before the slots start opening documents.
    Q_EMIT filesReceived(*paths);
}

// Ends a connection at most once, whichever of the timer, the reader or the admission checks comes
// first; later calls do nothing.
void SingleInstance::refuse(QLocalSocket* socket, const QString& reason, bool answer)
{
    if (socket->property(kAnsweredProperty).toBool())
        return;
    socket->setProperty(kAnsweredProperty, true);
    socket->disconnect(this);
    hostLog(QStringLiteral("refused a later launch: ") + reason);
    if (answer && socket->state() == QLocalSocket::ConnectedState) {
        socket->write(&kRefused, 1);
        socket->flush();
    }
    socket->disconnectFromServer();
    // A peer that had already gone gives no further disconnected signal to trigger the deletion.
    // Asking twice still deletes once.
    if (socket->state() == QLocalSocket::UnconnectedState)
        socket->deleteLater();
    Q_EMIT refused(reason);
}

// The list with the single path /a.ktt has a 10-byte body, so the header is 00 00 00 0a and the
// message 14 bytes. An empty list is valid too, with the body [] and length 2.
QByteArray SingleInstance::encodeMessage(const QStringList& paths)
{
    const QByteArray body = QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact);
    QByteArray message(kHeaderBytes, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), message.data());
    return message + body;
}

// Gives the whole list or nothing: one entry that is not a string rejects the message. The length
// is checked again here, so the result does not depend on readFrom() having done it. The reason
// pointer may be null.
std::optional<QStringList> SingleInstance::decodeMessage(const QByteArray& message, QString* reason)
{
    auto fail = [reason](const QString& text) -> std::optional<QStringList> {
        if (reason)
            *reason = text;
        return std::nullopt;
    };
    if (message.size() < kHeaderBytes)
        return fail(QStringLiteral("message too short"));
    const quint32 length = qFromBigEndian<quint32>(message.constData());
    if (length > static_cast<quint32>(kMaxMessageBytes))
        return fail(QStringLiteral("message larger than allowed"));
    if (message.size() != kHeaderBytes + qsizetype(length))
        return fail(QStringLiteral("message length does not match"));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(message.mid(kHeaderBytes), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return fail(QStringLiteral("message is not a list of paths"));
    const QJsonArray array = document.array();
    if (array.size() > kMaxPaths)
        return fail(QStringLiteral("more than %1 paths").arg(kMaxPaths));
    QStringList paths;
    for (const QJsonValue& value : array) {
        if (!value.isString())
            return fail(QStringLiteral("message is not a list of paths"));
        paths.append(value.toString());
    }
    return paths;
}

bool SingleInstance::sendToRunningInstance(const QString& runtimeFolder, const QStringList& paths, int timeoutMs)
{
    if (!isUsableFolder(runtimeFolder))
        return false;
    const QByteArray message = encodeMessage(paths);
    // One deadline covers connecting, writing and waiting for the answer, so the timeout applies
    // to the whole exchange and not to each step.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    const QString path = socketFileIn(runtimeFolder);
    // The running instance may still be starting: try until it listens or time runs out.
    while (true) {
        socket.connectToServer(path);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return false;
    }
    if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
        return false;
    char answer = 0;
    // A refusal or a connection closed without an answer gives false, on which main() starts this
    // launch on its own.
    return socket.read(&answer, 1) == 1 && answer == kAccepted;
}

}  // namespace kt
