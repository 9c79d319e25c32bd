/*
 * Holds the open documents and their windows, and runs opening, saving, closing, session restoring
 * and backups over them. An opened document enters an owning list, two maps keyed by path, a
 * listener table and, if possible, a lock table. Closing takes it out of them and moves the object
 * to a retired list, because suspended coroutines may still hold its address. Coroutines copy a
 * weak pointer to m_lifetime before they wait and leave once it has expired. Changes in documents
 * and windows reach the workspace's listeners through onDataEnvironmentChanged and
 * notifyListeners.
 */
#include "kt01/workspace/gui_environment.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/utils/console.h"
#include "kt01/utils/detached_task.h"
#include "kt01/utils/event_loop_yield.h"
#include "kt01/validation/timetable_problem.h"
#include "kt01/validation/validation_registry.h"
#include "kt01/workspace/document_path.h"
#include <QCoro/QCoroTimer>

namespace kt {
namespace {

GUIEnvironment* g_current = nullptr;

void log(const QString& line)
{
    Console::print(line);
}

void logWorkspace(const QString& line)
{
    Console::print(QStringLiteral("GUIEnvironment: ") + line);
}

// The result is a separate list of plain pointers. Loops that wait between steps go over such a
// copy, so a document or window that closes meanwhile does not invalidate their iterators.
template <typename T>
std::vector<T*> rawPointers(const std::vector<std::unique_ptr<T>>& owned)
{
    std::vector<T*> pointers;
    pointers.reserve(owned.size());
    for (const auto& item : owned)
        pointers.push_back(item.get());
    return pointers;
}

// Whether a file is at the path. A failure to look (a folder on the way that may not be
// searched) raises FileSystemException with the system's reason and code, rather than passing
// for a missing file.
bool fileExists(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return true;
    // errno is read at once, before another call can overwrite it. ENOTDIR means that a part of
    // the path taken for a folder is something else, so no file can be there either.
    const int code = errno;
    if (code == ENOENT || code == ENOTDIR)
        return false;
    throw FileSystemException(QString::fromLocal8Bit(std::strerror(code)), path, code);
}

// The part of a path after its last "/".
QString lastSegment(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the part starts at 0 and is the whole text:
    // "/plans/a.ktt" gives "a.ktt", and "a.ktt" gives itself.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

GUIEnvironment::GUIEnvironment()
{
    g_current = this;
}

GUIEnvironment::~GUIEnvironment()
{
    // The token goes first: tasks that resume later find their weak pointer expired and can end
    // without using this object.
    m_lifetime.reset();
    m_backupTimer.reset();
    m_canvasWaits.clear();
    // Windows go before the documents they listen to.
    for (auto& window : m_documentWindows)
        window->disposeWindow();
    for (auto& window : m_retiredWindows)
        window->disposeWindow();
    m_documentWindows.clear();
    m_retiredWindows.clear();
    // A workspace constructed later may have taken over the pointer, which then stays as it is.
    if (g_current == this)
        g_current = nullptr;
}

GUIEnvironment& GUIEnvironment::instance()
{
    // Created at the first call with a plain new and no delete, so static destruction at exit does
    // not run its destructor.
    static GUIEnvironment* const workspace = new GUIEnvironment;
    return *workspace;
}

GUIEnvironment* GUIEnvironment::current()
{
    return g_current;
}

QCoro::Task<> GUIEnvironment::initialize(PreferenceStore& store)
{
    if (m_isInitialized)
        co_return;
    try {
        // The preferences come before the timer, so a store that fails to open leaves the
        // workspace without periodic checks. The error is shown, not passed on, and the workspace
        // still counts as initialized: a later call returns at once.
        m_preferences.initialize(store);
        m_backupTimer = Clock::current().periodic(kBackupCheckInterval,
            [this] { runDetached(periodicBackupCheck(), QStringLiteral("periodicBackupCheck")); });
    } catch (const std::exception& error) {
        log(QStringLiteral("Error during initialization: ") + errorText(error));
        const auto strings = appStrings();
        m_messagesPanel.showError(
            strings->guiEnvInitializationError(), strings->guiEnvInitializationErrorDetail(errorText(error)));
    }
    m_isInitialized = true;
    notifyListeners();
}

// ---- Registry ----

std::vector<DataEnvironment*> GUIEnvironment::dataEnvironments() const
{
    return rawPointers(m_dataEnvironments);
}

std::vector<DocumentWindow*> GUIEnvironment::documentWindows() const
{
    return rawPointers(m_documentWindows);
}

std::vector<DocumentWindow*> GUIEnvironment::getWindowsForEnvironment(const DataEnvironment& document) const
{
    // A path alone does not identify the document: after a replacement the old object may carry
    // the same path as the new one. The list is given out only if the object registered under the
    // path is the one asked for.
    const auto found = m_windowsByPath.find(document.filePath());
    const auto registered = m_environmentsByPath.find(document.filePath());
    if (found == m_windowsByPath.end() || registered == m_environmentsByPath.end() || registered->second != &document)
        return {};
    return found->second;
}

DataEnvironment* GUIEnvironment::getEnvironmentByFilePath(const QString& path) const
{
    // The path as written is tried first. The slower pass compares canonical forms, so another
    // spelling of an open file's path finds the same document; the map keeps paths as they were
    // given, which is why both sides are converted.
    if (const auto found = m_environmentsByPath.find(path); found != m_environmentsByPath.end())
        return found->second;
    const QString canonical = canonicalDocumentPath(path);
    for (const auto& [openPath, document] : m_environmentsByPath) {
        if (canonicalDocumentPath(openPath) == canonical)
            return document;
    }
    return nullptr;
}

std::vector<DocumentWindow*>& GUIEnvironment::windowsAt(const QString& path)
{
    return m_windowsByPath[path];
}

bool GUIEnvironment::hasPendingSolution(const DataEnvironment& document) const
{
    // The first part asks whether a callback is set at all; with none, no document has a pending
    // solution and the call is skipped.
    return m_pendingSolutions.hasPendingSolution && m_pendingSolutions.hasPendingSolution(document);
}

void GUIEnvironment::listenTo(DataEnvironment& document)
{
    // The token returned by addListener is filed under the document, since removal needs it. A
    // second call for the same document files a second token beside the first.
    m_documentListeners.emplace(&document, document.addListener([this] { onDataEnvironmentChanged(); }));
}

void GUIEnvironment::stopListeningTo(DataEnvironment& document)
{
    // One registration at a time: the document may carry two (open and active).
    const auto found = m_documentListeners.find(&document);
    if (found == m_documentListeners.end())
        return;
    document.removeListener(found->second);
    m_documentListeners.erase(found);
}

DataEnvironment* GUIEnvironment::registerDocument(std::unique_ptr<DataEnvironment> owned)
{
    DataEnvironment* document = owned.get();
    document->setBackupAction([document] { runDetached(document->doBackup(), QStringLiteral("backup")); });
    m_dataEnvironments.push_back(std::move(owned));
    // Set directly rather than through setActiveDataEnvironment, which would take a registration
    // from the previous document and give this one two. No notification goes out here;
    // createDataEnvironment sends it once the document is in place.
    m_activeDataEnvironment = document;
    m_environmentsByPath[document->filePath()] = document;
    m_windowsByPath[document->filePath()] = {};
    listenTo(*document);
    return document;
}

void GUIEnvironment::unregisterDocument(DataEnvironment& document)
{
    // The lock is found by the document's address and the map entries by its current path, so that
    // path must still be the one it was registered under.
    m_documentLocks.erase(&document);
    m_environmentsByPath.erase(document.filePath());
    m_windowsByPath.erase(document.filePath());
    // A document that is opened, then activated again after another one was opened, carries two
    // registrations. Both have to go, or it would still notify the workspace after closing.
    while (m_documentListeners.contains(&document))
        stopListeningTo(document);
    const auto found = std::find_if(m_dataEnvironments.begin(), m_dataEnvironments.end(),
        [&](const std::unique_ptr<DataEnvironment>& owned) { return owned.get() == &document; });
    if (found != m_dataEnvironments.end()) {
        // Moved, not destroyed: callers go on to use the same reference, at least to pass it to
        // retireDocument.
        m_retiredDocuments.push_back(std::move(*found));
        m_dataEnvironments.erase(found);
    }
    // The pointer is only cleared. Which document follows is up to the caller, who has to note
    // beforehand whether this one was active.
    if (m_activeDataEnvironment == &document)
        m_activeDataEnvironment = nullptr;
}

// The saved document holds its new file; the file it came from is free for other windows. The
// new file was written by this window already, so another window's lock on it is only reported.
void GUIEnvironment::moveLock(const DataEnvironment& old, const DataEnvironment& fresh)
{
    // The old lock goes before the new one is tried, because Save As may have kept the same path
    // and both would then concern one file.
    m_documentLocks.erase(&old);
    auto lock = std::make_unique<DocumentLock>(fresh.filePath());
    switch (lock->lock()) {
    case DocumentLock::Outcome::locked:
        m_documentLocks[&fresh] = std::move(lock);
        break;
    case DocumentLock::Outcome::heldElsewhere:
        logWorkspace(fresh.filePath() + QStringLiteral(" is saved, but another window holds it as well"));
        break;
    case DocumentLock::Outcome::unavailable:
        logWorkspace(QStringLiteral("no lock can be made beside ") + fresh.filePath());
        break;
    }
}

void GUIEnvironment::retireDocument(DataEnvironment& document)
{
    document.dispose();
}

// ---- Documents ----

QCoro::Task<DataEnvironment*> GUIEnvironment::createDataEnvironment(QString path, std::unique_ptr<School> school)
{
    // A second document under the same path would replace the first in the map, and the first
    // could no longer be found by its path.
    if (isFileOpen(path))
        throw StateError(QStringLiteral("File is already open: ") + path);
    // Without a school the document is about to be read from its file: a placeholder that draws
    // no id keeps the counters the file stores.
    if (!school)
        school = std::make_unique<School>(QString(), true);
    auto owned = std::make_unique<DataEnvironment>(path, std::move(school));
    ValidationSetup::configure();
    // The document is registered before its content is read. Callers that fill it from a file or a
    // backup therefore have to unregister it again when the reading fails.
    DataEnvironment* document = registerDocument(std::move(owned));
    const std::weak_ptr<int> alive = m_lifetime;
    co_await saveSession();
    // Null means that the workspace went away during the wait, not that the document failed;
    // failures are thrown.
    if (alive.expired())
        co_return nullptr;
    notifyListeners();
    co_return document;
}

QCoro::Task<> GUIEnvironment::waitWhileOpening(const QString& path)
{
    // Looks again every 5 ms until the other opening of the same file has ended, well or badly.
    // The path is a reference, which holds because openFile awaits this task while keeping its own
    // copy.
    while (m_openingPaths.contains(canonicalDocumentPath(path)))
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
}

QCoro::Task<DataEnvironment*> GUIEnvironment::openFile(QString path)
{
    const std::weak_ptr<int> alive = m_lifetime;
    co_await waitWhileOpening(path);
    if (alive.expired())
        co_return nullptr;
    // After the wait the other opening may have succeeded, and its document is returned here; if
    // it failed, this call goes on and tries the file itself.
    if (DataEnvironment* open = getEnvironmentByFilePath(path)) {
        m_messagesPanel.showInfo(appStrings()->guiEnvFileAlreadyOpen(), appStrings()->guiEnvFileAlreadyOpenDetail());
        co_return open;
    }
    try {
        if (!fileExists(path)) {
            m_messagesPanel.showError(appStrings()->guiEnvFileNotFound(), appStrings()->guiEnvFileNotFoundDetail(path));
            throw PathNotFoundException(QStringLiteral("File not found"), path);
        }
    } catch (const PathNotFoundException&) {
        // A missing file has been reported above; catching it first keeps the next handler from
        // showing a second message.
        throw;
    } catch (const FileSystemException& error) {
        const QString where = error.path().isEmpty() ? path : error.path();
        m_messagesPanel.showError(
            appStrings()->guiEnvCannotAccessFile(), appStrings()->guiEnvCannotAccessFileDetail(where, error.message()));
        throw;
    }
    // The lock is taken before the file is read. A null lock lets the opening go on unprotected,
    // while a file held elsewhere ends it with an exception. Nothing between the search for an
    // open document and the marking below waits, so two openings on one event loop cannot both
    // pass the search for the same file.
    std::unique_ptr<DocumentLock> lock = lockDocument(path);
    const QString opening = canonicalDocumentPath(path);
    m_openingPaths.insert(opening);
    DataEnvironment* document = nullptr;
    try {
        document = co_await loadDocument(path);
    } catch (...) {
        // The mark has to go on failure as well, or a later attempt would wait for this path
        // without end. The lock is a local and goes as the exception leaves.
        if (!alive.expired())
            m_openingPaths.erase(opening);
        throw;
    }
    if (!alive.expired()) {
        m_openingPaths.erase(opening);
        // The lock passes to the table under the document's address; without a document it ends
        // with this call.
        if (document && lock)
            m_documentLocks[document] = std::move(lock);
    }
    co_return document;
}

std::unique_ptr<DocumentLock> GUIEnvironment::lockDocument(const QString& path)
{
    auto lock = std::make_unique<DocumentLock>(path);
    switch (lock->lock()) {
    case DocumentLock::Outcome::locked:
        return lock;
    case DocumentLock::Outcome::unavailable:
        logWorkspace(QStringLiteral("no lock can be made beside ") + path + QStringLiteral("; opening it unprotected"));
        return nullptr;
    case DocumentLock::Outcome::heldElsewhere:
        break;
    }
    const auto strings = appStrings();
    m_messagesPanel.showError(
        strings->guiEnvFileOpenElsewhere(), strings->guiEnvFileOpenElsewhereDetail(QFileInfo(path).fileName()));
    throw StateError(QStringLiteral("The document is open in another window: ") + path);
}

QCoro::Task<DataEnvironment*> GUIEnvironment::loadDocument(QString path)
{
    const std::weak_ptr<int> alive = m_lifetime;
    // Registering the new document makes it active, so the one active now has to be noted here for
    // the way back after a failure.
    DataEnvironment* const previousActive = m_activeDataEnvironment;
    DataEnvironment* document = nullptr;
    try {
        document = co_await createDataEnvironment(path);
        if (!document)
            co_return nullptr;
        co_await document->loadFromFile();
        if (alive.expired())
            co_return nullptr;
        applyEnglishBreakLunchNames(*document, QStringLiteral("[openFile]"));
        addRecentFile(path);
        m_messagesPanel.showSuccess(
            appStrings()->guiEnvFileOpened(), appStrings()->guiEnvFileOpenedDetail(document->metadata().fileName));
        co_await saveSession();
        co_return alive.expired() ? nullptr : document;
    } catch (...) {
        // Kept because it is needed twice: for the message, and for the rethrow that lets callers
        // such as restoreSessionFiles count the failure.
        const std::exception_ptr error = std::current_exception();
        if (alive.expired())
            std::rethrow_exception(error);
        // No empty school stays registered under the real path: a later save would overwrite
        // the file the user tried to open.
        if (document && getEnvironmentByFilePath(path) == document) {
            const bool wasActive = m_activeDataEnvironment == document;
            unregisterDocument(*document);
            retireDocument(*document);
            if (wasActive) {
                // The former document may have been closed while the file was loading, so it
                // becomes active again only if its path still leads to the same object. Its
                // address can be read even then, since closing moves a document to the retired
                // list.
                const bool previousOpen = previousActive && previousActive != document
                    && getEnvironmentByFilePath(previousActive->filePath()) == previousActive;
                setActiveDataEnvironment(previousOpen ? previousActive : nullptr);
            }
            // co_await is not allowed in a catch handler, so the save runs as a detached task.
            runDetached(saveSession(), QStringLiteral("saveSession"));
            notifyListeners();
        }
        const auto [title, description] = openFailureMessage(error);
        m_messagesPanel.showError(title, description);
        std::rethrow_exception(error);
    }
}

QCoro::Task<DataEnvironment*> GUIEnvironment::openBackup(QString path)
{
    const std::weak_ptr<int> alive = m_lifetime;
    if (DataEnvironment* open = getEnvironmentByFilePath(path))
        co_return open;
    const QString backupPath = path + QStringLiteral(".bak");
    if (!QFileInfo(backupPath).isFile())
        throw PathNotFoundException(QStringLiteral("No backup found"), backupPath);
    // Registered under the original path, not that of the backup, so windows and the session refer
    // to the file the backup belongs to.
    DataEnvironment* document = co_await createDataEnvironment(path);
    if (!document)
        co_return nullptr;
    try {
        co_await document->restoreBackup();
    } catch (...) {
        if (!alive.expired() && getEnvironmentByFilePath(path) == document) {
            unregisterDocument(*document);
            retireDocument(*document);
            // The last document in the list takes over, or null when none is left; unlike
            // loadDocument, this does not return to the document that was active before.
            setActiveDataEnvironment(m_dataEnvironments.empty() ? nullptr : m_dataEnvironments.back().get());
            runDetached(saveSession(), QStringLiteral("saveSession"));
            notifyListeners();
        }
        throw;
    }
    if (alive.expired())
        co_return nullptr;
    applyEnglishBreakLunchNames(*document, QStringLiteral("[restoreBackup]"));
    logWorkspace(QStringLiteral("Read from its backup: ") + path);
    notifyListeners();
    co_return document;
}

std::pair<QString, QString> GUIEnvironment::openFailureMessage(const std::exception_ptr& error)
{
    const auto strings = appStrings();
    try {
        // Throwing the stored exception again lets the handlers choose by its type, and the first
        // one that fits supplies both title and detail. A file system error counts as a refusal
        // with code 13 or with "permission" somewhere in its text, in whatever case.
        std::rethrow_exception(error);
    } catch (const FileSystemException& failure) {
        if (failure.osErrorCode() == 13 || failure.message().toLower().contains(QStringLiteral("permission")))
            return {strings->guiEnvPermissionDenied(), strings->guiEnvPermissionDeniedDetail()};
        return {strings->guiEnvFailedToOpenFile(), strings->guiEnvFileSystemErrorDetail(failure.message())};
    } catch (const FormatException& failure) {
        return {strings->guiEnvInvalidFileFormat(), strings->guiEnvInvalidFileFormatDetail(failure.message())};
    } catch (...) {
        return {strings->guiEnvFailedToOpenFile(), strings->guiEnvUnexpectedErrorDetail(errorText(error))};
    }
}

void GUIEnvironment::applyEnglishBreakLunchNames(DataEnvironment& document, const QString& logPrefix)
{
    try {
        // The names are fixed English words whatever the language of the interface. A failure is
        // only logged, so it does not undo an opening or a restore that has already succeeded.
        document.applyLocalizedBreakLunchNames(QStringLiteral("Break"), QStringLiteral("Lunch"));
    } catch (const std::exception& error) {
        log(logPrefix + QStringLiteral(" Could not apply localized Break/Lunch names: ") + errorText(error));
    }
}

QCoro::Task<DataEnvironment*> GUIEnvironment::replaceDataEnvironment(
    DataEnvironment& old, std::unique_ptr<DataEnvironment> replacement)
{
    // Puts the replacement in the old document's place. Windows, maps, list, listeners, lock and
    // active pointer change in one stretch without a wait, so no other task on the event loop
    // resumes in the middle of the exchange.
    DataEnvironment* fresh = replacement.get();
    const QString oldPath = old.filePath();
    std::vector<DocumentWindow*> switched;
    for (const auto& window : m_documentWindows) {
        if (&window->dataEnvironment() == &old) {
            window->updateDataEnvironment(*fresh);
            switched.push_back(window.get());
        }
    }
    // Decided while the maps still show the old state. The new document becomes active if the old
    // one was, if the active one has the old path, or if the active window is among those just
    // switched.
    const bool makeActive = m_activeDataEnvironment == &old
        || (m_activeDataEnvironment && m_activeDataEnvironment->filePath() == oldPath)
        || std::find(switched.begin(), switched.end(), m_activeWindow) != switched.end();

    // Erase before insert: when Save As keeps the path, both keys are the same, and the other
    // order would delete the new entry.
    m_windowsByPath.erase(oldPath);
    m_windowsByPath[fresh->filePath()] = switched;
    m_environmentsByPath.erase(oldPath);
    m_environmentsByPath[fresh->filePath()] = fresh;
    fresh->setBackupAction([fresh] { runDetached(fresh->doBackup(), QStringLiteral("backup")); });
    const auto found = std::find_if(m_dataEnvironments.begin(), m_dataEnvironments.end(),
        [&](const std::unique_ptr<DataEnvironment>& owned) { return owned.get() == &old; });
    if (found == m_dataEnvironments.end()) {
        // Still listed, so every registered path has its document in the list.
        log(QStringLiteral("    - warning: Old environment not found in list!"));
        m_dataEnvironments.push_back(std::move(replacement));
    } else {
        // The old object is moved out first and the new one takes its slot, so the order of the
        // documents, which the session also stores, stays as it was.
        m_retiredDocuments.push_back(std::move(*found));
        *found = std::move(replacement);
    }
    while (m_documentListeners.contains(&old))
        stopListeningTo(old);
    listenTo(*fresh);
    moveLock(old, *fresh);
    if (makeActive || m_activeDataEnvironment == &old)
        m_activeDataEnvironment = fresh;
    // The old document writes no backup again and no longer reaches the workspace.
    retireDocument(old);

    const std::weak_ptr<int> alive = m_lifetime;
    addRecentFile(fresh->filePath());
    co_await saveSession();
    if (alive.expired())
        co_return nullptr;
    notifyListeners();
    co_return fresh;
}

QCoro::Task<> GUIEnvironment::closeDataEnvironment(DataEnvironment& document, WorkspacePrompts* context)
{
    const std::weak_ptr<int> alive = m_lifetime;
    DataEnvironment* target = &document;
    // Without a context nobody is asked and unsaved changes are dropped. With one, an empty
    // choice, which comes back for a document without changes, goes on to the close just as a
    // discard does.
    if (context) {
        const auto choice = co_await promptForUnsavedChanges(*context, document);
        if (alive.expired() || choice == kChoiceCancel)
            co_return;
        if (choice == kChoiceSave) {
            if (document.isTemporaryFilePath()) {
                // The close goes on with the document that replaced the saved one.
                target = co_await saveAsAndReplace(document);
                if (!target || alive.expired())
                    co_return;
            } else {
                try {
                    co_await document.saveToFile();
                } catch (const std::exception& error) {
                    if (!alive.expired())
                        m_messagesPanel.showError(
                            appStrings()->guiEnvSaveFailed(), appStrings()->guiEnvSaveFailedDetail(errorText(error)));
                    // A failed save ends the close, so the document and its unsaved work stay
                    // open.
                    co_return;
                }
                if (alive.expired())
                    co_return;
            }
        }
    }
    // The document may have been closed by other means while a dialog was open, and is then no
    // longer the one registered under its path.
    if (!isFileOpen(target->filePath()) || getEnvironmentByFilePath(target->filePath()) != target)
        co_return;
    if (m_documentClosedHook)
        m_documentClosedHook();
    // A copy, because closeDocumentWindow removes the window from the registered list during this
    // loop.
    const std::vector<DocumentWindow*> windows = windowsAt(target->filePath());
    for (DocumentWindow* window : windows) {
        co_await closeDocumentWindow(*window);
        if (alive.expired())
            co_return;
    }
    const bool wasActive = m_activeDataEnvironment == target;
    unregisterDocument(*target);
    retireDocument(*target);
    if (wasActive)
        setActiveDataEnvironment(m_dataEnvironments.empty() ? nullptr : m_dataEnvironments.back().get());
    co_await saveSession();
    if (alive.expired())
        co_return;
    notifyListeners();
}

QCoro::Task<> GUIEnvironment::closeDocumentWindow(DocumentWindow& window)
{
    // The state is saved while the window is still attached to its document, and the id and path
    // are read before it is disposed.
    window.saveState();
    // Dropping the wait entry ends the retries for a canvas size; otherwise they could add a
    // window that is already closed.
    m_canvasWaits.erase(window.id());
    m_canvasWindowManager.removeWindow(window.id());
    const QString path = window.dataEnvironment().filePath();
    // The path keeps its entry even when the list becomes empty, so a document may stay open
    // without a window.
    if (const auto list = m_windowsByPath.find(path); list != m_windowsByPath.end())
        std::erase(list->second, &window);
    if (const auto token = m_windowListeners.find(&window); token != m_windowListeners.end()) {
        window.removeListener(token->second);
        m_windowListeners.erase(token);
    }
    const auto found = std::find_if(m_documentWindows.begin(), m_documentWindows.end(),
        [&](const std::unique_ptr<DocumentWindow>& owned) { return owned.get() == &window; });
    if (found != m_documentWindows.end()) {
        // Closed windows unsubscribe: nothing reaches them any more.
        window.disposeWindow();
        // The window moves to the retired list instead of being destroyed, so references held by
        // callers stay valid. In the destructor it is disposed once more, so disposeWindow has to
        // bear a second call.
        m_retiredWindows.push_back(std::move(*found));
        m_documentWindows.erase(found);
    }
    if (m_activeWindow == &window)
        m_activeWindow = m_documentWindows.empty() ? nullptr : m_documentWindows.back().get();
    const std::weak_ptr<int> alive = m_lifetime;
    co_await saveSession();
    if (alive.expired())
        co_return;
    notifyListeners();
}

QCoro::Task<> GUIEnvironment::requestCloseWindow(WorkspacePrompts& context, DocumentWindow& window)
{
    DataEnvironment& document = window.dataEnvironment();
    // The last window closes its document, with the question about unsaved changes. With two
    // windows, the first close removes just that window and the second reaches the document.
    if (getWindowsForEnvironment(document).size() <= 1)
        co_await closeDataEnvironment(document, &context);
    else
        co_await closeDocumentWindow(window);
}

QCoro::Task<DocumentWindow*> GUIEnvironment::createDocumentWindow(
    DataEnvironment& document, WindowType type, bool autoMaximize, Json configuration)
{
    DocumentWindow* window = nullptr;
    try {
        if (getEnvironmentByFilePath(document.filePath()) != &document)
            throw StateError(QStringLiteral("The document is not open: ") + document.filePath());
        // The windows are counted before the new one is added, so the limit itself can be reached
        // but not passed.
        if (getWindowsForEnvironment(document).size() >= static_cast<std::size_t>(kMaxWindowsPerEnvironment)) {
            m_messagesPanel.showWarning(appStrings()->guiEnvWindowLimitReached(),
                appStrings()->guiEnvWindowLimitReachedDetail(kMaxWindowsPerEnvironment));
            throw StateError(QStringLiteral("Maximum window count (%1) reached for this environment")
                                 .arg(kMaxWindowsPerEnvironment));
        }
        if (type != WindowType::document) {
            m_messagesPanel.showError(
                appStrings()->guiEnvInvalidWindowType(), appStrings()->guiEnvInvalidWindowTypeDetail());
            throw ArgumentError(QStringLiteral("Invalid window type: ") + windowTypeName(type));
        }
        auto owned = std::make_unique<DocumentWindow>(
            configuration.is_object() ? std::move(configuration) : Json::object(), document, type);
        // The plain pointer stays valid when the vector grows, since the vector moves its
        // unique_ptr and not the window.
        window = owned.get();
        m_documentWindows.push_back(std::move(owned));
        windowsAt(document.filePath()).push_back(window);
        m_activeWindow = window;
        if (m_activeDataEnvironment != &document)
            setActiveDataEnvironment(&document);
        m_windowListeners[window] = window->addListener([this] { notifyListeners(); });
        notifyListeners();
        log(QStringLiteral("Created window %1 for %2").arg(window->id(), document.metadata().fileName));
    } catch (const StateError& error) {
        // The window limit and the wrong type have shown their own message before throwing, so
        // these two handlers just log; an unexpected error gets its message below.
        log(QStringLiteral("Window creation failed: ") + error.message());
        throw;
    } catch (const ArgumentError& error) {
        log(QStringLiteral("Invalid window configuration: ") + error.message());
        throw;
    } catch (const std::exception& error) {
        log(QStringLiteral("Unexpected error creating window: ") + errorText(error));
        m_messagesPanel.showError(appStrings()->guiEnvWindowCreationFailed(),
            appStrings()->guiEnvWindowCreationFailedDetail(errorText(error)));
        throw;
    }
    const std::weak_ptr<int> alive = m_lifetime;
    const QString id = window->id();
    co_await saveSession();
    if (alive.expired())
        co_return nullptr;
    // A sole window is maximized even when the caller did not ask. Restoring two windows into an
    // empty workspace passes false for both: the first finds a count of 1 and is maximized, the
    // second finds 2 and is not.
    const bool maximize = autoMaximize || m_documentWindows.size() == 1;
    waitForCanvasAndAddWindow(id, maximize);
    co_return window;
}

void GUIEnvironment::waitForCanvasAndAddWindow(const QString& id, bool maximize)
{
    if (m_canvasWindowManager.hasValidCanvasSize()) {
        logWorkspace(QStringLiteral("Canvas ready, adding window %1 immediately").arg(id));
        addWindowToCanvas(id, maximize);
        return;
    }
    logWorkspace(QStringLiteral("Canvas not ready, waiting for layout before adding window %1").arg(id));
    // After the next frame, then every 100 ms, for as long as the window exists.
    std::function<void(std::chrono::milliseconds)> retry;
    retry = [this, id, maximize](std::chrono::milliseconds delay) {
        m_canvasWaits[id] = Clock::current().singleShot(delay, [this, id, maximize] {
            if (m_canvasWindowManager.hasValidCanvasSize()) {
                logWorkspace(QStringLiteral("Canvas ready after frame, adding window %1").arg(id));
                // The running timer is moved to a local, so it lives to the end of this callback;
                // erasing the map entry alone could destroy it, and the captured id with it,
                // before the last use.
                auto finished = std::move(m_canvasWaits[id]);
                m_canvasWaits.erase(id);
                addWindowToCanvas(id, maximize);
                return;
            }
            logWorkspace(QStringLiteral("Canvas still not ready after frame, retrying for window %1").arg(id));
            auto finished = std::move(m_canvasWaits[id]);
            waitForCanvasAndAddWindow(id, maximize);
        });
    };
    // The map entry also tells a first attempt from a later one. With no key for the id the delay
    // is 0 ms. A failed attempt moves its timer out but leaves the key, so the next call finds it
    // and waits kCanvasRetryDelay.
    retry(m_canvasWaits.contains(id) ? kCanvasRetryDelay : std::chrono::milliseconds(0));
}

void GUIEnvironment::addWindowToCanvas(const QString& id, bool maximize)
{
    m_canvasWindowManager.addWindow(id);
    if (maximize) {
        const QSizeF size = m_canvasWindowManager.canvasSize();
        logWorkspace(
            QStringLiteral("Maximizing %1 (canvas size: %2 x %3)").arg(id).arg(size.width()).arg(size.height()));
        m_canvasWindowManager.maximizeWindow(id);
    }
}

void GUIEnvironment::setActiveDataEnvironment(DataEnvironment* document)
{
    if (m_activeDataEnvironment == document)
        return;
    // Takes one registration from the old document and adds one to the new. The early return above
    // keeps a repeated call for the same document from shifting these counts.
    if (m_activeDataEnvironment)
        stopListeningTo(*m_activeDataEnvironment);
    m_activeDataEnvironment = document;
    if (document)
        listenTo(*document);
    onDataEnvironmentChanged();
}

void GUIEnvironment::setActiveWindow(DocumentWindow* window)
{
    if (m_activeWindow == window)
        return;
    // The old window is told before the new one, so two windows do not count as active at once. A
    // null window clears the active window but leaves the active document as it is.
    if (m_activeWindow)
        m_activeWindow->setActive(false);
    m_activeWindow = window;
    if (window) {
        window->setActive(true);
        // setActiveDataEnvironment notifies on its own, so listeners may hear of one change twice.
        if (m_activeDataEnvironment != &window->dataEnvironment())
            setActiveDataEnvironment(&window->dataEnvironment());
    }
    notifyListeners();
}

void GUIEnvironment::onDataEnvironmentChanged()
{
    aggregateProblems();
    notifyListeners();
}

void GUIEnvironment::aggregateProblems()
{
    if (m_activeDataEnvironment) {
        // Every step of a solve notifies: the panel re-reads the findings only when they changed.
        const std::uint64_t revision = m_activeDataEnvironment->problemsRevision();
        if (revision != m_aggregatedRevision) {
            m_aggregatedRevision = revision;
            m_problemsPanel.updateProblems(m_activeDataEnvironment->problems());
        }
        m_problemsPanel.setAutoCheckSchedule(m_activeDataEnvironment->autoValidationCycleStart());
    } else {
        // Forgetting the revision goes with clearing the panel: the same document, activated again
        // unchanged, would otherwise compare equal and the panel would stay empty.
        m_aggregatedRevision = 0;
        m_problemsPanel.clearProblems();
        m_problemsPanel.setAutoCheckSchedule(std::nullopt);
    }
}

void GUIEnvironment::handleProblemNavigation(const TimetableProblem& problem)
{
    if (m_documentWindows.empty())
        return;
    // Without an active window the first one serves. A problem without a source still brings that
    // window to the front but changes no selection.
    DocumentWindow* window = m_activeWindow ? m_activeWindow : m_documentWindows.front().get();
    m_canvasWindowManager.bringToFront(window->id());
    KTObject* source = problem.source();
    if (!source)
        return;
    if (source == &window->dataEnvironment().school()) {
        window->setSelection(QStringLiteral("school"), nullptr, static_cast<int>(SelectionAction::replace));
        log(QStringLiteral("Navigated to school root in window %1").arg(window->id()));
        return;
    }
    // The problem's own entity type comes first and the class name of its source is the fallback;
    // normalizeEntityType brings both spellings to one form.
    const QString raw = problem.entityType().value_or(source->className());
    const QString normalized = normalizeEntityType(raw);
    window->setSelection(normalized, source, static_cast<int>(SelectionAction::replace));
    log(QStringLiteral("Navigated to %1 (raw: %2) in window %3").arg(normalized, raw, window->id()));
}

QString GUIEnvironment::normalizeEntityType(const QString& raw)
{
    // Keyed without case and underscores, so "StudentGroup", "studentgroup" and "STUDENT_GROUP"
    // are one kind.
    static const std::map<QString, QString> direct = {
        {QStringLiteral("studentgroup"), QStringLiteral("group")},
        {QStringLiteral("course"), QStringLiteral("course")},
        {QStringLiteral("professor"), QStringLiteral("professor")},
        {QStringLiteral("room"), QStringLiteral("room")},
        {QStringLiteral("meeting"), QStringLiteral("meeting")},
        {QStringLiteral("standby"), QStringLiteral("standby")},
        {QStringLiteral("courselecture"), QStringLiteral("course_lecture")},
        {QStringLiteral("grouplecture"), QStringLiteral("group_lecture")},
        {QStringLiteral("coursemultilecture"), QStringLiteral("course_multi_lecture")},
        {QStringLiteral("groupmultilecture"), QStringLiteral("group_multi_lecture")},
        {QStringLiteral("coursesublecture"), QStringLiteral("course_sub_lecture")},
        {QStringLiteral("groupsublecture"), QStringLiteral("group_sub_lecture")},
    };
    // Lower case and no underscores make the key: "Group_Lecture" becomes "grouplecture" and gives
    // "group_lecture", while "StudentGroup" becomes "studentgroup" and gives "group".
    if (const auto found = direct.find(raw.toLower().remove(QLatin1Char('_'))); found != direct.end())
        return found->second;
    // Written in one case or with underscores already: only the case changes.
    if (raw.contains(QLatin1Char('_')) || raw == raw.toLower() || raw == raw.toUpper())
        return raw.toLower();
    // Names outside the table are split at capitals: "TimeSlot" starts with "t", adds "ime", then
    // "_s" and "lot", giving "time_slot". The first letter is taken apart so that no underscore
    // leads. Neighbouring capitals are split too: "ABTest" gives "a_b_test".
    QString snake = raw.left(1).toLower();
    for (const QChar c : raw.mid(1)) {
        if (c.isUpper())
            snake += QLatin1Char('_') + c.toLower();
        else
            snake += c;
    }
    return snake;
}

void GUIEnvironment::refreshAllWindows()
{
    log(QStringLiteral("Refreshing all %1 windows...").arg(m_documentWindows.size()));
    notifyListeners();
    // documentWindows() gives a copy, so a listener that closes or adds a window does not disturb
    // this loop.
    for (DocumentWindow* window : documentWindows())
        window->notifyListeners();
}

// ---- Saving and quitting ----

QString GUIEnvironment::suggestedFileName(const DataEnvironment& document)
{
    const QString fileName = document.metadata().fileName;
    if (!fileName.startsWith(QStringLiteral("untitled_")))
        return fileName;
    QString cleaned;
    // Keeps ASCII letters and digits, "_", "-" and white space, and turns the plain space into
    // "_": "City School 2" gives "City_School_2.ktt" and "École-Nord" gives "cole-Nord.ktt". A
    // name with nothing left, such as a single Cyrillic word, falls back to the default name.
    for (const QChar c : document.school().name()) {
        const bool asciiLetterOrDigit = c.unicode() < 128 && c.isLetterOrNumber();
        if (asciiLetterOrDigit || c == QLatin1Char('_') || c == QLatin1Char('-') || c.isSpace())
            cleaned += c == QLatin1Char(' ') ? QLatin1Char('_') : c;
    }
    return (cleaned.isEmpty() ? appStrings()->fileDialogDefaultDocumentName() : cleaned) + QStringLiteral(".ktt");
}

QCoro::Task<bool> GUIEnvironment::saveDocumentAs(DataEnvironment& document)
{
    co_return co_await saveAsAndReplace(document) != nullptr;
}

QCoro::Task<DataEnvironment*> GUIEnvironment::saveAsAndReplace(DataEnvironment& document)
{
    const std::weak_ptr<int> alive = m_lifetime;
    // The JSON is built before the dialog opens, so the file holds the document as it was when
    // Save As began.
    const Json data{{"metadata", document.metadata().toJson()}, {"school", document.school().toJson()}};
    const auto result = co_await m_fileDialogService.saveDocumentAs(suggestedFileName(document), data);
    // While the dialog was open the workspace or this document may have gone; the file may then
    // have been written, but no document is exchanged.
    if (!result || alive.expired() || document.isDisposed())
        co_return nullptr;
    DocumentMetadata metadata = document.metadata();
    metadata.fileName = lastSegment(result->path);
    metadata.filePath = result->path;
    // Ownership of the school passes from the old document to the replacement, so it is not read
    // again from the file just written.
    auto replacement = std::make_unique<DataEnvironment>(result->path, document.handOverSchool(), metadata);
    DataEnvironment* saved = co_await replaceDataEnvironment(document, std::move(replacement));
    if (alive.expired())
        co_return nullptr;
    // Dropped only once the new document stands in its place, so a cancelled or failed Save As
    // leaves the backup. The old document is retired by now but still exists.
    document.discardBackup();
    m_messagesPanel.showSuccess(appStrings()->guiEnvSavedAs(lastSegment(result->path)));
    co_return saved;
}

QCoro::Task<std::optional<QString>> GUIEnvironment::promptForUnsavedChanges(
    WorkspacePrompts& context, DataEnvironment& document)
{
    // Empty without a question when there is nothing to save; callers compare with the named
    // choices and so tell it from a cancel.
    if (!document.hasUnsavedChanges())
        co_return std::nullopt;
    co_return co_await context.askUnsavedChanges(document.metadata().fileName);
}

QCoro::Task<bool> GUIEnvironment::settlePendingSolutions(
    WorkspacePrompts& context, std::set<const DataEnvironment*>& saved)
{
    const std::weak_ptr<int> alive = m_lifetime;
    for (DataEnvironment* document : dataEnvironments()) {
        if (!hasPendingSolution(*document))
            continue;
        // With nowhere to ask, the quit is refused rather than decided for the user.
        if (!context.isMounted())
            co_return false;
        const QString fileName = document->metadata().fileName;
        const auto choice = co_await context.askPendingSolution(fileName);
        if (alive.expired() || !choice || choice == kChoiceCancel) {
            logWorkspace(QStringLiteral("User cancelled quit (pending solver solution)"));
            co_return false;
        }
        // Both answers end with a save, one with the solution applied and one with it discarded. A
        // different answer skips the document, which then goes through the ordinary question about
        // unsaved changes if it has some.
        if (choice == kChoiceFix) {
            m_pendingSolutions.applyPendingSolution(*document);
            co_await document->saveToFile();
            logWorkspace(QStringLiteral("Applied pending solution and saved ") + fileName);
        } else if (choice == kChoiceIgnore) {
            m_pendingSolutions.discardPendingSolution(*document);
            co_await document->saveToFile();
            logWorkspace(QStringLiteral("Discarded pending solution and saved ") + fileName);
        } else {
            continue;
        }
        if (alive.expired())
            co_return false;
        // Remembered so that canQuitApplication does not ask about this document a second time.
        saved.insert(document);
    }
    co_return true;
}

QCoro::Task<bool> GUIEnvironment::resolveUnsavedDocument(WorkspacePrompts& context, DataEnvironment& document)
{
    const std::weak_ptr<int> alive = m_lifetime;
    const QString fileName = document.metadata().fileName;
    logWorkspace(QStringLiteral("Prompting for unsaved changes in ") + fileName);
    const auto choice = co_await promptForUnsavedChanges(context, document);
    logWorkspace(QStringLiteral("User action for %1: %2").arg(fileName, choice.value_or(QStringLiteral("null"))));
    if (alive.expired() || choice == kChoiceCancel) {
        logWorkspace(QStringLiteral("User cancelled quit operation"));
        co_return false;
    }
    // Whatever is neither cancel nor save lets the quit go on without writing, including the empty
    // choice for a document that has no changes left by now.
    if (choice != kChoiceSave) {
        logWorkspace(QStringLiteral("User chose to discard changes in ") + fileName);
        co_return true;
    }
    logWorkspace(QStringLiteral("User chose to save ") + fileName);
    if (document.isTemporaryFilePath()) {
        logWorkspace(QStringLiteral("File path is temporary, triggering Save As"));
        if (!co_await saveDocumentAs(document)) {
            logWorkspace(QStringLiteral("Save As was cancelled, aborting quit"));
            co_return false;
        }
        logWorkspace(QStringLiteral("Save As completed successfully"));
        co_return true;
    }
    logWorkspace(QStringLiteral("File path is permanent, saving to existing path"));
    // The text is carried out of the handler, because the question below has to be awaited and
    // co_await is not allowed inside a catch.
    QString failure;
    try {
        co_await document.saveToFile();
        logWorkspace(QStringLiteral("Document saved successfully"));
        co_return true;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (alive.expired())
        co_return false;
    logWorkspace(QStringLiteral("Error saving document: ") + failure);
    m_messagesPanel.showMessage(UserMessage(MessageType::error, appStrings()->guiEnvSaveFailed(),
        appStrings()->guiEnvSaveFailedNamedDetail(fileName, failure), MessagesPanel::kErrorTime));
    const bool quitAnyway = co_await context.askQuitAfterSaveFailure(fileName);
    logWorkspace(quitAnyway ? QStringLiteral("User chose to quit despite save failure")
                            : QStringLiteral("User chose not to quit after save failure"));
    co_return quitAnyway;
}

QCoro::Task<bool> GUIEnvironment::canQuitApplication(WorkspacePrompts& context)
{
    logWorkspace(QStringLiteral("canQuitApplication called"));
    const std::weak_ptr<int> alive = m_lifetime;
    std::set<const DataEnvironment*> saved;
    // Pending solutions come first, as settling them can change and save documents; the list of
    // unsaved ones is made afterwards.
    if (!co_await settlePendingSolutions(context, saved))
        co_return false;
    if (alive.expired())
        co_return false;
    std::vector<DataEnvironment*> unsaved;
    for (DataEnvironment* document : dataEnvironments()) {
        if (document->hasUnsavedChanges() && !saved.contains(document))
            unsaved.push_back(document);
    }
    logWorkspace(QStringLiteral("Found %1 environment(s) with unsaved changes").arg(unsaved.size()));
    if (unsaved.empty()) {
        logWorkspace(QStringLiteral("No unsaved changes, safe to quit"));
        co_return true;
    }
    for (DataEnvironment* document : unsaved) {
        // The first refusal ends the round. Documents saved before it stay saved, and the rest are
        // not asked about.
        if (!co_await resolveUnsavedDocument(context, *document) || alive.expired())
            co_return false;
    }
    logWorkspace(QStringLiteral("All unsaved changes resolved, safe to quit"));
    co_return true;
}

void GUIEnvironment::releaseDocumentLocks()
{
    if (!m_documentLocks.empty())
        logWorkspace(QStringLiteral("Releasing %1 document lock(s)").arg(m_documentLocks.size()));
    // Clearing the table destroys the locks, while the documents stay registered and open.
    m_documentLocks.clear();
}

// ---- Session ----

QCoro::Task<> GUIEnvironment::saveSession()
{
    // Without initialized preferences there is nowhere to store a session, and the call does
    // nothing. Nothing below waits, so windows, documents and active pointers are recorded from
    // one moment.
    if (!m_preferences.isInitialized())
        co_return;
    try {
        const Timestamp now = Clock::current().now();
        SessionState state;
        state.savedAt = now;
        for (const auto& window : m_documentWindows) {
            state.windowStates.push_back(WindowState{.windowId = window->id(),
                .dataEnvironmentFilePath = window->dataEnvironment().filePath(),
                .windowType = window->windowType(),
                .configuration = window->configuration(),
                .viewState = window->viewState(),
                .savedAt = now});
        }
        for (const auto& document : m_dataEnvironments)
            state.openFilePaths.append(document->filePath());
        if (m_activeDataEnvironment)
            state.activeFilePath = m_activeDataEnvironment->filePath();
        if (m_activeWindow)
            state.activeWindowId = m_activeWindow->id();
        state.preferences = Json{{"sessionRestorationEnabled", m_sessionRestorationEnabled},
            {"maxWindowsPerEnvironment", kMaxWindowsPerEnvironment}};
        m_preferences.saveSession(state);
        log(QStringLiteral("Session saved: %1 files, %2 windows")
                .arg(state.openFilePaths.size())
                .arg(state.windowStates.size()));
    } catch (const std::exception& error) {
        // A failure is logged and shown but not thrown, so the opening or closing that called for
        // the save still completes.
        log(QStringLiteral("saveSession error: ") + errorText(error));
        m_messagesPanel.showError(
            appStrings()->guiEnvFailedToSaveSession(), appStrings()->guiEnvFailedToSaveSessionDetail(errorText(error)));
    }
}

QCoro::Task<bool> GUIEnvironment::restoreLastSession()
{
    const std::weak_ptr<int> alive = m_lifetime;
    logWorkspace(QStringLiteral("Starting session restoration"));
    const std::optional<SessionState> session = m_preferences.loadSession();
    if (!session) {
        m_messagesPanel.showWarning(
            appStrings()->guiEnvSessionDataCleared(), appStrings()->guiEnvSessionDataClearedDetail());
        co_return false;
    }
    QString failure;
    try {
        // Awaited inside the try, so exceptions are caught here; the session lives in this frame
        // for as long as restoreSession refers to it.
        co_return co_await restoreSession(*session);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (alive.expired())
        co_return false;
    logWorkspace(QStringLiteral("Session restoration failed: ") + failure);
    m_messagesPanel.showError(appStrings()->guiEnvSessionRestorationFailed(),
        appStrings()->guiEnvSessionRestorationFailedErrorDetail(failure));
    co_return false;
}

// What a session restoration has done so far: the documents it opened, in the session's order,
// and the counts its closing message reports.
struct GUIEnvironment::SessionTally {
    // Holds paths as the session writes them, so documentAt can compare them as plain text with
    // the paths of the window states.
    std::vector<std::pair<QString, DataEnvironment*>> restored;
    int found = 0;
    int missing = 0;
    // Counts files that exist but failed to open for whatever reason, not just those with a bad
    // format.
    int corrupted = 0;
    int windowsRestored = 0;
    // Includes windows skipped because their document did not come back.
    int windowsFailed = 0;

    DataEnvironment* documentAt(const QString& path) const
    {
        for (const auto& [restoredPath, document] : restored) {
            if (restoredPath == path)
                return document;
        }
        return nullptr;
    }
};

QCoro::Task<bool> GUIEnvironment::restoreSession(const SessionState& session)
{
    if (session.windowStates.empty())
        logWorkspace(QStringLiteral("Session has no windows, will create default windows for files"));
    // An explicit false turns restoring off; a setting that is absent or not a boolean leaves it
    // on.
    if (const Json* enabled = json::member(session.preferences, "sessionRestorationEnabled");
        enabled && enabled->is_boolean() && !enabled->get<bool>()) {
        logWorkspace(QStringLiteral("Session restoration is disabled"));
        co_return false;
    }
    logWorkspace(QStringLiteral("Found session with %1 files, %2 windows")
                     .arg(session.openFilePaths.size())
                     .arg(session.windowStates.size()));
    SessionTally tally;
    if (!co_await restoreSessionFiles(session, tally))
        co_return false;
    if (tally.restored.empty()) {
        logWorkspace(QStringLiteral("No environments could be restored, clearing session data"));
        m_preferences.clearSession();
        m_messagesPanel.showWarning(appStrings()->guiEnvSessionRestorationIncomplete(),
            appStrings()->guiEnvSessionRestorationIncompleteDetail());
        co_return false;
    }
    if (!co_await restoreSessionWindows(session, tally))
        co_return false;
    // A count of 0 means either that the session listed no windows or that none could be made; the
    // documents would then be open with nothing to show them.
    if (tally.windowsRestored == 0 && !co_await createDefaultWindows(tally))
        co_return false;
    // Comes last, because creating a window makes it and its document active and would overwrite
    // this choice.
    restoreActiveDocumentAndWindow(session, tally);
    logWorkspace(QStringLiteral("Session restoration complete. Files: %1 found, %2 missing, %3 corrupted. "
                                "Windows: %4 restored, %5 failed.")
                     .arg(tally.found)
                     .arg(tally.missing)
                     .arg(tally.corrupted)
                     .arg(tally.windowsRestored)
                     .arg(tally.windowsFailed));
    co_return reportSessionRestoration(tally);
}

QCoro::Task<bool> GUIEnvironment::restoreSessionFiles(const SessionState& session, SessionTally& tally)
{
    const std::weak_ptr<int> alive = m_lifetime;
    for (const QString& path : session.openFilePaths) {
        // A document never saved (an untitled school) has no file, only the backup of its work.
        const bool fromBackup = !QFileInfo::exists(path) && QFileInfo::exists(path + QStringLiteral(".bak"));
        // Missing means that neither the file nor its backup exists. If both do, the file is
        // opened; the backup is used only when it stands alone.
        if (!QFileInfo::exists(path) && !fromBackup) {
            logWorkspace(QStringLiteral("File not found: %1, skipping").arg(path));
            ++tally.missing;
            continue;
        }
        try {
            // Both ways give the same kind of task. It is awaited inside the try, so a failed
            // opening is counted and the next path still gets its turn.
            QCoro::Task<DataEnvironment*> opening = fromBackup ? openBackup(path) : openFile(path);
            DataEnvironment* document = co_await std::move(opening);
            if (alive.expired())
                co_return false;
            // A path listed twice gives the open document the second time: found becomes 2, yet
            // the document is listed once and so gets at most one default window.
            if (!tally.documentAt(path))
                tally.restored.emplace_back(path, document);
            ++tally.found;
            logWorkspace(QStringLiteral("Restored environment for: ") + path);
        } catch (const FormatException& error) {
            logWorkspace(QStringLiteral("Corrupted file %1: %2").arg(path, error.message()));
            ++tally.corrupted;
        } catch (const std::exception& error) {
            logWorkspace(QStringLiteral("Error opening file %1: %2").arg(path, errorText(error)));
            ++tally.corrupted;
        }
        if (alive.expired())
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> GUIEnvironment::restoreSessionWindows(const SessionState& session, SessionTally& tally)
{
    const std::weak_ptr<int> alive = m_lifetime;
    for (const WindowState& state : session.windowStates) {
        DataEnvironment* document = tally.documentAt(state.dataEnvironmentFilePath);
        if (!document || document->isDisposed()) {
            logWorkspace(QStringLiteral("Skipping window, environment not restored: ") + state.dataEnvironmentFilePath);
            ++tally.windowsFailed;
            continue;
        }
        try {
            DocumentWindow* window =
                co_await createDocumentWindow(*document, state.windowType, false, state.configuration);
            if (alive.expired())
                co_return false;
            if (window && state.viewState) {
                // The inner try keeps a bad view state apart: the window exists by then and still
                // counts as restored.
                try {
                    window->restoreState(Json{{"viewState", *state.viewState}});
                } catch (const std::exception& error) {
                    logWorkspace(QStringLiteral("Could not restore view state for window %1: %2")
                                     .arg(state.windowId, errorText(error)));
                }
            }
            ++tally.windowsRestored;
            logWorkspace(QStringLiteral("Restored window ") + state.windowId);
        } catch (const std::exception& error) {
            logWorkspace(QStringLiteral("Error restoring window %1: %2").arg(state.windowId, errorText(error)));
            ++tally.windowsFailed;
        }
        if (alive.expired())
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> GUIEnvironment::createDefaultWindows(SessionTally& tally)
{
    const std::weak_ptr<int> alive = m_lifetime;
    logWorkspace(QStringLiteral("No windows restored, creating default windows for %1 environment(s)")
                     .arg(tally.restored.size()));
    for (const auto& [path, document] : tally.restored) {
        try {
            // One window is asked for per restored document, to be maximized. A failure is logged
            // and not added to windowsFailed, which counts the session's own windows.
            co_await createDocumentWindow(*document, WindowType::document, true);
            if (alive.expired())
                co_return false;
            ++tally.windowsRestored;
            logWorkspace(QStringLiteral("Created default window for ") + path);
        } catch (const std::exception& error) {
            logWorkspace(QStringLiteral("Error creating default window for %1: %2").arg(path, errorText(error)));
        }
    }
    co_return true;
}

void GUIEnvironment::restoreActiveDocumentAndWindow(const SessionState& session, const SessionTally& tally)
{
    if (session.activeFilePath) {
        if (DataEnvironment* active = tally.documentAt(*session.activeFilePath)) {
            setActiveDataEnvironment(active);
            logWorkspace(QStringLiteral("Restored active environment: ") + *session.activeFilePath);
        }
    }
    if (session.activeWindowId && !m_documentWindows.empty()) {
        // The first window stands in when no id matches. Activating a window other than the
        // current one also makes its document active, which then takes precedence over the
        // document chosen above.
        DocumentWindow* active = m_documentWindows.front().get();
        for (const auto& window : m_documentWindows) {
            if (window->id() == *session.activeWindowId)
                active = window.get();
        }
        setActiveWindow(active);
        logWorkspace(QStringLiteral("Restored active window: ") + active->id());
    }
}

// The closing message: success when everything came back, a warning naming what did not when
// some of it did, an error otherwise. True when anything was restored.
bool GUIEnvironment::reportSessionRestoration(const SessionTally& tally)
{
    const auto strings = appStrings();
    if (tally.missing == 0 && tally.corrupted == 0 && tally.windowsFailed == 0) {
        m_messagesPanel.showSuccess(strings->welcomeScreenSessionRestored(),
            strings->guiEnvSessionRestoredDetail(tally.found, tally.windowsRestored));
        return true;
    }
    // Needs both a document and a window to have come back. With found 2, missing 1 and
    // windowsRestored 2 the warning lists one issue; with found 2, windowsRestored 0 and
    // windowsFailed 1 the error below is shown and the result is false.
    if (tally.found > 0 && tally.windowsRestored > 0) {
        QStringList issues;
        if (tally.missing > 0)
            issues << strings->guiEnvIssueFilesNotFound(tally.missing);
        if (tally.corrupted > 0)
            issues << strings->guiEnvIssueFilesCorrupted(tally.corrupted);
        if (tally.windowsFailed > 0)
            issues << strings->guiEnvIssueWindowsFailed(tally.windowsFailed);
        m_messagesPanel.showWarning(strings->guiEnvSessionPartiallyRestored(),
            strings->guiEnvSessionPartiallyRestoredDetail(
                tally.found, tally.windowsRestored, issues.join(QStringLiteral(", "))));
        return true;
    }
    m_messagesPanel.showError(
        strings->guiEnvSessionRestorationFailed(), strings->guiEnvSessionRestorationFailedDetail());
    return false;
}

// ---- Backups ----

QCoro::Task<> GUIEnvironment::periodicBackupCheck()
{
    const std::weak_ptr<int> alive = m_lifetime;
    for (DataEnvironment* document : dataEnvironments()) {
        // Documents without changes are skipped, but the session is saved after the round whether
        // or not a backup was written.
        if (document->hasUnsavedChanges())
            co_await document->doBackup();
        if (alive.expired())
            co_return;
    }
    co_await saveSession();
}

QCoro::Task<> GUIEnvironment::promptForRestore(WorkspacePrompts& context, DataEnvironment& document, bool silent)
{
    const std::weak_ptr<int> alive = m_lifetime;
    // The file itself must exist: when a session is restored, a document that has just its backup
    // is read through openBackup instead.
    if (!document.checkForBackup() || !context.isMounted() || !QFileInfo::exists(document.filePath()))
        co_return;
    // Silent mode goes in with the restore answer already given, so the question is skipped.
    std::optional<QString> choice = kChoiceRestore;
    if (!silent)
        choice = co_await context.askRestoreBackup(document.metadata().fileName);
    if (alive.expired() || document.isDisposed())
        co_return;
    if (choice == kChoiceRestore) {
        co_await document.restoreBackup();
        if (alive.expired())
            co_return;
        applyEnglishBreakLunchNames(document, QStringLiteral("[restoreBackup]"));
        m_messagesPanel.showSuccess(appStrings()->guiEnvRestored(), appStrings()->guiEnvRestoredFromBackup());
        // The restored content is at once offered for Save As, where the user picks the file it
        // goes to.
        if (context.isMounted())
            co_await saveDocumentAs(document);
    } else if (choice == kChoiceDiscard) {
        // An answer that is neither restore nor discard leaves the backup where it is.
        document.discardBackup();
    }
}

}  // namespace kt
