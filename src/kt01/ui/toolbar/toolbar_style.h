// The looks of the canvas toolbar's buttons: wide, a 20-pixel icon above a 10-pixel label; narrow,
// the icon alone in a 36-pixel square. The primary look fills the button with the theme's
// primary colour.
#pragma once

#include <QColor>
#include <QString>

class QToolButton;

namespace kt {

struct AppTheme;

void styleToolbarButton(
    QToolButton* button, const QString& icon, const QString& label, bool wide, const QColor& colour);
void stylePrimaryToolbarButton(
    QToolButton* button, const QString& icon, const QString& label, bool wide, const AppTheme& theme);

}  // namespace kt
