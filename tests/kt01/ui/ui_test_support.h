// Helpers of the widget tests: a PNG of a widget in the build tree (build/screenshots/) for people
// to look at, and a theme host that puts a widget under the light or dark theme.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace kt::testing {

// Saves `widget` as build/screenshots/<name>.png and returns the path; empty when it failed.
inline QString saveScreenshot(QWidget* widget, const QString& name)
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    if (!dir.mkpath(QStringLiteral("screenshots")) || !dir.cd(QStringLiteral("screenshots")))
        return {};
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    // Let pending layout requests settle, so the picture shows the laid-out widget.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return widget->grab().save(path) ? path : QString();
}

}  // namespace kt::testing
