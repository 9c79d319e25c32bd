// A small turning arc that says work goes on while nothing else on screen moves. It turns only
// while it is shown; the colour is given by its owner.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace kt {

class BusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(const QColor& colour, int side = 16, QWidget* parent = nullptr);

    // The arc's start, in degrees; it moves on every tick.
    int angle() const { return m_angle; }
    bool isTurning() const { return m_tick.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_colour;
    int m_angle = 90;
    QTimer m_tick;
};

}  // namespace kt
