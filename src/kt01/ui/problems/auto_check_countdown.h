// The small clock of the problems panel's header: a disc whose sector sweeps clockwise from
// twelve o'clock as the five-minute cycle of the automatic check runs out, with the time left
// (m:ss) as its tooltip. It redraws twice a second on the workspace clock.
#pragma once

#include <chrono>
#include <memory>

#include <QColor>
#include <QWidget>

#include "kt01/utils/timestamp.h"

namespace kt {

class ClockTimer;

class AutoCheckCountdown : public QWidget {
    Q_OBJECT
public:
    AutoCheckCountdown(Timestamp cycleStart, std::chrono::milliseconds interval, QColor sweepColour, QColor trackColour,
        QWidget* parent = nullptr);
    ~AutoCheckCountdown() override;

    void setCycleStart(Timestamp cycleStart);
    Timestamp cycleStart() const { return m_cycleStart; }

    // Elapsed fraction of the cycle, 0..1; a start in the future counts as no time elapsed.
    static double progressAt(Timestamp now, Timestamp start, std::chrono::milliseconds interval);
    // The time left as m:ss, rounded to the nearest second (halves up).
    static QString textAt(Timestamp now, Timestamp start, std::chrono::milliseconds interval);

    double progress() const { return m_progress; }
    QString text() const { return m_text; }

    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Timestamp m_cycleStart;
    std::chrono::milliseconds m_interval;
    QColor m_sweepColour;
    QColor m_trackColour;
    double m_progress = -1;
    QString m_text;
    std::unique_ptr<ClockTimer> m_timer;
};

}  // namespace kt
