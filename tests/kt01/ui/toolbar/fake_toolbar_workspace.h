// A workspace for the toolbar's tests: real documents, windows, canvas manager and messages
// panel, with the workspace operations recorded and the solver state of each document scripted.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QDir>
#include <QStringList>

#include "kt01/environment/data_environment.h"
#include "kt01/objects/school.h"
#include "kt01/ui/solver/fake_solver_run.h"
#include "kt01/ui/toolbar/toolbar_workspace.h"
#include "kt01/workspace/canvas_window_manager.h"
#include "kt01/workspace/document_window.h"
#include "kt01/workspace/user_message.h"

namespace kt::test {

// Owns the documents and windows a test adds; active and activeWin are plain pointers into them.
// Because the vectors hold unique_ptrs, the references that addDocument and addWindow return stay
// valid while the vectors grow. The recorded operations append to calls before doing their work,
// while a test that prepares its state with addDocument or addWindow leaves calls empty.
class FakeToolbarWorkspace : public ToolbarWorkspace {
public:
    std::vector<std::unique_ptr<DataEnvironment>> documents;
    // Declared after documents, so the windows are destroyed before the documents they were built
    // on.
    std::vector<std::unique_ptr<DocumentWindow>> windows;
    std::map<const DataEnvironment*, std::unique_ptr<FakeSolverRun>> solvers;
    DataEnvironment* active = nullptr;
    DocumentWindow* activeWin = nullptr;
    CanvasWindowManager manager;
    MessagesPanel messages;
    Notifier notifier;
    // Workspace operations asked for, in order.
    QStringList calls;
    // Makes createConfiguredWindow throw; createDocumentWindow does not look at it.
    bool failWindows = false;

    // The solver entry is stored before listeners are notified, so a listener that calls solverRun
    // for the new document finds it. With makeActive false the earlier active document stays, or
    // null if there was none.
    DataEnvironment& addDocument(const QString& path, bool makeActive = true)
    {
        documents.push_back(std::make_unique<DataEnvironment>(path, std::make_unique<School>(QStringLiteral("S"))));
        DataEnvironment& document = *documents.back();
        solvers[&document] = std::make_unique<FakeSolverRun>();
        if (makeActive)
            active = &document;
        notifier.notifyListeners();
        return document;
    }
    // The newest window becomes the active one; the active document is left as it is, even when
    // the window belongs to another.
    DocumentWindow& addWindow(DataEnvironment& document, Json configuration = Json::object())
    {
        windows.push_back(std::make_unique<DocumentWindow>(std::move(configuration), document, WindowType::document));
        activeWin = windows.back().get();
        notifier.notifyListeners();
        return *windows.back();
    }
    // Throws std::out_of_range for a document without a solver entry, where solverRun returns
    // null.
    FakeSolverRun& solverOf(const DataEnvironment& document) { return *solvers.at(&document); }

    DataEnvironment* activeDataEnvironment() override { return active; }
    DocumentWindow* activeWindow() override { return activeWin; }
    int documentWindowCount() override { return int(windows.size()); }
    CanvasWindowManager& canvasWindowManager() override { return manager; }
    MessagesPanel& messagesPanel() override { return messages; }
    bool isFileOpen(const QString& path) override
    {
        for (const auto& document : documents) {
            if (document->filePath() == path)
                return true;
        }
        return false;
    }
    QCoro::Task<DataEnvironment*> openFile(QString path) override
    {
        // Only the last part of the path is logged, so "/tmp/x/a.kt" gives "open:a.kt" and
        // expectations do not depend on the directory used.
        calls << QStringLiteral("open:") + QDir(path).dirName();
        co_return &addDocument(path);
    }
    bool hasDocumentWindows() override { return !windows.empty(); }
    // autoMaximize changes only the logged text; the window added is the same.
    QCoro::Task<> createDocumentWindow(DataEnvironment& document, bool autoMaximize) override
    {
        calls << (autoMaximize ? QStringLiteral("window:maximised") : QStringLiteral("window"));
        addWindow(document);
        co_return;
    }
    QCoro::Task<> saveDocumentAs(DataEnvironment&) override
    {
        calls << QStringLiteral("saveAs");
        co_return;
    }
    QCoro::Task<> promptForRestore(DataEnvironment&) override
    {
        calls << QStringLiteral("promptForRestore");
        co_return;
    }
    QCoro::Task<DataEnvironment*> createDataEnvironment(QString path, std::unique_ptr<School> school) override
    {
        // The name has to be read before the next line moves the school away. This path keeps the
        // given school, where addDocument makes one named "S", and it does not notify listeners.
        calls << QStringLiteral("create:") + school->name();
        documents.push_back(std::make_unique<DataEnvironment>(path, std::move(school)));
        DataEnvironment& document = *documents.back();
        solvers[&document] = std::make_unique<FakeSolverRun>();
        active = &document;
        co_return &document;
    }
    QCoro::Task<> createConfiguredWindow(DataEnvironment& document, Json configuration) override
    {
        // Logged before the configuration is moved into the window, and also when the call then
        // fails; an empty object gives "window:{}".
        calls << QStringLiteral("window:") + QString::fromStdString(configuration.dump());
        // The exception is kept in the task and reaches the caller when it awaits it; no window
        // has been added by then.
        if (failWindows)
            throw std::runtime_error("Maximum 5 windows per document");
        addWindow(document, std::move(configuration));
        co_return;
    }
    SolverRunView* solverRun(DataEnvironment& document) override
    {
        const auto found = solvers.find(&document);
        return found == solvers.end() ? nullptr : found->second.get();
    }
    ServiceEndpoint onlineEndpoint() override { return {}; }
    Notifier& changes() override { return notifier; }

    // Renders each message as "type: title", followed by " | description" only when there is one,
    // so a test can compare the whole panel with a list of strings.
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const UserMessage& message : messages.messages())
            texts << messageTypeName(message.type()) + QStringLiteral(": ") + message.title()
                    + (message.description() ? QStringLiteral(" | ") + *message.description() : QString());
        return texts;
    }
};

}  // namespace kt::test
