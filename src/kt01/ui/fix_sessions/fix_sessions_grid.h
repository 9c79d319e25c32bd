// The week grid of the fix-sessions panel: a header of day names beside the zoom and density
// controls, a time ruler, and a body with one column per day in which session boxes stand at
// their wall-clock minutes over a layer of drop cells, one per day and slot. The body scrolls;
// the header and the ruler follow it. Owned by its FixSessionsPanel, which it asks for everything.
#pragma once

#include <vector>

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "kt01/fix_sessions/grid_layout.h"

class QToolButton;

namespace kt {

class FixSessionsPanel;
class Session;
class TimeCollection;

// One drop target of the grid.
class DropCell : public QWidget {
    Q_OBJECT
public:
    enum class Look { idle, refused, preview };

    DropCell(FixSessionsPanel& panel, int day, int slot, QWidget* parent);
    int day() const { return m_day; }
    int slot() const { return m_slot; }
    Look look() const { return m_look; }
    // Grey when the dragged session may not go here by the diversification rules.
    void updateLook();

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    FixSessionsPanel& m_panel;
    int m_day;
    int m_slot;
    Look m_look = Look::idle;
    qint64 m_hoveringId = 0;
};

// The tooltip of a box in conflict: white text on a dark rounded card, shown after the pointer
// has rested on the box for a moment and hidden when it leaves.
class CollisionTip : public QLabel {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 400;
    static constexpr int kPadding = 8;
    static constexpr int kCornerRadius = 6;
    static constexpr int kBackgroundAlpha = 0xDD;

    explicit CollisionTip(QWidget* owner);
    // Shows the text beside the anchor once the delay has passed, unless dismissed before.
    void showLater(const QString& text, QWidget* anchor);
    // Hides the tip; with an anchor, only when it was shown for that anchor.
    void dismiss(QWidget* anchor = nullptr);
    bool isPending() const { return m_delay.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_delay;
    QPointer<QWidget> m_anchor;
};

// One drawn segment of a session: the box, tilted when it is in conflict, pressable, with a
// menu, and draggable when the session is pinned.
class GridSessionItem : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTiltRadians = -0.16;

    GridSessionItem(FixSessionsPanel& panel, Session& session, bool conflict, bool overlap, QWidget* parent);
    qint64 sessionId() const { return m_sessionId; }
    bool isTilted() const { return m_tilted; }
    bool isDraggable() const { return m_draggable; }
    // Places the item over its slot rectangle (in the body's coordinates); a tilted item is
    // larger, so that the turned box is drawn whole.
    void setSlotRect(const QRect& slotRect);
    QRect slotRect() const { return m_slotRect; }
    // The collision tooltip's text; empty when the box is in no conflict.
    QString collisionText() const { return m_collisionText; }
    QWidget* box() const { return m_box; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    FixSessionsPanel& m_panel;
    qint64 m_sessionId;
    bool m_tilted;
    bool m_overlap;
    bool m_draggable;
    QString m_collisionText;
    QRect m_slotRect;
    QWidget* m_box = nullptr;
    QPoint m_pressPosition;
    bool m_pressed = false;
};

class FixSessionsGrid : public QWidget {
    Q_OBJECT
public:
    // Room above the first and below the last row of the ruler and the body, so a time label
    // centred on the top or bottom line is drawn whole.
    static constexpr int kLabelMargin = 8;

    explicit FixSessionsGrid(FixSessionsPanel& panel, QWidget* parent = nullptr);

    // Rebuilds everything against the current size and the panel's lists.
    void rebuild();
    // The dragged or pressed session changed: cell looks, box transparency and wish shading.
    void refreshInteraction();

    const GridMetrics& metrics() const { return m_metrics; }
    QStringList dayLabels() const { return m_dayLabels; }
    const std::vector<DropCell*>& cells() const { return m_cells; }
    DropCell* cellAt(int day, int slot) const;
    const std::vector<GridSessionItem*>& items() const { return m_items; }
    std::vector<GridSessionItem*> itemsOf(qint64 sessionId) const;
    QToolButton* zoomOutButton() const { return m_zoomOut; }
    QToolButton* zoomInButton() const { return m_zoomIn; }
    QToolButton* compactButton() const { return m_compact; }
    QLabel* zoomLabel() const { return m_zoomText; }
    QScrollArea* body() const { return m_bodyScroll; }
    // The rows of the body (the scrolled widget adds the label margins around them).
    QWidget* bodyContent() const { return m_bodyContent; }
    QScrollArea* header() const { return m_headerScroll; }
    QScrollArea* ruler() const { return m_rulerScroll; }
    CollisionTip* collisionTip() const { return m_tip; }
    // The pointer-down of a double-click test on an overlapping box.
    void tapOverlapping(Session& session);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    // The metrics for the current size, with the columns fitted beside a vertical scroll bar
    // when the rows need one; places the scroll areas accordingly.
    void layoutMetrics(TimeCollection& collection);
    void layoutScrollers(bool horizontal, bool vertical);
    void buildHeader(TimeCollection& collection);
    void buildRuler(TimeCollection& collection);
    void buildBody(TimeCollection& collection);
    void placeCells(TimeCollection& collection, QWidget* body);
    void placeSessions(QWidget* body);
    struct PlacedSegment;
    // The placed sessions in stacking order, with the selected one even where the model's
    // placed list leaves it out.
    std::vector<Session*> _sessionsToDraw() const;
    // Adds a box to the body for every run of slots the session covers.
    void _placeSessionSegments(Session& session, QWidget* body, std::vector<PlacedSegment>& segments);

    FixSessionsPanel& m_panel;
    GridMetrics m_metrics;
    QStringList m_dayLabels;
    std::vector<DropCell*> m_cells;
    std::vector<GridSessionItem*> m_items;
    QWidget* m_corner = nullptr;
    CollisionTip* m_tip = nullptr;
    QToolButton* m_comfortable = nullptr;
    QToolButton* m_compact = nullptr;
    QToolButton* m_zoomOut = nullptr;
    QToolButton* m_zoomIn = nullptr;
    QLabel* m_zoomText = nullptr;
    QScrollArea* m_headerScroll = nullptr;
    QScrollArea* m_rulerScroll = nullptr;
    QScrollArea* m_bodyScroll = nullptr;
    QWidget* m_bodyContent = nullptr;
    qint64 m_lastTapTime = 0;
    qint64 m_lastTappedSessionId = -1;
};

}  // namespace kt
