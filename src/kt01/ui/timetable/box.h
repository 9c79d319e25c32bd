// The card every session box draws: a rounded, bordered fill with coloured stripes at its left
// edge and a content widget beside them. The border shows selection and conflict; a conflicting
// card also glows. Owns its content widget (Qt parent).
#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

namespace kt {

struct AppColors;

class Box : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideInset = 5;
    static constexpr int kBottomInset = 4;
    static constexpr int kStripeWidth = 4;
    static constexpr double kRadius = 4;

    // `stripeColors` wins when not empty; otherwise the single `stripeColor` is drawn.
    Box(QColor color, QWidget* child, bool isSelected, bool conflict, QColor stripeColor,
        QList<QColor> stripeColors = {}, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    QWidget* child() const { return m_child; }
    bool isSelected() const { return m_isSelected; }
    bool conflict() const { return m_conflict; }
    QList<QColor> stripes() const;

    // The card inside the box's rectangle: 5 px in from left and right, 4 px up from the bottom.
    static QRect cardRect(const QRect& boxRect);
    // danger when conflicting, else accent when selected, else border; 2 px wide for either flag.
    static QColor borderColor(const AppColors& colors, bool isSelected, bool conflict);
    static int borderWidth(bool isSelected, bool conflict) { return isSelected || conflict ? 2 : 1; }
    // Where the content widget goes inside the card: right of the stripes, to the card's edge.
    static QRect contentRect(const QRect& card, int stripeCount);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintGlow(QPainter& painter, const QRectF& card, const QColor& danger) const;

    QColor m_color;
    QWidget* m_child;
    bool m_isSelected;
    bool m_conflict;
    QColor m_stripeColor;
    QList<QColor> m_stripeColors;
};

}  // namespace kt
