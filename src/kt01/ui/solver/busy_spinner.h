// A small turning arc that says work goes on while nothing else on screen moves. It turns only
// while it is shown, on a timer of the current clock (Clock::current()); the colour is given by
// its owner.
#pragma once

#include <memory>

#include <QColor>
#include <QWidget>

#include "kt01/utils/clock.h"

namespace kt {

class BusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(const QColor& colour, int side = 16, QWidget* parent = nullptr);

    // The arc's start, in degrees; it moves on every tick.
    int angle() const { return m_angle; }
    bool isTurning() const { return m_tick && m_tick->isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_colour;
    int m_angle = 90;
    std::unique_ptr<ClockTimer> m_tick;
};

}  // namespace kt
