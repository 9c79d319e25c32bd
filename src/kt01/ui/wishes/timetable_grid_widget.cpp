/*
 * Draws a grid of wish values, one column per day and one cell per slot, beside a time column, and
 * turns mouse input into handler calls. A layout computed from the collection and the widget's
 * size gives the column width and the pixels per minute. Painting and hit testing both go through
 * it, so a cell is found where it is drawn. Cells are stacked by duration, not placed by clock
 * time, so breaks between slots take no height. The day canvas and the time column keep no copy of
 * the data; they ask the grid widget on each paint or click.
 */
#include "kt01/ui/wishes/timetable_grid_widget.h"

#include <algorithm>
#include <map>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "generated/messages.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/weekday_name.h"
#include "kt01/time/wisher.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/timetable/wisher_time_table.h"

namespace kt {

namespace {

using L = TimetableGridLayout;

// Reads the application's modifier state, so cell, header and time row taps report Shift in the
// same way.
bool shiftHeld()
{
    return QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
}

int slotMinutes(const TimeCollection& collection, int day, int slot)
{
    return collection.getInterval(day, slot).getDurationMinutes();
}

QFont boldFont(int pixels)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

// Draws the text centred in the rectangle, made smaller until it fits its width.
void drawShrunkText(QPainter& painter, const QRectF& rect, const QString& text, int pixels)
{
    // Shrinking stops at 6 pixels, so a very long text may still be wider than the rectangle.
    QFont font = boldFont(pixels);
    while (font.pixelSize() > 6 && QFontMetricsF(font).horizontalAdvance(text) > rect.width())
        font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignCenter, text);
}

// The day columns: headers and cells, and the gestures on them.
class DayCanvas : public QWidget {
public:
    explicit DayCanvas(TimetableGridWidget& grid)
        : QWidget(nullptr)
        , m_grid(grid)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const AppColors colors = AppColors::of(this);
        // The values are fetched anew on every paint, so update() is enough to show changed
        // wishes. The result must hold one row for each day of the layout.
        const auto values = WisherTimeTable::wishValues(m_grid.wisher(), m_grid.timeCollection());
        const TimetableGridLayout& layout = m_grid.gridLayout();
        for (int day = 0; day < layout.days; ++day) {
            for (int slot = 0; slot < static_cast<int>(values[day].size()); ++slot)
                paintCell(painter, colors, day, slot, values[day][slot]);
            paintHeader(painter, colors, day);
            // The lines come after the cells and the header, whose fills would otherwise cover
            // them.
            paintColumnLines(painter, colors, day);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const std::optional<CellPosition> cell = m_grid.cellAt(event->position());
        if (!cell) {
            if (event->position().y() < L::kHeaderHeight && event->button() == Qt::LeftButton)
                tapHeader(event->position());
            return;
        }
        // A right click counts on press and never sets m_pressed, so it cannot grow into a drag. A
        // left press is only remembered, because the next events decide between a tap and a drag.
        if (event->button() == Qt::RightButton) {
            tapCell(*cell, event->globalPosition().toPoint());
            return;
        }
        if (event->button() == Qt::LeftButton) {
            m_pressed = cell;
            m_pressPoint = event->position().toPoint();
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_pressed)
            return;
        if (!m_dragging) {
            // Small jitter of the hand stays a tap. Once the drag distance is reached, dragStart
            // gets the cell that was pressed, not the one now under the pointer, and the same
            // event goes on to send the first dragUpdate.
            if ((event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
                return;
            m_dragging = true;
            call(m_grid.handlers().dragStart, m_pressed->day, m_pressed->slot);
        }
        // The cell under the pointer, so the rectangle always ends where the pointer is.
        if (const std::optional<CellPosition> cell = m_grid.cellAt(clampedToCells(event->position())))
            call(m_grid.handlers().dragUpdate, cell->day, cell->slot);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Both fields are reset before any handler runs, so a handler that opens a menu or starts
        // its own event loop finds no gesture in progress.
        const std::optional<CellPosition> pressed = std::exchange(m_pressed, std::nullopt);
        if (std::exchange(m_dragging, false)) {
            if (m_grid.handlers().dragEnd)
                m_grid.handlers().dragEnd();
            return;
        }
        // The tap reports the pressed cell and the press point, even if the pointer slid a few
        // pixels into a neighbour before the release.
        if (pressed && event->button() == Qt::LeftButton)
            tapCell(*pressed, mapToGlobal(m_pressPoint));
    }

private:
    // Handlers are optional; an empty one is skipped.
    template <typename F, typename... A>
    static void call(const F& handler, A... arguments)
    {
        if (handler)
            handler(arguments...);
    }

    void tapCell(const CellPosition& cell, QPoint global)
    {
        call(m_grid.handlers().cellTap, cell.day, cell.slot, shiftHeld(), std::optional<QPoint>(global));
    }

    void tapHeader(QPointF point)
    {
        const int day = static_cast<int>(point.x() / m_grid.gridLayout().dayWidth);
        if (day >= 0 && day < m_grid.gridLayout().days)
            call(m_grid.handlers().dayHeaderTap, day, shiftHeld());
    }

    // A point below the header and inside the canvas, so a drag past an edge keeps its last row.
    QPointF clampedToCells(QPointF point) const
    {
        // Adding 0.0 turns the header height into a double, since std::clamp needs all its
        // arguments to be of one type. The upper limits stay one pixel inside: on a canvas 700
        // wide x ends at 699, which still falls in the last column.
        return {
            std::clamp(point.x(), 0.0, width() - 1.0), std::clamp(point.y(), L::kHeaderHeight + 0.0, height() - 1.0)};
    }

    void paintCell(QPainter& painter, const AppColors& colors, int day, int slot, int value)
    {
        const QRectF rect = m_grid.cellRect(day, slot);
        const WishStyle style = WishStyle::of(value);
        painter.fillRect(rect, style.cell);
        // The line under each cell takes the value's own hue: the border grey vanished on the
        // pale cells, and a day of equal values read as one block.
        painter.fillRect(QRectF(rect.left(), rect.bottom() - 1, rect.width(), 1), withOpacity(style.symbolColor, 0.3));
        painter.setPen(style.symbolColor);
        painter.setFont(boldFont(13));
        painter.drawText(rect, Qt::AlignCenter, style.symbol);
        if (m_grid.selection().contains(CellPosition{day, slot})) {
            painter.setPen(QPen(colors.accent, 2));
            painter.setBrush(Qt::NoBrush);
            // The two-pixel pen is centred on the outline, so moving the outline in by one pixel
            // keeps the frame within its own cell, where the fill of a neighbour painted later
            // cannot cut it.
            painter.drawRect(rect.adjusted(1, 1, -1, -1));
        }
    }

    void paintHeader(QPainter& painter, const AppColors& colors, int day)
    {
        const double width = m_grid.gridLayout().dayWidth;
        const QRectF rect(day * width, 0, width, L::kHeaderHeight);
        painter.fillRect(rect, colors.surfaceMuted);
        painter.fillRect(QRectF(rect.left(), rect.bottom() - 1, width, 1), colors.border);
        painter.setPen(colors.textPrimary);
        painter.setFont(boldFont(14));
        const QRectF text = rect.adjusted(8, 8, -8, -8);
        // The name may wrap onto two lines, so it is elided at twice the text width: a column 100
        // wide leaves 84 after the margins, and the name is cut at 168.
        const QString name =
            painter.fontMetrics().elidedText(weekdayName(day), Qt::ElideRight, static_cast<int>(text.width()) * 2);
        painter.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, name);
    }

    void paintColumnLines(QPainter& painter, const AppColors& colors, int day)
    {
        const double width = m_grid.gridLayout().dayWidth;
        const double left = day * width;
        // Each column draws its right edge and, except for the first, its left edge, so inner
        // borders are two pixels thick: with columns 100 wide, the first border covers x 99 and
        // 100.
        painter.fillRect(QRectF(left + width - 1, 0, 1, height()), colors.border);
        if (day > 0)
            painter.fillRect(QRectF(left, 0, 1, height()), colors.border);
    }

    TimetableGridWidget& m_grid;
    std::optional<CellPosition> m_pressed;
    QPoint m_pressPoint;
    bool m_dragging = false;
};

// The time column: its header, one label per slot interval, and row taps.
class TimeColumn : public QWidget {
public:
    TimeColumn(TimetableGridWidget& grid, QWidget* parent)
        : QWidget(parent)
        , m_grid(grid)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const AppColors colors = AppColors::of(this);
        painter.fillRect(rect(), colors.surfaceMuted);
        painter.fillRect(QRectF(width() - 2, 0, 2, height()), colors.border);
        painter.fillRect(QRectF(0, L::kHeaderHeight - 2, width(), 2), colors.border);
        painter.setPen(colors.textPrimary);
        drawShrunkText(
            painter, QRectF(4, 12, width() - 8, L::kHeaderHeight - 24), appStrings()->excelTimeColumnHeader(), 14);
        painter.setPen(colors.textSecondary);
        for (const TimeColumnLabel& label : m_grid.timeLabels()) {
            const QRectF box = labelBox(label);
            const QString text = label.slot.start();
            QFont font = boldFont(11);
            // The 8 extra pixels are the patch's side margins, taken off again when the text is
            // drawn.
            const double textWidth = QFontMetricsF(font).horizontalAdvance(text) + 8;
            const QRectF patch(box.center().x() - textWidth / 2, box.top(), textWidth, box.height());
            // The patch blanks whatever lies beneath, so when labels of close rows overlap, the
            // later one stays readable.
            painter.fillRect(patch, colors.surfaceMuted);
            drawShrunkText(painter, patch.adjusted(4, 0, -4, 0), text, 11);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !m_grid.handlers().timeRowTap)
            return;
        const QPointF point = event->position();
        // Labels are tried before rows because each box reaches half its height above its row's
        // top line. A click on that upper half thus gives the label's whole slot, not a minute of
        // the row above. Where boxes overlap, the first label in time order wins.
        for (const TimeColumnLabel& label : m_grid.timeLabels()) {
            if (labelBox(label).contains(point)) {
                m_grid.handlers().timeRowTap(label.slot, shiftHeld());
                return;
            }
        }
        if (const std::optional<TimeSlot> row = m_grid.timeRowAt(point.y()))
            m_grid.handlers().timeRowTap(*row, shiftHeld());
    }

private:
    // Centred on the row's top line.
    QRectF labelBox(const TimeColumnLabel& label) const
    {
        // The box spans nearly the full column, so a click beside the text still hits the label.
        return {4, label.rowTop - L::kLabelHeight / 2.0, width() - 8.0, double(L::kLabelHeight)};
    }

    TimetableGridWidget& m_grid;
};

}  // namespace

// ---- Looks and layout ----

WishStyle WishStyle::of(int value)
{
    // Every value other than good and possible takes the default look, so an unexpected number is
    // drawn as a cross.
    switch (value) {
    case WishValue::good:
        return {QColor(0xFFDCEEDB), QStringLiteral("✓"), QColor(0xFF1E6B43)};
    case WishValue::possible:
        return {QColor(0xFFF8EFCF), QStringLiteral("~"), QColor(0xFF876512)};
    default:
        return {QColor(0xFFF7E0DC), QStringLiteral("✕"), QColor(0xFF9A3329)};
    }
}

TimetableGridLayout TimetableGridLayout::compute(const TimeCollection& collection, QSize available)
{
    TimetableGridLayout layout;
    layout.days = collection.getDays();
    // Without days the division is skipped and dayWidth keeps its initial value.
    if (layout.days > 0) {
        const double width = double(available.width() - kTimeColumnWidth - kReserved) / layout.days;
        // When the days do not fit at the minimum width, the columns keep that width and
        // relayout() lets them scroll sideways.
        layout.dayWidth = std::max(width, double(kMinDayWidth));
    }
    // The longest day is the greatest sum of slot durations, not a span of clock time. Slots 8:00
    // to 8:55 and 9:10 to 10:05 count 110 minutes, not 125.
    int longest = 0;
    for (int day = 0; day < layout.days; ++day) {
        int sum = 0;
        for (int slot = 0; slot < collection.getNumSlots(day); ++slot)
            sum += slotMinutes(collection, day, slot);
        longest = std::max(longest, sum);
    }
    // A collection without any minutes falls back to the default length, which also keeps the next
    // division away from zero.
    layout.longestDay = longest > 0 ? longest : kDefaultDayMinutes;
    // The longest day fills the height below the header: 540 pixels for 360 minutes give 1.5
    // pixels per minute. If that would fall below kMinScale, the grid grows taller than the widget
    // and scrolls vertically.
    layout.scale = std::max(double(available.height() - kHeaderHeight) / layout.longestDay, kMinScale);
    return layout;
}

// ---- The widget ----

TimetableGridWidget::TimetableGridWidget(const TimeCollection& collection, const Wisher& wisher,
    QSet<CellPosition> selection, TimetableGridHandlers handlers, QWidget* parent)
    : QWidget(parent)
    , m_collection(collection)
    , m_wisher(wisher)
    , m_selection(std::move(selection))
    , m_handlers(std::move(handlers))
{
    // Two nested scroll areas share the work: the outer one moves everything vertically, the inner
    // one moves only the day canvas sideways, so the time column stays in view beside it. Each has
    // its other scroll bar switched off.
    m_verticalScroll = new QScrollArea(this);
    m_verticalScroll->setFrameShape(QFrame::NoFrame);
    m_verticalScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    m_timeColumn = new TimeColumn(*this, content);
    m_horizontalScroll = new QScrollArea(content);
    m_horizontalScroll->setFrameShape(QFrame::NoFrame);
    m_horizontalScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_dayCanvas = new DayCanvas(*this);
    // The canvas is created without a parent; setWidget() hands it to the scroll area, which then
    // owns it. The same holds for the content widget below.
    m_horizontalScroll->setWidget(m_dayCanvas);
    m_verticalScroll->setWidget(content);
    // This must come last, because relayout() uses all the child widgets created above.
    relayout();
}

void TimetableGridWidget::setSelection(QSet<CellPosition> selection)
{
    // Only the canvas is repainted, since the selection affects neither the layout nor the time
    // column. No handler is called, so an owner may set the selection from within one.
    m_selection = std::move(selection);
    m_dayCanvas->update();
}

void TimetableGridWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Recomputes the layout and sizes every child by hand, as no Qt layout manages them. Canvas and
// time column get the same height, which keeps labels level with their cells.
void TimetableGridWidget::relayout()
{
    m_layout = TimetableGridLayout::compute(m_collection, size());
    m_verticalScroll->setGeometry(rect());
    // Sizes are rounded up so that a fraction of a pixel does not cut off the last row or column.
    const int gridHeight = static_cast<int>(std::ceil(m_layout.gridHeight()));
    const int daysWidth = static_cast<int>(std::ceil(m_layout.dayWidth * m_layout.days));
    // Room for the vertical scroll bar is set aside even when it is hidden, so its appearance does
    // not change the column space.
    const int viewWidth = std::max(0, width() - m_verticalScroll->verticalScrollBar()->sizeHint().width());
    const int columnsWidth = std::max(0, viewWidth - L::kTimeColumnWidth);
    const bool sideways = daysWidth > columnsWidth;
    // The inner area grows by the bar's height when the days overflow. Without this the horizontal
    // bar would cover the last row and leave the inner area with a vertical overflow it cannot
    // show a bar for.
    const int barHeight = sideways ? m_horizontalScroll->horizontalScrollBar()->sizeHint().height() : 0;
    m_dayCanvas->resize(daysWidth, gridHeight);
    m_timeColumn->setGeometry(0, 0, L::kTimeColumnWidth, gridHeight);
    m_horizontalScroll->setGeometry(L::kTimeColumnWidth, 0, columnsWidth, gridHeight + barHeight);
    m_verticalScroll->widget()->resize(viewWidth, gridHeight + barHeight);
    m_dayCanvas->update();
    m_timeColumn->update();
}

std::vector<TimeSlot> TimetableGridWidget::_getUniqueTimeSlots(const TimeCollection& collection)
{
    // The map's key removes duplicates and sorts by start, then end. An interval 480 to 535 found
    // on two days gives one entry, while 480 to 540 gives a second one after it.
    std::map<std::pair<int, int>, TimeSlot> unique;
    for (int day = 0; day < collection.getDays(); ++day) {
        for (int slot = 0; slot < collection.getNumSlots(day); ++slot) {
            const KTInterval& interval = collection.getInterval(day, slot);
            const int start = interval.getStartMinutes();
            const int end = start + interval.getDurationMinutes();
            unique.emplace(std::pair(start, end), TimeSlot::fromMinutes(start, end));
        }
    }
    std::vector<TimeSlot> slots;
    for (const auto& entry : unique)
        slots.push_back(entry.second);
    return slots;
}

int TimetableGridWidget::earliestStart(const TimeCollection& collection)
{
    std::optional<int> earliest;
    for (int day = 0; day < collection.getDays(); ++day) {
        if (collection.getNumSlots(day) > 0) {
            // Only the first slot of each day is looked at, so this relies on a day's slots being
            // in time order. Days without slots are passed over, and a collection with none gives
            // 0.
            const int start = collection.getInterval(day, 0).getStartMinutes();
            earliest = std::min(earliest.value_or(start), start);
        }
    }
    return earliest.value_or(0);
}

// Adds up the durations of the slots before the given one. Passing the day's slot count gives the
// whole day's length, which referenceDay() uses.
int TimetableGridWidget::stackedMinutes(int day, int slot) const
{
    int minutes = 0;
    for (int before = 0; before < slot; ++before)
        minutes += slotMinutes(m_collection, day, before);
    return minutes;
}

QRectF TimetableGridWidget::cellRect(int day, int slot) const
{
    if (day < 0 || day >= m_collection.getDays() || slot < 0 || slot >= m_collection.getNumSlots(day))
        return {};
    // With slots of 55 minutes and a scale of 1.5, slot 1 starts 82.5 pixels below the header,
    // whatever break lies between the two on the clock.
    const double top = L::kHeaderHeight + stackedMinutes(day, slot) * m_layout.scale;
    return {day * m_layout.dayWidth, top, m_layout.dayWidth, slotMinutes(m_collection, day, slot) * m_layout.scale};
}

std::optional<CellPosition> TimetableGridWidget::cellAt(QPointF point) const
{
    if (point.y() < L::kHeaderHeight || point.x() < 0)
        return std::nullopt;
    const int day = static_cast<int>(point.x() / m_layout.dayWidth);
    for (int slot = 0; slot < m_collection.getNumSlots(day); ++slot) {
        const QRectF rect = cellRect(day, slot);
        // The lower edge is excluded, so a point on the border of two cells belongs to the lower
        // one. Below the last slot of a short day there is no cell.
        if (point.y() >= rect.top() && point.y() < rect.bottom())
            return CellPosition{day, slot};
    }
    return std::nullopt;
}

std::vector<TimeColumnLabel> TimetableGridWidget::timeLabels() const
{
    std::vector<TimeColumnLabel> labels;
    for (const TimeSlot& unique : _getUniqueTimeSlots(m_collection)) {
        bool placed = false;
        for (int day = 0; day < m_collection.getDays() && !placed; ++day) {
            for (int slot = 0; slot < m_collection.getNumSlots(day) && !placed; ++slot) {
                const KTInterval& interval = m_collection.getInterval(day, slot);
                if (interval.getStartMinutes() == unique.startMinutes()
                    && interval.getEndMinutes() == unique.endMinutes()) {
                    // The same interval can lie at different heights on different days, because
                    // the slots above it differ. The first day that has it sets the label's
                    // position, and the placed flag then ends both loops.
                    labels.push_back({unique, cellRect(day, slot).top()});
                    placed = true;
                }
            }
        }
    }
    return labels;
}

int TimetableGridWidget::referenceDay() const
{
    int best = -1;
    int bestMinutes = 0;
    for (int day = 0; day < m_collection.getDays(); ++day) {
        const int minutes = stackedMinutes(day, m_collection.getNumSlots(day));
        // The strict comparison lets the earliest day win a tie, and leaves -1 when no day has any
        // minutes.
        if (minutes > bestMinutes) {
            best = day;
            bestMinutes = minutes;
        }
    }
    return best;
}

std::optional<TimeSlot> TimetableGridWidget::timeRowAt(double y) const
{
    if (y < L::kHeaderHeight)
        return std::nullopt;
    // Turns pixels below the header back into stacked minutes, the reverse of what cellRect()
    // does.
    const int offset = static_cast<int>((y - L::kHeaderHeight) / m_layout.scale);
    const int day = referenceDay();
    // This value stands only when there is no reference day; otherwise the walk below replaces it.
    int minute = earliestStart(m_collection) + offset;
    if (day >= 0) {
        // Walk the stacked cells of the day that reaches furthest, so the row is the one drawn there.
        int stacked = 0;
        for (int slot = 0; slot < m_collection.getNumSlots(day); ++slot) {
            const KTInterval& interval = m_collection.getInterval(day, slot);
            // With slots at 480 and 550 of 55 minutes each, offset 60 lies past the first slot, so
            // the second gives 550 + (60 - 55) = 555, which is 9:15. Simply adding 60 to 480 would
            // give 9:00, inside the break. Below the last slot the minutes count on from that
            // slot's start.
            minute = interval.getStartMinutes() + (offset - stacked);
            if (offset < stacked + interval.getDurationMinutes())
                break;
            stacked += interval.getDurationMinutes();
        }
    }
    // The row is returned as a slot one minute long that marks the clicked time, unlike a label
    // click, which gives a full interval.
    return TimeSlot::fromMinutes(minute, minute + 1);
}

}  // namespace kt
