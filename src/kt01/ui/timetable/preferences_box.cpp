/*
 * Shows one timetable cell as a flat colour chosen by a preference value, with a white cross for
 * some values. The value is fixed at construction, and buildBox() turns it into a colour and a
 * cross flag for the cell widget, which only paints what it is given.
 */
#include "kt01/ui/timetable/preferences_box.h"

#include <QPainter>

#include "kt01/ui/theme/material_icons.h"
#include "kt01/ui/timetable/session_presentation_manager.h"

namespace kt {
namespace {

class WishCell : public QWidget {
public:
    WishCell(QColor color, bool cross)
        : m_color(color)
        , m_cross(cross)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_color);
        if (!m_cross)
            return;
        drawMaterialIcon(painter, rect(), session_visuals::kImpossibleCross, PreferencesBox::kCrossSize, Qt::white);
    }

private:
    QColor m_color;
    bool m_cross;
};

}  // namespace

PreferencesBox::PreferencesBox(int day, int hour, int value, QWidget* parent)
    : TimeTableBox(day, hour, 1, false, parent)
    , m_value(value)
{
}

// The value is an index into the table, and its opacity replaces the alpha in the colour: 1 takes
// the second entry at 0.5. Values outside the table, such as -1 or 5, give a transparent cell, so
// a new value needs its own entry here.
QColor PreferencesBox::colorFor(int value)
{
    struct Shade {
        QRgb rgb;
        double opacity;
    };
    static constexpr Shade kShades[] = {
        {0xFF4CAF50, 0.3}, {0xFFFF9800, 0.5}, {0xFFF44336, 0.6}, {0xFFFFEB3B, 0.5}, {0xFF616161, 1.0}};
    if (value < 0 || value >= static_cast<int>(std::size(kShades)))
        return Qt::transparent;
    QColor color = QColor::fromRgba(kShades[value].rgb);
    color.setAlphaF(kShades[value].opacity);
    return color;
}

QWidget* PreferencesBox::buildBox()
{
    return new WishCell(colorFor(m_value), showsCross(m_value));
}

}  // namespace kt
