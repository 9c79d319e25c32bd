#include "main/app_entry.h"

#include <type_traits>

#include <QMainWindow>

#include "channel/app_interface.h"
#include "kt01/solver_cpsat/native_cp_sat.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/panels/register_all_panels.h"
#include "kt01/ui/screens/root_widget.h"
#include "kt01/utils/detached_task.h"

// The host resolves the entry points by name with these types: keep them in step.
static_assert(std::is_same_v<decltype(&kt_app_start), kt::AppStartFunction>);
static_assert(std::is_same_v<decltype(&kt_app_report_uncaught), kt::AppReportUncaughtFunction>);

int kt_app_start(QMainWindow* window, kt::FileOpenChannel* channel)
{
    if (!window)
        return 1;
    // The CP-SAT engine is optional: without the shim the heuristic solver is used.
    kt::registerNativeCpSat();
    kt::registerNativeSolverLicenses();
    kt::PanelFactory panels;
    kt::registerAllPanels(panels);
    auto* root = new kt::RootWidget(channel, window);
    window->setCentralWidget(root);
    // The start-up runs once the host's event loop turns, so the window is on screen first.
    root->start();
    return 0;
}

void kt_app_report_uncaught(const std::exception_ptr* error, const char* context)
{
    if (!error || !*error)
        return;
    kt::reportUncaughtError(*error, QString(), QString::fromUtf8(context ? context : "unknown"));
}
