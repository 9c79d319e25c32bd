// A small rounded count in a severity's colour: the badges of the problems panel's header (with
// the severity's icon, clickable, struck through while the severity is hidden) and the pills of
// the collapsed problems rail. A count of 0 hides the pill, so its gaps vanish with it.
#pragma once

#include <QColor>
#include <QWidget>

namespace kt {

class CountPill : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QString iconName;  // empty: no icon
        int iconPixels = 12;
        double fillOpacity = 0.10;
        double borderOpacity = 0.30;
        int radius = 12;
        int minWidth = 0;
        int paddingX = 6;
        int paddingY = 2;
        int fontPixels = 11;
    };

    explicit CountPill(const Style& style, QWidget* parent = nullptr);

    // Hidden for 0.
    void setCount(int count);
    int count() const { return m_count; }
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }
    void setStruckThrough(bool struck);
    bool isStruckThrough() const { return m_struck; }
    QString text() const { return QString::number(m_count); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont textFont() const;

    Style m_style;
    int m_count = 0;
    QColor m_colour;
    bool m_struck = false;
};

}  // namespace kt
