// What the canvas needs of the workspace: the open document windows, the window manager that
// places them, activation and closing. The application's workspace provides it; tests use a
// small fake. The canvas borrows it for its whole life.
#pragma once

#include <vector>

#include <qcoro/qcorotask.h>

#include "kt01/utils/notifier.h"

namespace kt {

class CanvasWindowManager;
class DocumentWindow;

class CanvasWorkspace {
public:
    virtual ~CanvasWorkspace() = default;

    // Notifies whenever the set of windows, the active window or a document changes.
    virtual Notifier& workspaceChanges() = 0;
    virtual CanvasWindowManager& windowManager() = 0;
    // The open document windows, oldest first.
    virtual std::vector<DocumentWindow*> documentWindows() const = 0;
    // Does nothing for the window that is active already.
    virtual void setActiveWindow(DocumentWindow* window) = 0;
    // Closes the whole document, asking about unsaved changes, when this is its only window;
    // otherwise closes just the window.
    virtual QCoro::Task<> requestCloseWindow(DocumentWindow& window) = 0;
    // Closes the window without asking.
    virtual QCoro::Task<> closeDocumentWindow(DocumentWindow& window) = 0;
};

}  // namespace kt
