// The light and dark themes of the application: palettes built by hand from the brand colours
// #1E63D0 (seed) and #D5402B (error), the AppColors set of each, the colour roles that widgets
// ask for by name, and the text styles. A theme is attached to a widget (normally the window's
// root); everything below it finds it with AppTheme::of. Qt 6.4 reports no desktop colour
// scheme, so "follow the system" means the lightness of the desktop palette's window colour.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include "kt01/ui/theme/app_colors.h"

class QAbstractButton;
class QPainter;
class QRect;
class QWidget;

namespace kt {

enum class ThemeMode { system, light, dark };

// The colour roles of the theme's scheme that the panels name.
struct ThemeRoles {
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor error;
    QColor surface;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor surfaceContainerHighest;
    QColor outline;
    QColor divider;
};

struct AppTheme {
    bool isDark = false;
    ThemeRoles roles;
    AppColors colors;

    static const AppTheme& light();
    static const AppTheme& dark();

    // The theme for a mode; `system` looks at the desktop palette: a window colour of lightness
    // below one half means a dark desktop.
    static const AppTheme& forMode(ThemeMode mode, const QPalette& desktop);
    static bool desktopIsDark(const QPalette& desktop);
    // "light", "dark"; anything else is `system`.
    static ThemeMode modeFromSetting(const QString& value);

    // The widget palette of this theme.
    QPalette palette() const;

    // Attaches the theme to `widget` (and sets its palette); its children find it through of().
    static void attach(QWidget* widget, const AppTheme& theme);
    // The theme attached to `widget` or its nearest ancestor; null when none is.
    static const AppTheme* find(const QWidget* widget);
    // As find, the light theme when none is attached.
    static const AppTheme& of(const QWidget* widget);
};

// Text styles of the type scale, in Roboto when it is installed.
namespace TextStyles {
QFont headline();
QFont titleSmall();
QFont bodyMedium();
QFont bodySmall();
// `pixels` high in `weight` (100..900).
QFont sized(int pixels, int weight = 400);
}  // namespace TextStyles

// Linear interpolation of two colours channel by channel (alpha included), rounded to 8 bits.
QColor lerpColor(const QColor& from, const QColor& to, double t);

// The filled (primary) and outlined button looks of the workflow screens, with 16 pixels of
// padding and `textPixels` high labels.
void styleFilledButton(QAbstractButton* button, const AppTheme& theme, int textPixels = 14);
void styleOutlinedButton(QAbstractButton* button, const AppTheme& theme, int textPixels = 14);

// `colour` with its alpha replaced by `opacity` (0..1) times 255.
QColor withOpacity(const QColor& colour, double opacity);

// A bar that floats over the window (a notice, a snack bar): a rounded box filling `area` but
// its lowest pixels, which hold a soft shadow under it.
void paintFloatingBox(QPainter& painter, const QRect& area, double radius, const QColor& fill, const QColor& border);

}  // namespace kt
