// Saves a picture of a widget into the build tree (build/<tree>/screenshots/NAME.png) for people
// to look at; tests never compare pictures. What a picture is there to show, a test checks
// (support/layout_checks.h).
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

namespace kt::test {

// More rounds of posted events than any of our forms has nested layouts.
inline constexpr int kLayoutRounds = 16;

inline QString screenshotDir()
{
    return QDir::cleanPath(QStringLiteral(KT_LIB_DIR) + QStringLiteral("/../../screenshots"));
}

// Lays the widget out at the size (its own preferred size when none is given; widget.size()
// keeps the one it has), draws it offscreen and writes the PNG; true when written. Posted
// layout requests run first, level by level: a scroll area grabbed before them still shows the
// scroll bars of its first, smaller size. A menu is drawn without being opened: an open one would take the
// pointer and keys from the rest of the test.
inline bool saveScreenshot(QWidget& widget, const QString& name, std::optional<QSize> size = QSize(720, 480))
{
    if (size)
        widget.resize(*size);
    else
        widget.adjustSize();
    if (widget.windowType() != Qt::Popup)
        widget.show();
    widget.ensurePolished();
    // Each nested layout posts its parent's request only when it runs itself, so a deep form
    // needs a round per level; one round drew a field squeezed beside a message just shown.
    for (int round = 0; round < kLayoutRounds; ++round)
        QCoreApplication::sendPostedEvents();
    QDir().mkpath(screenshotDir());
    return widget.grab().save(screenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace kt::test
