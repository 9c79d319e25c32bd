/*
 * Draws a number, with an optional icon before it, centred in a tinted rounded box that is sized
 * to its content. The setters store a value and ask for a repaint; setCount also switches the
 * visibility and has the layout ask for the size again. sizeHint and paintEvent measure with the
 * same font and the same icon gap, so a change to one must be made in the other.
 */
#include "kt01/ui/problems/count_pill.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"

namespace kt {

CountPill::CountPill(const Style& style, QWidget* parent)
    : QWidget(parent)
    , m_style(style)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The count starts at 0, so the pill stays hidden until setCount brings another value.
    setVisible(false);
}

void CountPill::setCount(int count)
{
    m_count = count;
    setVisible(count != 0);
    // The width follows the digits: going from 9 to 10 needs a wider pill, and the layout has to
    // be told.
    updateGeometry();
    update();
}

void CountPill::setColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

void CountPill::setStruckThrough(bool struck)
{
    m_struck = struck;
    update();
}

QFont CountPill::textFont() const
{
    QFont font = TextStyles::sized(m_style.fontPixels, 700);
    font.setStrikeOut(m_struck);
    return font;
}

QSize CountPill::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    int width = metrics.horizontalAdvance(text());
    int height = metrics.height();
    if (!m_style.iconName.isEmpty()) {
        // The 4 is the gap between icon and text, which paintEvent adds as well.
        width += m_style.iconPixels + 4;
        height = std::max(height, m_style.iconPixels);
    }
    width += 2 * m_style.paddingX;
    height += 2 * m_style.paddingY;
    return {std::max(width, m_style.minWidth), height};
}

void CountPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Capped at half the height, where the ends become half circles: a box 17 high with a radius
    // of 12 uses 8.5.
    const double radius = std::min<double>(m_style.radius, box.height() / 2);
    painter.setPen(QPen(withOpacity(m_colour, m_style.borderOpacity), 1));
    painter.setBrush(withOpacity(m_colour, m_style.fillOpacity));
    painter.drawRoundedRect(box, radius, radius);

    const QFont font = textFont();
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    const int iconWidth = m_style.iconName.isEmpty() ? 0 : m_style.iconPixels + 4;
    // Centres icon and text as one block, which matters when minWidth leaves spare room: in a
    // width of 40, a text of 14 and an icon part of 16 start at 5, the text at 21.
    int x = (width() - textWidth - iconWidth) / 2;
    if (iconWidth > 0) {
        const QPixmap icon = Icons::pixmap(m_style.iconName, m_style.iconPixels, m_colour, devicePixelRatioF());
        painter.drawPixmap(x, (height() - m_style.iconPixels) / 2, icon);
        x += iconWidth;
    }
    painter.setFont(font);
    painter.setPen(m_colour);
    painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignCenter, text());
}

void CountPill::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go after dragging off the pill does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace kt
