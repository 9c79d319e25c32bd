// Times edits of the bell schedule in the running application: a generated school opened in a
// document window (toolbar, school tree, panels), its Time Collections tab shown, then one slot
// split by a double click on the grid, the split merged back, and a slot's type changed. For each
// edit it prints the longest time the event loop was kept from other work (clicks made meanwhile
// wait that long) and the whole time until the application was idle again. The goal is a stretch
// under 100 ms on the school of 3,000 sessions.
// Usage: QT_QPA_PLATFORM=offscreen bell_schedule_bench [SESSIONS...]   (default: 72 3000)
#include <cstdio>
#include <functional>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "bench_support.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/localization_service.h"
#include "kt01/services/storage/preference_store.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/panels/register_all_panels.h"
#include "kt01/ui/panels/tab_panel_container.h"
#include "kt01/ui/pickers/choice_dialogs.h"
#include "kt01/ui/root/kestrune_app.h"
#include "kt01/ui/time_collections/time_collection_editor.h"
#include "kt01/ui/time_collections/time_collection_grid_editor.h"
#include "kt01/utils/console.h"
#include "kt01/workspace/gui_environment.h"
#include "loop_watch.h"
#include "run_to_end.h"
#include "support/school_generator.h"

namespace {

constexpr int kWaitMs = 600'000;

struct EditFigures {
    double longestStretchMs = 0;
    double untilIdleMs = 0;
};

// Runs the gesture from the event loop, as a click arrives, and waits until the loop has turned
// without work for a while: the longest stretch and the time until then.
EditFigures timeGesture(const std::function<void()>& gesture)
{
    kt::bench::LoopWatch watch;
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    QTimer::singleShot(0, [&] {
        gesture();
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kWaitMs))
        std::printf("  the edit did not end within %d s\n", kWaitMs / 1000);
    // What the edit left queued (rebuilds, repaints) runs in the next turns.
    QTest::qWait(500);
    return {watch.longestMs(), static_cast<double>(clock.elapsed() - 500)};
}

// The bell-schedule editor of the document's window, with its warning answered.
kt::TimeCollectionEditor* openTimeCollections(QWidget& window)
{
    kt::TabPanelContainer* container = nullptr;
    const bool schoolShown = QTest::qWaitFor(
        [&] {
            container = window.findChild<kt::TabPanelContainer*>();
            return container && container->currentNodeType() == kt::TreeNodeType::school;
        },
        kWaitMs);
    if (!schoolShown)
        return nullptr;
    const QList<kt::PanelDescriptor>& descriptors = container->currentDescriptors();
    for (int i = 0; i < descriptors.size(); ++i) {
        if (descriptors[i].type() == QLatin1String("TimeCollectionPanel"))
            container->selectTab(i);
    }
    kt::TimeCollectionEditor* editor = nullptr;
    const bool warned = QTest::qWaitFor(
        [&] {
            editor = window.findChild<kt::TimeCollectionEditor*>();
            return editor && editor->isVisible() && editor->warning();
        },
        kWaitMs);
    if (!warned)
        return nullptr;
    editor->warning()->close();
    QTest::qWait(200);
    return editor;
}

void doubleClickSlot(kt::TimeCollectionGridEditor& grid, int day, int slot, double fraction)
{
    const QRect block = grid.slotRect(day, slot);
    const QPoint at(block.center().x(), block.top() + static_cast<int>(block.height() * fraction));
    QTest::mouseDClick(grid.canvas(), Qt::LeftButton, Qt::NoModifier, at);
}

void printEdit(const char* what, const EditFigures& figures, const kt::TimeCollection& week, int sessions)
{
    std::printf("  %-12s longest stretch %9.1f ms   until idle %9.1f ms   (slots on day 1: %d, sessions: %d)\n", what,
        figures.longestStretchMs, figures.untilIdleMs, week.getNumSlots(0), sessions);
    std::fflush(stdout);
}

int runSize(int size, const QString& folder)
{
    kt::InMemoryPreferenceStore store;
    kt::LocalizationService languages(store);
    languages.initialize();
    kt::GUIEnvironment workspace;
    kt::bench::runToEnd([&]() -> QCoro::Task<bool> {
        co_await workspace.initialize(store);
        co_return true;
    }());

    kt::test::GeneratedSchool generated = kt::test::generateSchool(kt::test::SchoolShape::ofSessions(size));
    const QString path = QStringLiteral("%1/generated-%2.ktt").arg(folder).arg(size);
    {
        kt::DataEnvironment document(path, std::move(generated.school));
        kt::bench::runToEnd([&]() -> QCoro::Task<bool> {
            co_await document.saveToFile();
            co_return true;
        }());
    }

    QMainWindow window;
    window.resize(1600, 1000);
    auto* app = new kt::KestruneApp(
        kt::KestruneApp::Services{workspace, languages, store}, kt::WelcomeScreen::Dialogs{}, &window);
    window.setCentralWidget(app);
    window.show();
    kt::DataEnvironment* document = kt::bench::runToEnd(workspace.openFile(path));
    if (!document) {
        std::printf("%d sessions: the document did not open\n", size);
        return 1;
    }
    kt::bench::runToEnd([&]() -> QCoro::Task<bool> {
        co_await workspace.createDocumentWindow(*document, kt::WindowType::document, true);
        co_return true;
    }());
    kt::TimeCollectionEditor* editor = openTimeCollections(window);
    kt::TimeCollectionGridEditor* grid = editor ? editor->gridEditor() : nullptr;
    if (!grid) {
        std::printf("%d sessions: the bell-schedule editor did not open\n", size);
        return 1;
    }
    kt::TimeCollection& week = grid->collection();
    const auto sessions = [&] { return static_cast<int>(document->school().sessions().size()); };
    std::printf(
        "%d sessions (%d in the school, all days equal: %s):\n", size, sessions(), week.isAllEqual() ? "yes" : "no");

    // Each edit is timed before the school is counted: the count is the one after the edit.
    const EditFigures split = timeGesture([&] { doubleClickSlot(*grid, 0, 1, 0.5); });
    printEdit("split", split, week, sessions());
    const EditFigures merge = timeGesture([&] { doubleClickSlot(*grid, 0, 1, 0.9); });
    printEdit("merge", merge, week, sessions());
    const EditFigures typeChange = timeGesture([&] { grid->setSlotType(0, 1, kt::TimeCollection::kBreakSlot); });
    printEdit("type change", typeChange, week, sessions());

    kt::bench::runToEnd([&]() -> QCoro::Task<bool> {
        co_await workspace.closeDataEnvironment(*document);
        co_return true;
    }());
    delete app;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    kt::Console::setSink([](const QString&) {});
    kt::PanelFactory panels;
    kt::registerAllPanels(panels);
    QTemporaryDir folder;
    int failures = 0;
    for (const int size : kt::bench::sizesFromArguments(argc, argv, {72, 3000}))
        failures += runSize(size, folder.path());
    return failures == 0 ? 0 : 1;
}
