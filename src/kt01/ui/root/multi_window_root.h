// The main screen, under the toolbar. While no document window is open it shows the welcome
// screen; otherwise the work area with the problems rail at its right edge, and Control+S (or Meta+S) saves the active
// document. It rebuilds its layout only when that choice changes, so the rail keeps its open
// flag while documents come and go. The work area comes from a factory the application sets once
// (the canvas), a plain page until then.
#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "kt01/ui/canvas/canvas_work_area.h"
#include "kt01/ui/problems/problems_rail.h"
#include "kt01/ui/welcome/welcome_screen.h"
#include "kt01/utils/notifier.h"

namespace kt {

class GUIEnvironment;
class GuiCanvasWorkspace;
class GuiWelcomeWorkspace;
class WelcomeBackgroundSync;
class WorkspacePrompts;

class MultiWindowRoot : public QWidget {
    Q_OBJECT
public:
    enum class Layout { welcome, workArea };

    using BackgroundFactory = std::function<std::unique_ptr<WelcomeBackgroundSync>()>;
    // Builds the toolbar shown above either layout.
    using ToolbarFactory = std::function<QWidget*(QWidget* parent)>;

    // What the application puts into the screens; each may be left empty: no background
    // pictures, document windows with an empty page, no toolbar.
    struct Options {
        WelcomeScreen::Dialogs dialogs = WelcomeScreen::Dialogs::modal();
        BackgroundFactory background;
        CanvasSubWindow::ContentFactory content;
        ToolbarFactory toolbar;
    };

    // The workspace and the prompts are not owned and must outlive the root.
    MultiWindowRoot(GUIEnvironment& workspace, WorkspacePrompts& prompts, Options options, QWidget* parent = nullptr);
    ~MultiWindowRoot() override;

    Layout currentLayout() const { return m_layout; }
    WelcomeScreen* welcomeScreen() const { return m_welcome; }
    CanvasWorkArea* workArea() const { return m_workArea; }
    ProblemsRail* problemsRail() const { return m_rail; }
    // Null without a toolbar factory.
    QWidget* toolbar() const { return m_toolbar; }

    // Saves the active document (the keyboard's save). A document that still has its temporary
    // path goes through Save As; otherwise only unsaved changes are written, and the outcome
    // arrives as a message.
    QCoro::Task<> handleSave();

private:
    void rebuild();
    QWidget* buildWelcome();
    QWidget* buildWorkArea();

    GUIEnvironment& m_workspace;
    std::unique_ptr<GuiWelcomeWorkspace> m_welcomeWorkspace;
    std::unique_ptr<GuiCanvasWorkspace> m_canvasWorkspace;
    Options m_options;
    Layout m_layout = Layout::welcome;
    bool m_built = false;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_toolbar;
    QPointer<WelcomeScreen> m_welcome;
    QPointer<CanvasWorkArea> m_workArea;
    QPointer<ProblemsRail> m_rail;
    Subscription m_subscription;
};

}  // namespace kt
