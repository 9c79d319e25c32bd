// Helpers of the widget tests: a PNG of a widget in the build tree (build/screenshots/) for people
// to look at, and a theme host that puts a widget under the light or dark theme.
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QStringList>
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

// Whether a label shows its whole text: wrapped within its height, or on one line within its width.
inline bool showsWholeText(const QLabel& label)
{
    if (label.wordWrap())
        return label.height() >= label.heightForWidth(label.width());
    return label.fontMetrics().horizontalAdvance(label.text()) <= label.contentsRect().width();
}

// The shown buttons beside a label (children of its parent) whose boxes overlap the label's.
inline QStringList buttonsOverlapping(const QWidget& label)
{
    QStringList overlapping;
    const auto buttons = label.parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    for (const QAbstractButton* button : buttons) {
        if (button->isVisible() && button->geometry().intersects(label.geometry()))
            overlapping << button->toolTip();
    }
    return overlapping;
}

}  // namespace kt::testing
