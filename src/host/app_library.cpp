/*
 * Turns a folder into a loaded library and two function pointers: load() takes the path findIn()
 * settles on, opens it and resolves the symbols, and stops at the first step that fails, with the
 * reason in m_error.
 */
#include "host/app_library.h"

#include <QDir>
#include <QFileInfo>

namespace kt {

QString AppLibrary::findIn(const QString& executableFolder)
{
    const QDir dir(executableFolder);
    for (const QString& candidate :
        {dir.filePath(QStringLiteral("lib/libApp.so")), dir.filePath(QStringLiteral("libApp.so"))}) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

bool AppLibrary::load(const QString& executableFolder)
{
    const QString path = findIn(executableFolder);
    if (path.isEmpty()) {
        m_error = QStringLiteral("libApp.so not found in ") + executableFolder;
        return false;
    }
    m_library.setFileName(path);
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return false;
    }
    m_start = reinterpret_cast<AppStartFunction>(m_library.resolve(kAppStartSymbol));
    m_reportUncaught = reinterpret_cast<AppReportUncaughtFunction>(m_library.resolve(kAppReportUncaughtSymbol));
    // Only the start symbol is required; without the reporting one its pointer stays null and
    // load() still succeeds.
    if (!m_start) {
        m_error = QStringLiteral("no entry point in ") + path;
        return false;
    }
    return true;
}

}  // namespace kt
