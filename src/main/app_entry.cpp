#include "main/app_entry.h"

#include <QMainWindow>

#include "kt01/ui/screens/root_widget.h"

int kt_app_start(QMainWindow* window)
{
    if (!window)
        return 1;
    window->setCentralWidget(new kt::RootWidget(window));
    return 0;
}
