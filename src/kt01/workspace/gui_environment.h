// The workspace of the running application: the open documents, the document windows on them,
// the active document and window, the canvas window manager, the user messages, the problems of
// the active document, the preferences and Save As. Every action that opens, creates, re-homes
// or closes a document or a window goes through it, and it saves the workspace session after
// each. Listeners (toolbar, canvas, problems view) rebuild when it notifies.
//
// Ownership: the workspace owns its documents and windows (std::unique_ptr). A closed or replaced
// document and a closed window are disposed at once (no more backups, stream or listeners) and
// kept, inert, until the workspace ends, so an operation still holding one never dangles.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "kt01/utils/clock.h"
#include "kt01/utils/json.h"
#include "kt01/utils/notifier.h"
#include "kt01/validation/problems_panel.h"
#include "kt01/workspace/app_preferences_service.h"
#include "kt01/workspace/canvas_window_manager.h"
#include "kt01/workspace/document_lock.h"
#include "kt01/workspace/document_window.h"
#include "kt01/workspace/file_dialog_service.h"
#include "kt01/workspace/user_message.h"
#include "kt01/workspace/workspace_prompts.h"

namespace kt {

class DataEnvironment;
class MessageBus;
class School;
class TimetableProblem;

// What the workspace needs of the solver's pending solutions; the solve pipeline fills it.
// Until then no document holds one.
struct PendingSolutionHandler {
    std::function<bool(const DataEnvironment&)> hasPendingSolution;
    // Accepts the whole pending solution.
    std::function<void(DataEnvironment&)> applyPendingSolution;
    std::function<void(DataEnvironment&)> discardPendingSolution;
};

class GUIEnvironment : public Notifier {
public:
    static constexpr int kMaxWindowsPerEnvironment = 10;
    static constexpr std::chrono::seconds kBackupCheckInterval{300};
    static constexpr std::chrono::milliseconds kCanvasRetryDelay{100};

    // Publishes itself as the current workspace until it is destroyed.
    GUIEnvironment();
    ~GUIEnvironment() override;

    // The process-wide workspace, created on first use.
    static GUIEnvironment& instance();
    // The workspace published last, or none.
    static GUIEnvironment* current();

    // Takes the preference store (kept alive by the caller) and starts the periodic backup
    // check. Runs once.
    QCoro::Task<> initialize(PreferenceStore& store);
    bool isInitialized() const { return m_isInitialized; }

    // ---- Registry ----
    std::vector<DataEnvironment*> dataEnvironments() const;
    std::vector<DocumentWindow*> documentWindows() const;
    std::vector<DocumentWindow*> getWindowsForEnvironment(const DataEnvironment& document) const;
    // The open document of the path, compared as canonicalDocumentPath does ("/a/./b.KTT" finds
    // the document open as "/a/b.ktt").
    DataEnvironment* getEnvironmentByFilePath(const QString& path) const;
    bool isFileOpen(const QString& path) const { return getEnvironmentByFilePath(path) != nullptr; }
    DataEnvironment* activeDataEnvironment() const { return m_activeDataEnvironment; }
    DocumentWindow* activeWindow() const { return m_activeWindow; }

    CanvasWindowManager& canvasWindowManager() { return m_canvasWindowManager; }
    ProblemsPanel& problemsPanel() { return m_problemsPanel; }
    MessagesPanel& messagesPanel() { return m_messagesPanel; }
    AppPreferencesService& preferences() { return m_preferences; }
    FileDialogService& fileDialogService() { return m_fileDialogService; }
    bool sessionRestorationEnabled() const { return m_sessionRestorationEnabled; }

    // ---- Hooks other parts of the application fill ----
    // The dialogs Save As asks through (the widget layer sets them once).
    void setPrompts(WorkspacePrompts* prompts) { m_fileDialogService.setPrompts(prompts); }
    // Called when a document is closed, before its windows go; the panel factory clears its
    // cache of built panels here.
    void setDocumentClosedHook(std::function<void()> hook) { m_documentClosedHook = std::move(hook); }
    void setPendingSolutionHandler(PendingSolutionHandler handler) { m_pendingSolutions = std::move(handler); }
    bool hasPendingSolution(const DataEnvironment& document) const;

    // ---- Documents and windows ----
    // Raises StateError when the path is open already. Without a school, a new empty one.
    QCoro::Task<DataEnvironment*> createDataEnvironment(QString path, std::unique_ptr<School> school = {});
    // The open document, or the document read from the file. Every failure is shown and raised;
    // a failed open leaves nothing registered. A second call for a path being opened waits for
    // the first.
    QCoro::Task<DataEnvironment*> openFile(QString path);
    // A document whose file was never written or is gone (an untitled school after a crash), read
    // back from the backup beside its path: registered under that path with the backup's content
    // and marked changed. The open document when the path is open already. Raises when there is
    // no backup or it cannot be read; nothing stays registered then.
    QCoro::Task<DataEnvironment*> openBackup(QString path);
    // The message title and description that tell why an open failed.
    static std::pair<QString, QString> openFailureMessage(const std::exception_ptr& error);
    // Puts `replacement` in the place of `old` (Save As): windows, registry, list position,
    // active document, recent files. `old` is disposed.
    QCoro::Task<DataEnvironment*> replaceDataEnvironment(
        DataEnvironment& old, std::unique_ptr<DataEnvironment> replacement);
    // With a context, asks about unsaved changes first ("cancel" keeps everything).
    QCoro::Task<> closeDataEnvironment(DataEnvironment& document, WorkspacePrompts* context = nullptr);
    QCoro::Task<> closeDocumentWindow(DocumentWindow& window);
    // Closing the last window of a document closes the document, with the question.
    QCoro::Task<> requestCloseWindow(WorkspacePrompts& context, DocumentWindow& window);
    // Raises StateError beyond ten windows per document. The window is placed on the canvas
    // once the canvas has a size; the only window of the workspace is maximised.
    QCoro::Task<DocumentWindow*> createDocumentWindow(DataEnvironment& document, WindowType type = WindowType::document,
        bool autoMaximize = false, Json configuration = Json::object());
    void setActiveDataEnvironment(DataEnvironment* document);
    void setActiveWindow(DocumentWindow* window);
    void handleProblemNavigation(const TimetableProblem& problem);
    // The selection kind of an entity type, matched without regard to case or underscores:
    // "StudentGroup" and "studentgroup" -> "group", "GroupLecture" and "GROUP_LECTURE" ->
    // "group_lecture"; other camel-case names become snake case ("MeetingSession" ->
    // "meeting_session"), names in one case or with underscores are lower-cased.
    static QString normalizeEntityType(const QString& raw);
    void refreshAllWindows();

    // ---- Saving and quitting ----
    // True when the document was written under a new path and took its place.
    QCoro::Task<bool> saveDocumentAs(DataEnvironment& document);
    // The name Save As suggests: the document's own, or one made from the school's name for a
    // document the application named itself.
    static QString suggestedFileName(const DataEnvironment& document);
    // "cancel", "discard", "save", or none for a clean document (nothing asked).
    QCoro::Task<std::optional<QString>> promptForUnsavedChanges(WorkspacePrompts& context, DataEnvironment& document);
    // Settles pending solutions and unsaved documents one by one; true when the application may quit.
    QCoro::Task<bool> canQuitApplication(WorkspacePrompts& context);
    // The application ends: the lock files beside the open documents go. The documents stay open
    // (and listed in the session) for whatever runs until the process ends.
    void releaseDocumentLocks();

    // ---- Session and recent files ----
    QCoro::Task<> saveSession();
    // Reopens the documents and windows of the saved session; a document whose file is missing
    // comes back from its backup when it has one.
    QCoro::Task<bool> restoreLastSession();
    bool hasSessionToRestore() const { return m_preferences.hasSessionToRestore(); }
    QStringList getRecentFiles() const { return m_preferences.getRecentFiles(); }
    void addRecentFile(const QString& path) { m_preferences.addRecentFile(path); }
    void clearRecentFiles() { m_preferences.clearRecentFiles(); }

    // ---- Backups ----
    // Backs up every open document with unsaved changes, then saves the session.
    QCoro::Task<> periodicBackupCheck();
    // Offers a document's leftover backup: restore (then Save As), ignore or discard. Nothing for
    // a document without a file of its own: what it holds came from that backup.
    QCoro::Task<> promptForRestore(WorkspacePrompts& context, DataEnvironment& document, bool silent = false);

private:
    DataEnvironment* registerDocument(std::unique_ptr<DataEnvironment> document);
    void unregisterDocument(DataEnvironment& document);
    void retireDocument(DataEnvironment& document);
    void moveLock(const DataEnvironment& old, const DataEnvironment& fresh);
    std::vector<DocumentWindow*>& windowsAt(const QString& path);
    void onDataEnvironmentChanged();
    void aggregateProblems();
    void listenTo(DataEnvironment& document);
    void stopListeningTo(DataEnvironment& document);
    void waitForCanvasAndAddWindow(const QString& id, bool maximize);
    void addWindowToCanvas(const QString& id, bool maximize);
    QCoro::Task<DataEnvironment*> loadDocument(QString path);
    QCoro::Task<DataEnvironment*> saveAsAndReplace(DataEnvironment& document);
    QCoro::Task<bool> settlePendingSolutions(WorkspacePrompts& context, std::set<const DataEnvironment*>& saved);
    QCoro::Task<bool> resolveUnsavedDocument(WorkspacePrompts& context, DataEnvironment& document);
    QCoro::Task<bool> restoreSession(const SessionState& session);
    // The steps of restoreSession, which keep their counts in a SessionTally; each task answers
    // false when the workspace went away while it waited.
    struct SessionTally;
    QCoro::Task<bool> restoreSessionFiles(const SessionState& session, SessionTally& tally);
    QCoro::Task<bool> restoreSessionWindows(const SessionState& session, SessionTally& tally);
    QCoro::Task<bool> createDefaultWindows(SessionTally& tally);
    void restoreActiveDocumentAndWindow(const SessionState& session, const SessionTally& tally);
    bool reportSessionRestoration(const SessionTally& tally);
    void applyEnglishBreakLunchNames(DataEnvironment& document, const QString& logPrefix);
    QCoro::Task<> waitWhileOpening(const QString& path);
    // The document's lock, or none when the folder allows none; tells and raises when another
    // window holds it.
    std::unique_ptr<DocumentLock> lockDocument(const QString& path);

    bool m_isInitialized = false;
    std::vector<std::unique_ptr<DataEnvironment>> m_dataEnvironments;
    DataEnvironment* m_activeDataEnvironment = nullptr;
    std::map<QString, DataEnvironment*> m_environmentsByPath;
    std::vector<std::unique_ptr<DocumentWindow>> m_documentWindows;
    DocumentWindow* m_activeWindow = nullptr;
    std::map<QString, std::vector<DocumentWindow*>> m_windowsByPath;
    // Listener registrations: the workspace's own on every open document (and a second one on
    // the active document), and on every window.
    std::multimap<const DataEnvironment*, Notifier::Token> m_documentListeners;
    std::map<DocumentWindow*, Notifier::Token> m_windowListeners;
    CanvasWindowManager m_canvasWindowManager;
    ProblemsPanel m_problemsPanel;
    // The revision of the findings the panel shows (DataEnvironment::problemsRevision); 0: none.
    std::uint64_t m_aggregatedRevision = 0;
    MessagesPanel m_messagesPanel;
    FileDialogService m_fileDialogService{m_messagesPanel};
    AppPreferencesService m_preferences;
    bool m_sessionRestorationEnabled = true;
    std::unique_ptr<ClockTimer> m_backupTimer;
    std::map<QString, std::unique_ptr<ClockTimer>> m_canvasWaits;
    // Canonical paths of the documents being read.
    std::set<QString> m_openingPaths;
    // The lock of every open document read from or saved to a file.
    std::map<const DataEnvironment*, std::unique_ptr<DocumentLock>> m_documentLocks;
    std::function<void()> m_documentClosedHook;
    PendingSolutionHandler m_pendingSolutions;
    // Disposed documents and windows, kept until the workspace ends.
    std::vector<std::unique_ptr<DataEnvironment>> m_retiredDocuments;
    std::vector<std::unique_ptr<DocumentWindow>> m_retiredWindows;
    // Expires with the workspace, so a suspended operation knows not to come back.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

}  // namespace kt
