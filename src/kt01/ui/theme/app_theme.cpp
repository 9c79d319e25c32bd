/*
 * Builds the light and dark themes once each and hands out references to them, chosen by mode, by
 * the desktop palette or by the widget that asks. attach leaves a number on a widget, stores the
 * colour set there through AppColors and sets the palette; find later climbs the parents to that
 * number and turns it back into one of the two shared themes. The button and floating box helpers
 * take their colours from the caller, so a widget usually looks up its theme first and passes it
 * or its colours on.
 */
#include "kt01/ui/theme/app_theme.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QPainter>
#include <QVariant>
#include <QWidget>

namespace kt {

namespace {

// The dynamic property that marks the widget carrying a theme: 1 light, 2 dark.
constexpr const char* kThemeProperty = "ktAppTheme";

QColor rgb(QRgb value)
{
    // fromRgb ignores the top byte and yields an opaque colour, so the role tables can use plain
    // six-digit values.
    return QColor::fromRgb(value);
}

AppTheme makeLight()
{
    AppTheme theme;
    theme.isDark = false;
    theme.colors = AppColors::light();
    // Filled by position, so the order must match ThemeRoles. In this theme the primary and error
    // roles equal the accent and danger colours of AppColors; in the dark one they differ, so the
    // two sets are not interchangeable.
    theme.roles = ThemeRoles{
        rgb(0x1E63D0),  // primary: the seed
        rgb(0xFFFFFF),  // on primary
        rgb(0xD8E2FF),  // primary container
        rgb(0x001A41),  // on primary container
        rgb(0xD5402B),  // error: the brand's red, not the generated one
        rgb(0xFFFFFF),  // surface
        rgb(0x1B1F26),  // on surface
        rgb(0x44474F),  // on surface variant
        rgb(0xE2E5EC),  // surface container highest
        rgb(0x74777F),  // outline
        rgb(0xDDE0E6),  // divider
    };
    return theme;
}

AppTheme makeDark()
{
    AppTheme theme;
    theme.isDark = true;
    theme.colors = AppColors::dark();
    theme.roles = ThemeRoles{
        rgb(0xADC6FF),  // primary: the seed's tone 80
        rgb(0x002E69),  // on primary
        rgb(0x004494),  // primary container
        rgb(0xD8E2FF),  // on primary container
        rgb(0xFFB4A8),  // error: the brand's red at tone 80
        rgb(0x1E2128),  // surface
        rgb(0xE7EAF0),  // on surface
        rgb(0xC4C6D0),  // on surface variant
        rgb(0x2F333B),  // surface container highest
        rgb(0x8E9099),  // outline
        rgb(0x363B45),  // divider
    };
    return theme;
}

}  // namespace

const AppTheme& AppTheme::light()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The same goes for dark().
    static const AppTheme theme = makeLight();
    return theme;
}

const AppTheme& AppTheme::dark()
{
    static const AppTheme theme = makeDark();
    return theme;
}

bool AppTheme::desktopIsDark(const QPalette& desktop)
{
    // lightnessF is the HSL lightness, the mean of the highest and lowest channel: #1E2128 gives
    // (40 + 30) / 2 / 255, about 0.14, and counts as dark. Exactly one half counts as light.
    return desktop.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

ThemeMode AppTheme::modeFromSetting(const QString& value)
{
    // The match is exact and case-sensitive, so "Dark" or an empty setting follows the desktop.
    if (value == QLatin1String("light"))
        return ThemeMode::light;
    if (value == QLatin1String("dark"))
        return ThemeMode::dark;
    return ThemeMode::system;
}

const AppTheme& AppTheme::forMode(ThemeMode mode, const QPalette& desktop)
{
    switch (mode) {
    case ThemeMode::light:
        return light();
    case ThemeMode::dark:
        return dark();
    case ThemeMode::system:
        break;
    }
    // Reached for the system mode; an explicit light or dark returns above without looking at the
    // desktop palette.
    return desktopIsDark(desktop) ? dark() : light();
}

QPalette AppTheme::palette() const
{
    QPalette palette;
    const auto set = [&palette](QPalette::ColorRole role, const QColor& colour) {
        // Writes the active, inactive and disabled groups together. The disabled text colours must
        // therefore be set after all these calls, or they would be overwritten.
        palette.setColor(QPalette::All, role, colour);
    };
    set(QPalette::Window, colors.background);
    set(QPalette::WindowText, colors.textPrimary);
    set(QPalette::Base, colors.surface);
    set(QPalette::AlternateBase, colors.surfaceMuted);
    set(QPalette::Text, colors.textPrimary);
    set(QPalette::Button, colors.surface);
    set(QPalette::ButtonText, colors.textPrimary);
    set(QPalette::BrightText, roles.onPrimary);
    set(QPalette::Highlight, roles.primary);
    set(QPalette::HighlightedText, roles.onPrimary);
    set(QPalette::ToolTipBase, colors.surfaceMuted);
    set(QPalette::ToolTipText, colors.textPrimary);
    set(QPalette::PlaceholderText, colors.textSecondary);
    set(QPalette::Link, colors.accent);
    set(QPalette::LinkVisited, colors.accent);
    set(QPalette::Light, isDark ? colors.border.lighter(130) : colors.surface);
    set(QPalette::Midlight, colors.border);
    set(QPalette::Mid, roles.outline);
    set(QPalette::Dark, isDark ? colors.background : roles.outline);
    set(QPalette::Shadow, QColor(0, 0, 0));
    const QColor disabledText = withOpacity(colors.textPrimary, 0.38);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    return palette;
}

QColor lerpColor(const QColor& from, const QColor& to, double t)
{
    // Rounds to the nearest integer, so halfway from 10 to 21 is 15.5 and becomes 16. The fraction
    // is expected within 0..1, since the result goes straight into an 8-bit channel.
    const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()),
        mix(from.alpha(), to.alpha()));
}

void AppTheme::attach(QWidget* widget, const AppTheme& theme)
{
    if (!widget)
        return;
    // Only light or dark is recorded, not the theme itself. A modified copy of a theme would pass
    // on its own colours and palette here, yet find() would return the shared theme of the same
    // darkness, with that theme's roles.
    widget->setProperty(kThemeProperty, theme.isDark ? 2 : 1);
    AppColors::attach(widget, theme.colors);
    widget->setPalette(theme.palette());
}

const AppTheme* AppTheme::find(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        const QVariant value = at->property(kThemeProperty);
        // An invalid value means that this widget carries no theme, so the search moves on to its
        // parent. The nearest mark wins, which lets a subtree have a theme different from its
        // window's.
        if (!value.isValid())
            continue;
        return value.toInt() == 2 ? &dark() : &light();
    }
    return nullptr;
}

const AppTheme& AppTheme::of(const QWidget* widget)
{
    const AppTheme* theme = find(widget);
    return theme ? *theme : light();
}

QColor withOpacity(const QColor& colour, double opacity)
{
    QColor result = colour;
    // Replaces the alpha instead of scaling it, so a half-transparent input does not end up
    // fainter than asked. An opacity of 0.38 becomes 97 (96.9 rounded), and values outside 0..1
    // are clamped.
    result.setAlpha(static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0)));
    return result;
}

void paintFloatingBox(QPainter& painter, const QRect& area, double radius, const QColor& fill, const QColor& border)
{
    // The hint stays on after the call, as do the last pen and brush; a caller that needs its
    // earlier painter state must save and restore it.
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves one pixel free at the left, top and right and three at the bottom. The lowest shadow
    // layer is shifted by 2.1 pixels, so it still ends inside the area.
    const QRectF box = QRectF(area).adjusted(1, 1, -1, -3);
    for (int i = 1; i <= 3; ++i) {
        painter.setPen(Qt::NoPen);
        // Three faint layers overlap, so the shadow is darkest next to the box and fades
        // downwards. The box itself is drawn last to cover them.
        painter.setBrush(QColor(0, 0, 0, 14));
        painter.drawRoundedRect(box.translated(0, i * 0.7), radius, radius);
    }
    painter.setBrush(fill);
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(box, radius, radius);
}

void styleFilledButton(QAbstractButton* button, const AppTheme& theme, int textPixels)
{
    button->setFont(TextStyles::sized(textPixels, 500));
    button->setCursor(Qt::PointingHandCursor);
    // Opaque colours are written as #RRGGBB; the translucent ones need HexArgb, because the
    // default name() drops the alpha. The disabled rule follows the hover rule so that it wins if
    // both match.
    button->setStyleSheet(
        QStringLiteral("QAbstractButton { background: %1; color: %2; border: none; border-radius: 20px; "
                       "padding: 12px 16px; }"
                       "QAbstractButton:hover { background: %3; }"
                       "QAbstractButton:disabled { background: %4; color: %5; }")
            .arg(theme.roles.primary.name(), theme.roles.onPrimary.name(), theme.roles.primary.lighter(112).name(),
                withOpacity(theme.roles.onSurface, 0.12).name(QColor::HexArgb),
                withOpacity(theme.roles.onSurface, 0.38).name(QColor::HexArgb)));
}

void styleOutlinedButton(QAbstractButton* button, const AppTheme& theme, int textPixels)
{
    button->setFont(TextStyles::sized(textPixels, 500));
    button->setCursor(Qt::PointingHandCursor);
    // The hover fill is the primary colour at alpha 20 of 255, so whatever lies behind the button
    // still shows through.
    button->setStyleSheet(QStringLiteral("QAbstractButton { background: transparent; color: %1; border: 1px solid %2; "
                                         "border-radius: 20px; padding: 12px 16px; }"
                                         "QAbstractButton:hover { background: %3; }")
                              .arg(theme.roles.primary.name(), theme.roles.outline.name(),
                                  withOpacity(theme.roles.primary, 0.08).name(QColor::HexArgb)));
}

namespace TextStyles {

QFont sized(int pixels, int weight)
{
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(pixels);
    // The cast works because Qt 6 font weights use the same scale as the argument: 400 is normal
    // and 500 medium.
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QFont headline()
{
    return sized(24, 400);
}

QFont titleSmall()
{
    return sized(14, 500);
}

QFont bodyMedium()
{
    return sized(14, 400);
}

QFont bodySmall()
{
    return sized(12, 400);
}

}  // namespace TextStyles

}  // namespace kt
