#include "main/app_entry.h"

#include <QMainWindow>

#include "kt01/solver_cpsat/native_cp_sat.h"
#include "kt01/ui/screens/root_widget.h"

int kt_app_start(QMainWindow* window)
{
    if (!window)
        return 1;
    // The CP-SAT engine is optional: without the shim the heuristic solver is used.
    kt::registerNativeCpSat();
    kt::registerNativeSolverLicenses();
    window->setCentralWidget(new kt::RootWidget(window));
    return 0;
}
