// A started workspace for the root's widget tests: documents saved outside the temporary folder
// (so they count as saved by the user), questions answered from queues, the manual clock.
#pragma once

#include <deque>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/objects/school.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/utils/clock.h"
#include "kt01/workspace/gui_environment.h"
#include "support/console_capture.h"

namespace kt::test {

// Answers from queues; a question with no answer queued is answered "none" and recorded.
class QueuedPrompts : public WorkspacePrompts {
public:
    // One queue serves the unsaved, pending and restore questions, so queue answers in the order
    // the questions will be asked. A queued nullopt gives the same answer as an empty queue.
    std::deque<std::optional<QString>> choices;
    std::deque<std::optional<QString>> savePaths;
    // Each question is logged as a prefix plus the file name, such as "unsaved a.ktt", in the
    // order asked.
    QStringList asked;
    bool mounted = true;

    bool isMounted() const override { return mounted; }
    QCoro::Task<std::optional<QString>> askUnsavedChanges(const QString& fileName) override
    {
        co_return next(choices, "unsaved " + fileName);
    }
    QCoro::Task<std::optional<QString>> askPendingSolution(const QString& fileName) override
    {
        co_return next(choices, "pending " + fileName);
    }
    QCoro::Task<bool> askQuitAfterSaveFailure(const QString& fileName) override
    {
        // This question bypasses the queues: it is logged and always answered false.
        asked << "save failed " + fileName;
        co_return false;
    }
    QCoro::Task<std::optional<QString>> askRestoreBackup(const QString& fileName) override
    {
        co_return next(choices, "restore " + fileName);
    }
    QCoro::Task<std::optional<QString>> chooseSavePath(
        const QString&, const QString& suggestedName, const QString&) override
    {
        co_return next(savePaths, "save as " + suggestedName);
    }

private:
    std::optional<QString> next(std::deque<std::optional<QString>>& answers, const QString& question)
    {
        // Logged before the queue is looked at, so unanswered questions show up in the list too.
        asked << question;
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Builds an initialized workspace with queued prompts attached. Members are destroyed in reverse
// order, so the workspace goes first, while the prompts, store and folder it was used with still
// exist.
struct StartedWorkspace {
    StartedWorkspace()
    {
        waitForTask(workspace.initialize(store));
        workspace.setPrompts(&prompts);
    }
    // Detaches the prompts before any member is destroyed, so the workspace holds no pointer to
    // them during its own teardown.
    ~StartedWorkspace() { workspace.setPrompts(nullptr); }

    // A document saved on disk under that name.
    QString writeDocument(const QString& name)
    {
        const QString path = dir.filePath(name);
        // This environment lives only until the return; what remains is the file. The school
        // inside is called "Test School" whatever the file name.
        DataEnvironment document(path, std::make_unique<School>(QStringLiteral("Test School")));
        waitForTask(document.saveToFile());
        return path;
    }
    DataEnvironment* openWithWindow(const QString& path)
    {
        // The result is dereferenced on the next line, so the path must name a file that opens.
        DataEnvironment* document = waitForTask(workspace.openFile(path));
        waitForTask(workspace.createDocumentWindow(*document, WindowType::document, true));
        return document;
    }
    QStringList messageTitles() const
    {
        QStringList titles;
        // The cast lets this const method call messagesPanel() on a member that is const here.
        for (const UserMessage& message : const_cast<GUIEnvironment&>(workspace).messagesPanel().messages())
            titles << message.title();
        return titles;
    }

    // Declared first, so it is built before the workspace and outlives it, and covers output from
    // start-up to teardown.
    ConsoleCapture console;
    // Qt replaces the X's with a unique suffix and removes the folder with this object.
    QTemporaryDir dir{QDir::current().filePath(QStringLiteral("root-test-XXXXXX"))};
    InMemoryPreferenceStore store;
    QueuedPrompts prompts;
    GUIEnvironment workspace;
};

}  // namespace kt::test
