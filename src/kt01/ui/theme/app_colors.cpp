/*
 * Keeps the two colour sets as fixed tables and carries them on objects as a dynamic property.
 * attach writes that property; of climbs the parent chain to the first widget that has it, then
 * tries the application object, then settles for the light set. Session tones take another path:
 * the base colour goes to HSL, its lightness is replaced, and it returns to RGB with the alpha
 * passed alongside.
 */
#include "kt01/ui/theme/app_colors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

namespace kt {
namespace {

constexpr const char* kProperty = "ktAppColors";

struct Hsl {
    double hue = 0;  // degrees
    double saturation = 0;
    double lightness = 0;
};

Hsl toHsl(const QColor& color)
{
    const double r = color.red() / 255.0;
    const double g = color.green() / 255.0;
    const double b = color.blue() / 255.0;
    const double maxC = std::max({r, g, b});
    const double minC = std::min({r, g, b});
    const double delta = maxC - minC;
    Hsl hsl;
    hsl.lightness = (maxC + minC) / 2;
    // Greys, black and white leave here with hue and saturation 0. Past this point the lightness
    // lies strictly between 0 and 1, so neither division below can meet a zero.
    if (delta == 0)
        return hsl;
    hsl.saturation = delta / (1 - std::abs(2 * hsl.lightness - 1));
    double hue = 0;
    if (maxC == r)
        hue = std::fmod((g - b) / delta, 6.0);
    else if (maxC == g)
        hue = (b - r) / delta + 2;
    else
        hue = (r - g) / delta + 4;
    // With red highest and blue above green the hue comes out negative: (255, 0, 128) gives about
    // -30 degrees, stored as about 330.
    hsl.hue = hue * 60 < 0 ? hue * 60 + 360 : hue * 60;
    return hsl;
}

QColor fromHsl(const Hsl& hsl, int alpha)
{
    const double chroma = (1 - std::abs(2 * hsl.lightness - 1)) * hsl.saturation;
    const double sector = hsl.hue / 60;
    const double x = chroma * (1 - std::abs(std::fmod(sector, 2.0) - 1));
    // Added to each channel below, this shift puts the midpoint of the highest and lowest channel
    // at the requested lightness.
    const double m = hsl.lightness - chroma / 2;
    std::array<double, 3> rgb{};
    switch (static_cast<int>(sector) % 6) {
    case 0:
        rgb = {chroma, x, 0};
        break;
    case 1:
        rgb = {x, chroma, 0};
        break;
    case 2:
        rgb = {0, chroma, x};
        break;
    case 3:
        rgb = {0, x, chroma};
        break;
    case 4:
        rgb = {x, 0, chroma};
        break;
    default:
        rgb = {chroma, 0, x};
        break;
    }
    const auto channel = [m](double v) { return std::clamp(static_cast<int>(std::lround((v + m) * 255)), 0, 255); };
    return QColor(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]), alpha);
}

QColor lerpColor(const QColor& a, const QColor& b, double t)
{
    const auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha()));
}

std::optional<AppColors> attachedTo(const QObject* holder)
{
    if (!holder)
        return std::nullopt;
    // An object without the property returns an invalid QVariant, which fails the conversion test
    // and so reads as nothing attached.
    const QVariant value = holder->property(kProperty);
    if (!value.canConvert<AppColors>())
        return std::nullopt;
    return value.value<AppColors>();
}

QColor rgb(QRgb value)
{
    // fromRgba takes the top byte as alpha, so the tables must spell out FF; without it a colour
    // would be fully transparent.
    return QColor::fromRgba(value);
}

}  // namespace

AppColors AppColors::light()
{
    // The values fill the fields by position: they must follow the declaration order in AppColors,
    // as must dark() and lerp().
    return {rgb(0xFFF4F5F7), rgb(0xFFFFFFFF), rgb(0xFFF8F9FB), rgb(0xFFE3E6EB), rgb(0xFF1B1F26), rgb(0xFF5A626D),
        rgb(0xFF1E63D0), rgb(0xFFE7EFFC), rgb(0xFFD5402B), rgb(0xFFC77A12), rgb(0xFF1E8A5A), rgb(0xFF2D72C9)};
}

AppColors AppColors::dark()
{
    return {rgb(0xFF15171C), rgb(0xFF1E2128), rgb(0xFF181B21), rgb(0xFF2C313A), rgb(0xFFE7EAF0), rgb(0xFF9AA2AD),
        rgb(0xFF5B92E5), rgb(0xFF24344B), rgb(0xFFE5705E), rgb(0xFFD9A14A), rgb(0xFF49A97D), rgb(0xFF5B92E5)};
}

AppColors AppColors::of(const QWidget* widget)
{
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        if (auto colors = attachedTo(current))
            return *colors;
    }
    if (auto colors = attachedTo(QCoreApplication::instance()))
        return *colors;
    return light();
}

void AppColors::attach(QObject* holder, const AppColors& colors)
{
    holder->setProperty(kProperty, QVariant::fromValue(colors));
}

AppColors AppColors::lerp(const AppColors& other, double t) const
{
    return {lerpColor(background, other.background, t), lerpColor(surface, other.surface, t),
        lerpColor(surfaceMuted, other.surfaceMuted, t), lerpColor(border, other.border, t),
        lerpColor(textPrimary, other.textPrimary, t), lerpColor(textSecondary, other.textSecondary, t),
        lerpColor(accent, other.accent, t), lerpColor(accentSoft, other.accentSoft, t),
        lerpColor(danger, other.danger, t), lerpColor(warning, other.warning, t), lerpColor(success, other.success, t),
        lerpColor(info, other.info, t)};
}

SessionTones SessionTones::fromBase(const QColor& base)
{
    const Hsl hsl = toHsl(base);
    const int alpha = base.alpha();
    // Pure red, for example, has saturation 1, so its fill uses 0.85 at lightness 0.94: chroma
    // 0.102, shift 0.889, giving (253, 227, 227).
    return {fromHsl({hsl.hue, std::clamp(hsl.saturation * 0.85, 0.0, 1.0), 0.94}, alpha),
        fromHsl({hsl.hue, hsl.saturation, 0.45}, alpha),
        fromHsl({hsl.hue, std::clamp(hsl.saturation, 0.0, 0.9), 0.28}, alpha)};
}

}  // namespace kt
