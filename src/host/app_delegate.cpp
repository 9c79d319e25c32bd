/*
 * Passes documents the host is asked to open to the application library and answers the library's
 * calls. openFiles filters the names, then sends them over the channel if
 * applicationDidFinishLaunching has supplied one, and otherwise adds them to m_pendingFiles.
 * Queued files aren't pushed when the channel arrives; they wait until the library asks with
 * getPendingFiles. Bookmark requests get an error for a malformed argument and a null success
 * otherwise.
 */
#include "host/app_delegate.h"

#include <QByteArray>
#include <QDialog>
#include <QFileDialog>

#include "host/document_paths.h"
#include "host/host_log.h"

namespace kt {

namespace {

const QString kInvalidArgument = QStringLiteral("INVALID_ARG");
const QString kNoBookmarks = QStringLiteral("bookmarks are not used on Linux");

// Keeps the ".ktt" names that can be opened, and those that name nothing at all, so that the
// application tells the user the file was not found instead of dropping it silently; logs the
// others it drops.
QStringList openableDocuments(const QStringList& names)
{
    QStringList kept;
    for (const QString& name : names) {
        if (!hasDocumentExtension(name))
            continue;
        // Tested before documentPathProblem, so a name with no file behind it is kept whatever
        // that check would say of it.
        if (namesNothing(name)) {
            hostLog(
                QStringLiteral("passing on ") + name + QStringLiteral(": no such file, for the application to report"));
            kept.append(name);
            continue;
        }
        if (const QString problem = documentPathProblem(name); !problem.isEmpty()) {
            hostLog(QStringLiteral("dropped ") + name + QStringLiteral(": ") + problem);
            continue;
        }
        kept.append(name);
    }
    return kept;
}

// Strict standard Base64: any character outside the alphabet, a line break included, fails.
bool isStrictBase64(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // A non-ASCII character takes more UTF-8 bytes than UTF-16 units, so unequal sizes reveal one.
    // The length test makes padding compulsory: "QUI=" has 4 bytes and goes on to the decoder,
    // "QUI" has 3 and fails here.
    if (bytes.size() != text.size() || bytes.size() % 4 != 0)
        return false;
    return static_cast<bool>(QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors));
}

}  // namespace

FilePicker dialogFilePicker(QWidget* parent)
{
    return [parent = QPointer<QWidget>(parent)](std::function<void(const QString&)> done) {
        auto* dialog = new QFileDialog(parent, QStringLiteral("Open Timetable File"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setNameFilter(QStringLiteral("Kestrune Timetable files (*.ktt *.KTT)"));
        // Cancelling reports an empty path, so done hears of a finished dialog whether or not a
        // file was chosen.
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
            const QStringList chosen = dialog->selectedFiles();
            done(result == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString());
        });
        // open() returns at once instead of blocking, so done runs later from the event loop; that
        // is why the dialog is on the heap and deletes itself on close.
        dialog->open();
    };
}

AppDelegate::AppDelegate(FilePicker picker, QObject* parent)
    : QObject(parent)
    , m_picker(std::move(picker))
{
}

void AppDelegate::openFiles(const QStringList& names)
{
    hostLog(QStringLiteral("openFiles called with: ") + formatPathList(names));
    const QStringList documents = openableDocuments(names);
    if (documents.isEmpty())
        return;
    if (m_methodChannel) {
        hostLog(QStringLiteral("sending files on the channel: ") + formatPathList(documents));
        // If the library has no handler yet, the endpoint holds this call, so nothing needs
        // queueing here once the channel is set. No reply is passed: the answer isn't used.
        m_methodChannel->host().invokeMethod(QStringLiteral("openFiles"), documents);
        return;
    }
    hostLog(QStringLiteral("channel not ready, queueing files: ") + formatPathList(documents));
    m_pendingFiles.append(documents);
}

void AppDelegate::applicationDidFinishLaunching(FileOpenChannel* channel)
{
    hostLog(QStringLiteral("applicationDidFinishLaunching"));
    // The first channel stays for good. A null one changes nothing, so files go on queueing and a
    // later call can still supply the channel.
    if (m_methodChannel || !channel)
        return;
    m_methodChannel = channel;
    // The channel keeps this handler and may outlive the delegate; the QPointer turns a call
    // arriving after that into a no-op.
    m_methodChannel->host().setMethodCallHandler(
        [self = QPointer<AppDelegate>(this)](const MethodCall& call, FileOpenChannel::ReplyCallback reply) {
            if (self)
                self->handleCall(call, reply);
        });
}

void AppDelegate::handleCall(const MethodCall& call, const FileOpenChannel::ReplyCallback& reply)
{
    if (call.method == QLatin1String("getPendingFiles")) {
        hostLog(QStringLiteral("getPendingFiles queried, returning: ") + formatPathList(m_pendingFiles));
        // Answering empties the queue, so each file is handed over once: with two files waiting,
        // the first query returns both and the next an empty list. The log line has to come before
        // this.
        reply(MethodResult::success(std::exchange(m_pendingFiles, {})));
    } else if (call.method == QLatin1String("openFileDialog")) {
        // The one call answered later, when the user is done with the dialog; the other branches
        // reply before returning.
        openFileDialog(reply);
    } else if (call.method == QLatin1String("createBookmark")) {
        reply(createBookmark(call.arguments));
    } else if (call.method == QLatin1String("resolveBookmark")) {
        reply(resolveBookmark(call.arguments));
    } else {
        reply(MethodResult::notImplemented());
    }
}

void AppDelegate::openFileDialog(const FileOpenChannel::ReplyCallback& reply)
{
    // Without a picker the library gets the same null success as when the user cancels.
    if (!m_picker) {
        reply(MethodResult::success());
        return;
    }
    // The callback copies reply, because the reference may be gone by the time the dialog
    // finishes.
    m_picker([reply](const QString& path) {
        if (path.isEmpty() || openableDocuments({path}).isEmpty()) {
            reply(MethodResult::success());
            return;
        }
        hostLog(QStringLiteral("openFileDialog — bookmark failed for ") + path + QStringLiteral(": ") + kNoBookmarks);
        // The bookmark key is present but null, which the channel accepts, so the library still
        // gets a usable path.
        reply(MethodResult::success(
            QVariantMap{{QStringLiteral("path"), path}, {QStringLiteral("bookmark"), QVariant()}}));
    });
}

MethodResult AppDelegate::createBookmark(const QVariant& argument)
{
    if (argument.typeId() != QMetaType::QString)
        return MethodResult::error(kInvalidArgument, QStringLiteral("path required"));
    hostLog(
        QStringLiteral("bookmark creation failed for ") + argument.toString() + QStringLiteral(": ") + kNoBookmarks);
    return MethodResult::success();
}

MethodResult AppDelegate::resolveBookmark(const QVariant& argument)
{
    // The type is tested first because toString() also converts numbers: the integer 1234 would
    // become "1234", four valid Base64 characters, and pass.
    if (argument.typeId() != QMetaType::QString || !isStrictBase64(argument.toString()))
        return MethodResult::error(kInvalidArgument, QStringLiteral("base64 bookmark required"));
    hostLog(QStringLiteral("bookmark resolution failed: ") + kNoBookmarks);
    return MethodResult::success();
}

}  // namespace kt
