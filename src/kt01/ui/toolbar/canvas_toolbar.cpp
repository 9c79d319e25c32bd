/*
 * Runs the main toolbar: a table of commands yields the buttons, and a click passes its command
 * through trigger() to the method that works on the active document, its solver run or the
 * windows. Changes in the workspace, the windows, the account, the launcher, the document or the
 * solver run lead back to rebuild(), which restyles the buttons at once or, for frequent changes,
 * later. Work that waits is written as coroutines. The toolbar may be destroyed during a wait, so
 * coroutines that use it afterwards first check a QPointer to it.
 */
#include "kt01/ui/toolbar/canvas_toolbar.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "kt01/environment/data_environment.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/cloud/aws_import_dialog.h"
#include "kt01/ui/dialogs/dialog_answer.h"
#include "kt01/ui/solver/account_view.h"
#include "kt01/ui/solver/solver_progress_dialog.h"
#include "kt01/ui/solver/solver_run_view.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/toolbar/account_menu_button.h"
#include "kt01/ui/toolbar/dialog_launcher.h"
#include "kt01/ui/toolbar/message_bell_button.h"
#include "kt01/ui/toolbar/offline_indicator.h"
#include "kt01/ui/toolbar/toolbar_style.h"
#include "kt01/ui/toolbar/toolbar_workspace.h"
#include "kt01/ui/welcome/file_dialogs.h"
#include "kt01/ui/wizard/course_wizard_dialog.h"
#include "kt01/utils/clock.h"
#include "kt01/utils/console.h"
#include "kt01/utils/detached_task.h"
#include "kt01/workspace/canvas_window_manager.h"
#include "kt01/workspace/document_window.h"
#include "kt01/workspace/user_message.h"

namespace kt {

using Command = CanvasToolbar::Command;

// One row of the command table. Label and tooltip are functions of the strings rather than
// finished texts, so each restyling fetches them from the strings current at that moment.
struct CanvasToolbar::Spec {
    Command command;
    const char* segment;
    QString (*label)(const S&);
    QString (*tooltip)(const S&);
    const char* icon;
};

namespace {

// These names tie a table row to the box that buildSegment fills. A row with any other name would
// get no button, and the lookup in styleButton would then fail for it.
constexpr const char* kFile = "file";
constexpr const char* kTimetable = "timetable";
constexpr const char* kWindow = "window";

void log(const QString& line)
{
    Console::print(QStringLiteral("CanvasToolbar: ") + line);
}

// Completes with true only if the sign-out button was the one clicked; cancelling the box or
// closing it in another way gives false.
QCoro::Task<bool> confirmSignOutModal(QWidget* parent)
{
    const auto strings = appStrings();
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(strings->canvasToolbarSignOut());
    box->setText(strings->canvasToolbarSignOutConfirm());
    box->addButton(strings->cancel(), QMessageBox::RejectRole);
    QPushButton* signOut = box->addButton(strings->canvasToolbarSignOut(), QMessageBox::AcceptRole);
    signOut->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 6px; padding: 6px 16px;")
                               .arg(AppColors::of(parent).danger.name()));
    // Box and button can be destroyed while the answer is awaited, for instance together with
    // their parent window, so after the wait both are reached only through guarded pointers.
    QPointer<QMessageBox> guard(box);
    QPointer<QPushButton> confirm(signOut);
    QCoro::Task<std::optional<int>> answering = answerOf(box);
    const std::optional<int> result = co_await std::move(answering);
    co_return result&& guard&& confirm && guard->clickedButton() == confirm;
}

}  // namespace

// Built once, on first use. The order of the rows is the order of the buttons within their
// segment. A command passed to styleButton must have a row here, because the result of the search
// there is used without a test for a miss.
const std::vector<CanvasToolbar::Spec>& CanvasToolbar::specs()
{
    // clang-format off
    static const std::vector<Spec> table = {
        {Command::save, kFile, [](const S& s) { return s.save(); }, [](const S& s) { return s.canvasToolbarSaveTooltip(); }, "save"},
        {Command::saveAs, kFile, [](const S& s) { return s.canvasToolbarLabelSaveAs(); }, [](const S& s) { return s.canvasToolbarSaveAsTooltip(); }, "save_as"},
        {Command::newDocument, kFile, [](const S& s) { return s.canvasToolbarLabelNew(); }, [](const S& s) { return s.welcomeScreenNewDocument(); }, "note_add"},
        {Command::open, kFile, [](const S& s) { return s.canvasToolbarLabelOpen(); }, [](const S& s) { return s.welcomeScreenOpenFile(); }, "folder_open"},
        {Command::import, kFile, [](const S& s) { return s.import(); }, [](const S& s) { return s.canvasToolbarImportTooltip(); }, "file_upload"},
        {Command::cloudImport, kFile, [](const S& s) { return s.awsImportDialogImportFromAws(); }, [](const S& s) { return s.awsImportDialogImportFromAws(); }, "cloud_download"},
        {Command::check, kTimetable, [](const S& s) { return s.canvasToolbarLabelCheck(); }, [](const S& s) { return s.canvasToolbarCheckErrors(); }, "fact_check"},
        {Command::solve, kTimetable, [](const S& s) { return s.canvasToolbarLabelSolve(); }, [](const S& s) { return s.canvasToolbarRunSolver(); }, "auto_fix_high"},
        {Command::apply, kTimetable, [](const S& s) { return s.canvasToolbarLabelApply(); }, [](const S& s) { return s.canvasToolbarFixSolution(); }, "task_alt"},
        {Command::discard, kTimetable, [](const S& s) { return s.canvasToolbarLabelDiscard(); }, [](const S& s) { return s.canvasToolbarDiscardSolution(); }, "cancel"},
        {Command::reports, kTimetable, [](const S& s) { return s.reports(); }, [](const S& s) { return s.canvasToolbarReportsAndExports(); }, "assessment"},
        {Command::wizard, kTimetable, [](const S& s) { return s.canvasToolbarLabelWizard(); }, [](const S& s) { return s.canvasToolbarCourseWizard(); }, "auto_awesome"},
        {Command::duplicate, kWindow, [](const S& s) { return s.canvasToolbarLabelDuplicate(); }, [](const S& s) { return s.canvasToolbarDuplicateWindow(); }, "content_copy"},
        {Command::columns, kWindow, [](const S& s) { return s.canvasToolbarLabelColumns(); }, [](const S& s) { return s.distributeHorizontally(); }, "view_column"},
        {Command::rows, kWindow, [](const S& s) { return s.canvasToolbarLabelRows(); }, [](const S& s) { return s.distributeVertically(); }, "view_agenda"},
        {Command::grid, kWindow, [](const S& s) { return s.canvasToolbarLabelGrid(); }, [](const S& s) { return s.canvasToolbarDistributeGrid(); }, "grid_view"},
    };
    // clang-format on
    return table;
}

// Fills each hook with its real dialog. The toolbar reaches these dialogs only through the hooks,
// so a caller can pass other functions to the constructor, for example ones that answer without
// showing a window.
CanvasToolbar::Dialogs CanvasToolbar::Dialogs::modal()
{
    Dialogs dialogs;
    dialogs.askApplyScope = showApplyScopeDialog;
    dialogs.showSolverProgress = [](QWidget* parent, SolverRunView& run, AccountView* account) {
        openOwned(new SolverProgressDialog(run, account, parent));
    };
    dialogs.showCourseWizard = [](QWidget* parent, DataEnvironment& document, MessagesPanel& messages) {
        openOwned(new CourseWizardDialog(document.school(), &messages, {}, parent));
    };
    dialogs.showCloudImport = [](QWidget* parent, const QString& token, ToolbarWorkspace& workspace) {
        openOwned(new AwsImportDialog(token, workspace.onlineEndpoint(), workspace, parent));
    };
    dialogs.confirmSignOut = confirmSignOutModal;
    return dialogs;
}

CanvasToolbar::CanvasToolbar(
    ToolbarWorkspace& workspace, AccountView* account, const DialogLauncher* launcher, Dialogs dialogs, QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_accountView(account)
    , m_launcher(launcher)
    , m_dialogs(std::move(dialogs))
{
    setFixedHeight(kHeight);
    // With this attribute Qt no longer clears the background first, so paintEvent has to fill the
    // whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The layout comes before the subscriptions and the first rebuild(), because rebuild() reaches
    // into the buttons and the bell created here.
    buildLayout();
    // Workspace changes pass through followChange(), which may put the work off; changes of the
    // windows, the account and the launcher rebuild at once.
    m_workspaceChanges = m_workspace.changes().subscribe([this] { followChange(); });
    m_canvasChanges = m_workspace.canvasWindowManager().subscribe([this] { rebuild(); });
    if (m_accountView)
        m_accountChanges = m_accountView->changes().subscribe([this] { rebuild(); });
    if (m_launcher)
        m_launcherChanges = m_launcher->changes().subscribe([this] { rebuild(); });
    rebuild();
}

CanvasToolbar::~CanvasToolbar() = default;

void CanvasToolbar::buildLayout()
{
    auto* row = new QHBoxLayout(this);
    // The window decides the width; below 1240 pixels the labels go and the buttons shrink.
    row->setSizeConstraint(QLayout::SetNoConstraint);
    // The bottom margin of 1 keeps the children off the border line that paintEvent draws in the
    // last pixel row.
    row->setContentsMargins(12, 0, 12, 1);
    row->setSpacing(0);
    row->addWidget(buildSegment(kFile));
    // Equal stretches on both sides share the spare width evenly, so the timetable segment sits
    // midway between its neighbours, which need not be the centre of the bar.
    row->addStretch(1);
    row->addWidget(buildSegment(kTimetable));
    row->addStretch(1);
    row->addWidget(buildSegment(kWindow));
    row->addSpacing(8);
    m_offline = new OfflineIndicator(m_accountView, this);
    row->addWidget(m_offline);
    // Panel and width mode are only starting values here; rebuild() hands both over again, as
    // either may have changed.
    m_bell = new MessageBellButton(&m_workspace.messagesPanel(), m_wide, this);
    row->addWidget(m_bell);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedSize(8, kHeight - 16);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(this).border.name()));
    row->addWidget(divider);
    row->addSpacing(4);
    m_account = new AccountMenuButton(m_accountView, m_launcher, m_dialogs.confirmSignOut, this);
    row->addWidget(m_account);
}

QWidget* CanvasToolbar::buildSegment(const char* segment)
{
    const AppColors colors = AppColors::of(this);
    auto* box = new QFrame(this);
    // The name ties the style sheet to this frame alone, so that background and border do not
    // spread to the buttons inside.
    box->setObjectName(QStringLiteral("segment"));
    box->setStyleSheet(QStringLiteral("QFrame#segment { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(colors.surface.name(), colors.border.name()));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    for (const Spec& spec : specs()) {
        // The string_view makes this a comparison of characters; two plain char pointers would be
        // compared by address.
        if (std::string_view(spec.segment) == segment)
            layout->addWidget(makeButton(spec, box));
    }
    // The box's own margins lie inside its border, so the gap of 4 px outside it needs a widget
    // around the box.
    auto* holder = new QWidget(this);
    auto* margins = new QHBoxLayout(holder);
    margins->setContentsMargins(4, 0, 4, 0);
    margins->addWidget(box);
    return holder;
}

// Makes a bare button and records it under its command. Icon, label, tooltip and enabled state
// come later from styleButton, which finds the button through m_buttons.
QToolButton* CanvasToolbar::makeButton(const Spec& spec, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    m_buttons[spec.command] = button;
    connect(button, &QToolButton::clicked, this, [this, command = spec.command] { trigger(command); });
    return button;
}

QToolButton* CanvasToolbar::button(Command command) const
{
    const auto found = m_buttons.find(command);
    if (found == m_buttons.end())
        return nullptr;
    // The button is created for every account, but callers get it only for an administrator, the
    // same condition under which rebuild() makes it visible.
    if (command == Command::cloudImport && !(m_accountView && m_accountView->isAdmin()))
        return nullptr;
    return found->second;
}

// Meant for import and reports only: any other command would be answered as if it were reports, so
// callers test the command first.
bool CanvasToolbar::canLaunch(Command command) const
{
    const auto dialog = command == Command::import ? LaunchedDialog::importWizard : LaunchedDialog::exportDialog;
    return m_launcher && m_launcher->canOpen(dialog);
}

QString CanvasToolbar::tooltipOf(const Spec& spec) const
{
    const auto strings = appStrings();
    const QString tooltip = spec.tooltip(*strings);
    // The text explains a greyed button only when its dialog cannot be opened. Reports greyed for
    // lack of a document keeps its normal tooltip.
    if ((spec.command == Command::import || spec.command == Command::reports) && !canLaunch(spec.command))
        return strings->canvasToolbarFeatureUnavailable(tooltip);
    return tooltip;
}

// Decides from the present state with nothing remembered, so a change in any of these conditions
// shows only after the next rebuild().
bool CanvasToolbar::isEnabled(Command command) const
{
    DataEnvironment* document = m_workspace.activeDataEnvironment();
    SolverRunView* solver = document ? m_workspace.solverRun(*document) : nullptr;
    switch (command) {
    case Command::save:
    case Command::saveAs:
    case Command::check:
    case Command::wizard:
        return document != nullptr;
    case Command::newDocument:
    case Command::open:
    case Command::cloudImport:
        return true;
    case Command::import:
        return canLaunch(command);
    case Command::reports:
        return document != nullptr && canLaunch(command);
    case Command::solve:
        return document && solver && !document->hasFatalErrors() && !solver->isSolving();
    case Command::apply:
    case Command::discard:
        // Fatal errors do not matter here, so a pending solution can still be applied or discarded
        // while Solve is greyed by them.
        return solver && solver->hasPendingSolution();
    case Command::duplicate:
        return m_workspace.activeWindow() && !m_workspace.canvasWindowManager().isCompact();
    case Command::columns:
    case Command::rows:
    case Command::grid:
        // A single window has nothing to be distributed against, so arranging needs at least two.
        return m_workspace.documentWindowCount() > 1;
    }
    // Reached only with a value outside the cases above; without this line the function could end
    // without returning a value.
    return false;
}

void CanvasToolbar::styleButton(Command command)
{
    const auto strings = appStrings();
    const Spec& spec =
        *std::find_if(specs().begin(), specs().end(), [&](const Spec& s) { return s.command == command; });
    QToolButton* button = m_buttons.at(command);
    const QString label = spec.label(*strings);
    const QString tooltip = tooltipOf(spec);
    button->setToolTip(tooltip);
    // Must come before the colour is chosen, because the grey below depends on the button's own
    // enabled state.
    button->setEnabled(isEnabled(command));
    // Solve is styled as the primary button from the whole theme, so none of the colour rules
    // further down apply to it.
    if (command == Command::solve) {
        stylePrimaryToolbarButton(button, QString::fromLatin1(spec.icon), label, m_wide, AppTheme::of(this));
        return;
    }
    const AppColors colors = AppColors::of(this);
    QColor colour = colors.textPrimary;
    DataEnvironment* document = m_workspace.activeDataEnvironment();
    if (command == Command::save && document && document->hasUnsavedChanges())
        colour = colors.warning;
    // Tested last, so the grey of a disabled button wins over the colour for unsaved changes.
    if (!button->isEnabled())
        colour = withOpacity(colors.textPrimary, 0.38);
    // The cloud import has no room for a label at any width.
    const bool wide = m_wide && command != Command::cloudImport;
    styleToolbarButton(button, QString::fromLatin1(spec.icon), label, wide, colour);
}

// A snapshot of the facts that must show without delay: which document is active, whether its run
// is solving and whether a solution is pending. Without a document or a run both flags are false.
CanvasToolbar::Followed CanvasToolbar::followedNow() const
{
    DataEnvironment* document = m_workspace.activeDataEnvironment();
    const SolverRunView* solver = document ? m_workspace.solverRun(*document) : nullptr;
    return {document, solver && solver->isSolving(), solver && solver->hasPendingSolution()};
}

// Sorts changes by urgency. If the buttons show a run that is solving with nothing pending, and it
// now has a solution, the snapshots differ and the rebuild happens at once. If they are equal, the
// change can wait and be merged with others.
void CanvasToolbar::followChange()
{
    if (followedNow() == m_shown)
        scheduleRebuild();
    else
        rebuild();
}

void CanvasToolbar::rebuild()
{
    // This rebuild covers whatever a scheduled one would have done, so the scheduled one is
    // dropped and the buttons are not styled twice.
    m_rebuild.cancel();
    // Records what the buttons are about to show; followChange() compares the next change with it.
    m_shown = followedNow();
    followActiveDocument();
    for (const Spec& spec : specs())
        styleButton(spec.command);
    m_buttons.at(Command::cloudImport)->setVisible(m_accountView && m_accountView->isAdmin());
    m_bell->setPanel(&m_workspace.messagesPanel());
    m_bell->setWide(m_wide);
}

void CanvasToolbar::followActiveDocument()
{
    DataEnvironment* document = m_workspace.activeDataEnvironment();
    // Every rebuild() comes through here, even one set off by these very subscriptions. The early
    // exit leaves them untouched as long as the document stays the same.
    if (document == m_followed)
        return;
    m_followed = document;
    // The old subscriptions go before the test for null, so that after the last document closes
    // nothing still listens to it.
    m_documentChanges.reset();
    m_solverChanges.reset();
    if (!document)
        return;
    // The document notifies on every edit of its school, hundreds of times in one edit of the
    // bell schedule: the buttons follow it once per turn of the event loop.
    m_documentChanges = document->subscribe([this] { scheduleRebuild(); });
    // Solver changes use followChange() and not the delayed rebuild, so that the start or end of a
    // run shows immediately.
    if (SolverRunView* solver = m_workspace.solverRun(*document))
        m_solverChanges = solver->changes().subscribe([this] { followChange(); });
}

void CanvasToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= kWideWidth;
    // Only crossing the limit restyles the buttons; the many other steps of a resize leave them
    // alone.
    if (wide != m_wide) {
        m_wide = wide;
        rebuild();
    }
}

void CanvasToolbar::paintEvent(QPaintEvent*)
{
    const AppColors colors = AppColors::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), colors.surfaceMuted);
    // Drawn after the background, over the pixel row that the layout's bottom margin leaves free.
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors.border);
}

// Commands that wait run as detached tasks under a name such as CanvasToolbar.save; the others
// finish within the click. The enabled state is not asked again here, so the methods that need a
// document, a solver run or a window test for it themselves.
void CanvasToolbar::trigger(Command command)
{
    const auto detached = [](QCoro::Task<> task, const char* name) {
        runDetached(std::move(task), QStringLiteral("CanvasToolbar.") + QLatin1String(name));
    };
    switch (command) {
    case Command::save:
        return detached(saveDocument(), "save");
    case Command::saveAs:
        return detached(saveDocumentAs(), "saveAs");
    case Command::newDocument:
        return detached(createNewDocument(), "new");
    case Command::open:
        return detached(openFile(), "open");
    case Command::import:
        return detached(openImportWizard(), "import");
    case Command::cloudImport:
        return openAwsImportDialog();
    case Command::check:
        return detached(runValidation(), "check");
    case Command::solve:
        return detached(runSolver(), "solve");
    case Command::apply:
        return detached(applySolution(), "apply");
    case Command::discard:
        return discardSolution();
    case Command::reports:
        return detached(openExportDialog(), "reports");
    case Command::wizard:
        return openCourseWizard();
    case Command::duplicate:
        return detached(duplicateWindow(), "duplicate");
    case Command::columns:
        return distributeHorizontally();
    case Command::rows:
        return distributeVertically();
    case Command::grid:
        return distributeGrid();
    }
}

// Returns true when there is no document and the user has been told so; callers then leave without
// a message of their own.
bool CanvasToolbar::warnWithoutDocument(DataEnvironment* document)
{
    if (document)
        return false;
    const auto strings = appStrings();
    m_workspace.messagesPanel().showWarning(
        strings->canvasToolbarNoActiveDocument(), strings->canvasToolbarOpenOrCreateFirst());
    return true;
}

// Sends the same text to the log and to the messages panel. It goes through m_workspace, so a
// coroutine may call it only after making sure that the toolbar still exists.
void CanvasToolbar::reportFailure(const QString& title, const QString& logLine, std::exception_ptr error)
{
    const QString text = describeError(error);
    log(logLine + text);
    m_workspace.messagesPanel().showError(title, text);
}

QCoro::Task<> CanvasToolbar::saveDocument()
{
    log(QStringLiteral("_saveDocument called"));
    DataEnvironment* document = m_workspace.activeDataEnvironment();
    if (warnWithoutDocument(document))
        co_return;
    // Save becomes Save As while the document has only a temporary path. Nothing below runs in
    // that case, so the success message at the end belongs to a plain save.
    if (document->isTemporaryFilePath()) {
        co_await saveDocumentAs();
        co_return;
    }
    QPointer<CanvasToolbar> self(this);
    std::exception_ptr failure;
    try {
        co_await document->saveToFile();
    } catch (...) {
        // Only stored here: whether the failure can be reported depends on the toolbar still being
        // there, which is tested once below for success and failure alike.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        reportFailure(
            appStrings()->canvasToolbarErrorSavingDocument(), QStringLiteral("Error saving document: "), failure);
        co_return;
    }
    m_workspace.messagesPanel().showSuccess(appStrings()->canvasToolbarSaved(document->metadata().fileName));
}

QCoro::Task<> CanvasToolbar::saveDocumentAs()
{
    log(QStringLiteral("_saveDocumentAs called"));
    DataEnvironment* document = m_workspace.activeDataEnvironment();
    if (warnWithoutDocument(document))
        co_return;
    // Nothing of the toolbar is used after this wait, which is why no QPointer is held here.
    co_await m_workspace.saveDocumentAs(*document);
}

QCoro::Task<> CanvasToolbar::createNewDocument()
{
    log(QStringLiteral("_createNewDocument called"));
    QPointer<CanvasToolbar> self(this);
    // Fetched before the first wait, because reading m_workspace later would go through a toolbar
    // that may be gone.
    ToolbarWorkspace& workspace = m_workspace;
    std::exception_ptr failure;
    try {
        const qint64 now = Clock::current().now().toDateTime().toMSecsSinceEpoch();
        // The time in milliseconds gives documents created at different moments different paths: a
        // clock at 1000 yields untitled_1000.ktt in the temporary directory.
        const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("untitled_%1.ktt").arg(now));
        // Asked before the new document and its window exist, and carried across the wait for
        // createDocumentWindow.
        const bool firstWindow = !workspace.hasDocumentWindows();
        DataEnvironment* document = co_await workspace.createDataEnvironment(
            path, std::make_unique<School>(appStrings()->welcomeScreenNewSchoolName()));
        co_await workspace.createDocumentWindow(*document, firstWindow);
        // Document and window are completed even if the toolbar has vanished meanwhile; only the
        // message is dropped then.
        if (self)
            workspace.messagesPanel().showSuccess(
                appStrings()->canvasToolbarCreatedNewDocument(document->metadata().fileName));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self)
        reportFailure(
            appStrings()->welcomeScreenErrorCreatingDocument(), QStringLiteral("Error creating document: "), failure);
}

QCoro::Task<> CanvasToolbar::openFile()
{
    log(QStringLiteral("_openFile called"));
    QPointer<CanvasToolbar> self(this);
    // The picker opens over the window and the work goes on with the workspace: both outlive a
    // toolbar rebuilt meanwhile.
    ToolbarWorkspace& workspace = m_workspace;
    QCoro::Task<std::optional<QString>> picking = FileDialogs::current().pickDocument(window());
    const std::optional<QString> path = co_await std::move(picking);
    // No path chosen ends the command quietly, without a message.
    if (!path)
        co_return;
    // Tested as soon as the path is known and before loading, so that a file already open does not
    // go through workspace.openFile again.
    if (workspace.isFileOpen(*path)) {
        workspace.messagesPanel().showInfo(appStrings()->canvasToolbarFileAlreadyOpen());
        co_return;
    }
    std::exception_ptr failure;
    try {
        DataEnvironment* document = co_await workspace.openFile(*path);
        // A null document means that nothing was opened, so neither a window nor a success message
        // follows.
        if (document) {
            // The restore question is finished before the window is made, so the window is built
            // on the document as that step leaves it.
            co_await workspace.promptForRestore(*document);
            co_await workspace.createDocumentWindow(*document, !workspace.hasDocumentWindows());
            workspace.messagesPanel().showSuccess(appStrings()->canvasToolbarOpened(document->metadata().fileName));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self)
        reportFailure(appStrings()->canvasToolbarErrorOpeningFile(), QStringLiteral("Error opening file: "), failure);
}

QCoro::Task<> CanvasToolbar::openImportWizard()
{
    // The wizard gets no document, in line with isEnabled(), which does not ask for one either.
    if (m_launcher)
        co_await m_launcher->open(LaunchedDialog::importWizard, window(), nullptr);
}

void CanvasToolbar::openAwsImportDialog()
{
    // Without an account or a token an empty string is passed on, and the dialog function is
    // called all the same.
    const QString token = m_accountView ? m_accountView->accessToken().value_or(QString()) : QString();
    m_dialogs.showCloudImport(window(), token, m_workspace);
}

QCoro::Task<> CanvasToolbar::runValidation()
{
    DataEnvironment* document = m_workspace.activeDataEnvironment();
    if (!document)
        co_return;
    QPointer<CanvasToolbar> self(this);
    MessagesPanel& messages = m_workspace.messagesPanel();
    try {
        co_await document->validateTimetable();
        const auto count = static_cast<qint64>(document->problems().size());
        const auto strings = appStrings();
        // The result also steers automatic validation: a run that finds problems starts it, and a
        // later run that finds none stops it.
        if (count == 0) {
            messages.showSuccess(strings->canvasToolbarNoProblemsFound());
            document->stopAutoValidation();
        } else {
            messages.showWarning(strings->canvasToolbarFoundProblems(count));
            document->startAutoValidation();
        }
    } catch (const std::exception& error) {
        // When the check throws, only the log hears of it, and automatic validation stays as it
        // was.
        log(QStringLiteral("Error running validation: ") + errorText(error));
    }
}

QCoro::Task<> CanvasToolbar::runSolver()
{
    DataEnvironment* document = m_workspace.activeDataEnvironment();
    SolverRunView* solver = document ? m_workspace.solverRun(*document) : nullptr;
    if (!solver)
        co_return;
    // Read before the wait and handed over with the run. Without an account view the run starts as
    // a non-administrator and without a token.
    const bool isAdmin = m_accountView && m_accountView->isAdmin();
    const std::optional<QString> token = m_accountView ? m_accountView->runToken() : std::nullopt;
    QPointer<CanvasToolbar> self(this);
    // The dialog is the toolbar's own: it reads the run and the account, which the toolbar's
    // owner keeps only as long as the toolbar.
    m_dialogs.showSolverProgress(this, *solver, m_accountView);
    // Started after the dialog is shown, so that the dialog is already there when the run begins.
    co_await solver->runSolver(isAdmin, token);
    // With the toolbar gone the outcome is not reported, and neither the solver nor the panel is
    // touched again.
    if (!self)
        co_return;
    MessagesPanel& messages = m_workspace.messagesPanel();
    const auto strings = appStrings();
    const QString status = solver->solverStatusText();
    // A pending solution is reported as success whatever lastRunFailed() says; only without one
    // does that flag choose between an error and plain information.
    if (solver->hasPendingSolution())
        messages.showSuccess(strings->canvasToolbarSolverFinished(),
            status + QLatin1Char(' ') + strings->canvasToolbarReviewPendingSolution());
    else if (solver->lastRunFailed())
        messages.showError(status);
    else
        messages.showInfo(status);
}

QCoro::Task<> CanvasToolbar::applySolution()
{
    DataEnvironment* document = m_workspace.activeDataEnvironment();
    // The run is only tested here, to avoid a pointless question. Its pointer is not kept but
    // fetched again after the answer, since things may have changed during the wait.
    if (!document || !m_workspace.solverRun(*document))
        co_return;
    QPointer<CanvasToolbar> self(this);
    const School& school = document->school();
    QCoro::Task<std::optional<ApplyScopeResult>> asking =
        m_dialogs.askApplyScope(window(), school.studentGroups(), school.professors());
    const std::optional<ApplyScopeResult> scope = co_await std::move(asking);
    // The toolbar goes with the document's last window; then there is nothing to apply to.
    SolverRunView* solver = self && scope ? m_workspace.solverRun(*document) : nullptr;
    // Null stands for three cases: the toolbar is gone, the question ended without a scope, or the
    // document no longer has a run.
    if (!solver)
        co_return;
    if (scope->all)
        solver->applyPendingSolution();
    else
        solver->applyPendingSolution(scope->groupIds, scope->professorIds);
}

// Acts at once, without a question, and does nothing when there is no active document or no run
// for it.
void CanvasToolbar::discardSolution()
{
    DataEnvironment* document = m_workspace.activeDataEnvironment();
    if (SolverRunView* solver = document ? m_workspace.solverRun(*document) : nullptr)
        solver->discardPendingSolution();
}

QCoro::Task<> CanvasToolbar::openExportDialog()
{
    DataEnvironment* document = m_workspace.activeDataEnvironment();
    // The document is tested first, so its warning appears even when there is no launcher.
    if (warnWithoutDocument(document) || !m_launcher)
        co_return;
    try {
        co_await m_launcher->open(LaunchedDialog::exportDialog, window(), document);
    } catch (const std::exception& error) {
        log(QStringLiteral("Error opening export dialog: ") + errorText(error));
    }
}

void CanvasToolbar::openCourseWizard()
{
    DataEnvironment* document = m_workspace.activeDataEnvironment();
    if (warnWithoutDocument(document))
        return;
    // Opening happens inside the click itself, not in a detached task, so a standard exception is
    // caught and logged here and does not travel into Qt's event handling.
    try {
        m_dialogs.showCourseWizard(window(), *document, m_workspace.messagesPanel());
    } catch (const std::exception& error) {
        log(QStringLiteral("Error opening Course Wizard: ") + errorText(error));
    }
}

QCoro::Task<> CanvasToolbar::duplicateWindow()
{
    log(QStringLiteral("_duplicateWindow called"));
    DocumentWindow* window = m_workspace.activeWindow();
    if (!window)
        co_return;
    QPointer<CanvasToolbar> self(this);
    ToolbarWorkspace& workspace = m_workspace;
    std::exception_ptr failure;
    try {
        // The new window shares the original's document but receives the configuration as a Json
        // value made for this call.
        co_await workspace.createConfiguredWindow(window->dataEnvironment(), Json(window->configuration()));
        if (self)
            workspace.messagesPanel().showSuccess(appStrings()->canvasToolbarWindowDuplicated());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self)
        reportFailure(
            appStrings()->canvasToolbarErrorDuplicatingWindow(), QStringLiteral("Error duplicating window: "), failure);
}

// The common frame of the three arranging commands: run the operation, then confirm it or report
// the failure. The operation is a plain function pointer, so only lambdas without captures fit.
// logName serves the log line alone, for example "Error distributing grid: ".
void CanvasToolbar::distribute(void (*operation)(CanvasWindowManager&), const char* logName, const QString& done)
{
    try {
        operation(m_workspace.canvasWindowManager());
        m_workspace.messagesPanel().showInfo(done);
    } catch (...) {
        reportFailure(appStrings()->canvasToolbarErrorDistributingWindows(),
            QStringLiteral("Error distributing %1: ").arg(QLatin1String(logName)), std::current_exception());
    }
}

void CanvasToolbar::distributeHorizontally()
{
    distribute([](CanvasWindowManager& manager) { manager.distributeHorizontally(); }, "horizontally",
        appStrings()->canvasToolbarWindowsDistributedHorizontally());
}

void CanvasToolbar::distributeVertically()
{
    distribute([](CanvasWindowManager& manager) { manager.distributeVertically(); }, "vertically",
        appStrings()->canvasToolbarWindowsDistributedVertically());
}

void CanvasToolbar::distributeGrid()
{
    distribute([](CanvasWindowManager& manager) { manager.distributeGrid(); }, "grid",
        appStrings()->canvasToolbarWindowsDistributedInGrid());
}

}  // namespace kt
