// Saves a picture of a widget into the build tree (build/screenshots/NAME.png) for people to look
// at; tests never compare pictures.
#pragma once

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace kt::test {

inline QString screenshotDir()
{
    return QDir::cleanPath(QStringLiteral(KT_LIB_DIR) + QStringLiteral("/../../screenshots"));
}

// Lays the widget out at the size, draws it offscreen and writes the PNG; true when written.
inline bool saveScreenshot(QWidget& widget, const QString& name, QSize size = QSize(720, 480))
{
    widget.resize(size);
    widget.show();
    widget.ensurePolished();
    QDir().mkpath(screenshotDir());
    return widget.grab().save(screenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace kt::test
