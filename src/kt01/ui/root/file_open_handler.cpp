/*
 * Takes document paths from the host in two ways, as an incoming call and as the answer to one
 * question asked at start, and brings both to handleOpenedFiles. Opening is asynchronous and the
 * handler may be destroyed meanwhile, so callbacks and coroutines hold a QPointer to it and check
 * that before going on. Incoming calls are answered with success whether or not a document was
 * opened.
 */
#include "kt01/ui/root/file_open_handler.h"

#include <QPointer>
#include <QTimer>

#include "kt01/environment/data_environment.h"
#include "kt01/utils/detached_task.h"
#include "kt01/utils/error_logger.h"
#include "kt01/workspace/gui_environment.h"

namespace kt {

namespace {

const QString kLog = QStringLiteral("KestruneApp");

}  // namespace

FileOpenHandler::FileOpenHandler(GUIEnvironment& workspace, FileOpenChannel::Endpoint& endpoint, QObject* parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_endpoint(endpoint)
{
}

FileOpenHandler::~FileOpenHandler()
{
    // An empty function takes the handler's callback off the endpoint, which is why the endpoint
    // must still exist here.
    m_endpoint.setMethodCallHandler({});
}

bool FileOpenHandler::isDocumentPath(const QVariant& value)
{
    // Tests the stored type first, because toString would also convert a number, for example.
    // "Plan.KTT" passes, "plan.ktt.bak" does not.
    return value.typeId() == QMetaType::QString
        && value.toString().endsWith(QStringLiteral(".ktt"), Qt::CaseInsensitive);
}

void FileOpenHandler::setupFileOpenChannel()
{
    QPointer<FileOpenHandler> self(this);
    m_endpoint.setMethodCallHandler([self](const MethodCall& call, FileOpenChannel::ReplyCallback reply) {
        // Other methods, and arguments that are not a list, are acknowledged and otherwise
        // ignored.
        if (!self || call.method != QLatin1String("openFiles") || call.arguments.typeId() != QMetaType::QVariantList) {
            reply(MethodResult::success());
            return;
        }
        // The lambda captures nothing and takes its data as parameters: those are moved or copied
        // into the coroutine frame, while captures would die with the temporary lambda at the end
        // of this statement.
        runDetached(
            [](QPointer<FileOpenHandler> self, QVariantList files,
                FileOpenChannel::ReplyCallback reply) -> QCoro::Task<> {
                if (self)
                    co_await self->handleOpenedFiles(std::move(files));
                // Sent once the list has been worked through, and also when the handler is already
                // gone, so the caller gets its answer.
                reply(MethodResult::success());
            }(self, call.arguments.toList(), std::move(reply)),
            QStringLiteral("FileOpenHandler.openFiles"));
    });
    // After the first frame: the window is on screen before any document opens.
    QTimer::singleShot(0, this, [this] { askForPendingFiles(); });
}

void FileOpenHandler::askForPendingFiles()
{
    QPointer<FileOpenHandler> self(this);
    m_endpoint.invokeMethod(QStringLiteral("getPendingFiles"), {}, [self](const MethodResult& result) {
        if (!self)
            return;
        if (!result.isSuccess()) {
            const QString reason = result.isError() ? result.errorMessage() : QStringLiteral("not implemented");
            ErrorLogger::logDebug(kLog, QStringLiteral("Error getting pending files: ") + reason);
            return;
        }
        // A value that cannot be read as a list becomes an empty one and counts as nothing
        // pending.
        const QVariantList files = result.value().toList();
        if (!files.isEmpty())
            runDetached(self->handleOpenedFiles(files), QStringLiteral("FileOpenHandler.pendingFiles"));
    });
}

QCoro::Task<> FileOpenHandler::handleOpenedFiles(QVariantList files)
{
    QPointer<FileOpenHandler> self(this);
    // The workspace outlives the handler; it is what the rest of the list needs.
    GUIEnvironment& workspace = m_workspace;
    for (const QVariant& file : files) {
        if (!isDocumentPath(file))
            continue;
        const QString path = file.toString();
        ErrorLogger::logDebug(kLog, QStringLiteral("Handling opened file: ") + path);
        // The try sits inside the loop so that one document's failure is logged and the next is
        // still tried.
        try {
            DataEnvironment* document = co_await workspace.openFile(path);
            if (document && workspace.getWindowsForEnvironment(*document).empty())
                co_await workspace.createDocumentWindow(*document, WindowType::document, true);
        } catch (...) {
            ErrorLogger::logDebug(
                kLog, QStringLiteral("Error opening file via channel: ") + describeError(std::current_exception()));
        }
        // After the awaits `this` may be gone. The current document is finished through the local
        // workspace reference, then the rest of the list is dropped.
        if (!self)
            co_return;
    }
}

}  // namespace kt
