/*
 * Draws icons of the icon font for the panels, either as a label or painted once into a
 * transparent pixmap.
 */
#include "kt01/ui/panels/panel_style.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "kt01/ui/theme/icons.h"
#include "kt01/ui/theme/material_icons.h"

namespace kt {

QLabel* makeIconLabel(char16_t codePoint, int pixelSize, const QColor& color, QWidget* parent)
{
    return new IconLabel(materialIconName(codePoint), pixelSize, color, parent);
}

QIcon makeIcon(char16_t codePoint, int pixelSize, const QColor& color)
{
    QPixmap pixmap(pixelSize, pixelSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawMaterialIcon(painter, pixmap.rect(), codePoint, pixelSize, color);
    // The painter must let go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace kt
