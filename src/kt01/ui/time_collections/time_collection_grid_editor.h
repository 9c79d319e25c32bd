// One time collection drawn as a week grid, one column per day and one block per slot, 1 unit
// per minute, and edited with the pointer: a secondary click sets a slot's type, a double click
// merges a slot with its neighbour (upper or lower fifth) or splits it in two (elsewhere), and
// dragging a slot's lower edge moves its end in 5-minute steps, the later slots of the day moving
// with it. While the collection's days are all equal an edit applies to every day. After each
// edit that changed the collection the editor calls `onEdited` (the application refreshes every
// window there); it redraws whenever the collection notifies.
//
// Ownership: a widget of its parent; the collection belongs to the school and outlives it.
#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QScrollArea>
#include <QStringList>

#include "kt01/utils/notifier.h"

class QLabel;
class QMenu;

namespace kt {

class TimeCollection;

class TimeCollectionGridCanvas;

class TimeCollectionGridEditor : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 30;
    static constexpr int kBottomMargin = 20;
    static constexpr int kTimeColumnWidth = 60;
    static constexpr int kMinDayWidth = 150;
    static constexpr int kHandleHeight = 10;
    static constexpr int kMinimumHoursShown = 12;
    static constexpr int kSnapMinutes = 5;

    TimeCollectionGridEditor(TimeCollection& collection, std::function<void()> onEdited, QWidget* parent = nullptr);
    ~TimeCollectionGridEditor() override;

    TimeCollection& collection() const { return m_collection; }
    // The widget that draws the grid and takes the pointer.
    QWidget* canvas() const;

    // The first hour line (the morning start's hour) and the last minute shown.
    int firstHour() const;
    int lastMinute() const;
    // "8:00", "9:00", ... one per hour line, top to bottom.
    QStringList hourLabels() const;
    int dayWidth() const;
    // Where a slot is drawn in the canvas.
    QRect slotRect(int day, int slot) const;
    // The slot under a canvas point, as (day, slot).
    std::optional<std::pair<int, int>> slotAt(const QPoint& point) const;

    // The end moved by the distance (in units) rounded to whole minutes, then to the nearest
    // multiple of five minutes.
    static int snappedDividerEnd(int rememberedEnd, double distance, double unitsPerMinute);

    // The edits, also reached by the pointer.
    void setSlotType(int day, int slot, int type);
    // By where the double click lands in the slot, as a fraction of its height.
    void mergeOrSplit(int day, int slot, double fraction);

    // The feedback box while a divider is dragged (hidden otherwise), and the open slot-type menu.
    QLabel* dragFeedback() const { return m_feedback; }
    QMenu* slotTypeMenu() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TimeCollectionGridCanvas;

    void relayout();
    void paintGrid(QPainter& painter) const;
    void startDrag(int day, int slot, const QPoint& at);
    void dragTo(const QPoint& at);
    void endDrag();
    void openSlotTypeMenu(int day, int slot, const QPoint& at);
    bool moveDivider(int day, int slot, int newEnd);
    void showFeedback(int day, int slot, const QPoint& at);
    // Runs the edit on the day, or on every day while the days are all equal; true when any
    // day changed. A refusal of the collection changes nothing and is dropped.
    bool onDays(int day, const std::function<void(int day)>& edit);
    void edited();

    struct Drag {
        int day;
        int slot;
        int startY;
        int rememberedEnd;
    };

    TimeCollection& m_collection;
    std::function<void()> m_onEdited;
    TimeCollectionGridCanvas* m_canvas = nullptr;
    Subscription m_subscription;
    std::optional<Drag> m_drag;
    QLabel* m_feedback = nullptr;
    QPointer<QMenu> m_menu;
};

}  // namespace kt
