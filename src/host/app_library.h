// Finds and loads the application library App (lib/libApp.so beside the executable, then
// libApp.so beside it) and resolves its entry points. The library stays loaded until the process
// ends.
#pragma once

#include <QLibrary>
#include <QString>

#include "channel/app_interface.h"

namespace kt {

class AppLibrary {
public:
    // Loads the library from the executable's folder; false with errorString() set on failure.
    bool load(const QString& executableFolder);

    AppStartFunction start() const { return m_start; }
    // Null when the library has no crash reporting entry point.
    AppReportUncaughtFunction reportUncaught() const { return m_reportUncaught; }
    QString errorString() const { return m_error; }

    static QString findIn(const QString& executableFolder);

private:
    QLibrary m_library;
    AppStartFunction m_start = nullptr;
    AppReportUncaughtFunction m_reportUncaught = nullptr;
    QString m_error;
};

}  // namespace kt
