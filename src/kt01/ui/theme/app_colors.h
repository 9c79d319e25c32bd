// The application's colour vocabulary: twelve named colours for the light and the dark theme, and
// the three tones of a session box derived from one base colour. Plain values; the theme root
// attaches an AppColors to a widget (or the application) and every painter reads it through of().
#pragma once

#include <QColor>
#include <QMetaType>

class QObject;
class QWidget;

namespace kt {

struct AppColors {
    QColor background;
    QColor surface;
    QColor surfaceMuted;
    QColor border;
    QColor textPrimary;
    QColor textSecondary;
    QColor accent;
    QColor accentSoft;
    QColor danger;
    QColor warning;
    QColor success;
    QColor info;

    static AppColors light();
    static AppColors dark();

    // The set attached to the widget or its nearest ancestor, else to the application; the light
    // set when none carries one (also under a dark desktop palette).
    static AppColors of(const QWidget* widget);
    // Attaches the set to a widget (its children inherit it) or to the application object.
    static void attach(QObject* holder, const AppColors& colors);

    // Every field interpolated at fraction t, channel by channel (alpha included).
    AppColors lerp(const AppColors& other, double t) const;

    bool operator==(const AppColors&) const = default;
};

// The fill, stripe and text colours of a session box, readable in either theme.
struct SessionTones {
    QColor fill;
    QColor accent;
    QColor text;

    // Same hue; fill: saturation x 0.85 at lightness 0.94; accent: same saturation at 0.45;
    // text: saturation capped at 0.9 at 0.28. Every tone keeps the base colour's alpha.
    static SessionTones fromBase(const QColor& base);
};

}  // namespace kt

Q_DECLARE_METATYPE(kt::AppColors)
