#include "kt01/ui/panels/panel_style.h"

#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

namespace kt {

QLabel* makeIconLabel(const QString& iconName, int pixelSize, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(iconName, parent);
    QFont font(kIconFontFamily);
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QIcon makeIcon(const QString& iconName, int pixelSize, const QColor& color)
{
    QPixmap pixmap(pixelSize, pixelSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font(kIconFontFamily);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, iconName);
    painter.end();
    return QIcon(pixmap);
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QColor onSurfaceColor(const QWidget* widget)
{
    return widget->palette().color(QPalette::WindowText);
}

QColor surfaceColor(const QWidget* widget)
{
    return widget->palette().color(QPalette::Base);
}

QColor dividerColor(const QWidget* widget)
{
    return withOpacity(onSurfaceColor(widget), 0.12);
}

QColor primaryColor(const QWidget* widget)
{
    return widget->palette().color(QPalette::Highlight);
}

QColor errorColor()
{
    return QColor(0xB3, 0x26, 0x1E);
}

QColor surfaceContainerHighestColor(const QWidget* widget)
{
    return widget->palette().color(QPalette::AlternateBase);
}

}  // namespace kt
