// Small drawing helpers shared by the panel framework: icons of the Material Icons font drawn
// by their ligature name ("error_outline"), text at a reduced opacity, and the few theme colours the framework uses
// until the application theme provides them.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QLabel;
class QWidget;

namespace kt {

// The font family that draws the icons.
inline const QString kIconFontFamily = QStringLiteral("Material Icons");

// A label showing the named icon at the pixel size, in the colour.
QLabel* makeIconLabel(const QString& iconName, int pixelSize, const QColor& color, QWidget* parent = nullptr);

// The named icon drawn into an icon of the pixel size.
QIcon makeIcon(const QString& iconName, int pixelSize, const QColor& color);

// The colour with its alpha scaled by the opacity (0 to 1).
QColor withOpacity(QColor color, double opacity);

// The theme's colours as the framework reads them from the widget's palette.
QColor onSurfaceColor(const QWidget* widget);
QColor surfaceColor(const QWidget* widget);
QColor dividerColor(const QWidget* widget);
QColor primaryColor(const QWidget* widget);
QColor errorColor();
QColor surfaceContainerHighestColor(const QWidget* widget);

}  // namespace kt
