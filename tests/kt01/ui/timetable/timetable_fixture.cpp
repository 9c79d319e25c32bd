/*
 * Returns a file path in a screenshots folder one level above the program, creating the folder
 * before anything is saved.
 */
#include "kt01/ui/timetable/timetable_fixture.h"

#include <QCoreApplication>
#include <QDir>

namespace kt::test {

QString screenshotPath(const QString& name)
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    dir.mkpath(QStringLiteral("screenshots"));
    return dir.filePath(QStringLiteral("screenshots/") + name);
}

}  // namespace kt::test
