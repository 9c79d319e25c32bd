/*
 * Keeps the one visual child of a box matched to the box's size and, for session boxes, to the
 * session's state. Constructing a box makes no visual; it appears with the first build.
 */
#include "kt01/ui/timetable/time_table_box.h"

#include "kt01/objects/sessions/session.h"

namespace kt {

TimeTableBox::TimeTableBox(int day, int hour, int length, bool isSelected, QWidget* parent)
    : QWidget(parent)
    , m_day(day)
    , m_hour(hour)
    , m_length(length)
    , m_isSelected(isSelected)
{
}

void TimeTableBox::build()
{
    // The new visual is made before the old one is deleted, so an exception in buildBox leaves the
    // old one shown. A null result leaves the box empty.
    QWidget* fresh = buildBox();
    delete m_visual;
    m_visual = fresh;
    if (m_visual) {
        m_visual->setParent(this);
        m_visual->setGeometry(rect());
        m_visual->show();
    }
}

void TimeTableBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_visual)
        m_visual->setGeometry(rect());
}

SessionBox::SessionBox(Session& session, std::optional<QString> labelOverride, std::optional<QColor> colorOverride,
    bool conflict, bool isSelected, QWidget* parent)
    : TimeTableBox(session.getDay(), session.getHour(), session.getLength(), isSelected, parent)
    , m_session(&session)
    , m_labelOverride(std::move(labelOverride))
    , m_colorOverride(std::move(colorOverride))
    , m_conflict(conflict)
{
    // The callback rebuilds the visual only; day, hour and length keep their values from
    // construction, so the box does not move.
    m_subscription = session.subscribe([this] { build(); });
}

}  // namespace kt
