/*
 * Gives toolbar buttons their icon, colours and size in a plain and a primary look. Each public
 * function sets the icon and a style sheet, then hands the geometry to applyShape, so both looks
 * share the same wide and narrow forms. Either can be called again on the same button to switch
 * between the two forms.
 */
#include "kt01/ui/toolbar/toolbar_style.h"

#include <algorithm>

#include <QFontMetrics>
#include <QToolButton>

#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"

namespace kt {

namespace {

constexpr int kIconPixels = 20;

// The weight and padding must match those in the caller's style sheet, because the label is
// measured with them. The text is set in the narrow form too, where only the icon is drawn.
void applyShape(QToolButton* button, const QString& label, bool wide, int labelWeight, int horizontalPadding)
{
    button->setText(label);
    button->setIconSize(QSize(kIconPixels, kIconPixels));
    button->setToolButtonStyle(wide ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    const QFont font = TextStyles::sized(10, labelWeight);
    button->setFont(font);
    if (wide) {
        // Style sheets hide the padding from the size hint: the label's width is set here.
        const int labelWidth = QFontMetrics(font).horizontalAdvance(label) + 2 * horizontalPadding + 8;
        // A label 30 pixels wide with padding 8 needs 30 + 16 + 8 = 54; one of 10 pixels gives 34
        // and is raised to 40.
        button->setMinimumSize(std::max(40, labelWidth), 40);
        // Lifts the maximum width as well, since the narrow form's setFixedSize leaves it at 36
        // and the button could not grow again.
        button->setMaximumSize(QWIDGETSIZE_MAX, 44);
    } else {
        button->setFixedSize(36, 36);
    }
}

}  // namespace

void styleToolbarButton(QToolButton* button, const QString& icon, const QString& label, bool wide, const QColor& colour)
{
    button->setAutoRaise(true);
    button->setIcon(Icons::icon(icon, kIconPixels, colour));
    button->setStyleSheet(wide
            ? QStringLiteral("QToolButton { padding: 3px 8px; color: %1; font-size: 10px; font-weight: 500; }")
                  .arg(colour.name())
            : QStringLiteral("QToolButton { padding: 6px; color: %1; font-size: 10px; font-weight: 500; }")
                  .arg(colour.name()));
    // 500 and 8 repeat the font weight and the horizontal padding of the wide style sheet above;
    // change them together.
    applyShape(button, label, wide, 500, 8);
}

void stylePrimaryToolbarButton(
    QToolButton* button, const QString& icon, const QString& label, bool wide, const AppTheme& theme)
{
    button->setAutoRaise(false);
    button->setIcon(Icons::icon(icon, kIconPixels, theme.roles.onPrimary));
    const QString padding = wide ? QStringLiteral("3px 12px") : QStringLiteral("6px");
    // The disabled colours are written as HexArgb because the plain name() drops the alpha, which
    // would turn the 12% and 38% tints into the solid colour.
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 6px; "
                                         "padding: %3; font-size: 10px; font-weight: 600; }"
                                         "QToolButton:disabled { background: %4; color: %5; }")
                              .arg(theme.roles.primary.name(), theme.roles.onPrimary.name(), padding,
                                  withOpacity(theme.roles.onSurface, 0.12).name(QColor::HexArgb),
                                  withOpacity(theme.roles.onSurface, 0.38).name(QColor::HexArgb)));
    applyShape(button, label, wide, 600, 12);
}

}  // namespace kt
