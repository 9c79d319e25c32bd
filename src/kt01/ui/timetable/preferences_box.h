// A wish cell of a wish grid: one slot filled with the colour of its wish value, a white cross
// over the impossible ones. No border and no gap, so neighbouring cells form one surface.
#pragma once

#include "kt01/ui/timetable/time_table_box.h"

namespace kt {

class PreferencesBox : public TimeTableBox {
    Q_OBJECT
public:
    static constexpr int kCrossSize = 24;

    PreferencesBox(int day, int hour, int value, QWidget* parent = nullptr);

    int value() const { return m_value; }
    // Green, orange, red, yellow or grey at the value's opacity; transparent for any other value.
    static QColor colorFor(int value);
    static bool showsCross(int value) { return value == 2; }

    QWidget* buildBox() override;

private:
    int m_value;
};

}  // namespace kt
