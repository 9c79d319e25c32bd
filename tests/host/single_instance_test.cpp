/*
 * Checks how a later launch hands its documents to the instance already running. claim() takes a
 * lock in the runtime folder, listen() opens a local socket for the holder of that lock, and a
 * message is a four-byte big-endian length followed by a JSON list of paths. The instance answers
 * A or R and emits filesReceived or refused; a peer with another user id gets no answer. The
 * fixture connects filesReceived to an AppDelegate, so accepted paths travel on to the fake
 * library. Messages come from a socket in the test or from the real program started as a second
 * launch.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <unistd.h>

#include "host/app_delegate.h"
#include "host/host_test_support.h"
#include "host/single_instance.h"

namespace kt {
namespace {

using test::FakeLibrary;
using test::HostLogCapture;

// Builds the length prefix alone, so a test can announce a length that its body does not have.
// header(10) gives the bytes 00 00 00 0a.
QByteArray header(quint32 length)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(length, bytes.data());
    return bytes;
}

TEST(SingleInstanceMessage, PathsSurviveTheWireFormat)
{
    // Covers a space, a non-ASCII letter, quotes and a duplicate. The last path is relative and
    // still decodes: the wire format does not judge paths.
    const QStringList paths{QStringLiteral("/a b/ä.ktt"), QStringLiteral("/a b/ä.ktt"), QStringLiteral("\"q\".ktt")};
    const QByteArray message = SingleInstance::encodeMessage(paths);
    // The prefix counts the bytes after itself, hence the 4 taken off.
    EXPECT_EQ(qFromBigEndian<quint32>(message.constData()), quint32(message.size() - 4));
    QString reason;
    EXPECT_EQ(SingleInstance::decodeMessage(message, &reason), paths) << reason.toStdString();
    // An empty list is a valid message and decodes to an empty list, not to a missing value.
    EXPECT_EQ(SingleInstance::decodeMessage(SingleInstance::encodeMessage({}), &reason), QStringList());
}

TEST(SingleInstanceMessage, MalformedOrOversizedMessagesAreRefused)
{
    QStringList tooMany;
    // The loop includes the limit itself, so it makes one path too many: 257 when 256 are allowed.
    for (int i = 0; i <= SingleInstance::kMaxPaths; ++i)
        tooMany.append(QStringLiteral("/p%1.ktt").arg(i));
    // Dropping the first entry leaves exactly the permitted number.
    QStringList justEnough = tooMany.mid(1);
    const QByteArray object = QByteArrayLiteral("{\"a\":1}");
    const QByteArray numbers = QByteArrayLiteral("[\"/a.ktt\",2]");
    // The second row also has a body of the wrong length, so the size limit must be checked before
    // the length is compared. header(10) announces ten bytes and two follow. The row with
    // header(3) has the right length but its text breaks off inside the list.
    const std::vector<std::pair<QByteArray, QString>> cases{
        {QByteArrayLiteral("\0\0"), QStringLiteral("message too short")},
        {header(SingleInstance::kMaxMessageBytes + 1) + "[]", QStringLiteral("message larger than allowed")},
        {header(10) + "[]", QStringLiteral("message length does not match")},
        {header(object.size()) + object, QStringLiteral("message is not a list of paths")},
        {header(numbers.size()) + numbers, QStringLiteral("message is not a list of paths")},
        {header(3) + "[\"a", QStringLiteral("message is not a list of paths")},
        {SingleInstance::encodeMessage(tooMany), QStringLiteral("more than 256 paths")},
    };
    for (const auto& [message, expected] : cases) {
        QString reason;
        EXPECT_FALSE(SingleInstance::decodeMessage(message, &reason).has_value()) << expected.toStdString();
        EXPECT_EQ(reason, expected);
    }
    // The limit itself is accepted, and a caller that does not want the reason may pass null.
    EXPECT_EQ(SingleInstance::decodeMessage(SingleInstance::encodeMessage(justEnough), nullptr), justEnough);
}

TEST(SingleInstance, OnlyOneLaunchHoldsTheLockAtATime)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Held by pointer so that the lock can be given up in the middle of the test; after reset() a
    // third launch can claim it.
    auto first = std::make_unique<SingleInstance>(runtime.path());
    EXPECT_TRUE(first->claim());
    SingleInstance second(runtime.path());
    EXPECT_FALSE(second.claim());
    EXPECT_FALSE(second.listen()) << "only the lock holder listens";
    first.reset();
    SingleInstance third(runtime.path());
    EXPECT_TRUE(third.claim());
    // Only an absolute folder serves: a bare name would land in the shared temporary folder.
    EXPECT_FALSE(SingleInstance(QString()).claim());
    EXPECT_FALSE(SingleInstance(QStringLiteral("relative")).claim());
    EXPECT_FALSE(SingleInstance::sendToRunningInstance(QString(), {}));
    EXPECT_FALSE(SingleInstance::sendToRunningInstance(QStringLiteral("relative"), {}));
}

// The running instance with the host's delegate and a fake library on the channel.
class RunningInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        ASSERT_TRUE(m_documents.isValid());
        ASSERT_TRUE(m_instance.claim());
        // A socket file left by an instance that ended is replaced.
        QFile stale(m_instance.socketPath());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.close();
        // Binding a Unix socket to a path that exists fails, so this succeeds because listen()
        // clears the leftover file away.
        ASSERT_TRUE(m_instance.listen());
        m_delegate.applicationDidFinishLaunching(&m_channel);
        QObject::connect(&m_instance, &SingleInstance::filesReceived, &m_delegate, &AppDelegate::openFiles);
        QObject::connect(&m_instance, &SingleInstance::refused, &m_delegate,
            [this](const QString& reason) { m_refusals.append(reason); });
    }

    // Sends raw bytes as another launch would and gives the instance's answer.
    QByteArray exchange(const QByteArray& bytes)
    {
        // Client and instance run on the same thread. A blocking wait on this socket would keep
        // the instance from reading, so the waits below run the event loop instead.
        QLocalSocket socket;
        QByteArray answer;
        QObject::connect(&socket, &QLocalSocket::readyRead, [&] { answer += socket.readAll(); });
        socket.connectToServer(m_instance.socketPath());
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, 2000));
        socket.write(bytes);
        // Ends at the first answer or when the instance closes the connection. An empty result
        // therefore means that no answer came.
        static_cast<void>(QTest::qWaitFor(
            [&] { return !answer.isEmpty() || socket.state() == QLocalSocket::UnconnectedState; }, 3000));
        return answer;
    }

    // Runs the host program as a later launch with the given arguments; gives its exit code.
    int launch(const QStringList& arguments, const QString& workingFolder)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(workingFolder);
        process.start(QStringLiteral(KT_HOST_EXE), arguments);
        EXPECT_TRUE(process.waitForStarted());
        // The launched program waits for this process to answer, so the event loop has to keep
        // running until it exits; blocking here would hold up both sides.
        EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000));
        m_launchOutput = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // The paths that reached the library with "openFiles".
    QStringList delivered()
    {
        // The fake keeps its calls for the whole test, so this gives the paths since the start,
        // not since the last look.
        QStringList paths;
        for (const MethodCall& call : m_library.received())
            if (call.method == QLatin1String("openFiles"))
                paths += call.arguments.toStringList();
        return paths;
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_documents;
    HostLogCapture m_log;
    // Needs the path of m_runtime, so it is declared after it. The log capture stands above it and
    // is still in place when the instance is destroyed.
    SingleInstance m_instance{m_runtime.path()};
    FileOpenChannel m_channel;
    FakeLibrary m_library{m_channel};
    AppDelegate m_delegate{{}};
    QStringList m_refusals;
    QString m_launchOutput;
};

TEST_F(RunningInstanceTest, ASecondLaunchHandsItsDocumentsToTheRunningInstance)
{
    const QString school = test::createFile(m_documents, QStringLiteral("school.ktt"));
    const QString upper = test::createFile(m_documents, QStringLiteral("other.KTT"));
    // One document is given as an absolute path and one relative to the working folder; both
    // arrive as absolute paths, and notes.txt does not arrive.
    EXPECT_EQ(launch({school, QStringLiteral("other.KTT"), QStringLiteral("notes.txt")}, m_documents.path()), 0)
        << m_launchOutput.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delivered().isEmpty(); }));
    EXPECT_EQ(delivered(), (QStringList{school, upper}));
    EXPECT_TRUE(m_refusals.isEmpty());
    EXPECT_TRUE(m_launchOutput.contains(QStringLiteral("AppDelegate: handed to the running instance: ")));
}

// A relative path and a folder are dropped; a path that names nothing is passed on, for the
// application to say that the file was not found.
TEST_F(RunningInstanceTest, PathsThatAreNotAbsoluteFilesAreDroppedAndMissingOnesPassedOn)
{
    const QString school = test::createFile(m_documents, QStringLiteral("school.ktt"));
    const QString missing = m_documents.filePath(QStringLiteral("missing.ktt"));
    // The message is encoded by hand because a real launch would turn the relative path into an
    // absolute one before sending it.
    const QByteArray answer =
        exchange(SingleInstance::encodeMessage({QStringLiteral("school.ktt"), missing, m_documents.path()}));
    // The A stands for a well-formed message. The delegate drops single paths afterwards, so the
    // sender does not learn of it.
    EXPECT_EQ(answer, QByteArrayLiteral("A"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delivered().isEmpty(); }));
    // Of the three, the relative path and the folder are gone, and the missing file is left.
    EXPECT_EQ(delivered(), QStringList{missing});
    EXPECT_TRUE(m_log.contains(QStringLiteral("dropped school.ktt: not an absolute path")));
    EXPECT_TRUE(m_log.contains(QStringLiteral("missing.ktt: no such file, for the application to report")));
    EXPECT_TRUE(m_delegate.pendingFiles().isEmpty());

    // The instance keeps serving.
    EXPECT_EQ(exchange(SingleInstance::encodeMessage({school})), QByteArrayLiteral("A"));
    // delivered() accumulates, so the second exchange brings the count to two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered().size() == 2; }));
    EXPECT_EQ(delivered(), (QStringList{missing, school}));
}

TEST_F(RunningInstanceTest, OversizedMessagesAreRefusedAndTheInstanceKeepsRunning)
{
    const QString school = test::createFile(m_documents, QStringLiteral("school.ktt"));
    QStringList tooMany;
    for (int i = 0; i <= SingleInstance::kMaxPaths; ++i)
        tooMany.append(school);
    // The first message is refused for the length it announces, although just 1024 bytes follow.
    // The second announces 8 bytes and sends 64. The third is well formed but has one path too
    // many.
    const std::vector<QByteArray> messages{
        header(SingleInstance::kMaxMessageBytes + 1) + QByteArray(1024, 'x'),
        header(8) + QByteArray(64, 'x'),
        SingleInstance::encodeMessage(tooMany),
    };
    for (const QByteArray& message : messages)
        EXPECT_EQ(exchange(message), QByteArrayLiteral("R"));
    // One refusal for each message, so none is reported twice.
    EXPECT_EQ(m_refusals.size(), 3);
    EXPECT_TRUE(m_log.contains(QStringLiteral("AppDelegate: refused a later launch: message larger than allowed")));
    EXPECT_TRUE(delivered().isEmpty());

    // A proper message still gets through after three refusals.
    EXPECT_EQ(exchange(SingleInstance::encodeMessage({school})), QByteArrayLiteral("A"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delivered().isEmpty(); }));
}

TEST_F(RunningInstanceTest, AConnectionThatNeverFinishesItsMessageIsDropped)
{
    // A short limit keeps the test quick; it has to be set before the connection is made.
    m_instance.setConnectionTimeout(100);
    QLocalSocket silent;
    QByteArray answer;
    QObject::connect(&silent, &QLocalSocket::readyRead, [&] { answer += silent.readAll(); });
    silent.connectToServer(m_instance.socketPath());
    // Announces 100 bytes and sends 4, so the instance is left waiting for the other 96.
    silent.write(header(100) + "[\"/a");
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.state() == QLocalSocket::UnconnectedState; }, 3000));
    // The silent peer is still told R before the connection is closed.
    EXPECT_EQ(answer, QByteArrayLiteral("R"));
    EXPECT_EQ(m_refusals, QStringList{QStringLiteral("message not complete in time")});

    const QString school = test::createFile(m_documents, QStringLiteral("school.ktt"));
    EXPECT_EQ(exchange(SingleInstance::encodeMessage({school})), QByteArrayLiteral("A"));
}

TEST_F(RunningInstanceTest, AConnectionFromAnotherUserIsRefusedUnread)
{
    const QString school = test::createFile(m_documents, QStringLiteral("school.ktt"));
    // The replaced reader reports a user id one above the test's own, so no second account is
    // needed.
    m_instance.setPeerUidReader([](qintptr) { return std::optional<uid_t>(::geteuid() + 1); });
    // The answer is empty, not R: the message is well formed, but it is the sender that is turned
    // away.
    EXPECT_EQ(exchange(SingleInstance::encodeMessage({school})), QByteArray());
    // A user id that cannot be read counts as a foreign one, so the connection is refused and not
    // let through.
    m_instance.setPeerUidReader([](qintptr) { return std::optional<uid_t>(); });
    EXPECT_EQ(exchange(SingleInstance::encodeMessage({school})), QByteArray());
    EXPECT_EQ(m_refusals,
        (QStringList{QStringLiteral("connection from user id %1").arg(::geteuid() + 1),
            QStringLiteral("connection whose user id is unknown")}));
    EXPECT_TRUE(delivered().isEmpty());
}

TEST_F(RunningInstanceTest, TheRealPeerCheckAcceptsTheSameUser)
{
    // No reader replaced: the credentials of the connecting socket are read from the kernel.
    const QString school = test::createFile(m_documents, QStringLiteral("school.ktt"));
    EXPECT_EQ(exchange(SingleInstance::encodeMessage({school})), QByteArrayLiteral("A"));
    EXPECT_TRUE(m_refusals.isEmpty());
}

TEST_F(RunningInstanceTest, TheSocketIsReachableByItsOwnerOnly)
{
    const QFileInfo socket(m_instance.socketPath());
    ASSERT_TRUE(socket.exists());
    // Connecting to a Unix socket on Linux needs write permission on its file, so the read and
    // write bits are checked and the execute bits left out.
    EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
        QFile::Permissions());
}

}  // namespace
}  // namespace kt
