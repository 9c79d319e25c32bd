// Anything drawn inside a timetable grid: a widget that knows its day, first slot and length in
// slots and fills whatever rectangle the grid gives it with the visual that buildBox makes.
// SessionBox adds a session and rebuilds its visual whenever the session notifies a change.
// The School owns the session; a box holds a non-owning pointer and a scoped subscription.
#pragma once

#include <optional>

#include <QColor>
#include <QString>
#include <QWidget>

#include "kt01/utils/notifier.h"

namespace kt {

class Session;

class TimeTableBox : public QWidget {
    Q_OBJECT
public:
    TimeTableBox(int day, int hour, int length, bool isSelected, QWidget* parent = nullptr);

    int day() const { return m_day; }
    int hour() const { return m_hour; }
    int length() const { return m_length; }
    bool isSelected() const { return m_isSelected; }

    // A new visual of the box (the caller owns it). Wrapping boxes call it on the box they wrap.
    virtual QWidget* buildBox() = 0;
    // Replaces the shown visual by a fresh buildBox; the grid calls it once the box is placed.
    void build();
    QWidget* visual() const { return m_visual; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_day;
    int m_hour;
    int m_length;
    bool m_isSelected;
    QWidget* m_visual = nullptr;
};

class SessionBox : public TimeTableBox {
    Q_OBJECT
public:
    Session& session() const { return *m_session; }
    const std::optional<QString>& labelOverride() const { return m_labelOverride; }
    const std::optional<QColor>& colorOverride() const { return m_colorOverride; }
    bool conflict() const { return m_conflict; }

protected:
    // Day, hour and length are the session's at construction; every change of the session
    // rebuilds the visual.
    SessionBox(Session& session, std::optional<QString> labelOverride, std::optional<QColor> colorOverride,
        bool conflict, bool isSelected, QWidget* parent);

private:
    Session* m_session;
    std::optional<QString> m_labelOverride;
    std::optional<QColor> m_colorOverride;
    bool m_conflict;
    Subscription m_subscription;
};

}  // namespace kt
