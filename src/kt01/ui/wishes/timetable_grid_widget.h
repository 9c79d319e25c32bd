// The week grid of a wish grid: a time column on the left and one column per day, each a header
// and one cell per slot, as high as the slot is long, showing the wish as a colour and a symbol.
// The widget keeps no state of its own: its owner (the wishes panel) gives it the selection and
// hears every tap, drag and header tap, and builds a new grid when its state changes.
//
// Ownership: the collection and the wish grid belong to the document and outlive the widget.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QPoint>
#include <QSet>
#include <QSize>
#include <QString>
#include <QWidget>

#include "kt01/objects/cell_position.h"
#include "kt01/objects/time_slot.h"

class QScrollArea;

namespace kt {

class TimeCollection;
class Wisher;

// How a wish value looks: values other than good and possible look impossible.
struct WishStyle {
    QColor cell;
    QString symbol;
    QColor symbolColor;
    static WishStyle of(int value);
};

// Where everything of the grid lies for one available size.
struct TimetableGridLayout {
    static constexpr int kTimeColumnWidth = 120;
    static constexpr int kReserved = 20;
    static constexpr int kMinDayWidth = 150;
    static constexpr int kHeaderHeight = 60;
    static constexpr double kMinScale = 1.5;
    static constexpr int kDefaultDayMinutes = 480;
    static constexpr int kLabelHeight = 20;

    double dayWidth = kMinDayWidth;
    // Pixels per minute.
    double scale = kMinScale;
    // Minutes of the longest day's slots added up.
    int longestDay = kDefaultDayMinutes;
    int days = 0;

    static TimetableGridLayout compute(const TimeCollection& collection, QSize available);
    // Header and the longest day's cells.
    double gridHeight() const { return kHeaderHeight + longestDay * scale; }
};

// A label of the time column: the interval it reports and the top of the row it names.
struct TimeColumnLabel {
    TimeSlot slot;
    double rowTop;
};

struct TimetableGridHandlers {
    // Day, slot, Shift held, the press in global coordinates.
    std::function<void(int, int, bool, std::optional<QPoint>)> cellTap;
    std::function<void(int, int)> dragStart;
    std::function<void(int, int)> dragUpdate;
    std::function<void()> dragEnd;
    std::function<void(const TimeSlot&, bool)> timeRowTap;
    std::function<void(int, bool)> dayHeaderTap;
};

class TimetableGridWidget : public QWidget {
    Q_OBJECT
public:
    TimetableGridWidget(const TimeCollection& collection, const Wisher& wisher, QSet<CellPosition> selection,
        TimetableGridHandlers handlers, QWidget* parent = nullptr);

    const TimeCollection& timeCollection() const { return m_collection; }
    const Wisher& wisher() const { return m_wisher; }
    const QSet<CellPosition>& selection() const { return m_selection; }
    // Draws the selection (and the wish values, which may have changed with it) again.
    void setSelection(QSet<CellPosition> selection);
    const TimetableGridHandlers& handlers() const { return m_handlers; }
    const TimetableGridLayout& gridLayout() const { return m_layout; }

    // The smallest start of the days' first slots; 0 when no day has a slot.
    static int earliestStart(const TimeCollection& collection);

    // ---- Geometry of the parts, for drawing, hit tests and tests ----
    // The cell's rectangle in the day canvas (headers included); empty when it does not exist.
    QRectF cellRect(int day, int slot) const;
    // The cell at a point of the day canvas; none on a header or past the last cell.
    std::optional<CellPosition> cellAt(QPointF point) const;
    // The labels of the time column: each on the top of the first cell that shows its interval,
    // so a label always sits on its row, whatever the gaps between slots.
    std::vector<TimeColumnLabel> timeLabels() const;
    // The one-minute row at a height of the time column, read through the cells as laid out;
    // none on the header.
    std::optional<TimeSlot> timeRowAt(double y) const;
    // The parts: the canvas of the day columns and the time column.
    QWidget* dayCanvas() const { return m_dayCanvas; }
    QWidget* timeColumn() const { return m_timeColumn; }
    QScrollArea* verticalScroll() const { return m_verticalScroll; }
    QScrollArea* horizontalScroll() const { return m_horizontalScroll; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Every (start, end) of every slot of every day once, sorted by start.
    static std::vector<TimeSlot> _getUniqueTimeSlots(const TimeCollection& collection);
    void relayout();
    // The minutes of the day's slots before the slot, stacked without gaps.
    int stackedMinutes(int day, int slot) const;
    // The day whose stacked cells reach furthest down (the first of equals); -1 without slots.
    int referenceDay() const;

    const TimeCollection& m_collection;
    const Wisher& m_wisher;
    QSet<CellPosition> m_selection;
    TimetableGridHandlers m_handlers;
    TimetableGridLayout m_layout;
    QScrollArea* m_verticalScroll = nullptr;
    QScrollArea* m_horizontalScroll = nullptr;
    QWidget* m_timeColumn = nullptr;
    QWidget* m_dayCanvas = nullptr;
};

}  // namespace kt
