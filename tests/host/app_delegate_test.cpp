/*
 * Drives an AppDelegate over a FileOpenChannel whose other end is held by a fake library, and
 * checks what crosses in each direction. Documents go in through openFiles: before
 * applicationDidFinishLaunching they wait in a queue that the library fetches with
 * getPendingFiles, afterwards they are sent to it as an openFiles call. The library's own calls go
 * the other way and are answered with a MethodResult. Deliveries are queued, so the fake runs the
 * event loop before a test looks at results. The host log is captured alongside, because several
 * tests compare its text.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include "host/app_delegate.h"
#include "host/host_test_support.h"

namespace kt {
namespace {

using test::FakeLibrary;
using test::HostLogCapture;

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    static QString bookmarkValue(const MethodResult& result)
    {
        return result.value().toMap().value(QStringLiteral("bookmark")).toString();
    }

    QTemporaryDir m_folder;
    HostLogCapture m_log;
    FileOpenChannel m_channel;
    // The fake registers its handler on the channel while it is constructed, so m_channel has to
    // be declared above it.
    FakeLibrary m_library{m_channel};
};

TEST_F(AppDelegateTest, DocumentsBeforeLaunchWaitForTheLibraryInArrivalOrderWithDuplicates)
{
    const QString a = test::createFile(m_folder, QStringLiteral("a.ktt"));
    const QString b = test::createFile(m_folder, QStringLiteral("b.ktt"));
    AppDelegate delegate({});
    // Two batches that share a document: [a, b] then [a] must come out as a, b, a, neither sorted
    // nor merged.
    delegate.openFiles({a, b});
    delegate.openFiles({a});
    delegate.applicationDidFinishLaunching(&m_channel);
    // received() runs the queued deliveries first, so an empty list means that nothing was sent,
    // not that something is still on its way.
    EXPECT_TRUE(m_library.received().isEmpty()) << "launch must not send the queued documents";

    // The fetch hands over the queue and empties it: the first call answers a, b, a and the second
    // an empty list.
    const std::optional<MethodResult> first = m_library.call(QStringLiteral("getPendingFiles"));
    ASSERT_TRUE(first && first->isSuccess());
    EXPECT_EQ(first->value().toStringList(), (QStringList{a, b, a}));
    const std::optional<MethodResult> second = m_library.call(QStringLiteral("getPendingFiles"));
    ASSERT_TRUE(second && second->isSuccess());
    // A null variant would also convert to an empty list, so the type is checked separately: a
    // drained queue still answers with a string list.
    EXPECT_EQ(second->value().typeId(), QMetaType::QStringList);
    EXPECT_TRUE(second->value().toStringList().isEmpty());
    EXPECT_TRUE(m_log.lines().contains(QStringLiteral("AppDelegate: applicationDidFinishLaunching")));
    // The two-argument form of arg() fills both places in one pass, so a percent sign inside a
    // path is not taken for another place marker.
    EXPECT_TRUE(m_log.lines().contains(
        QStringLiteral("AppDelegate: getPendingFiles queried, returning: [\"%1\", \"%2\", \"%1\"]").arg(a, b)));
}

TEST_F(AppDelegateTest, DocumentsAfterLaunchGoOutAtOnceWithOpenFiles)
{
    const QString a = test::createFile(m_folder, QStringLiteral("a.ktt"));
    AppDelegate delegate({});
    delegate.applicationDidFinishLaunching(&m_channel);
    // The list travels as one call with the duplicate inside it, not as one call for each
    // document.
    delegate.openFiles({a, a});

    const QList<MethodCall>& sent = m_library.received();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().method, QStringLiteral("openFiles"));
    EXPECT_EQ(sent.first().arguments.toStringList(), (QStringList{a, a}));
    // A document sent at once must not be queued as well, or the library would get it a second
    // time from getPendingFiles.
    EXPECT_TRUE(delegate.pendingFiles().isEmpty());
    EXPECT_TRUE(m_library.call(QStringLiteral("getPendingFiles"))->value().toStringList().isEmpty());
}

TEST_F(AppDelegateTest, OnlyOpenableDocumentsAreKept)
{
    const QString upper = test::createFile(m_folder, QStringLiteral("x.KTT"));
    const QString text = test::createFile(m_folder, QStringLiteral("notes.txt"));
    // The folder's name passes the suffix test, so the file-type check is what has to drop it.
    QDir(m_folder.path()).mkdir(QStringLiteral("folder.ktt"));
    // The names go in, delivered is what must come out of both the queue and the channel, and
    // logged is a fragment expected in the log. An empty logged means that the log is not checked
    // for that row.
    struct Case {
        QStringList names;
        QStringList delivered;
        QString logged;
    };
    const std::vector<Case> cases{
        {{text}, {}, {}},
        {{upper}, {upper}, {}},
        {{QStringLiteral("relative.ktt")}, {}, QStringLiteral("dropped relative.ktt: not an absolute path")},
        // A file that is not there is passed on: the application tells the user.
        {{m_folder.filePath(QStringLiteral("missing.ktt"))}, {m_folder.filePath(QStringLiteral("missing.ktt"))},
            QStringLiteral("missing.ktt: no such file, for the application to report")},
        {{m_folder.filePath(QStringLiteral("folder.ktt"))}, {}, QStringLiteral("folder.ktt: not a regular file")},
        {{text, upper, QStringLiteral("relative.ktt")}, {upper}, {}},
    };
    for (const Case& c : cases) {
        // Each row gets its own channel, library and delegate, so the queue and the sent calls of
        // one row cannot show up in the next.
        FileOpenChannel channel;
        FakeLibrary library(channel);
        AppDelegate delegate({});
        // The same names are given before and after launch, so the filter is checked on both
        // routes. Nobody fetches the queue here, so the first batch stays in it and just the
        // second one reaches the library: one call, not two.
        delegate.openFiles(c.names);
        EXPECT_EQ(delegate.pendingFiles(), c.delivered) << c.names.join(u' ').toStdString();
        delegate.applicationDidFinishLaunching(&channel);
        delegate.openFiles(c.names);
        const QList<MethodCall>& sent = library.received();
        // When the filter leaves nothing, no call goes out at all, instead of an openFiles with an
        // empty list.
        if (c.delivered.isEmpty()) {
            EXPECT_TRUE(sent.isEmpty()) << c.names.join(u' ').toStdString();
        } else {
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent.first().arguments.toStringList(), c.delivered);
        }
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(m_log.contains(c.logged)) << c.logged.toStdString();
        }
    }
    // A list without documents leaves only the line that it arrived.
    HostLogCapture quiet;
    // The inner capture has taken over the log sink from m_log, so the exact comparison below sees
    // lines from here on and none from the table. It also shows that a file with another suffix is
    // dropped without a line of its own.
    AppDelegate delegate({});
    delegate.openFiles({text});
    EXPECT_EQ(quiet.lines(), QStringList{QStringLiteral("AppDelegate: openFiles called with: [\"%1\"]").arg(text)});
}

TEST_F(AppDelegateTest, ControlCharactersInAPathCannotForgeALogLine)
{
    // Newline, carriage return and escape are legal in a Unix file name, so this is a real file.
    // Printed raw, its name would start a new line that reads like one of the host's own.
    const QString forged = test::createFile(m_folder, QStringLiteral("a\nAppDelegate: handed over\r\x1b[2J.ktt"));
    AppDelegate delegate({});
    delegate.applicationDidFinishLaunching(&m_channel);
    delegate.openFiles({forged});

    ASSERT_EQ(m_library.received().size(), 1);
    // Escaping is for the log alone; the library gets the path unchanged, or it could not open the
    // file.
    EXPECT_EQ(m_library.received().first().arguments.toStringList(), QStringList{forged});
    // The control characters become the visible text \n, \r and \x1b, while the printable [2J
    // after the escape stays as it is.
    const QString escaped = m_folder.path() + QStringLiteral("/a\\nAppDelegate: handed over\\r\\x1b[2J.ktt");
    EXPECT_TRUE(m_log.lines().contains(QStringLiteral("AppDelegate: openFiles called with: [\"%1\"]").arg(escaped)))
        << m_log.lines().join(u'|').toStdString();
    for (const QString& line : m_log.lines()) {
        EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r') || line.contains(QChar(0x1b))) << line.toStdString();
    }
    EXPECT_EQ(escapeForLog(QStringLiteral("\\x\t\u2028\u0085")), QStringLiteral("\\\\x\\t\\u2028\\x85"));
}

TEST_F(AppDelegateTest, BookmarkCallsCheckTheirArgumentsAndAnswerNull)
{
    AppDelegate delegate({});
    delegate.applicationDidFinishLaunching(&m_channel);
    struct Case {
        QString method;
        QVariant argument;
        QString errorMessage;  // empty: a success with null
    };
    const QString pathRequired = QStringLiteral("path required");
    const QString base64Required = QStringLiteral("base64 bookmark required");
    // QVariant would convert 42 or a one-element list to a string, so those rows show that the
    // type itself is checked. A path need not exist to be accepted. The base64 check is strict: a
    // line break, missing padding, a character outside the alphabet and the underscore of the
    // URL-safe alphabet each lead to an error.
    const std::vector<Case> cases{
        {QStringLiteral("createBookmark"), 42, pathRequired},
        {QStringLiteral("createBookmark"), QVariant(), pathRequired},
        {QStringLiteral("createBookmark"), QStringList{QStringLiteral("/a.ktt")}, pathRequired},
        {QStringLiteral("createBookmark"), QStringLiteral("/no/such/file.ktt"), {}},
        {QStringLiteral("createBookmark"), test::createFile(m_folder, QStringLiteral("a.ktt")), {}},
        {QStringLiteral("resolveBookmark"), QStringLiteral("Ym9v\nbWFyaw=="), base64Required},
        {QStringLiteral("resolveBookmark"), QStringLiteral("Ym9vbWFyaw=="), {}},
        {QStringLiteral("resolveBookmark"), QStringLiteral("Ym9vbWFyaw"), base64Required},
        {QStringLiteral("resolveBookmark"), QStringLiteral("Ym9v*WFyaw=="), base64Required},
        {QStringLiteral("resolveBookmark"), QStringLiteral("Ym9v_WFyaw=="), base64Required},
        {QStringLiteral("resolveBookmark"), 7, base64Required},
        {QStringLiteral("resolveBookmark"), QVariant(), base64Required},
    };
    for (const Case& c : cases) {
        const std::optional<MethodResult> answer = m_library.call(c.method, c.argument);
        const std::string label = c.method.toStdString() + " " + c.argument.toString().toStdString();
        // Stops here when no answer came, because reading an empty optional below would be
        // undefined.
        ASSERT_TRUE(answer.has_value()) << label;
        if (c.errorMessage.isEmpty()) {
            EXPECT_TRUE(answer->isSuccess()) << label;
            EXPECT_TRUE(answer->value().isNull()) << label;
        } else {
            ASSERT_TRUE(answer->isError()) << label;
            EXPECT_EQ(answer->errorCode(), QStringLiteral("INVALID_ARG")) << label;
            EXPECT_EQ(answer->errorMessage(), c.errorMessage) << label;
            EXPECT_TRUE(answer->errorDetails().isNull()) << label;
        }
    }
}

TEST_F(AppDelegateTest, UnknownMethodsAreNotImplemented)
{
    AppDelegate delegate({});
    delegate.applicationDidFinishLaunching(&m_channel);
    // openFiles is what the host sends to the library, not a method it serves; getpendingfiles
    // shows that case matters; the null name matches nothing.
    for (const QString& method : {QStringLiteral("openFiles"), QStringLiteral("getpendingfiles"), QString()}) {
        const std::optional<MethodResult> answer = m_library.call(method, QStringList{});
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->isNotImplemented()) << method.toStdString();
    }
}

TEST_F(AppDelegateTest, OpenFileDialogAnswersThePathWithoutBookmarkOrNull)
{
    const QString chosen = test::createFile(m_folder, QStringLiteral("school.KTT"));
    const QString text = test::createFile(m_folder, QStringLiteral("notes.txt"));
    // Each pair is what the picker reports and the path expected back. A null string is a
    // cancelled pick, and the text file is a pick that is not a document.
    for (const auto& [picked, expected] :
        std::vector<std::pair<QString, QString>>{{QString(), QString()}, {chosen, chosen}, {text, QString()}}) {
        FileOpenChannel channel;
        FakeLibrary library(channel);
        // The picker receives a callback and calls it at once, so no dialog is needed for an
        // answer.
        AppDelegate delegate([picked](std::function<void(const QString&)> done) { done(picked); });
        delegate.applicationDidFinishLaunching(&channel);
        const std::optional<MethodResult> answer = library.call(QStringLiteral("openFileDialog"));
        ASSERT_TRUE(answer && answer->isSuccess());
        // A cancel and an unsuitable file both answer success with null, so the library cannot
        // tell them apart.
        if (expected.isEmpty()) {
            EXPECT_TRUE(answer->value().isNull()) << picked.toStdString();
            continue;
        }
        const QVariantMap map = answer->value().toMap();
        // A QVariantMap gives its keys sorted, hence bookmark before path. The bookmark key must
        // be present even though its value is null.
        EXPECT_EQ(map.keys(), (QStringList{QStringLiteral("bookmark"), QStringLiteral("path")}));
        EXPECT_EQ(map.value(QStringLiteral("path")).toString(), expected);
        EXPECT_TRUE(map.value(QStringLiteral("bookmark")).isNull());
    }
}

TEST_F(AppDelegateTest, TheRealDialogOffersTimetableFilesAndACancelAnswersNull)
{
    // Declared before the delegate so that it outlives it: the picker was given this widget's
    // address.
    QWidget parent;
    AppDelegate delegate(dialogFilePicker(&parent));
    delegate.applicationDidFinishLaunching(&m_channel);
    // The callback shares ownership, so an answer that arrives after a failed assertion has left
    // the test still has somewhere to go.
    auto answer = std::make_shared<std::optional<MethodResult>>();
    // Invoked directly, because call() would wait out its timeout for an answer that cannot come
    // before the dialog closes.
    m_channel.library().invokeMethod(
        QStringLiteral("openFileDialog"), {}, [answer](const MethodResult& r) { *answer = r; });

    QFileDialog* dialog = nullptr;
    // The call is delivered through the event loop, so the dialog appears some time later. It is
    // found as a child of the parent widget.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        dialog = parent.findChild<QFileDialog*>();
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Open Timetable File"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(dialog->nameFilters().first().contains(QStringLiteral("*.ktt")));
    EXPECT_FALSE(answer->has_value()) << "answered before the dialog closed";
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }));
    EXPECT_TRUE((*answer)->isSuccess());
    EXPECT_TRUE((*answer)->value().isNull());
}

TEST_F(AppDelegateTest, ACallAfterTheDelegateIsGoneGetsNoAnswer)
{
    {
        AppDelegate delegate({});
        delegate.applicationDidFinishLaunching(&m_channel);
        // Shows that settling the queue is enough to get an answer while the delegate lives;
        // without this, the missing answer below would prove nothing.
        ASSERT_TRUE(m_library.callAndSettle(QStringLiteral("getPendingFiles")).has_value()) << "answered while alive";
    }
    EXPECT_FALSE(m_library.callAndSettle(QStringLiteral("getPendingFiles")).has_value());
}

TEST_F(AppDelegateTest, TheChannelIsTakenOnce)
{
    const QString a = test::createFile(m_folder, QStringLiteral("a.ktt"));
    AppDelegate delegate({});
    delegate.applicationDidFinishLaunching(&m_channel);
    FileOpenChannel other;
    FakeLibrary otherLibrary(other);
    // A second launch with another channel changes nothing: the delegate keeps the first channel
    // and sends later documents there.
    delegate.applicationDidFinishLaunching(&other);
    EXPECT_EQ(delegate.methodChannel(), &m_channel);
    delegate.openFiles({a});
    EXPECT_EQ(m_library.received().size(), 1);
    EXPECT_TRUE(otherLibrary.received().isEmpty());
}

}  // namespace
}  // namespace kt
