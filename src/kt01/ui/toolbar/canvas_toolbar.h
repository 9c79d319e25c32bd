// The 48-pixel bar above the canvas: the document commands (save, save as, new, open, import,
// cloud import), the timetable commands (check, solve, apply or discard a pending solution,
// reports, course wizard), the window arrangements, and at its right end the offline pill, the
// message bell and the account button. Every command works on the workspace's active document
// and window and reports its outcome through the messages panel. At 1240 pixels and wider the
// buttons show a label under the icon. The enabled state of every button is recomputed whenever
// the workspace, the canvas, the active document's solver or the account notifies, and once per
// turn of the event loop in which the active document notified (an edit of its school notifies
// hundreds of times).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QWidget>
#include <qcoro/qcorotask.h>

#include "kt01/ui/solver/apply_scope_dialog.h"
#include "kt01/utils/coalesced_call.h"
#include "kt01/utils/notifier.h"

class QToolButton;
class QHBoxLayout;

namespace kt {

class AccountMenuButton;
class CanvasWindowManager;
class MessagesPanel;
class AccountView;
class DataEnvironment;
class DialogLauncher;
class MessageBellButton;
class OfflineIndicator;
class Professor;
class SolverRunView;
class StudentGroup;
class ToolbarWorkspace;

class CanvasToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;
    static constexpr int kWideWidth = 1240;

    enum class Command {
        save,
        saveAs,
        newDocument,
        open,
        import,
        cloudImport,
        check,
        solve,
        apply,
        discard,
        reports,
        wizard,
        duplicate,
        columns,
        rows,
        grid,
    };

    // The dialogs the commands show; tests replace them. None runs a nested event loop: the
    // toolbar is rebuilt when the layout changes, so a dialog opens over the window.
    struct Dialogs {
        // Completes with the choice, or none when cancelled.
        std::function<QCoro::Task<std::optional<ApplyScopeResult>>(
            QWidget* parent, std::vector<StudentGroup*> groups, std::vector<Professor*> professors)>
            askApplyScope;
        // Shown without waiting; the dialog follows the run by itself.
        std::function<void(QWidget* parent, SolverRunView& run, AccountView* account)> showSolverProgress;
        // Shown without waiting.
        std::function<void(QWidget* parent, DataEnvironment& document, MessagesPanel& messages)> showCourseWizard;
        std::function<void(QWidget* parent, const QString& token, ToolbarWorkspace& workspace)> showCloudImport;
        // Completes with true to sign out.
        std::function<QCoro::Task<bool>(QWidget* parent)> confirmSignOut;
        static Dialogs modal();
    };

    // `account` and `launcher` may be null (no account state; no dialogs of other parts). None of
    // the three is owned; all must outlive the toolbar. Import and Reports are enabled only while
    // the launcher can open their dialogs, and follow its registrations.
    CanvasToolbar(ToolbarWorkspace& workspace, AccountView* account, const DialogLauncher* launcher,
        Dialogs dialogs = Dialogs::modal(), QWidget* parent = nullptr);
    ~CanvasToolbar() override;

    bool isWide() const { return m_wide; }
    // Null for the cloud import while the user is no administrator.
    QToolButton* button(Command command) const;
    MessageBellButton* bell() const { return m_bell; }
    OfflineIndicator* offlineIndicator() const { return m_offline; }
    AccountMenuButton* accountButton() const { return m_account; }

    // The commands, awaitable so tests can wait for them.
    QCoro::Task<> saveDocument();
    QCoro::Task<> saveDocumentAs();
    QCoro::Task<> createNewDocument();
    QCoro::Task<> openFile();
    QCoro::Task<> openImportWizard();
    void openAwsImportDialog();
    QCoro::Task<> runValidation();
    QCoro::Task<> runSolver();
    QCoro::Task<> applySolution();
    void discardSolution();
    QCoro::Task<> openExportDialog();
    void openCourseWizard();
    QCoro::Task<> duplicateWindow();
    void distributeHorizontally();
    void distributeVertically();
    void distributeGrid();

    // Recomputes what every button shows and whether it is enabled, now.
    void rebuild();
    // The same at the next turn of the event loop, once however often it is asked for.
    void scheduleRebuild() { m_rebuild.request(); }
    // The workspace and the solver run repeat every notification of the document, thousands in
    // writing back a solver's timetable: those that leave the buttons' document, its run and its
    // proposal as they were shown wait for the next turn; the others show at once, so that
    // Solve is never offered twice.
    void followChange();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Spec;
    static const std::vector<Spec>& specs();
    void buildLayout();
    QWidget* buildSegment(const char* segment);
    QToolButton* makeButton(const Spec& spec, QWidget* parent);
    void styleButton(Command command);
    void trigger(Command command);
    bool isEnabled(Command command) const;
    QString tooltipOf(const Spec& spec) const;
    bool canLaunch(Command command) const;
    // What a change must show at once.
    struct Followed {
        DataEnvironment* document = nullptr;
        bool solving = false;
        bool pending = false;
        bool operator==(const Followed&) const = default;
    };
    Followed followedNow() const;
    void followActiveDocument();
    bool warnWithoutDocument(DataEnvironment* document);
    void reportFailure(const QString& title, const QString& logLine, std::exception_ptr error);
    void distribute(void (*operation)(CanvasWindowManager&), const char* logName, const QString& done);

    ToolbarWorkspace& m_workspace;
    AccountView* m_accountView;
    const DialogLauncher* m_launcher;
    Dialogs m_dialogs;
    bool m_wide = false;
    std::map<Command, QToolButton*> m_buttons;
    QHBoxLayout* m_fileRow = nullptr;
    MessageBellButton* m_bell = nullptr;
    OfflineIndicator* m_offline = nullptr;
    AccountMenuButton* m_account = nullptr;

    // Declared before the subscriptions that ask for it, so it outlives them.
    CoalescedCall m_rebuild{[this] { rebuild(); }};
    Subscription m_workspaceChanges;
    Subscription m_canvasChanges;
    Subscription m_accountChanges;
    Subscription m_launcherChanges;
    Subscription m_documentChanges;
    Subscription m_solverChanges;
    DataEnvironment* m_followed = nullptr;
    Followed m_shown;
};

}  // namespace kt
