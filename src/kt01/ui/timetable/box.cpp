/*
 * Draws a session card and places its content widget beside the stripes. Painting and layout share
 * cardRect() and the stripe count, so the content begins where the painted stripes end. The
 * painting order matters: the glow lies under the card, then come the fill and the stripes, and
 * the border goes on last to cover their edges.
 */
#include "kt01/ui/timetable/box.h"

#include <QPainter>
#include <QPainterPath>

#include "kt01/ui/theme/app_colors.h"

namespace kt {

Box::Box(QColor color, QWidget* child, bool isSelected, bool conflict, QColor stripeColor, QList<QColor> stripeColors,
    QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_child(child)
    , m_isSelected(isSelected)
    , m_conflict(conflict)
    , m_stripeColor(stripeColor)
    , m_stripeColors(std::move(stripeColors))
{
    // The child may be null, and resizeEvent() checks for that too. Its geometry is set only
    // there.
    if (m_child)
        m_child->setParent(this);
}

QList<QColor> Box::stripes() const
{
    return m_stripeColors.isEmpty() ? QList<QColor>{m_stripeColor} : m_stripeColors;
}

QRect Box::cardRect(const QRect& boxRect)
{
    return boxRect.adjusted(kSideInset, 0, -kSideInset, -kBottomInset);
}

QColor Box::borderColor(const AppColors& colors, bool isSelected, bool conflict)
{
    if (conflict)
        return colors.danger;
    return isSelected ? colors.accent : colors.border;
}

QRect Box::contentRect(const QRect& card, int stripeCount)
{
    // Only the left edge moves: two stripes take 8 px, so a card 100 px wide leaves 92 for the
    // content.
    return card.adjusted(kStripeWidth * stripeCount, 0, 0, 0);
}

void Box::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(contentRect(cardRect(rect()), static_cast<int>(stripes().size())));
}

void Box::paintGlow(QPainter& painter, const QRectF& card, const QColor& danger) const
{
    // A soft shadow 3 px below the card: rings that fade out over the blur radius.
    constexpr int kBlur = 9;
    const QRectF shadow = card.translated(0, 3);
    painter.setPen(Qt::NoPen);
    for (int ring = kBlur / 2; ring >= 0; --ring) {
        QColor tint = danger;
        // kBlur / 2 is 4, so five rings are drawn, the widest first. Their alpha rises from 0.034
        // at ring 4 to 0.17 at ring 0, and since they overlap, the tint builds up towards the
        // card.
        tint.setAlphaF(0.34 * (1.0 - static_cast<double>(ring) / (kBlur / 2 + 1)) / 2);
        painter.setBrush(tint);
        painter.drawRoundedRect(shadow.adjusted(-ring, -ring, ring, ring), kRadius + ring, kRadius + ring);
    }
}

void Box::paintEvent(QPaintEvent*)
{
    const AppColors colors = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect(rect());
    if (m_conflict)
        paintGlow(painter, card, colors.danger);

    const int width = borderWidth(m_isSelected, m_conflict);
    // A pen is centred on its path, so insetting by half its width keeps the whole stroke inside
    // the card; a 2 px border is drawn 1 px in.
    const QRectF inner = card.adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawRoundedRect(inner, kRadius, kRadius);

    QPainterPath clip;
    clip.addRoundedRect(card.adjusted(width, width, -width, -width), kRadius - 1, kRadius - 1);
    // The clip rounds the stripes' outer corners and keeps them within the border. It must be
    // undone before the border is drawn, as it would cut that away.
    painter.save();
    painter.setClipPath(clip);
    const QList<QColor> colorsOfStripes = stripes();
    for (int i = 0; i < colorsOfStripes.size(); ++i)
        painter.fillRect(
            QRectF(card.left() + kStripeWidth * i, card.top(), kStripeWidth, card.height()), colorsOfStripes[i]);
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(borderColor(colors, m_isSelected, m_conflict), width));
    painter.drawRoundedRect(inner, kRadius, kRadius);
}

}  // namespace kt
