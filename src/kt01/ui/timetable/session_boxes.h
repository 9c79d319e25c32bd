// The three session boxes of a timetable: a lecture's session in the colours of its lecture, a
// meeting's session in fixed neutral colours, and a synchronised multi-session with one stripe per
// member. Each draws a Box card around a SessionLinesView.
#pragma once

#include "kt01/ui/timetable/time_table_box.h"

namespace kt {

class KTObject;
class MultiSession;

// The named flags of a lecture box; all off by default.
struct LectureBoxOptions {
    std::optional<QColor> colorOverride;
    bool conflict = false;
    bool isSelected = false;
    bool isUnplaced = false;
};

class LectureSessionBox : public SessionBox {
    Q_OBJECT
public:
    // `viewEntity` is the object whose timetable shows the box (may be none).
    LectureSessionBox(const KTObject* viewEntity, std::optional<QString> labelOverride, Session& session,
        LectureBoxOptions options = {}, QWidget* parent = nullptr);

    const KTObject* viewEntity() const { return m_viewEntity; }
    bool isUnplaced() const { return m_isUnplaced; }
    // The label override split at line breaks, else the session's presentation lines.
    QStringList lines() const;
    // The override, else the lecture's colour.
    QColor baseColor() const;

    QWidget* buildBox() override;

private:
    const KTObject* m_viewEntity;
    bool m_isUnplaced;
};

class MeetingSessionBox : public SessionBox {
    Q_OBJECT
public:
    static constexpr QRgb kFill = 0xFFF1F3F5;
    static constexpr QRgb kStripe = 0xFF9AA2AD;
    static constexpr QRgb kText = 0xFF3A4049;

    MeetingSessionBox(const KTObject* viewEntity, Session& session, std::optional<QColor> colorOverride = {},
        bool conflict = false, bool isSelected = false, QWidget* parent = nullptr);

    QWidget* buildBox() override;

private:
    const KTObject* m_viewEntity;
};

class MultiSessionBox : public SessionBox {
    Q_OBJECT
public:
    static constexpr QRgb kFill = 0xFFEAEDF1;
    static constexpr QRgb kGrey = 0xFF9E9E9E;

    MultiSessionBox(bool conflict, bool isSelected, bool isUnplaced, MultiSession& session, QWidget* parent = nullptr);

    bool isUnplaced() const { return m_isUnplaced; }
    QWidget* buildBox() override;

private:
    MultiSession& multiSession() const;

    bool m_isUnplaced;
};

// The tooltip look of the session cards: white text of size 11 on dark grey, 10 px padding,
// rounded corners. Qt draws tooltips itself; the card carries the style sheet.
void applySessionTooltip(QWidget& card, const QString& text);

}  // namespace kt
