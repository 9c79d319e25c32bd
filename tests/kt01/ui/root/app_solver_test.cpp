// The solver in the assembled application: the root with its toolbar over the real workspace,
// from the quick setup's demo school through Check, Solve, the progress dialog and Apply; the
// per-document solver adapters as documents close or are replaced; and the result upload the
// application wires into every document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "kt01/environment/data_environment.h"
#include "kt01/environment/demo_school_builder.h"
#include "kt01/environment/solver_result_uploader.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/services/localization/localization_service.h"
#include "kt01/services/online/online_settings.h"
#include "kt01/services/online/support/test_endpoint.h"
#include "kt01/services/online/support/test_pki.h"
#include "kt01/solver_cpsat/solver_engine.h"
#include "kt01/ui/root/gui_toolbar_workspace.h"
#include "kt01/ui/root/kestrune_app.h"
#include "kt01/ui/root/root_test_support.h"
#include "kt01/ui/solver/apply_scope_dialog.h"
#include "kt01/ui/solver/solver_progress_dialog.h"
#include "kt01/ui/solver/solver_run_view.h"
#include "kt01/ui/toolbar/canvas_toolbar.h"
#include "kt01/utils/detached_task.h"
#include "support/posted_events.h"

using namespace kt;
using test::waitForTask;
using Command = CanvasToolbar::Command;

namespace {

std::vector<SchoolYear> demoYears()
{
    return {{QStringLiteral("Year 1"),
                {QStringLiteral("Maths"), QStringLiteral("English"), QStringLiteral("Science"),
                    QStringLiteral("History"), QStringLiteral("Art")}},
        {QStringLiteral("Year 2"), {QStringLiteral("Maths"), QStringLiteral("Physics"), QStringLiteral("Music")}}};
}

int sessionsWithStatus(const School& school, SessionStatus status)
{
    int count = 0;
    for (const GroupLecture* lecture : school.getGroupLectures()) {
        for (const Session* session : lecture->getSessions())
            count += session->getStatus() == status ? 1 : 0;
    }
    return count;
}

// The heuristic only: the result does not depend on a solver program being installed, and only
// heuristic results are uploaded.
void useHeuristic(DataEnvironment& document)
{
    document.solverServices().engine = [] { return std::unique_ptr<SolverEngine>(); };
}

struct AppFixture : test::StartedWorkspace {
    AppFixture()
    {
        languages.initialize();
        window.resize(1600, 1000);
        WelcomeScreen::Dialogs dialogs;
        dialogs.askQuickSetup = [](QWidget*) -> QCoro::Task<std::vector<SchoolYear>> { co_return demoYears(); };
        dialogs.showSetupDone = [](QWidget*, DemoSchoolResult) -> QCoro::Task<> { co_return; };
        KestruneApp::Services services{workspace, languages, store, nullptr, nullptr, &prompts};
        app = new KestruneApp(services, dialogs, &window);
        window.setCentralWidget(app);
        window.show();
    }
    ~AppFixture() { delete app; }

    CanvasToolbar* toolbar() const { return qobject_cast<CanvasToolbar*>(app->multiWindowRoot()->toolbar()); }
    QToolButton* button(Command command) const { return toolbar()->button(command); }

    LocalizationService languages{store};
    QMainWindow window;
    KestruneApp* app = nullptr;
};

}  // namespace

TEST(AppSolverTest, DemoSchoolIsCheckedSolvedFollowedAndAppliedFromTheToolbar)
{
    AppFixture f;
    f.app->multiWindowRoot()->welcomeScreen()->quickSetupButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.workspace.documentWindows().size() == 1; }, 5000));
    DataEnvironment* document = f.workspace.activeDataEnvironment();
    ASSERT_NE(document, nullptr);
    useHeuristic(*document);
    ASSERT_NE(f.toolbar(), nullptr);

    // Nothing has been checked yet: the solver waits for a check.
    EXPECT_FALSE(f.button(Command::solve)->isEnabled());
    f.button(Command::check)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.button(Command::solve)->isEnabled(); }, 10000))
        << f.console.lines().join(QLatin1Char(10)).toStdString();
    EXPECT_FALSE(f.button(Command::apply)->isEnabled());

    f.button(Command::solve)->click();
    auto* dialog = f.toolbar()->findChild<SolverProgressDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(document->isSolving());
    EXPECT_FALSE(f.button(Command::solve)->isEnabled());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !document->isSolving(); }, 60000));
    const std::optional<SolverStats> stats = document->solverState().lastSolverSummary();
    ASSERT_TRUE(stats.has_value()) << document->solverState().statusText().toStdString();
    EXPECT_GT(stats->total, 0);
    // The dialog followed the run to its end.
    EXPECT_EQ(dialog->progressBar()->value(), dialog->progressBar()->maximum());
    EXPECT_TRUE(dialog->placedValue()->text().startsWith(QStringLiteral("%1/%2").arg(stats->placed).arg(stats->total)))
        << dialog->placedValue()->text().toStdString();
    EXPECT_EQ(dialog->statusLabel()->text(), document->solverState().statusText());
    EXPECT_FALSE(dialog->canCloseLabel()->isHidden());
    EXPECT_TRUE(dialog->closeButton()->isEnabled());
    // The run left the document to be checked again, so it cannot be solved again yet.
    EXPECT_TRUE(document->hasFatalErrors());
    EXPECT_FALSE(dialog->solveAgainButton()->isEnabled());
    EXPECT_TRUE(f.button(Command::apply)->isEnabled());
    EXPECT_TRUE(f.button(Command::discard)->isEnabled());
    EXPECT_EQ(sessionsWithStatus(document->school(), SessionStatus::autolocated), stats->placed);
    const int fixedBefore = sessionsWithStatus(document->school(), SessionStatus::fixed);

    QPointer<SolverProgressDialog> watched(dialog);
    dialog->closeButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 2000));

    // The scope question opens without a loop of its own; it is answered for the whole school.
    f.button(Command::apply)->click();
    ApplyScopeDialog* scope = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (scope = qobject_cast<ApplyScopeDialog*>(QApplication::activeModalWidget())) != nullptr; }, 2000));
    EXPECT_FALSE(scope->selectedOnlyBox()->isChecked());
    scope->confirmButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !document->hasPendingSolverSolution(); }, 2000));

    EXPECT_FALSE(document->hasPendingSolverSolution());
    EXPECT_EQ(sessionsWithStatus(document->school(), SessionStatus::autolocated), 0);
    EXPECT_EQ(sessionsWithStatus(document->school(), SessionStatus::fixed), fixedBefore + stats->placed);
    EXPECT_TRUE(document->hasUnsavedChanges());
    EXPECT_FALSE(f.button(Command::apply)->isEnabled());
    EXPECT_FALSE(f.button(Command::discard)->isEnabled());

    // Save of the untitled school asks where to keep it; the saved document takes the old one's
    // place and the toolbar follows it.
    const QString saved = f.dir.filePath(QStringLiteral("demo.ktt"));
    f.prompts.savePaths.push_back(saved);
    f.button(Command::save)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.workspace.isFileOpen(saved); }, 5000));
    DataEnvironment* replacement = f.workspace.getEnvironmentByFilePath(saved);
    ASSERT_NE(replacement, nullptr);
    EXPECT_FALSE(replacement->hasUnsavedChanges());
    EXPECT_EQ(sessionsWithStatus(replacement->school(), SessionStatus::fixed), fixedBefore + stats->placed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.workspace.activeDataEnvironment() == replacement; }, 5000));
    test::runPostedEvents();
    EXPECT_FALSE(f.button(Command::apply)->isEnabled());
}

// A closed document takes its solver state with it: the adapter lets go at once, tells whoever
// still holds it, and a progress dialog left open on it keeps working.
TEST(AppSolverTest, AClosedDocumentDropsItsSolverAdapterEvenDuringARun)
{
    test::StartedWorkspace w;
    GuiToolbarWorkspace toolbarWorkspace(w.workspace, w.prompts, w.store);
    auto school = std::make_unique<School>(QStringLiteral("Demo"));
    DemoSchoolBuilder::build(*school, demoYears());
    DataEnvironment* document =
        waitForTask(w.workspace.createDataEnvironment(w.dir.filePath(QStringLiteral("demo.ktt")), std::move(school)));
    useHeuristic(*document);
    waitForTask(document->validateTimetable());

    SolverRunView* run = toolbarWorkspace.solverRun(*document);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(toolbarWorkspace.solverRun(*document), run);
    int told = 0;
    Subscription changes = run->changes().subscribe([&] { ++told; });
    auto* dialog = new SolverProgressDialog(*run, nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<SolverProgressDialog> watched(dialog);
    dialog->show();

    runDetached(run->runSolver(false, std::nullopt), QStringLiteral("test run"));
    ASSERT_TRUE(run->isSolving());
    const int toldBefore = told;
    waitForTask(w.workspace.closeDataEnvironment(*document));

    EXPECT_GT(told, toldBefore);
    EXPECT_EQ(toolbarWorkspace.solverRun(*document), nullptr);
    EXPECT_FALSE(run->isSolving());
    EXPECT_FALSE(run->hasPendingSolution());
    // Every operation of a detached run is a no-op; the dialog still reads it safely.
    run->requestBestSolution();
    run->cancelSolver();
    run->discardPendingSolution();
    run->applyPendingSolution();
    waitForTask(run->runSolver(false, std::nullopt));
    EXPECT_FALSE(run->isSolving());
    test::runPostedEvents();
    ASSERT_FALSE(watched.isNull());
    dialog->solveAgainButton()->click();
    dialog->closeButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 2000));
}

// Save As puts a new document in the old one's place; the new one gets its own adapter.
TEST(AppSolverTest, AReplacedDocumentGetsAFreshSolverAdapter)
{
    test::StartedWorkspace w;
    GuiToolbarWorkspace toolbarWorkspace(w.workspace, w.prompts, w.store);
    DataEnvironment* old = w.openWithWindow(w.writeDocument(QStringLiteral("old.ktt")));
    SolverRunView* oldRun = toolbarWorkspace.solverRun(*old);
    ASSERT_NE(oldRun, nullptr);
    int told = 0;
    Subscription changes = oldRun->changes().subscribe([&] { ++told; });

    DataEnvironment* fresh = waitForTask(w.workspace.replaceDataEnvironment(
        *old, std::make_unique<DataEnvironment>(w.dir.filePath(QStringLiteral("new.ktt")), old->handOverSchool())));
    ASSERT_NE(fresh, nullptr);
    EXPECT_GT(told, 0);
    EXPECT_EQ(toolbarWorkspace.solverRun(*old), nullptr);
    SolverRunView* freshRun = toolbarWorkspace.solverRun(*fresh);
    ASSERT_NE(freshRun, nullptr);
    EXPECT_NE(freshRun, oldRun);
    // The fresh document is equipped for uploads as well.
    EXPECT_NE(fresh->solverServices().uploader, nullptr);
}

namespace {

class RecordingUploader : public SolverResultUploader {
public:
    QCoro::Task<SolverUploadResult> uploadSolverResult(QString, Json, QString, QString) override
    {
        ++uploads;
        co_return SolverUploadResult::ok(QStringLiteral("kept"));
    }
    int uploads = 0;
};

QString tokenExpiringIn2100()
{
    const auto part = [](const QByteArray& bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(
        part(R"({"alg":"HS256","typ":"JWT"})") + '.' + part(R"({"sub":"u-1","exp":4102444800})") + '.' + part("sig"));
}

}  // namespace

// A non-administrator's heuristic result goes to the solver service the settings name; a
// document that came with an uploader of its own keeps it; leaving the application takes the
// uploader back from the documents.
TEST(AppSolverTest, HeuristicResultsAreUploadedToTheConfiguredService)
{
    test::TestHttpsServer server;
    server.route("POST", "/v1/solver/results", test::TestReply::json(201, R"({"id":"res-7"})"));
    test::StartedWorkspace w;
    const QString pemPath = w.dir.filePath(QStringLiteral("roots.pem"));
    QFile pem(pemPath);
    ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
    pem.write(test::TestPki::instance().trusted().caPem);
    pem.close();
    w.store.setString(QString::fromLatin1(OnlineSettings::kAccountServiceKey), server.origin());
    w.store.setString(QString::fromLatin1(OnlineSettings::kPinnedRootsKey), pemPath);

    auto toolbarWorkspace = std::make_unique<GuiToolbarWorkspace>(w.workspace, w.prompts, w.store);
    auto school = std::make_unique<School>(QStringLiteral("Demo"));
    DemoSchoolBuilder::build(*school, demoYears());
    DataEnvironment* document =
        waitForTask(w.workspace.createDataEnvironment(w.dir.filePath(QStringLiteral("demo.ktt")), std::move(school)));
    useHeuristic(*document);
    ASSERT_NE(document->solverServices().uploader, nullptr);
    waitForTask(document->validateTimetable());

    SolverRunView* run = toolbarWorkspace->solverRun(*document);
    ASSERT_NE(run, nullptr);
    waitForTask(run->runSolver(false, tokenExpiringIn2100()));
    ASSERT_TRUE(run->hasPendingSolution()) << run->solverStatusText().toStdString();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests().front().target, "/v1/solver/results");
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.console.contains("res-7"); }, 5000))
        << w.console.lines().join(QLatin1Char(10)).toStdString();

    RecordingUploader own;
    auto otherSchool = std::make_unique<School>(QStringLiteral("Other"));
    DemoSchoolBuilder::build(*otherSchool, demoYears());
    auto preset =
        std::make_unique<DataEnvironment>(w.dir.filePath(QStringLiteral("other.ktt")), std::move(otherSchool));
    preset->solverServices().uploader = &own;
    DataEnvironment* other = waitForTask(w.workspace.replaceDataEnvironment(*document, std::move(preset)));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->solverServices().uploader, &own);

    DataEnvironment* third =
        waitForTask(w.workspace.createDataEnvironment(w.dir.filePath(QStringLiteral("third.ktt"))));
    ASSERT_NE(third->solverServices().uploader, nullptr);
    toolbarWorkspace.reset();
    EXPECT_EQ(third->solverServices().uploader, nullptr);
    EXPECT_EQ(other->solverServices().uploader, &own);
}

// The toolbar refreshes its buttons when an adapter lets go, and asks for the adapters of the
// documents still open while the registry is still settling the replaced one (Save As).
TEST(AppSolverTest, ListenersOfALeavingAdapterMayAskForAdaptersAtOnce)
{
    test::StartedWorkspace w;
    GuiToolbarWorkspace toolbarWorkspace(w.workspace, w.prompts, w.store);
    DataEnvironment* old = w.openWithWindow(w.writeDocument(QStringLiteral("old.ktt")));
    SolverRunView* oldRun = toolbarWorkspace.solverRun(*old);
    ASSERT_NE(oldRun, nullptr);
    std::vector<SolverRunView*> askedFor;
    Subscription changes = oldRun->changes().subscribe([&] {
        for (DataEnvironment* document : w.workspace.dataEnvironments())
            askedFor.push_back(toolbarWorkspace.solverRun(*document));
    });

    DataEnvironment* fresh = waitForTask(w.workspace.replaceDataEnvironment(
        *old, std::make_unique<DataEnvironment>(w.dir.filePath(QStringLiteral("new.ktt")), old->handOverSchool())));
    ASSERT_NE(fresh, nullptr);
    ASSERT_FALSE(askedFor.empty());
    SolverRunView* freshRun = toolbarWorkspace.solverRun(*fresh);
    ASSERT_NE(freshRun, nullptr);
    EXPECT_NE(freshRun, oldRun);
    EXPECT_EQ(askedFor.back(), freshRun);
    EXPECT_EQ(toolbarWorkspace.solverRun(*old), nullptr);
}
