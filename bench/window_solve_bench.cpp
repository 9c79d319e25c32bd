// The solve as a user meets it in the window: opens each school (a .fet is imported first) in a
// document window of the assembled application, offscreen, and drives the toolbar and the
// progress dialog as a user would: Check, Solve, Get best once --limit seconds have passed (or
// Stop with --stop), Apply for the whole school, and Check again. For every step it prints the
// longest stretch the event loop was kept from other work, the figure a frozen window shows, and
// how long the run took to answer Get best or Stop. Each step ends a second after its work, so
// that what the window does with the result (laying out a list, repainting) counts to it.
// Never fails on time.
//
//   window_solve_bench [--limit SECONDS] [--stop] [--heuristic] FILE...
//
// --limit (default 10) is when the run is asked for its best result; --stop discards the run
// instead; --heuristic runs without the CP-SAT engine. With SOLVE_BENCH_TRACE set, the log and
// every stretch over 50 ms go to the error stream with their times.
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include "host/huge_page_heap.h"
#include "kt01/environment/data_environment.h"
#include "kt01/environment/solver_services.h"
#include "kt01/services/localization/localization_service.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/solver_cpsat/native_cp_sat.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/panels/register_all_panels.h"
#include "kt01/ui/root/kestrune_app.h"
#include "kt01/ui/root/multi_window_root.h"
#include "kt01/ui/solver/apply_scope_dialog.h"
#include "kt01/ui/solver/solver_progress_dialog.h"
#include "kt01/ui/toolbar/canvas_toolbar.h"
#include "kt01/utils/console.h"
#include "kt01/workspace/gui_environment.h"
#include "kt01/workspace/workspace_prompts.h"
#include "loop_watch.h"
#include "run_to_end.h"
#include "school_files.h"

namespace kt::bench {
namespace {

using namespace std::chrono_literals;
using Command = CanvasToolbar::Command;

struct Options {
    double limitSeconds = 10;
    bool discard = false;
    bool heuristic = false;
    QStringList files;
};

std::optional<Options> parseOptions(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--stop")) {
            options.discard = true;
        } else if (argument == QLatin1String("--heuristic")) {
            options.heuristic = true;
        } else if (argument == QLatin1String("--limit") && i + 1 < arguments.size()) {
            options.limitSeconds = arguments[++i].toDouble();
        } else if (argument.startsWith(QLatin1String("--"))) {
            return std::nullopt;
        } else {
            options.files.append(argument);
        }
    }
    if (options.files.isEmpty() || options.limitSeconds <= 0)
        return std::nullopt;
    return options;
}

// One step of the user's way through a solve and what the event loop saw of it.
struct Step {
    QString name;
    double seconds = 0;
    double longestStretchMs = 0;
};

// Closes a step whenever the user moves on: the longest stretch since the last step.
class StepClock {
public:
    void close(const QString& name)
    {
        m_steps.push_back({name, static_cast<double>(m_clock.nsecsElapsed()) / 1e9, m_watch->longestMs()});
        m_watch = std::make_unique<LoopWatch>();
        m_clock.restart();
        if (tracing())
            std::fprintf(
                stderr, "%8lld step %s ends\n", static_cast<long long>(traceClock().elapsed()), qPrintable(name));
    }
    const std::vector<Step>& steps() const { return m_steps; }

private:
    std::unique_ptr<LoopWatch> m_watch = std::make_unique<LoopWatch>();
    QElapsedTimer m_clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    std::vector<Step> m_steps;
};

// Waits, turning the event loop, until the condition holds; false after the time-out.
QCoro::Task<bool> waitFor(std::function<bool()> condition, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout.count())
            co_return false;
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

// The questions a closing document asks: its changes are thrown away, as the benchmark's runs
// are not kept.
class DiscardingPrompts : public WorkspacePrompts {
public:
    QCoro::Task<std::optional<QString>> askUnsavedChanges(const QString&) override
    {
        co_return QStringLiteral("discard");
    }
    QCoro::Task<std::optional<QString>> askPendingSolution(const QString&) override
    {
        co_return QStringLiteral("ignore");
    }
    QCoro::Task<bool> askQuitAfterSaveFailure(const QString&) override { co_return true; }
    QCoro::Task<std::optional<QString>> askRestoreBackup(const QString&) override
    {
        co_return QStringLiteral("ignore");
    }
    QCoro::Task<std::optional<QString>> chooseSavePath(const QString&, const QString&, const QString&) override
    {
        co_return std::nullopt;
    }
};

// The assembled application in a window, with the services a user's start-up would make.
struct Application {
    Application()
    {
        runToEnd([this]() -> QCoro::Task<bool> {
            co_await workspace.initialize(store);
            co_return true;
        }());
        workspace.setPrompts(&prompts);
        languages.initialize();
        window.resize(1600, 1000);
        KestruneApp::Services services{workspace, languages, store, nullptr, nullptr, &prompts};
        app = new KestruneApp(services, WelcomeScreen::Dialogs::modal(), &window);
        window.setCentralWidget(app);
        window.show();
    }

    CanvasToolbar* toolbar() const { return qobject_cast<CanvasToolbar*>(app->multiWindowRoot()->toolbar()); }
    QToolButton* button(Command command) const { return toolbar()->button(command); }

    InMemoryPreferenceStore store;
    DiscardingPrompts prompts;
    GUIEnvironment workspace;
    LocalizationService languages{store};
    QMainWindow window;
    KestruneApp* app = nullptr;
};

struct Report {
    QString file;
    int problemsBefore = 0;
    int problemsAfter = 0;
    std::vector<Step> steps;
    // From Get best (or Stop) to the end of the run; below zero when the run ended first.
    double stopAnsweredMs = -1;
    QString failure;
};

QCoro::Task<bool> check(Application& application, DataEnvironment& document)
{
    application.button(Command::check)->click();
    co_return co_await waitFor([&] { return !document.isValidating(); }, 600s);
}

// The school as a document in the scratch folder: a .fet file imported, a document copied, so
// that the run never touches the file given.
QString documentIn(const QString& path, const QTemporaryDir& scratch)
{
    if (path.endsWith(QLatin1String(".fet"), Qt::CaseInsensitive)) {
        openFile(path, scratch);
        return scratch.filePath(QStringLiteral("imported.ktt"));
    }
    const QString copy = scratch.filePath(QStringLiteral("school.ktt"));
    QFile::copy(path, copy);
    return copy;
}

// What the window does once a step's work is done (lay out a list, repaint) belongs to the step.
QCoro::Task<> settle()
{
    co_await QCoro::sleepFor(1s);
}

// Solve as the toolbar starts it; the step ends a second after the progress dialog shows.
QCoro::Task<QPointer<SolverProgressDialog>> startSolve(Application& application)
{
    application.button(Command::solve)->click();
    QPointer<SolverProgressDialog> dialog(application.toolbar()->findChild<SolverProgressDialog*>());
    co_await waitFor([&] { return dialog && dialog->isVisible(); }, 10s);
    co_await settle();
    co_return dialog;
}

// Get best (or Stop) in the progress dialog once the limit has passed, and Close.
QCoro::Task<> endRun(const Options& options, DataEnvironment& document, QPointer<SolverProgressDialog> dialog,
    StepClock& steps, Report& report)
{
    const auto limit = std::chrono::milliseconds(static_cast<qint64>(options.limitSeconds * 1000));
    co_await waitFor([&] { return !document.isSolving(); }, limit);
    steps.close(QStringLiteral("searching"));
    if (document.isSolving() && dialog) {
        QElapsedTimer sinceStop;
        sinceStop.start();
        (options.discard ? dialog->stopButton() : dialog->getBestButton())->click();
        co_await waitFor([&] { return !document.isSolving(); }, 600s);
        report.stopAnsweredMs = static_cast<double>(sinceStop.nsecsElapsed()) / 1e6;
        co_await settle();
        steps.close(options.discard ? QStringLiteral("stopped") : QStringLiteral("best asked"));
    }
    if (dialog)
        dialog->closeButton()->click();
}

// Apply for the whole school, as the scope question offers it.
QCoro::Task<> apply(Application& application, DataEnvironment& document)
{
    application.button(Command::apply)->click();
    ApplyScopeDialog* scope = nullptr;
    co_await waitFor(
        [&] { return (scope = qobject_cast<ApplyScopeDialog*>(QApplication::activeModalWidget())) != nullptr; }, 10s);
    if (scope)
        scope->confirmButton()->click();
    co_await waitFor([&] { return !document.hasPendingSolverSolution(); }, 60s);
    co_await settle();
}

QCoro::Task<Report> runFile(Application& application, QString path, Options options)
{
    Report report;
    report.file = path;
    QTemporaryDir scratch;
    DataEnvironment* document = co_await application.workspace.openFile(documentIn(path, scratch));
    if (!document) {
        report.failure = QStringLiteral("the school did not open");
        co_return report;
    }
    co_await application.workspace.createDocumentWindow(*document, WindowType::document, true);
    if (options.heuristic)
        document->solverServices().engine = nullptr;
    StepClock steps;
    co_await settle();
    steps.close(QStringLiteral("open"));

    if (!co_await check(application, *document)) {
        report.failure = QStringLiteral("the check did not end");
        co_return report;
    }
    report.problemsBefore = static_cast<int>(document->problems().size());
    co_await settle();
    steps.close(QStringLiteral("check"));

    const QPointer<SolverProgressDialog> dialog = co_await startSolve(application);
    steps.close(QStringLiteral("solve clicked"));
    co_await endRun(options, *document, dialog, steps, report);

    if (document->hasPendingSolverSolution()) {
        co_await apply(application, *document);
        steps.close(QStringLiteral("applied"));
    }

    if (!co_await check(application, *document)) {
        report.failure = QStringLiteral("the check after the solve did not end");
        co_return report;
    }
    report.problemsAfter = static_cast<int>(document->problems().size());
    co_await settle();
    steps.close(QStringLiteral("check again"));
    report.steps = steps.steps();
    co_await application.workspace.closeDataEnvironment(*document);
    co_return report;
}

void printReport(const Report& report)
{
    std::printf("%s: %d problems before, %d after%s%s%s\n", qPrintable(report.file), report.problemsBefore,
        report.problemsAfter,
        report.stopAnsweredMs < 0
            ? ""
            : qPrintable(QStringLiteral("; stop answered in %1 ms").arg(report.stopAnsweredMs, 0, 'f', 0)),
        report.failure.isEmpty() ? "" : "; failed: ", qPrintable(report.failure));
    for (const Step& step : report.steps)
        std::printf("  %-14s %8.2f s, longest event-loop stretch %7.1f ms\n", qPrintable(step.name), step.seconds,
            step.longestStretchMs);
}

}  // namespace
}  // namespace kt::bench

int main(int argc, char** argv)
{
    // As the application runs, so that its times are the application's.
    kt::restartWithHugePageHeap(argv);
    QApplication app(argc, argv);
    const std::optional<kt::bench::Options> options = kt::bench::parseOptions(app.arguments().mid(1));
    if (!options) {
        std::fprintf(stderr, "usage: window_solve_bench [--limit SECONDS] [--stop] [--heuristic] FILE...\n");
        return 2;
    }
    // A profile recorded with -k CLOCK_MONOTONIC places the trace's times by this line.
    if (kt::bench::tracing())
        std::fprintf(stderr, "trace clock starts at monotonic %.6f s\n",
            static_cast<double>(kt::bench::traceClock().msecsSinceReference()) / 1e3);
    kt::Console::setSink([](const QString& line) {
        if (kt::bench::tracing())
            std::fprintf(
                stderr, "%8lld %s\n", static_cast<long long>(kt::bench::traceClock().elapsed()), qPrintable(line));
    });
    kt::registerNativeCpSat();
    kt::PanelFactory panels;
    kt::registerAllPanels(panels);
    kt::bench::Application application;
    for (const QString& file : options->files) {
        const kt::bench::Report report = kt::bench::runToEnd(kt::bench::runFile(application, file, *options));
        kt::bench::printReport(report);
        std::fflush(stdout);
    }
    return 0;
}
