// Saves a picture of a widget under build/screenshots/ for people to look at; tests never
// compare it.
#pragma once

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace kt::test {

// The path written, or an empty text when the picture could not be saved.
inline QString saveScreenshot(QWidget& widget, const QString& name)
{
    QDir dir(QStringLiteral(QT_TESTCASE_BUILDDIR "/../screenshots"));
    if (!dir.mkpath(QStringLiteral(".")))
        return {};
    widget.adjustSize();
    const QString path = dir.absoluteFilePath(name + QStringLiteral(".png"));
    return widget.grab().save(path) ? path : QString();
}

}  // namespace kt::test
