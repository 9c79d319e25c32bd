/*
 * Shows a time collection as columns of days with one pixel per minute, and turns pointer gestures
 * on it into edits. The canvas receives the events, finds the slot with slotAt() and passes the
 * gesture to the editor, which changes the collection and then calls edited(). The collection's
 * subscription leads back to relayout(), which sizes and repaints the canvas. Painting and hit
 * testing both rely on slotRect(), so they agree on where a slot lies. A drag lives in m_drag from
 * press to release.
 */
#include "kt01/ui/time_collections/time_collection_grid_editor.h"

#include <cmath>

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "generated/messages.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/weekday_name.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

QString slotLabel(int type)
{
    const auto strings = appStrings();
    if (type == TimeCollection::kBreakSlot)
        return strings->timeCollectionGridEditorSlotBreak();
    if (type == TimeCollection::kLunchSlot)
        return strings->timeCollectionGridEditorSlotLunch();
    // Any type other than break or lunch gets the class label; slotFill() treats such types alike
    // and paints them white.
    return strings->timeCollectionGridEditorSlotLective();
}

QColor slotFill(int type)
{
    if (type == TimeCollection::kBreakSlot)
        return QColor(0xE0, 0xE0, 0xE0);
    if (type == TimeCollection::kLunchSlot)
        return QColor(0xFF, 0xE0, 0xB2);
    return Qt::white;
}

}  // namespace

// The drawing surface inside the scroll area; it hands paint and pointer events to the editor.
class TimeCollectionGridCanvas : public QWidget {
public:
    TimeCollectionGridCanvas(TimeCollectionGridEditor& editor, QWidget* parent)
        : QWidget(parent)
        , m_editor(editor)
    {
        // Without tracking, Qt sends move events only while a button is held, and the cursor could
        // not change over a slot's lower edge.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_editor.paintGrid(painter);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        const auto hit = m_editor.slotAt(at);
        if (!hit || event->button() != Qt::LeftButton)
            return;
        const QRect block = m_editor.slotRect(hit->first, hit->second);
        // Only the strip at the bottom of a block starts a drag; a press higher up is left for
        // double-clicks. QRect::bottom() is top + height - 1, the last pixel row inside the block.
        if (at.y() >= block.bottom() - TimeCollectionGridEditor::kHandleHeight)
            m_editor.startDrag(hit->first, hit->second, at);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        // While dragging, the pointer may leave the slot, so the position goes straight to the
        // drag with no new hit test.
        if (m_editor.m_drag) {
            m_editor.dragTo(at);
            return;
        }
        const auto hit = m_editor.slotAt(at);
        const bool onHandle = hit
            && at.y() >= m_editor.slotRect(hit->first, hit->second).bottom() - TimeCollectionGridEditor::kHandleHeight;
        setCursor(onHandle ? Qt::SizeVerCursor : Qt::ArrowCursor);
    }

    // Release ends the drag whichever button it was; with no drag running, endDrag() changes
    // nothing that shows.
    void mouseReleaseEvent(QMouseEvent*) override { m_editor.endDrag(); }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        const auto hit = m_editor.slotAt(at);
        if (!hit || event->button() != Qt::LeftButton)
            return;
        const QRect block = m_editor.slotRect(hit->first, hit->second);
        // The position becomes a fraction of the block's height: 9 pixels down a 60-pixel block is
        // 0.15, which mergeOrSplit() reads as the top zone. qMax avoids dividing by zero.
        m_editor.mergeOrSplit(hit->first, hit->second, double(at.y() - block.top()) / qMax(1, block.height()));
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (const auto hit = m_editor.slotAt(event->pos()))
            m_editor.openSlotTypeMenu(hit->first, hit->second, event->pos());
    }

private:
    TimeCollectionGridEditor& m_editor;
};

TimeCollectionGridEditor::TimeCollectionGridEditor(
    TimeCollection& collection, std::function<void()> onEdited, QWidget* parent)
    : QScrollArea(parent)
    , m_collection(collection)
    , m_onEdited(std::move(onEdited))
{
    setFrameShape(QFrame::NoFrame);
    // relayout() sets the canvas size itself, so the scroll area must not stretch the canvas to
    // its viewport.
    setWidgetResizable(false);
    m_canvas = new TimeCollectionGridCanvas(*this, this);
    setWidget(m_canvas);
    // As a child of the canvas, the label is placed in the same coordinates as the pointer events
    // and scrolls along with the grid.
    m_feedback = new QLabel(m_canvas);
    m_feedback->setStyleSheet(QStringLiteral("QLabel { background: rgba(33, 33, 33, 225); color: white; font-size: "
                                             "12px; padding: 4px 8px; border-radius: 4px; }"));
    m_feedback->hide();
    m_subscription = m_collection.subscribe([this] { relayout(); });
    relayout();
}

TimeCollectionGridEditor::~TimeCollectionGridEditor()
{
    if (m_menu)
        m_menu->deleteLater();
}

QMenu* TimeCollectionGridEditor::slotTypeMenu() const
{
    return m_menu;
}

QWidget* TimeCollectionGridEditor::canvas() const
{
    return m_canvas;
}

int TimeCollectionGridEditor::firstHour() const
{
    // The minutes are dropped, so the grid begins on a full hour: a morning start of 8:30 puts
    // 8:00 at the top.
    return m_collection.getMorningStart().getHour();
}

int TimeCollectionGridEditor::lastMinute() const
{
    int latest = 0;
    for (int day = 0; day < m_collection.getDays(); ++day) {
        const int slots = m_collection.getNumSlots(day);
        // A day without slots has no last interval to read and is skipped. Taking the last slot's
        // end as the day's end relies on slots being in time order.
        if (slots > 0)
            latest = qMax(latest, m_collection.getInterval(day, slots - 1).getEndMinutes());
    }
    // The minimum keeps a short or empty schedule from shrinking the grid to almost nothing.
    return qMax(latest, (firstHour() + kMinimumHoursShown) * 60);
}

QStringList TimeCollectionGridEditor::hourLabels() const
{
    QStringList labels;
    // The bound is inclusive: with a first hour of 8 and a last minute of 1020, the labels run
    // from 8:00 to 17:00, ten in all.
    for (int hour = firstHour(); hour * 60 <= lastMinute(); ++hour)
        labels << QStringLiteral("%1:00").arg(hour);
    return labels;
}

int TimeCollectionGridEditor::dayWidth() const
{
    // Counting at least one day avoids a division by zero. When the share of the viewport falls
    // below kMinDayWidth, the columns keep that width and the canvas becomes wider than the view.
    const int days = qMax(1, m_collection.getDays());
    return qMax(kMinDayWidth, (viewport()->width() - kTimeColumnWidth) / days);
}

QRect TimeCollectionGridEditor::slotRect(int day, int slot) const
{
    const KTInterval& interval = m_collection.getInterval(day, slot);
    // Minutes serve directly as pixels: with a first hour of 8, a slot from 9:15 lasting 45
    // minutes starts 555 - 480 = 75 pixels below the header and is 45 high.
    const int top = kHeaderHeight + interval.getStartMinutes() - firstHour() * 60;
    return QRect(kTimeColumnWidth + day * dayWidth(), top, dayWidth(), interval.getDurationMinutes());
}

std::optional<std::pair<int, int>> TimeCollectionGridEditor::slotAt(const QPoint& point) const
{
    const int day = (point.x() - kTimeColumnWidth) / dayWidth();
    // The left edge needs its own test because integer division rounds towards zero: a point 5
    // pixels left of the first day would also give day 0.
    if (point.x() < kTimeColumnWidth || day >= m_collection.getDays())
        return std::nullopt;
    for (int slot = 0; slot < m_collection.getNumSlots(day); ++slot) {
        const QRect block = slotRect(day, slot);
        // The lower edge is excluded, so a point on the border of two touching slots belongs to
        // the later one. The header and gaps between slots match nothing.
        if (point.y() >= block.top() && point.y() < block.top() + block.height())
            return std::make_pair(day, slot);
    }
    return std::nullopt;
}

int TimeCollectionGridEditor::snappedDividerEnd(int rememberedEnd, double distance, double unitsPerMinute)
{
    const int minutes = rememberedEnd + static_cast<int>(std::lround(distance / unitsPerMinute));
    // It is the end time that is rounded to the step, not the distance moved. If the step were 5,
    // an end of 600 dragged by 3 would give 603 and snap to 605; an end that was off the step
    // lands on it with the first move.
    return static_cast<int>(std::lround(minutes / double(kSnapMinutes))) * kSnapMinutes;
}

void TimeCollectionGridEditor::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The day width depends on the viewport's width, so the canvas must be measured again.
    relayout();
}

void TimeCollectionGridEditor::relayout()
{
    const int width = kTimeColumnWidth + dayWidth() * m_collection.getDays();
    const int height = kHeaderHeight + lastMinute() - firstHour() * 60 + kBottomMargin;
    // resize() alone may leave the size unchanged, for instance when just a slot's type differs,
    // so update() is called as well.
    m_canvas->resize(width, height);
    m_canvas->update();
}

void TimeCollectionGridEditor::paintGrid(QPainter& painter) const
{
    const QPalette palette = this->palette();
    painter.fillRect(m_canvas->rect(), palette.color(QPalette::Base));
    const int width = m_canvas->width();

    QFont small = painter.font();
    small.setPixelSize(11);
    painter.setFont(small);
    const QStringList labels = hourLabels();
    for (int i = 0; i < labels.size(); ++i) {
        // Sixty pixels per hour matches the scale of slotRect(), and the labels begin at
        // firstHour(), so lines and slots stay aligned.
        const int y = kHeaderHeight + i * 60;
        painter.setPen(palette.color(QPalette::Mid));
        painter.drawLine(kTimeColumnWidth, y, width, y);
        painter.setPen(palette.color(QPalette::Text));
        painter.drawText(QRect(0, y - 8, kTimeColumnWidth - 4, 16), Qt::AlignRight | Qt::AlignVCenter, labels.at(i));
    }

    QFont bold = painter.font();
    bold.setBold(true);
    bold.setPixelSize(13);
    // Taken while the painter still holds the small font, so the slot text does not become bold.
    QFont slotFont = painter.font();
    slotFont.setPixelSize(10);
    for (int day = 0; day < m_collection.getDays(); ++day) {
        const int left = kTimeColumnWidth + day * dayWidth();
        painter.setFont(bold);
        painter.setPen(palette.color(QPalette::Text));
        painter.drawText(QRect(left, 0, dayWidth(), kHeaderHeight), Qt::AlignCenter, weekdayName(day));
        painter.setFont(slotFont);
        for (int slot = 0; slot < m_collection.getNumSlots(day); ++slot) {
            const int type = m_collection.getSlotType(day, slot);
            // The inset at the sides leaves a gap between neighbouring days. Top and bottom stay
            // put because they stand for the slot's times.
            const QRect block = slotRect(day, slot).adjusted(2, 0, -2, 0);
            painter.fillRect(block, slotFill(type));
            painter.setPen(QColor(0x75, 0x75, 0x75));
            // drawRect() with a one-pixel pen covers one pixel more than the rectangle's width and
            // height, so the outline is pulled in to stay within the block.
            painter.drawRect(block.adjusted(0, 0, -1, -1));
            painter.setPen(Qt::black);
            painter.drawText(block, Qt::AlignCenter, slotLabel(type));
        }
    }
}

// Runs an edit on the given day, or on each day when all are kept alike: with five equal days the
// targets are 0 to 4, whichever was touched. Returns true if at least one day took the edit, and
// callers then call edited() once. Exceptions other than KTException pass through.
bool TimeCollectionGridEditor::onDays(int day, const std::function<void(int day)>& edit)
{
    const bool everyDay = m_collection.isAllEqual();
    const int first = everyDay ? 0 : day;
    const int last = everyDay ? m_collection.getDays() - 1 : day;
    // One edit of the grid, however many days it changes: the school reacts to it once.
    NotificationHold hold(m_collection);
    bool changed = false;
    for (int target = first; target <= last; ++target) {
        try {
            edit(target);
            // Reached only if the edit did not throw, so a refused day does not count as a change.
            changed = true;
        } catch (const KTException& error) {
            // Refused by the collection (a part under five minutes, a slot that is not there):
            // with every day alike the other days still change, so this one only stays as it was.
            Console::print(QStringLiteral("[TIME] Day %1 left as it was: ").arg(target + 1) + errorText(error));
        }
    }
    return changed;
}

void TimeCollectionGridEditor::edited()
{
    if (m_onEdited)
        m_onEdited();
}

void TimeCollectionGridEditor::setSlotType(int day, int slot, int type)
{
    try {
        // This is called once for the clicked day and does not go through onDays(). After a
        // StateError the method returns without reporting an edit.
        m_collection.setSlotType(day, slot, type);
    } catch (const StateError& error) {
        // A second lunch slot on the day: the choice does not take.
        Console::print(QStringLiteral("[TIME] Slot type left as it was: ") + errorText(error));
        return;
    }
    edited();
}

void TimeCollectionGridEditor::mergeOrSplit(int day, int slot, double fraction)
{
    const int slots = m_collection.getNumSlots(day);
    bool changed = false;
    // The top fifth of a block joins the slot to the one before, the bottom fifth to the one
    // after, and the middle splits it. At the first or last slot there may be no neighbour on that
    // side, and then nothing happens.
    if (fraction < 0.2) {
        if (slot > 0)
            changed = onDays(day, [this, slot](int d) { m_collection.mergeSlots(d, slot - 1, slot); });
    } else if (fraction > 0.8) {
        if (slot < slots - 1)
            changed = onDays(day, [this, slot](int d) { m_collection.mergeSlots(d, slot, slot + 1); });
    } else {
        const int length = m_collection.getInterval(day, slot).getDurationMinutes();
        // Requiring twice the minimum keeps half the length at or above it, even when rounded
        // down: 45 minutes gives 22. The length comes from the clicked day and is used for the
        // other days too, where onDays() handles a refusal.
        if (length >= 2 * TimeCollection::kMinSlotMinutes)
            changed = onDays(day, [this, slot, length](int d) { m_collection.insertSlotDivider(d, slot, length / 2); });
    }
    if (changed)
        edited();
}

void TimeCollectionGridEditor::openSlotTypeMenu(int day, int slot, const QPoint& at)
{
    // An earlier menu may still exist, so it is discarded before the pointer is overwritten.
    if (m_menu)
        m_menu->deleteLater();
    const auto strings = appStrings();
    m_menu = new QMenu(this);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 24px; }"));
    const std::pair<QString, int> items[] = {
        {strings->timeCollectionGridEditorSlotLective(), TimeCollection::kClassSlot},
        {strings->timeCollectionGridEditorSlotLunch(), TimeCollection::kLunchSlot},
        {strings->timeCollectionGridEditorSlotBreak(), TimeCollection::kBreakSlot},
    };
    for (const auto& [label, type] : items) {
        QAction* action = m_menu->addAction(label);
        // popup() returns at once, so the handler runs after this method has ended and must
        // capture its values by copy.
        connect(action, &QAction::triggered, this, [this, day, slot, type] { setSlotType(day, slot, type); });
    }
    // The point is in canvas coordinates, so mapping it through the canvas takes the scroll
    // position into account.
    m_menu->popup(m_canvas->mapToGlobal(at));
}

void TimeCollectionGridEditor::startDrag(int day, int slot, const QPoint& at)
{
    // Keeps the pointer's y and the slot's end as they were at the press. Each move is measured
    // from these, so rounding does not add up over the drag.
    m_drag = Drag{day, slot, at.y(), m_collection.getInterval(day, slot).getEndMinutes()};
    showFeedback(day, slot, at);
}

void TimeCollectionGridEditor::dragTo(const QPoint& at)
{
    const Drag drag = *m_drag;
    // The collection may have lost slots since the press, and reading the interval of a missing
    // one must be avoided.
    if (drag.slot >= m_collection.getNumSlots(drag.day))
        return;
    // The scale is 1.0 because the grid draws one pixel per minute.
    const int newEnd = snappedDividerEnd(drag.rememberedEnd, at.y() - drag.startY, 1.0);
    if (moveDivider(drag.day, drag.slot, newEnd))
        edited();
    showFeedback(drag.day, drag.slot, at);
}

bool TimeCollectionGridEditor::moveDivider(int day, int slot, int newEnd)
{
    const int currentEnd = m_collection.getInterval(day, slot).getEndMinutes();
    // Many pointer moves fall within the same snap step; stopping here keeps them from being
    // reported as edits.
    if (newEnd == currentEnd)
        return false;
    const bool lastSlot = slot == m_collection.getNumSlots(day) - 1;
    const TimeCollectionOwner* owner = m_collection.getSchool();
    const TimeCollection* master = owner ? owner->getMasterTimeCollection() : nullptr;
    // In a collection other than the master, the last slot may not end after the master's
    // afternoon. Such a move is refused, not shortened: with a limit of 1020, a drag to 1025
    // leaves the end where it was.
    if (lastSlot && master && master != &m_collection && newEnd > master->getAfternoonEnd().getDayMinute())
        return false;
    const int change = newEnd - currentEnd;
    if (lastSlot) {
        // The last slot has no following slot to share a divider with, so it is lengthened or
        // shortened instead. The end is read again afterwards to learn whether anything changed.
        m_collection.extendLastSlot(day, change);
        return m_collection.getInterval(day, slot).getEndMinutes() != currentEnd;
    }
    // The difference is passed on, not the new end, so with all days alike each is asked for the
    // same shift: from 600 to 610 is +10.
    return onDays(day, [this, slot, change](int d) { m_collection.moveSlotDivider(d, slot, change); });
}

void TimeCollectionGridEditor::showFeedback(int day, int slot, const QPoint& at)
{
    const KTInterval& interval = m_collection.getInterval(day, slot);
    m_feedback->setText(appStrings()->timeCollectionGridEditorDragFeedback(
        interval.getStart().toString(), interval.getEnd().toString(), interval.getDurationMinutes()));
    // The text changes during the drag, so the label is fitted again before it is moved beside and
    // slightly above the pointer.
    m_feedback->adjustSize();
    m_feedback->move(at + QPoint(20, -25));
    m_feedback->show();
    m_feedback->raise();
}

void TimeCollectionGridEditor::endDrag()
{
    // Clearing the drag makes the canvas go back to hover handling on the next pointer move.
    m_drag.reset();
    m_feedback->hide();
}

}  // namespace kt
