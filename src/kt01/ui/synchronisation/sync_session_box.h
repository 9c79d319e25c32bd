// A session as a small box of the synchronisation page, 130 wide and 70 high per slot: an
// ordinary session in its lecture's tones with its label, a multi-session grey with "MULTI", one
// stripe per linked lecture (three at most) and a tooltip naming its children. A tap reports
// itself; the page decides what it selects. Also the texts and colours the boxes are made of.
//
// Ownership: a child widget of its row; the session belongs to the school.
#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QWidget>

namespace kt {

class GroupLecture;
class MultiSession;
class Session;

namespace sync_box {
inline constexpr int kWidth = 130;
inline constexpr int kSlotHeight = 70;
inline constexpr int kStripeWidth = 4;
inline const QColor kFallbackColour{0x1E, 0x88, 0xE5};

// The lecture's colour: its course lecture's, else its own colour text as "#RRGGBB", else blue.
QColor lectureColour(const GroupLecture& lecture);
// The lines of an ordinary box: the lecture's alias or name, its group, its teachers, the
// session's rooms; "Session <id>" when none is left.
QString sessionLabel(const GroupLecture& lecture, const Session& session);
// "Synchronized Sessions (n):" and a block per child: its lecture, group, teachers and rooms.
QString multiSessionTooltip(const MultiSession& multi);
// The stripe colours of a multi-session box: the accents of its first three children's lectures.
std::vector<QColor> multiSessionStripes(const MultiSession& multi);
// The icon of a fixed, locked or autolocated status; 0 for the others.
char16_t statusIcon(const Session& session);
}  // namespace sync_box

class SyncSessionBox : public QWidget {
    Q_OBJECT
public:
    SyncSessionBox(const GroupLecture& lecture, Session& session, bool selected, std::function<void()> onTap,
        QWidget* parent = nullptr);

    Session& session() const { return m_session; }
    bool isSelected() const { return m_selected; }
    bool isMultiSession() const { return m_multi != nullptr; }
    QString label() const { return m_label; }
    // Left edge of the link icon of a multi-session box.
    int linkIconLeft() const;
    const std::vector<QColor>& stripes() const { return m_stripes; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintRegular(QPainter& painter, const QRectF& box) const;
    void paintMulti(QPainter& painter, const QRectF& box) const;
    void paintLengthBadge(QPainter& painter, const QRectF& box) const;
    void paintStatus(QPainter& painter, const QRectF& box, const QColor& colour, int inset) const;

    Session& m_session;
    const MultiSession* m_multi;
    bool m_selected;
    std::function<void()> m_onTap;
    QColor m_base;
    QString m_label;
    std::vector<QColor> m_stripes;
};

}  // namespace kt
