// A workspace for the canvas tests: real documents, windows and window manager, with closing
// recorded instead of asked about.
#pragma once

#include <memory>
#include <vector>

#include <QStringList>

#include "kt01/environment/data_environment.h"
#include "kt01/objects/school.h"
#include "kt01/ui/canvas/canvas_workspace.h"
#include "kt01/workspace/canvas_window_manager.h"
#include "kt01/workspace/document_window.h"

namespace kt::test {

// openWindow and closeDocumentWindow keep the window list and the manager's ids in step and notify
// listeners last, so a listener finds both already updated.
class FakeCanvasWorkspace : public CanvasWorkspace {
public:
    Notifier& workspaceChanges() override { return changes; }
    CanvasWindowManager& windowManager() override { return manager; }
    std::vector<DocumentWindow*> documentWindows() const override
    {
        std::vector<DocumentWindow*> open;
        for (const auto& window : windows)
            open.push_back(window.get());
        return open;
    }
    void setActiveWindow(DocumentWindow* window) override
    {
        // Passing nullptr deactivates every window, since no stored window compares equal to it.
        for (const auto& other : windows)
            other->setActive(other.get() == window);
        changes.notifyListeners();
    }
    QCoro::Task<> requestCloseWindow(DocumentWindow& window) override
    {
        closeRequests.append(window.id());
        co_return;
    }
    QCoro::Task<> closeDocumentWindow(DocumentWindow& window) override
    {
        closedWithoutAsking.append(window.id());
        for (auto it = windows.begin(); it != windows.end(); ++it) {
            if (it->get() == &window) {
                // The window is disposed and taken out of the manager first, then moved to retired
                // before its emptied slot is erased. References that tests hold to a closed window
                // stay valid that way, for example to read its id afterwards. The break is needed
                // because erase invalidates the iterator.
                window.disposeWindow();
                manager.removeWindow(window.id());
                retired.push_back(std::move(*it));
                windows.erase(it);
                break;
            }
        }
        changes.notifyListeners();
        co_return;
    }

    DataEnvironment& addDocument(const QString& path, const QString& schoolName = QStringLiteral("Test School"))
    {
        documents.push_back(std::make_unique<DataEnvironment>(path, std::make_unique<School>(schoolName)));
        return *documents.back();
    }
    DocumentWindow& openWindow(DataEnvironment& document)
    {
        windows.push_back(std::make_unique<DocumentWindow>(Json::object(), document, WindowType::document));
        manager.addWindow(windows.back()->id());
        changes.notifyListeners();
        return *windows.back();
    }

    Notifier changes;
    CanvasWindowManager manager;
    // Documents are declared before the windows that refer to them, so they are destroyed after
    // them. The unique_ptrs keep references handed out earlier valid while the vectors grow.
    std::vector<std::unique_ptr<DataEnvironment>> documents;
    std::vector<std::unique_ptr<DocumentWindow>> windows;
    std::vector<std::unique_ptr<DocumentWindow>> retired;
    QStringList closeRequests;
    QStringList closedWithoutAsking;
};

}  // namespace kt::test
