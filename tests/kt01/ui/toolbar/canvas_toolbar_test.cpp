/*
 * Drives a real CanvasToolbar, with its account menu, message bell and offline pill, against a
 * fake workspace and a fake account. A test sets fields on the fakes, runs a command or fires a
 * notifier, and then reads the buttons, the recorded calls or the messages. Dialogs are replaced
 * by callbacks that count or give a prepared answer. The toolbar is built at the first toolbar()
 * call, so state set earlier is picked up by its constructor, while later changes reach the
 * buttons through notifications. Separate tests at the end cover the initials of an email and the
 * bell on its own.
 */
#include "kt01/ui/toolbar/canvas_toolbar.h"

#include <map>

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include "kt01/objects/professor.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/ui/support/app_language.h"
#include "kt01/ui/support/layout_checks.h"
#include "kt01/ui/support/screenshot.h"
#include "kt01/ui/toolbar/account_menu_button.h"
#include "kt01/ui/toolbar/dialog_launcher.h"
#include "kt01/ui/toolbar/fake_toolbar_workspace.h"
#include "kt01/ui/toolbar/message_bell_button.h"
#include "kt01/ui/toolbar/offline_indicator.h"
#include "kt01/ui/welcome/file_dialogs.h"
#include "kt01/validation/slow_check.h"
#include "kt01/validation/validation_registry.h"
#include "support/console_capture.h"

namespace kt {
namespace {

using Command = CanvasToolbar::Command;
using test::FakeAccount;
using test::FakeSolverRun;
using test::FakeToolbarWorkspace;
using test::waitForTask;

// A check that finds a fixed number of warnings about the school.
class CountingCheck : public ValidationCheck {
public:
    explicit CountingCheck(int count)
        : m_count(count)
    {
    }
    QString name() const override { return QStringLiteral("CountingCheck"); }
    QString description() const override { return QStringLiteral("Finds a fixed number of problems."); }
    std::vector<TimetableProblem> check(KTObject&, CheckedDocument&) override
    {
        std::vector<TimetableProblem> found;
        // A count of 0 leaves the list empty, which the toolbar reports as a check without
        // problems.
        for (int i = 0; i < m_count; ++i)
            found.emplace_back(QStringLiteral("Finding %1").arg(i), QString(), nullptr,
                TimetableProblem::Options{ProblemType::none, ProblemSeverity::warning});
        return found;
    }

private:
    int m_count;
};

// Owns the fakes, the scripted dialog answers and the toolbar built on them. The dialog callbacks
// capture this fixture and write into its counters, so a test can read what was asked right after
// a command has finished.
class CanvasToolbarTest : public ::testing::Test {
protected:
    CanvasToolbarTest()
    {
        // Notes how many groups and professors were offered and answers with scopeAnswer. The
        // answer is read at the call, so a test can change it between two applies; left unset, it
        // stands for a cancelled question.
        dialogs.askApplyScope =
            [this](QWidget*, std::vector<StudentGroup*> groups,
                std::vector<Professor*> professors) -> QCoro::Task<std::optional<ApplyScopeResult>> {
            askedGroups = int(groups.size());
            askedProfessors = int(professors.size());
            co_return scopeAnswer;
        };
        // Counts the opening and returns at once, so no real window holds up the test while the
        // solver runs.
        dialogs.showSolverProgress = [this](QWidget*, SolverRunView&, AccountView*) { ++progressDialogs; };
        dialogs.showCourseWizard = [this](QWidget*, DataEnvironment&, MessagesPanel&) { ++wizards; };
        dialogs.showCloudImport = [this](QWidget*, const QString& token, ToolbarWorkspace&) { cloudTokens << token; };
        // Reads the flag when asked, so a test can refuse first and agree later with the same
        // toolbar.
        dialogs.confirmSignOut = [this](QWidget*) -> QCoro::Task<bool> { co_return confirmSignOut; };
    }
    // findProblems() changes the registry behind instance(), which outlives the fixture.
    // Configuring again after each test keeps the fixed-count check from staying behind for the
    // tests that follow.
    ~CanvasToolbarTest() override { ValidationSetup::configure(); }

    // Builds the toolbar on first use and returns the same one afterwards. It starts 1400 pixels
    // wide, above the 1240 at which labels appear, and is shown because Qt holds back resize
    // events for a hidden widget.
    CanvasToolbar& toolbar()
    {
        if (!m_toolbar) {
            m_toolbar = std::make_unique<CanvasToolbar>(workspace, &account, &launcher, dialogs);
            m_toolbar->resize(1400, CanvasToolbar::kHeight);
            m_toolbar->show();
        }
        return *m_toolbar;
    }
    // Needs a command whose button exists: button() gives null for cloudImport as long as the
    // account is no administrator, and the result is dereferenced here without a check.
    bool enabled(Command command) { return toolbar().button(command)->isEnabled(); }
    // Replaces the checks by one that finds `count` warnings.
    static void findProblems(int count)
    {
        // Clearing first keeps the findings of an earlier call, or of the regular checks, out of
        // the total that the toolbar reports.
        ValidationRegistry::instance().clear();
        ValidationRegistry::instance().registerCheck(ValidationKind::school, std::make_shared<CountingCheck>(count));
    }

    FakeToolbarWorkspace workspace;
    FakeAccount account;
    DialogLauncher launcher;
    CanvasToolbar::Dialogs dialogs;
    // No value means that the user cancelled the scope question.
    std::optional<ApplyScopeResult> scopeAnswer;
    // Starts at -1 so that a question never asked differs from one asked with an empty list, which
    // gives 0.
    int askedGroups = -1;
    int askedProfessors = -1;
    int progressDialogs = 0;
    int wizards = 0;
    QStringList cloudTokens;
    bool confirmSignOut = false;
    // Declared last and so destroyed first, while the workspace, account and launcher it was given
    // still exist.
    std::unique_ptr<CanvasToolbar> m_toolbar;
};

// One row of the enable matrix: setup puts a fresh workspace into a state, and enabled lists the
// commands that must be on in it. A command of the matrix that is not listed must be off.
struct EnableCase {
    const char* name;
    std::function<void(FakeToolbarWorkspace&)> setup;
    std::vector<Command> enabled;
};

TEST_F(CanvasToolbarTest, EnableMatrix)
{
    // Import, Reports and the cloud import are left out because they depend on registered dialogs
    // or on the account, not on the workspace states varied here. They have their own tests.
    const std::vector<Command> all = {Command::save, Command::saveAs, Command::newDocument, Command::open,
        Command::check, Command::solve, Command::apply, Command::discard, Command::wizard, Command::duplicate,
        Command::columns, Command::rows, Command::grid};
    // Adds a document and gives it an explicitly empty problem list, which makes it count as
    // checked. Without that step it stays in the state of the second row, where Solve is off. The
    // workspace keeps the document; the pointer is for further setup.
    const auto validated = [](FakeToolbarWorkspace& w) {
        DataEnvironment& document = w.addDocument(QStringLiteral("/data/a.ktt"));
        document.setProblems({});
        return &document;
    };
    const EnableCase cases[] = {
        {"no document", [](FakeToolbarWorkspace&) {}, {Command::newDocument, Command::open}},
        {"unchecked document has an error",
            [](FakeToolbarWorkspace& w) { w.addDocument(QStringLiteral("/data/a.ktt")); },
            {Command::save, Command::saveAs, Command::newDocument, Command::open, Command::check, Command::wizard}},
        {"checked document", [&](FakeToolbarWorkspace& w) { validated(w); },
            {Command::save, Command::saveAs, Command::newDocument, Command::open, Command::check, Command::solve,
                Command::wizard}},
        {"solving", [&](FakeToolbarWorkspace& w) { w.solverOf(*validated(w)).solving = true; },
            {Command::save, Command::saveAs, Command::newDocument, Command::open, Command::check, Command::wizard}},
        {"pending solution", [&](FakeToolbarWorkspace& w) { w.solverOf(*validated(w)).pending = true; },
            {Command::save, Command::saveAs, Command::newDocument, Command::open, Command::check, Command::solve,
                Command::apply, Command::discard, Command::wizard}},
        {"one window",
            [&](FakeToolbarWorkspace& w) {
                // A single window allows Duplicate, but the three arrangements stay off until
                // there are two windows.
                w.manager.setCanvasSize(QSizeF(1200, 800));
                w.addWindow(*validated(w));
            },
            {Command::save, Command::saveAs, Command::newDocument, Command::open, Command::check, Command::solve,
                Command::wizard, Command::duplicate}},
        {"two windows on a compact canvas",
            [&](FakeToolbarWorkspace& w) {
                // Width and height are both small here, which makes the canvas compact. That
                // switches Duplicate off, while columns, rows and grid stay on for the two
                // windows.
                w.manager.setCanvasSize(QSizeF(999, 699));
                DataEnvironment* document = validated(w);
                w.addWindow(*document);
                w.addWindow(*document);
            },
            {Command::save, Command::saveAs, Command::newDocument, Command::open, Command::check, Command::solve,
                Command::wizard, Command::columns, Command::rows, Command::grid}},
        // Only narrow, not low as well: the canvas is not compact.
        {"two windows on a narrow canvas",
            [&](FakeToolbarWorkspace& w) {
                // The width is the same 999 as in the row above and the height is now 800, so
                // Duplicate comes back on. This pins down that both sides must be small.
                w.manager.setCanvasSize(QSizeF(999, 800));
                DataEnvironment* document = validated(w);
                w.addWindow(*document);
                w.addWindow(*document);
            },
            {Command::save, Command::saveAs, Command::newDocument, Command::open, Command::check, Command::solve,
                Command::wizard, Command::duplicate, Command::columns, Command::rows, Command::grid}},
    };
    for (const EnableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new workspace per row keeps documents and windows of earlier rows out. The toolbar is
        // built after setup has run, so its constructor must read the state by itself, without a
        // notification.
        FakeToolbarWorkspace local;
        c.setup(local);
        CanvasToolbar bar(local, &account, &launcher, dialogs);
        for (Command command : all) {
            // Compares in both directions: a listed command must be on, and an unlisted one must
            // be off. A new command has to be added to the list above to be covered.
            const bool expected = std::find(c.enabled.begin(), c.enabled.end(), command) != c.enabled.end();
            EXPECT_EQ(bar.button(command)->isEnabled(), expected) << bar.button(command)->text().toStdString();
        }
    }
}

TEST_F(CanvasToolbarTest, ButtonsFollowTheDocumentAsItChanges)
{
    DataEnvironment& document = workspace.addDocument(QStringLiteral("/data/a.ktt"));
    // This call also builds the toolbar, so the changes below have to reach an existing one.
    EXPECT_FALSE(enabled(Command::solve));
    document.setProblems({});
    // The document's notifications, however many, redraw the buttons once, at the next turn of
    // the event loop.
    for (int i = 0; i < 3; ++i)
        document.notifyListeners();
    // Still off although the problems are gone: the refresh is queued, and no event has been
    // processed since the notifications.
    EXPECT_FALSE(enabled(Command::solve));
    QCoreApplication::processEvents();
    EXPECT_TRUE(enabled(Command::solve));
    FakeSolverRun& solver = workspace.solverOf(document);
    solver.solving = true;
    // Unlike the document's, the notifications of the solver and of the workspace take effect at
    // once, so the checks that follow them need no turn of the event loop.
    solver.notifier.notifyListeners();
    EXPECT_FALSE(enabled(Command::solve));
    workspace.active = nullptr;
    workspace.notifier.notifyListeners();
    EXPECT_FALSE(enabled(Command::save));
}

TEST_F(CanvasToolbarTest, LaunchedDialogsAreDisabledWithATooltipUntilRegistered)
{
    workspace.addDocument(QStringLiteral("/data/a.ktt"));
    // A document is open, so the missing registration is what keeps Import and Reports off.
    EXPECT_FALSE(enabled(Command::import));
    EXPECT_EQ(toolbar().button(Command::import)->toolTip(),
        QStringLiteral("Import a timetable from another program or a spreadsheet (not available yet)"));
    EXPECT_FALSE(enabled(Command::reports));

    QStringList opened;
    // The callback receives the active document and records its path, which shows that the toolbar
    // passes the document on and does not just open a dialog.
    launcher.registerDialog(LaunchedDialog::exportDialog, [&](QWidget*, DataEnvironment* document) -> QCoro::Task<> {
        opened << QStringLiteral("export:") + document->filePath();
        co_return;
    });
    // The registration alone enables the command.
    EXPECT_TRUE(enabled(Command::reports));
    EXPECT_EQ(toolbar().button(Command::reports)->toolTip(), QStringLiteral("Reports & Exports"));
    waitForTask(toolbar().openExportDialog());
    EXPECT_EQ(opened, QStringList({"export:/data/a.ktt"}));
}

TEST_F(CanvasToolbarTest, AccountMenuEntriesOpenTheirDialogsOnceRegistered)
{
    struct Entry {
        bool enabled;
        QString tooltip;
    };
    // Builds a fresh menu for each call, so the result shows the current state of launcher and
    // account. Entries without data, such as separators, are skipped; the map is keyed by the data
    // value and so says nothing about order.
    const auto entries = [this] {
        std::map<QString, Entry> found;
        std::unique_ptr<QMenu> menu(toolbar().accountButton()->buildMenu(nullptr));
        for (QAction* action : menu->actions()) {
            if (!action->data().toString().isEmpty())
                found[action->data().toString()] = {action->isEnabled(), action->toolTip()};
        }
        return found;
    };
    const std::vector<std::pair<QString, LaunchedDialog>> launched = {
        {QStringLiteral("profile"), LaunchedDialog::profile},
        {QStringLiteral("check_updates"), LaunchedDialog::checkUpdates},
        {QStringLiteral("sign_in"), LaunchedDialog::signIn},
    };
    const std::map<QString, QString> texts = {{QStringLiteral("profile"), QStringLiteral("My Profile")},
        {QStringLiteral("check_updates"), QStringLiteral("Check for Updates…")},
        {QStringLiteral("sign_in"), QStringLiteral("Sign In")}};

    // Signed out: the three launched entries and no Sign Out.
    std::map<QString, Entry> shown = entries();
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_FALSE(shown.contains(QStringLiteral("sign_out")));
    // A check for updates is registered only with an address to check; the account entries wait
    // for their screens.
    for (const auto& [value, dialog] : launched) {
        // Indexing a missing key would insert a disabled entry with an empty tooltip. The size
        // check above and the tooltip check below therefore catch an absent entry, which this line
        // alone would let pass.
        EXPECT_FALSE(shown[value].enabled) << value.toStdString();
        EXPECT_EQ(shown[value].tooltip,
            value == QLatin1String("check_updates") ? QStringLiteral("No address for updates is set up")
                                                    : texts.at(value) + QStringLiteral(" (not available yet)"));
    }

    QStringList opened;
    for (const auto& [value, dialog] : launched) {
        // The name is captured by value because the loop variable is gone by the time the entry is
        // selected. The suffix records whether a parent window was handed over.
        launcher.registerDialog(dialog, [&opened, name = value](QWidget* parent, DataEnvironment*) -> QCoro::Task<> {
            opened << name + (parent ? QStringLiteral(" over a window") : QString());
            co_return;
        });
    }
    shown = entries();
    for (const auto& [value, dialog] : launched) {
        EXPECT_TRUE(shown[value].enabled) << value.toStdString();
        EXPECT_EQ(shown[value].tooltip, texts.at(value));
        // The registered callbacks finish without suspending, so opened is complete when
        // handleSelection() returns and nothing has to be awaited.
        toolbar().accountButton()->handleSelection(value);
    }
    EXPECT_EQ(opened, QStringList({"profile over a window", "check_updates over a window", "sign_in over a window"}));

    // Signed in, the menu offers no sign-in.
    account.authenticated = true;
    // No notification is needed for the changed account, since the menu reads it when it is built.
    EXPECT_FALSE(entries().contains(QStringLiteral("sign_in")));
}

TEST_F(CanvasToolbarTest, TooltipsNameCtrl)
{
    EXPECT_EQ(toolbar().button(Command::save)->toolTip(), QStringLiteral("Save (Ctrl+S)"));
    EXPECT_EQ(toolbar().button(Command::saveAs)->toolTip(), QStringLiteral("Save As (Ctrl+Shift+S)"));
}

TEST_F(CanvasToolbarTest, LabelsAppearFrom1240Pixels)
{
    // The limit is inclusive: 1239 still gives bare icons and 1240 puts the text under them. The
    // toolbar is already shown, so the resize takes effect without a turn of the event loop.
    toolbar().resize(1239, CanvasToolbar::kHeight);
    EXPECT_FALSE(toolbar().isWide());
    EXPECT_EQ(toolbar().button(Command::open)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    toolbar().resize(1240, CanvasToolbar::kHeight);
    EXPECT_TRUE(toolbar().isWide());
    EXPECT_EQ(toolbar().button(Command::open)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(toolbar().button(Command::solve)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // Written as a number and not as kHeight, so a change of that constant is noticed here.
    EXPECT_EQ(toolbar().height(), 48);
}

TEST_F(CanvasToolbarTest, CloudImportOnlyForAdministratorsAndAlwaysIconOnly)
{
    // For other accounts the button does not exist at all, which is stronger than being hidden.
    // Callers of button() must expect null for this command.
    EXPECT_EQ(toolbar().button(Command::cloudImport), nullptr);
    account.admin = true;
    account.authenticated = true;
    account.token = QStringLiteral("tok");
    // The toolbar was built for an ordinary account, so this notification is what makes it add the
    // button.
    account.notifier.notifyListeners();
    QToolButton* cloud = toolbar().button(Command::cloudImport);
    ASSERT_NE(cloud, nullptr);
    EXPECT_FALSE(cloud->isHidden());
    EXPECT_TRUE(toolbar().isWide());
    // The toolbar is wide, and the other labelled buttons would show text at this width; this one
    // stays without.
    EXPECT_EQ(cloud->toolButtonStyle(), Qt::ToolButtonIconOnly);
    cloud->click();
    // The click hands the account's token to the import dialog.
    EXPECT_EQ(cloudTokens, QStringList({"tok"}));
}

TEST_F(CanvasToolbarTest, SaveOfAnUntitledDocumentGoesThroughSaveAs)
{
    // A document in the temporary directory counts as untitled, whatever its name, so Save must
    // ask for a place and not write there.
    workspace.addDocument(QDir::temp().filePath(QStringLiteral("untitled_1.ktt")));
    waitForTask(toolbar().saveDocument());
    EXPECT_EQ(workspace.calls, QStringList({"saveAs"}));
}

TEST_F(CanvasToolbarTest, SaveWritesTheFileAndColoursTheButtonWhileDirty)
{
    // Outside the temporary directory, where documents count as untitled.
    QTemporaryDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/toolbar-save-XXXXXX"));
    DataEnvironment& document = workspace.addDocument(folder.filePath(QStringLiteral("school.ktt")));
    // Marking the document alone does not redraw the icon in time for the picture below; the
    // notification queues the refresh and processEvents() runs it.
    document.markAsChanged();
    document.notifyListeners();
    QCoreApplication::processEvents();
    // Taken before the save, as the reference for the last line of the test. The test requires the
    // two pictures to differ but does not fix a colour.
    const QImage dirty = toolbar().button(Command::save)->icon().pixmap(20).toImage();
    waitForTask(toolbar().saveDocument());
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("school.ktt"))));
    EXPECT_EQ(workspace.messageTexts(), QStringList({"success: Saved: school.ktt"}));
    EXPECT_FALSE(document.hasUnsavedChanges());
    document.notifyListeners();
    QCoreApplication::processEvents();
    EXPECT_NE(toolbar().button(Command::save)->icon().pixmap(20).toImage(), dirty);
}

TEST_F(CanvasToolbarTest, ASaveWithoutDocumentWarns)
{
    waitForTask(toolbar().saveDocument());
    // messageTexts() joins the kind, the title and, if there is one, the body, as in "kind: title
    // | body".
    EXPECT_EQ(workspace.messageTexts(),
        QStringList({"warning: No active document | Please open or create a document first"}));
}

TEST_F(CanvasToolbarTest, NewDocumentIsUntitledInTheTemporaryFolder)
{
    waitForTask(toolbar().createNewDocument());
    ASSERT_EQ(workspace.documents.size(), 1u);
    const QString path = workspace.documents[0]->filePath();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("untitled_")));
    // This is the property that sends the first save of a new document through Save As.
    EXPECT_TRUE(workspace.documents[0]->isTemporaryFilePath());
    // The order counts: the document must exist before its maximised window is opened.
    EXPECT_EQ(workspace.calls, QStringList({"create:New School", "window:maximised"}));
    EXPECT_EQ(workspace.messageTexts(), QStringList({"success: Created new document: " + QFileInfo(path).fileName()}));
}

TEST_F(CanvasToolbarTest, ANewSchoolIsNamedInTheInterfaceLanguage)
{
    // Set before the first toolbar() call, so the toolbar is built in German as well. The expected
    // name is stored in the school itself and is not just a label.
    test::ScopedAppLanguage german(QStringLiteral("de"));
    waitForTask(toolbar().createNewDocument());
    ASSERT_EQ(workspace.documents.size(), 1u);
    EXPECT_EQ(workspace.documents[0]->school().name(), QStringLiteral("Neue Schule"));
}

TEST_F(CanvasToolbarTest, OpeningAnOpenFileSaysSoAndCreatesNoWindow)
{
    workspace.addDocument(QStringLiteral("/data/a.ktt"));
    ScriptedFileDialogs files;
    // One answer for each openFile() below: a file that is already open, a new file, and a
    // cancelled dialog.
    files.answers = {QStringLiteral("/data/a.ktt"), QStringLiteral("/data/b.ktt"), std::nullopt};
    // setCurrent() replaces the dialogs for the whole process with a local object, so the previous
    // ones must be put back before the test returns. An ASSERT that fails in between would leave
    // the function early and skip that.
    FileDialogs* previous = FileDialogs::setCurrent(&files);
    waitForTask(toolbar().openFile());
    EXPECT_EQ(workspace.messageTexts(), QStringList({"info: File is already open"}));
    EXPECT_TRUE(workspace.calls.isEmpty());
    waitForTask(toolbar().openFile());
    // A newly opened file runs through three steps in this order: open, the question about a
    // restore, and then the window.
    EXPECT_EQ(workspace.calls, QStringList({"open:b.ktt", "promptForRestore", "window:maximised"}));
    EXPECT_EQ(workspace.messageTexts().last(), QStringLiteral("success: Opened: b.ktt"));
    waitForTask(toolbar().openFile());
    // The cancelled dialog adds nothing to the three calls of the file before.
    EXPECT_EQ(workspace.calls.size(), 3);
    FileDialogs::setCurrent(previous);
}

TEST_F(CanvasToolbarTest, ChecksCountProblemsAndDriveTheRecheck)
{
    DataEnvironment& document = workspace.addDocument(QStringLiteral("/data/a.ktt"));
    struct Step {
        int problems;
        const char* message;
        bool autoValidating;
    };
    // The clean check comes last on purpose: by then the re-check is running, so the step shows
    // that finding nothing switches it off. The first two steps also cover the singular and the
    // plural of the message.
    const Step steps[] = {
        {1, "warning: Found 1 problem.", true},
        {3, "warning: Found 3 problems.", true},
        {0, "success: No problems found.", false},
    };
    for (const Step& step : steps) {
        findProblems(step.problems);
        waitForTask(toolbar().runValidation());
        EXPECT_EQ(workspace.messageTexts().last(), QString::fromUtf8(step.message));
        EXPECT_EQ(document.isAutoValidating(), step.autoValidating) << step.problems;
    }
}

// A second Check while the first is running (a double click) reports what the running check
// finds, not the empty list that check has just cleared, and leaves the re-check running.
TEST_F(CanvasToolbarTest, ACheckDuringARunningCheckReportsThatChecksFindings)
{
    DataEnvironment& document = workspace.addDocument(QStringLiteral("/data/a.ktt"));
    findProblems(144);
    // Runs beside the fixed-count check and holds the run open. It adds no finding of its own, so
    // the total stays at 144.
    ValidationRegistry::instance().registerCheck(ValidationKind::school, std::make_shared<test::SlowCheck>());
    // A QCoro task starts when it is called, so the check is already under way here. The task is
    // kept so that it can be awaited after the second call.
    auto first = toolbar().runValidation();
    ASSERT_TRUE(document.isValidating()) << "the first check must still run for this test to mean anything";
    waitForTask(toolbar().runValidation());
    waitForTask(std::move(first));
    // Both calls report, each with the full count. A second call that read the cleared list would
    // have said that no problems were found.
    EXPECT_EQ(workspace.messageTexts(), QStringList({"warning: Found 144 problems.", "warning: Found 144 problems."}));
    EXPECT_TRUE(document.isAutoValidating());
}

TEST_F(CanvasToolbarTest, SolveShowsTheProgressAndReportsTheOutcome)
{
    DataEnvironment& document = workspace.addDocument(QStringLiteral("/data/a.ktt"));
    FakeSolverRun& solver = workspace.solverOf(document);
    account.admin = true;
    account.token = QStringLiteral("tok");
    // Stands in for the solver's work: the status text and the pending flag it leaves behind
    // decide which message the toolbar shows.
    solver.onRun = [](FakeSolverRun& run) {
        run.status = QStringLiteral("12 placed.");
        run.pending = true;
    };
    // Called directly and not through the button, which would be off for this unchecked document.
    waitForTask(toolbar().runSolver());
    EXPECT_EQ(progressDialogs, 1);
    // The token is set, but the account is not signed in yet, so the run gets none. Once
    // authenticated is true, the same token is passed on, as the second run shows.
    EXPECT_EQ(solver.calls, QStringList({"run:admin:none"}));
    EXPECT_EQ(workspace.messageTexts().last(),
        QStringLiteral(
            "success: Solver finished | 12 placed. Review the pending solution and click Apply or Discard."));

    account.authenticated = true;
    // With no pending solution there is nothing to review, so the status is shown as plain
    // information.
    solver.onRun = [](FakeSolverRun& run) {
        run.status = QStringLiteral("Nothing to place.");
        run.pending = false;
    };
    waitForTask(toolbar().runSolver());
    EXPECT_EQ(solver.calls.last(), QStringLiteral("run:admin:tok"));
    EXPECT_EQ(workspace.messageTexts().last(), QStringLiteral("info: Nothing to place."));

    // The pending flag is still false from the run before, so the status text starting with
    // "Error:" is what turns the message from information into an error.
    solver.onRun = [](FakeSolverRun& run) { run.status = QStringLiteral("Error: no time collection"); };
    waitForTask(toolbar().runSolver());
    EXPECT_EQ(workspace.messageTexts().last(), QStringLiteral("error: Error: no time collection"));
}

TEST_F(CanvasToolbarTest, ApplyPassesTheScopeAndCancelChangesNothing)
{
    DataEnvironment& document = workspace.addDocument(QStringLiteral("/data/a.ktt"));
    document.school().addProfessor(std::make_unique<Professor>(QStringLiteral("Ada")));
    FakeSolverRun& solver = workspace.solverOf(document);
    solver.pending = true;

    // scopeAnswer is still empty, so this is the cancelled case: the question is asked, with the
    // one professor and the groups of the school, but the solver is not called and the solution
    // stays pending.
    waitForTask(toolbar().applySolution());
    EXPECT_EQ(askedProfessors, 1);
    EXPECT_EQ(askedGroups, int(document.school().studentGroups().size()));
    EXPECT_TRUE(solver.calls.isEmpty());
    EXPECT_TRUE(solver.pending);

    // The two lists reach the solver separately and in this order, which the fake records as
    // "7|3,4".
    scopeAnswer = ApplyScopeResult{false, {QStringLiteral("7")}, {QStringLiteral("3"), QStringLiteral("4")}};
    waitForTask(toolbar().applySolution());
    EXPECT_EQ(solver.calls, QStringList({"apply:7|3,4"}));

    solver.pending = true;
    // With the flag set, the list that still holds "7" is ignored and the whole solution is
    // applied.
    scopeAnswer = ApplyScopeResult{true, {QStringLiteral("7")}, {}};
    waitForTask(toolbar().applySolution());
    EXPECT_EQ(solver.calls.last(), QStringLiteral("apply:all"));

    solver.pending = true;
    // The click below needs the Discard button to be on, because Qt ignores click() on a disabled
    // button. The notification refreshes it after the flag was set by hand.
    solver.notifier.notifyListeners();
    toolbar().button(Command::discard)->click();
    EXPECT_EQ(solver.calls.last(), QStringLiteral("discard"));
}

TEST_F(CanvasToolbarTest, DuplicateCopiesTheConfigurationAndReportsTheLimit)
{
    DataEnvironment& document = workspace.addDocument(QStringLiteral("/data/a.ktt"));
    // The unusual configuration makes the copy recognisable: the same JSON must appear in the
    // recorded call for the new window.
    workspace.addWindow(document, Json::parse(R"({"tab":2})"));
    waitForTask(toolbar().duplicateWindow());
    EXPECT_EQ(workspace.calls, QStringList({R"(window:{"tab":2})"}));
    EXPECT_EQ(workspace.messageTexts().last(), QStringLiteral("success: Window duplicated"));

    // Makes the fake refuse further windows, so the same command now takes the error path.
    workspace.failWindows = true;
    test::ConsoleCapture console;
    waitForTask(toolbar().duplicateWindow());
    EXPECT_EQ(workspace.messageTexts().last(),
        QStringLiteral("error: Error duplicating window | Maximum 5 windows per document"));
    // The failure is told twice, to the user as a message and to the console under the name of the
    // class.
    EXPECT_TRUE(console.contains(QStringLiteral("CanvasToolbar: Error duplicating window: Maximum 5 windows")));
}

TEST_F(CanvasToolbarTest, ArrangementsReportWhatTheyDid)
{
    DataEnvironment& document = workspace.addDocument(QStringLiteral("/data/a.ktt"));
    // Two windows on a canvas of this size switch the arrangement buttons on. All of it is set
    // before the toolbar is built, so the clicks below act without a notification.
    workspace.manager.setCanvasSize(QSizeF(1200, 800));
    workspace.addWindow(document);
    workspace.addWindow(document);
    toolbar().button(Command::columns)->click();
    toolbar().button(Command::rows)->click();
    toolbar().button(Command::grid)->click();
    EXPECT_EQ(workspace.messageTexts(),
        QStringList({"info: Windows distributed horizontally", "info: Windows distributed vertically",
            "info: Windows distributed in grid"}));
}

TEST_F(CanvasToolbarTest, CourseWizardNeedsADocument)
{
    // Called directly, because the button is off without a document; the method has to refuse by
    // itself.
    toolbar().openCourseWizard();
    EXPECT_EQ(wizards, 0);
    workspace.addDocument(QStringLiteral("/data/a.ktt"));
    // The toolbar existed before the document was added, so a counted click also shows that the
    // addition switched the button on.
    toolbar().button(Command::wizard)->click();
    EXPECT_EQ(wizards, 1);
}

TEST_F(CanvasToolbarTest, TheOfflinePillFollowsTheConnection)
{
    EXPECT_FALSE(toolbar().offlineIndicator()->showsOffline());
    account.online = false;
    // The pill does not poll the account; it changes when the account tells its listeners.
    account.notifier.notifyListeners();
    EXPECT_TRUE(toolbar().offlineIndicator()->showsOffline());
    EXPECT_FALSE(toolbar().offlineIndicator()->isHidden());
}

TEST_F(CanvasToolbarTest, SignOutOnlyAfterConfirmation)
{
    account.authenticated = true;
    // confirmSignOut is false by default, so the question is answered with no and the account
    // stays signed in. The scripted answer comes without suspending, so the count can be read at
    // once.
    toolbar().accountButton()->handleSelection(QStringLiteral("sign_out"));
    EXPECT_EQ(account.signOuts, 0);
    confirmSignOut = true;
    toolbar().accountButton()->handleSelection(QStringLiteral("sign_out"));
    EXPECT_EQ(account.signOuts, 1);
}

// Signed out, the menu names no account and offers Sign In instead of Sign Out, and a stray
// "sign_out" asks nothing.
TEST_F(CanvasToolbarTest, SignOutIsOfferedOnlyToASignedInUser)
{
    // Lists the entries in menu order, with "|" for a separator, so the grouping is checked along
    // with the entries.
    const auto entries = [this] {
        std::unique_ptr<QMenu> menu(toolbar().accountButton()->buildMenu(nullptr));
        QStringList values;
        for (const QAction* action : menu->actions())
            values << (action->isSeparator() ? QStringLiteral("|") : action->data().toString());
        return values;
    };
    account.authenticated = false;
    EXPECT_EQ(entries(), QStringList({"profile", "check_updates", "|", "sign_in"}));
    // The answer is set to yes, so a sign-out that does not happen can be put down to the
    // signed-out state and not to a refused question.
    confirmSignOut = true;
    toolbar().accountButton()->handleSelection(QStringLiteral("sign_out"));
    EXPECT_EQ(account.signOuts, 0);

    account.authenticated = true;
    // The leading empty string is the entry that names the account, which carries no data value.
    EXPECT_EQ(entries(), QStringList({"", "|", "profile", "check_updates", "|", "sign_out"}));
}

TEST_F(CanvasToolbarTest, ScreenshotOfTheAccountMenuSignedOut)
{
    // Signed out: My Profile and Check for Updates, and no Sign Out.
    account.authenticated = false;
    // With this one dialog registered, the picture shows My Profile enabled beside two entries
    // that are still greyed out.
    launcher.registerDialog(LaunchedDialog::profile, [](QWidget*, DataEnvironment*) -> QCoro::Task<> { co_return; });
    std::unique_ptr<QMenu> menu(toolbar().accountButton()->buildMenu(nullptr));
    // The menu is never popped up, so it has to be given its natural size before that size is used
    // for the picture.
    menu->adjustSize();
    EXPECT_TRUE(test::saveScreenshot(*menu, QStringLiteral("account_menu_signed_out"), menu->size()));
    EXPECT_EQ(test::clippedWidgets(*menu), test::WidgetFaults());
}

TEST(AccountInitials, FromTheEmail)
{
    // The initials come from the part before the "@", split at dots, hyphens and underscores. Two
    // or more parts give the first letters of the first two, so anna-maria_b becomes AM; a single
    // part gives up to two of its own letters. An empty name or one that starts with a separator
    // gives "?", and a text without "@" is treated as a name as a whole.
    const std::pair<const char*, const char*> cases[] = {
        {"first.last@example.org", "FL"},
        {"solo@example.org", "SO"},
        {"x@example.org", "X"},
        {"", "?"},
        {".x@example.org", "?"},
        {"_x@example.org", "?"},
        {"@example.org", "?"},
        {"anna-maria_b@example.org", "AM"},
        {"no-at-sign", "NA"},
    };
    for (const auto& [email, initials] : cases)
        EXPECT_EQ(AccountMenuButton::getInitials(QString::fromUtf8(email)), QString::fromUtf8(initials)) << email;
}

TEST(MessageBell, CountsNewMessagesAndListsTheRecentOnes)
{
    // Time stands still until the test advances this clock, so the messages cannot expire while
    // they are being counted.
    ManualClock clock;
    ScopedClock scoped(clock);
    MessagesPanel panel;
    panel.showInfo(QStringLiteral("old"));
    // The bell starts counting when it is built, so the message shown just before does not count
    // as unread.
    MessageBellButton bell(&panel, false);
    EXPECT_EQ(bell.unreadCount(), 0);
    EXPECT_TRUE(bell.badge()->isHidden());

    panel.showSuccess(QStringLiteral("one"));
    EXPECT_EQ(bell.unreadCount(), 1);
    EXPECT_FALSE(bell.badge()->isHidden());
    EXPECT_EQ(bell.badge()->text(), QStringLiteral("1"));

    // Opening the history marks everything as read.
    bell.openHistory();
    EXPECT_EQ(bell.unreadCount(), 0);

    // Dismissed messages move to the history: listed once, newest first, at most 15.
    for (int i = 0; i < 20; ++i)
        panel.showWarning(QStringLiteral("w%1").arg(i));
    // The unread count is not limited to the 15 messages that the list shows.
    EXPECT_EQ(bell.unreadCount(), 20);
    clock.advance(std::chrono::seconds(6));
    const std::vector<UserMessage> recent = bell.recent();
    ASSERT_EQ(recent.size(), 15u);
    // Of the 22 messages shown so far, the list keeps the newest 15, which are w19 down to w5.
    EXPECT_EQ(recent.front().title(), QStringLiteral("w19"));
    // A set drops repeated ids, so 15 distinct ones prove that no message is listed twice.
    QSet<QString> ids;
    for (const UserMessage& message : recent)
        ids.insert(message.id());
    EXPECT_EQ(ids.size(), 15);

    MessagesPanel other;
    other.showError(QStringLiteral("elsewhere"));
    // Changing the panel keeps the 20 unread and does not add the message that was already on the
    // new one. From here on the bell counts the new panel and no longer hears the old one.
    bell.setPanel(&other);
    EXPECT_EQ(bell.unreadCount(), 20);
    other.showError(QStringLiteral("new there"));
    EXPECT_EQ(bell.unreadCount(), 21);
    panel.showInfo(QStringLiteral("not heard"));
    EXPECT_EQ(bell.unreadCount(), 21);
}

// The history reads like the messages themselves, not greyed out as unavailable.
TEST(MessageBell, HistoryRowsAreDrawnEnabled)
{
    ManualClock clock;
    ScopedClock scoped(clock);
    MessagesPanel panel;
    MessageBellButton bell(&panel, true);
    panel.showWarning(QStringLiteral("Found 3 problems."), QStringLiteral("Check the rail."));
    std::unique_ptr<QMenu> menu(bell.buildHistoryMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 1);
    // The history rows are widgets inside the menu, so the action must be a QWidgetAction before
    // its widget can be examined.
    auto* row = qobject_cast<QWidgetAction*>(menu->actions()[0]);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isEnabled());
    ASSERT_NE(row->defaultWidget(), nullptr);
    // Checked apart from the action, because the widget is what draws the text and would appear
    // grey if it were disabled.
    EXPECT_TRUE(row->defaultWidget()->isEnabled());
}

TEST(MessageBell, AnEmptyHistorySaysSo)
{
    MessagesPanel panel;
    MessageBellButton bell(&panel, true);
    std::unique_ptr<QMenu> menu(bell.buildHistoryMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("No recent messages"));
    // The placeholder is disabled, unlike a real history row, so it cannot be chosen.
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
}

TEST_F(CanvasToolbarTest, ToolbarIconsAreGlyphsOfTheShippedFont)
{
    for (QToolButton* button : toolbar().findChildren<QToolButton*>()) {
        const QImage image = button->icon().pixmap(20).toImage();
        if (button == toolbar().bell() || button == toolbar().accountButton())
            continue;
        // Counts the pixels that are not fully transparent. At a scale of 1 the picture has at
        // most 20 by 20, or 400, pixels, so the limit asks for more than a twentieth of it.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        // A ligature the font knows fills part of the square; an unknown name draws tiny letters
        // clipped at the edges, or nothing.
        EXPECT_GT(inked, 20) << button->text().toStdString();
    }
}

TEST_F(CanvasToolbarTest, Screenshots)
{
    DataEnvironment& document = workspace.addDocument(QStringLiteral("/data/North School.ktt"));
    document.setProblems({});
    document.markAsChanged();
    workspace.manager.setCanvasSize(QSizeF(1400, 900));
    workspace.addWindow(document);
    workspace.addWindow(document);
    // Together with the two windows and the checked document, this switches on Apply, Discard and
    // the arrangements, so the pictures show most buttons enabled.
    workspace.solverOf(document).pending = true;
    account.admin = true;
    account.online = false;
    account.mail = QStringLiteral("first.last@example.org");
    account.notifier.notifyListeners();
    workspace.messages.showInfo(QStringLiteral("Opened"));
    // Builds the toolbar between the messages on purpose: "Opened" came before the bell existed
    // and is not counted, while the two that follow give the badge its 2.
    toolbar();
    workspace.messages.showWarning(QStringLiteral("Found 3 problems."));
    workspace.messages.showSuccess(QStringLiteral("Saved"));
    EXPECT_EQ(toolbar().bell()->unreadCount(), 2);
    // The helper lets the layout settle before the picture is taken.
    toolbar().resize(1400, CanvasToolbar::kHeight);
    EXPECT_TRUE(toolbar().isWide());
    EXPECT_TRUE(test::saveScreenshot(toolbar(), QStringLiteral("canvas_toolbar_wide"), toolbar().size()));
    // 1000 is below the limit of 1240, so the second picture shows the toolbar without labels.
    toolbar().resize(1000, CanvasToolbar::kHeight);
    EXPECT_FALSE(toolbar().isWide());
    EXPECT_TRUE(test::saveScreenshot(toolbar(), QStringLiteral("canvas_toolbar_narrow"), toolbar().size()));
}

}  // namespace
}  // namespace kt
