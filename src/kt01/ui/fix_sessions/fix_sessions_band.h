// The upper band of the fix-sessions panel: the list of the entity's lectures and meetings with
// a badge of sessions still to place and the bulk buttons, and the box of the selected source's
// unplaced sessions, from which chips are dragged onto the grid and onto which grid boxes are
// dropped to take them off. Owned by the FixSessionsPanel.
#pragma once

#include <vector>

#include <QWidget>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace kt {

class FixSessionsPanel;
class KTObject;
class Session;

class FixSessionsSourceList : public QWidget {
    Q_OBJECT
public:
    struct Row {
        KTObject* source = nullptr;
        QWidget* widget = nullptr;
        QLabel* name = nullptr;
        QLabel* badge = nullptr;  // none without sessions to place
    };

    explicit FixSessionsSourceList(FixSessionsPanel& panel, QWidget* parent = nullptr);
    void rebuild();
    const std::vector<Row>& rows() const { return m_rows; }
    QToolButton* copyButton() const { return m_copy; }
    QToolButton* freeRemoveButton() const { return m_freeRemove; }
    // The row's name as the list shows it.
    static QString displayName(const KTObject& source, bool entityIsGroup);

private:
    FixSessionsPanel& m_panel;
    QToolButton* m_copy = nullptr;
    QToolButton* m_freeRemove = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<Row> m_rows;
};

// Names a session's box for assistive technology: "Session <id>", described by its status, so
// the box can be told apart from its neighbours without seeing its colours and pin.
void describeSessionBox(QWidget& box, const Session& session);

// One unplaced session: its box at 130 (160 for a multi-lecture session) by 70 per slot, with a
// "×n" badge when it is longer than one slot. Dragging it carries the session.
class SessionChip : public QWidget {
    Q_OBJECT
public:
    SessionChip(FixSessionsPanel& panel, Session& session, QWidget* parent = nullptr);
    qint64 sessionId() const { return m_sessionId; }
    QLabel* badge() const { return m_badge; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    FixSessionsPanel& m_panel;
    qint64 m_sessionId;
    QLabel* m_badge = nullptr;
    QPoint m_pressPosition;
};

class UnplacedSessionsBox : public QWidget {
    Q_OBJECT
public:
    explicit UnplacedSessionsBox(FixSessionsPanel& panel, QWidget* parent = nullptr);
    void rebuild();
    const std::vector<SessionChip*>& chips() const { return m_chips; }
    bool isHovered() const { return m_hovered; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void flowChips();

    FixSessionsPanel& m_panel;
    QLabel* m_title = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_flow = nullptr;
    QScrollArea* m_scroll = nullptr;
    std::vector<SessionChip*> m_chips;
    bool m_hovered = false;
};

}  // namespace kt
