/*
 * Draws the week as a scrollable grid and turns presses, drags and drops on it into calls to the
 * panel. rebuild() measures first and then remakes the header, the ruler and the body, in that
 * order, since each step reads m_metrics and the cells also read the day labels. The body is a
 * stack: background, drop cells, session items. refreshInteraction() is the lighter path, which
 * restyles the existing widgets when a press or drag changes. Cells and items hold session ids and
 * look the session up at each event, so a session that is gone is simply not found.
 */
#include "kt01/ui/fix_sessions/fix_sessions_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTransform>

#include "generated/messages.h"
#include "kt01/objects/combined_wisher.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/sessions/session_overlap.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/weekday_name.h"
#include "kt01/ui/fix_sessions/fix_sessions_band.h"
#include "kt01/ui/fix_sessions/fix_sessions_panel.h"
#include "kt01/ui/panels/panel_style.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/theme/material_icons.h"
#include "kt01/ui/timetable/preferences_box.h"
#include "kt01/ui/timetable/session_boxes.h"
#include "kt01/ui/timetable/session_presentation_manager.h"
#include "kt01/ui/timetable/time_table_grid_painter.h"
#include "kt01/ui/timetable/wisher_time_table.h"

namespace kt {

namespace {

using C = FixSessionsGridConstants;

// Two presses on the same session less than this apart count as a double tap in tapOverlapping().
constexpr int kDoubleTapMs = 400;
constexpr QRgb kRefusedGrey = 0xFF9E9E9E;
constexpr QRgb kPreviewBlue = 0xFF2196F3;

// Besides deciding which boxes can be dragged, the same set of statuses limits the check in
// hasPinnedMultiLectureConflict(); a change here affects both.
bool isPinnedForDrag(SessionStatus status)
{
    return status == SessionStatus::fixed || status == SessionStatus::locked || status == SessionStatus::autolocated;
}

// The glyphs of the grid's controls, by their names in the icon font.
const QString kComfortableIcon = QStringLiteral("view_agenda");
const QString kCompactIcon = QStringLiteral("view_headline");

// Callers round a position computed from the exact value, so errors do not add up: with columns of
// 100.4, day 4 starts at 401.6, drawn at 402, and not at 4 * 100 = 400.
int px(double value)
{
    return static_cast<int>(std::lround(value));
}

// The day names across the top, each cell exactly one column wide.
class DayHeaderRow : public QWidget {
public:
    DayHeaderRow(QStringList labels, double columnWidth)
        : m_labels(std::move(labels))
        , m_columnWidth(columnWidth)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        QFont font = painter.font();
        font.setPixelSize(12);
        painter.setFont(font);
        for (int day = 0; day < m_labels.size(); ++day) {
            const QRectF cell(day * m_columnWidth, 0, m_columnWidth, C::kHeaderHeight);
            painter.setPen(colors.border);
            painter.drawLine(cell.topLeft(), cell.bottomLeft());
            // Half a pixel up keeps the line inside the widget, whose height ends at the cell's
            // bottom.
            painter.drawLine(QPointF(cell.left(), cell.bottom() - 0.5), QPointF(cell.right(), cell.bottom() - 0.5));
            painter.setPen(colors.textPrimary);
            // A narrow column shortens the name rather than letting it run into its neighbours.
            const QString label =
                painter.fontMetrics().elidedText(m_labels[day], Qt::ElideRight, static_cast<int>(m_columnWidth) - 4);
            painter.drawText(cell, Qt::AlignCenter, label);
        }
    }

private:
    QStringList m_labels;
    double m_columnWidth;
};

// The time column beside the body.
class TimeRuler : public QWidget {
public:
    TimeRuler(const TimeCollection& collection, double pixelsPerMinute, double gridStart)
        : m_collection(collection)
        , m_pixelsPerMinute(pixelsPerMinute)
        , m_gridStart(gridStart)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        // The fill keeps the margins plain; the rows start below the top margin.
        painter.fillRect(rect(), colors.surface);
        // After the shift y = 0 means the grid's start, as it does in the body, and the height
        // passed on leaves out both margins. Without this the labels would not stand level with
        // the grid lines.
        painter.translate(0, FixSessionsGrid::kLabelMargin);
        TimeColumnPainter(m_collection, m_pixelsPerMinute, colors.border, colors.textSecondary, m_gridStart,
            FixSessionsGrid::kLabelMargin)
            .paint(painter, QSizeF(width(), height() - 2 * FixSessionsGrid::kLabelMargin));
    }

private:
    // Held by reference, so the ruler must be replaced before the collection is destroyed.
    const TimeCollection& m_collection;
    double m_pixelsPerMinute;
    double m_gridStart;
};

// The body's background: the grid lines, and the wishes of the pressed or dragged session.
class GridBackground : public QWidget {
public:
    GridBackground(FixSessionsPanel& panel, const GridMetrics& metrics)
        : m_panel(panel)
        , m_metrics(metrics)
    {
        // The background takes no part in mouse handling; presses and drops are the business of
        // the cells and items above it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        painter.fillRect(rect(), colors.surface);
        TimeCollection* collection = m_panel.model().timeCollection();
        if (!collection)
            return;
        // The order of painting matters: wishes cover the shading of breaks, and the lines come
        // last so that neither fill hides them.
        paintBreaks(painter, *collection, colors);
        paintWishes(painter, *collection);
        painter.setPen(colors.border);
        for (int day = 0; day <= m_metrics.dayCount; ++day)
            painter.drawLine(QPointF(day * m_metrics.columnWidth, 0), QPointF(day * m_metrics.columnWidth, height()));
        // The horizontal lines follow the slots of day 0 for the whole week, as the rows of drop
        // cells do. A slot ending at 9:00 (540) in a grid starting at 8:00 (480), at 1.5 pixels a
        // minute, gives a line at y = 90.
        for (const KTInterval* slot : collection->getTimeSlotsForDay(0)) {
            const double y = (slot->getEndMinutes() - m_metrics.gridStart) * m_metrics.pixelsPerMinute;
            painter.drawLine(QPointF(0, y), QPointF(width(), y));
        }
    }

private:
    // The cell of the day and slot, at its wall-clock minutes.
    QRectF slotRect(const TimeCollection& collection, int day, int slot) const
    {
        const KTInterval& interval = collection.getInterval(day, slot);
        return QRectF(day * m_metrics.columnWidth,
            (interval.getStartMinutes() - m_metrics.gridStart) * m_metrics.pixelsPerMinute, m_metrics.columnWidth,
            interval.getDurationMinutes() * m_metrics.pixelsPerMinute);
    }

    // Break and lunch slots are shaded, so the user sees where sessions are cut or cannot go.
    void paintBreaks(QPainter& painter, const TimeCollection& collection, const AppColors& colors)
    {
        QColor shade = colors.surfaceMuted;
        // Each day is asked for its own slots, so a break that falls at another time on one day is
        // shaded at that time.
        for (int day = 0; day < collection.getDays(); ++day) {
            for (int slot = 0; slot < collection.getNumSlots(day); ++slot) {
                if (collection.getSlotType(day, slot) == TimeCollection::kClassSlot)
                    continue;
                painter.fillRect(slotRect(collection, day, slot), shade);
            }
        }
    }

    // The wishes of the dragged (else the pressed) session, in the colours of the wish grids.
    void paintWishes(QPainter& painter, TimeCollection& collection)
    {
        FixSessionsModel& model = m_panel.model();
        Session* session = model.draggingSession() ? model.draggingSession() : model.wishSession();
        if (!session)
            return;
        // The wishes are worked out on each paint, so repainting the background is enough to show
        // those of another session; refreshInteraction() relies on this.
        const CombinedWisher wisher(*session, &collection, &model.school());
        const auto values = WisherTimeTable::wishValues(wisher, collection);
        for (std::size_t day = 0; day < values.size(); ++day) {
            for (std::size_t slot = 0; slot < values[day].size(); ++slot) {
                const int value = values[day][slot];
                const QRectF cell = slotRect(collection, static_cast<int>(day), static_cast<int>(slot));
                painter.fillRect(cell, PreferencesBox::colorFor(value));
                if (PreferencesBox::showsCross(value))
                    drawMaterialIcon(
                        painter, cell, session_visuals::kImpossibleCross, PreferencesBox::kCrossSize, Qt::white);
            }
        }
    }

    FixSessionsPanel& m_panel;
    GridMetrics m_metrics;
};

}  // namespace

// ---- Drop cells ----

DropCell::DropCell(FixSessionsPanel& panel, int day, int slot, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_day(day)
    , m_slot(slot)
{
    setAcceptDrops(true);
}

void DropCell::updateLook()
{
    FixSessionsModel& model = m_panel.model();
    // An id of 0 means nothing hovers. If the hovering session is no longer shown, the cell is
    // judged by the session being dragged, if there is one.
    Session* hovering = m_hoveringId ? model.findShownSession(m_hoveringId) : nullptr;
    Session* dragged = hovering ? hovering : model.draggingSession();
    // Refusal is tested first, so it wins over the preview. It also applies to cells the pointer
    // is not over, which is how all refused cells show as soon as a drag begins.
    if (dragged && !model.diverAllows(*dragged, m_day, m_slot))
        m_look = Look::refused;
    else if (hovering)
        m_look = Look::preview;
    else
        m_look = Look::idle;
    // A refused cell lets the pointer through.
    setAttribute(Qt::WA_TransparentForMouseEvents, m_look == Look::refused);
    update();
}

void DropCell::paintEvent(QPaintEvent*)
{
    // An idle cell paints nothing and lets the background's lines and wishes show through.
    if (m_look == Look::idle)
        return;
    QPainter painter(this);
    if (m_look == Look::refused) {
        painter.fillRect(rect(), QColor::fromRgba(kRefusedGrey));
        const QPixmap icon =
            Icons::pixmap(QStringLiteral("block"), 32, AppColors::of(this).danger, devicePixelRatioF());
        // The 32 pixel icon is centred: in a cell of 100 by 60 its corner is at (34, 14).
        painter.drawPixmap(QRectF(width() / 2.0 - 16, height() / 2.0 - 16, 32, 32), icon, icon.rect());
        return;
    }
    QColor blue = QColor::fromRgba(kPreviewBlue);
    blue.setAlphaF(0.2);
    painter.fillRect(rect(), blue);
}

void DropCell::dragEnterEvent(QDragEnterEvent* event)
{
    Session* session = m_panel.sessionFromMime(event->mimeData());
    // The model's drop rule is asked here, separately from the rule behind the refused look; a
    // cell that passes neither the lookup nor this test never becomes the hovered one.
    if (!session || !m_panel.model().canAcceptDrop(*session, m_day, m_slot)) {
        event->ignore();
        return;
    }
    // Set before updateLook(), which reads it to choose between the preview and the idle look.
    m_hoveringId = session->id;
    updateLook();
    event->acceptProposedAction();
}

void DropCell::dragLeaveEvent(QDragLeaveEvent*)
{
    m_hoveringId = 0;
    updateLook();
}

void DropCell::dropEvent(QDropEvent* event)
{
    m_hoveringId = 0;
    // Resolved anew from the drag's data, as the session may be gone since the drag entered the
    // cell.
    Session* session = m_panel.sessionFromMime(event->mimeData());
    if (!session)
        return;
    event->acceptProposedAction();
    m_panel.dropOnCell(session->id, m_day, m_slot);
}

// Session items lie above the cells, so a press that arrives here missed the boxes, and the
// pressed session is let go.
void DropCell::mousePressEvent(QMouseEvent*)
{
    m_panel.releaseSession();
}

// ---- Session items ----

GridSessionItem::GridSessionItem(
    FixSessionsPanel& panel, Session& session, bool conflict, bool overlap, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_sessionId(session.id)
    , m_tilted(conflict)
    , m_overlap(overlap)
    , m_draggable(isPinnedForDrag(session.getStatus()))
{
    describeSessionBox(*this, session);
    // Compared by id, so the item is recognised whichever of the session's segments it draws.
    const bool dragged = panel.model().draggingSession() && panel.model().draggingSession()->id == session.id;
    TimeTableBox* box = panel.createSessionBox(session, dragged, conflict, false);
    box->setParent(this);
    box->build();
    m_box = box;
    if (m_tilted)
        m_box->hide();  // painted rotated instead
    // The text is fixed when the item is made, from the sessions placed at that moment, so a
    // change of placement needs a rebuild to be seen in it. It stays empty when the model has
    // nothing to report, and then no tip appears.
    if (conflict || overlap) {
        FixSessionsModel& model = panel.model();
        std::vector<Session*> drawn = model.placedSessions();
        if (const auto tooltip = model.getCollisionTooltip(session, drawn, conflict))
            m_collisionText = *tooltip;
    }
}

void GridSessionItem::enterEvent(QEnterEvent*)
{
    if (!m_collisionText.isEmpty())
        m_panel.grid()->collisionTip()->showLater(m_collisionText, this);
}

void GridSessionItem::leaveEvent(QEvent*)
{
    // Passing itself lets the tip ignore this call if another item has claimed it in the meantime.
    m_panel.grid()->collisionTip()->dismiss(this);
}

// Has to be called once the item is made, as the constructor gives neither the item nor its box a
// geometry. paintEvent() needs the stored slot rectangle as well.
void GridSessionItem::setSlotRect(const QRect& slotRect)
{
    m_slotRect = slotRect;
    QMargins room;
    if (m_tilted) {
        // The turned box reaches beyond its slot; the item grows to hold all of it.
        QTransform turn;
        turn.rotateRadians(kTiltRadians);
        const QRectF turned = turn.mapRect(QRectF(QPointF(), QSizeF(slotRect.size())));
        // Half of the extra width goes to each side, rounded up, with one pixel to spare. If a box
        // 100 wide is 104.6 wide when turned, that is ceil(2.3) + 1 = 4 pixels on the left and on
        // the right.
        const int across = static_cast<int>(std::ceil((turned.width() - slotRect.width()) / 2)) + 1;
        const int down = static_cast<int>(std::ceil((turned.height() - slotRect.height()) / 2)) + 1;
        room = QMargins(across, down, across, down);
    }
    // The margins are equal on opposite sides, so the item's centre stays the slot's centre;
    // paintEvent() turns the picture around that point.
    setGeometry(slotRect.marginsAdded(room));
    // The box gets the plain slot size even while hidden, because the picture grabbed from it
    // takes that size.
    m_box->setGeometry(QRect(QPoint(room.left(), room.top()), slotRect.size()));
}

void GridSessionItem::paintEvent(QPaintEvent*)
{
    if (!m_tilted)
        return;
    // grab() renders the box although it is hidden, so the turned picture shows the same content
    // as an upright box.
    const QPixmap picture = m_box->grab();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // With the origin at the item's centre, drawing from minus half the slot size makes the box
    // turn about its own middle.
    painter.translate(width() / 2.0, height() / 2.0);
    // QPainter::rotate() takes degrees, while setSlotRect() used radians; both must describe the
    // same angle or the corners would be cut off.
    painter.rotate(kTiltRadians * 180.0 / M_PI);
    painter.drawPixmap(QPointF(-m_slotRect.width() / 2.0, -m_slotRect.height() / 2.0), picture);
}

void GridSessionItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressPosition = event->pos();
    // Only an item that overlaps another counts taps. This comes before the press is reported, and
    // a rebuild it asks for is put off, so the item still exists for the call below.
    if (m_overlap) {
        if (Session* session = m_panel.model().findShownSession(m_sessionId))
            m_panel.grid()->tapOverlapping(*session);
    }
    m_panel.pressSession(m_sessionId);
}

void GridSessionItem::mouseMoveEvent(QMouseEvent* event)
{
    // m_pressed ties the move to a left press on this item, and a session whose status does not
    // permit dragging stops here, although it can still be pressed.
    if (!m_pressed || !m_draggable
        || (event->pos() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // The press ends here because the button's release belongs to the drag and does not reach this
    // item.
    m_pressed = false;
    m_panel.releaseSession();
    // Taken from the box and not from the item, so a tilted session is carried upright. The aspect
    // ratio is kept: a box of 300 by 60 becomes 150 by 30.
    QPixmap image = m_box->grab().scaled(150, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The grip point is limited to the 150 by 60 the image may fill; a press at (200, 20) becomes
    // (149, 20).
    m_panel.startDrag(
        m_sessionId, this, image, QPoint(std::min(m_pressPosition.x(), 149), std::min(m_pressPosition.y(), 59)));
}

void GridSessionItem::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
    m_panel.releaseSession();
}

void GridSessionItem::contextMenuEvent(QContextMenuEvent* event)
{
    if (Session* session = m_panel.model().findShownSession(m_sessionId))
        m_panel.showContextMenu(*session, event->globalPos());
}

// ---- The collision tooltip ----

CollisionTip::CollisionTip(QWidget* owner)
    : QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    // Leaves the corners outside the rounded background see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // The tip is a window of its own and must not take the focus from the one being worked in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Session texts are shown as written, even if they contain something that looks like markup.
    setTextFormat(Qt::PlainText);
    setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    m_delay.setSingleShot(true);
    m_delay.setInterval(kDelayMs);
    connect(&m_delay, &QTimer::timeout, this, [this] {
        // The item may have been hidden, for example by a rebuild, while the delay was running;
        // then the tip stays away.
        if (!m_anchor || !m_anchor->isVisible())
            return;
        // The text may have changed since the last showing, so the size is brought up to date
        // before the tip is placed.
        adjustSize();
        QPoint at = QCursor::pos() + QPoint(0, 20);
        // The tip normally stands 20 pixels below the pointer. If the pointer is no longer over
        // the item, it is put 4 pixels under the item's lower left corner.
        if (!m_anchor->rect().contains(m_anchor->mapFromGlobal(QCursor::pos())))
            at = m_anchor->mapToGlobal(QPoint(0, m_anchor->height() + 4));
        move(at);
        show();
    });
}

void CollisionTip::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, kBackgroundAlpha));
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // Ended by hand because the label paints the same widget next, and two painters may not be
    // active on it at once.
    painter.end();
    QLabel::paintEvent(event);
}

void CollisionTip::showLater(const QString& text, QWidget* anchor)
{
    // A tip still showing for another item goes away at once, and starting the timer again
    // restarts the full delay for the new one.
    hide();
    setText(text);
    m_anchor = anchor;
    m_delay.start();
}

void CollisionTip::dismiss(QWidget* anchor)
{
    // A call for an item that does not own the tip is ignored, so a late leave of one box cannot
    // remove the tip of its neighbour. A null anchor dismisses it whoever owns it.
    if (anchor && m_anchor != anchor)
        return;
    m_delay.stop();
    m_anchor = nullptr;
    hide();
}

// ---- The grid ----

FixSessionsGrid::FixSessionsGrid(FixSessionsPanel& panel, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
{
    // The corner must exist before buildControls(), which makes the buttons as its children.
    m_corner = new QWidget(this);
    m_tip = new CollisionTip(this);
    buildControls();
    const auto scroller = [this](Qt::ScrollBarPolicy policy) {
        auto* area = new QScrollArea(this);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(policy);
        area->setVerticalScrollBarPolicy(policy);
        // The contents keep the fixed sizes computed from the metrics and are not stretched to the
        // view.
        area->setWidgetResizable(false);
        return area;
    };
    m_headerScroll = scroller(Qt::ScrollBarAlwaysOff);
    m_rulerScroll = scroller(Qt::ScrollBarAlwaysOff);
    m_bodyScroll = scroller(Qt::ScrollBarAsNeeded);
    // The header and the ruler follow the body; the user cannot scroll them.
    m_headerScroll->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_rulerScroll->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The link runs one way, from the body to the header and ruler. It also carries offsets set by
    // code, which is how a new header and ruler catch up after buildBody() restores the scroll
    // position.
    connect(m_bodyScroll->horizontalScrollBar(), &QScrollBar::valueChanged, this,
        [this](int value) { m_headerScroll->horizontalScrollBar()->setValue(value); });
    connect(m_bodyScroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
        [this](int value) { m_rulerScroll->verticalScrollBar()->setValue(value); });
}

void FixSessionsGrid::buildControls()
{
    const AppColors colors = AppColors::of(this);
    const auto strings = appStrings();
    const auto button = [this](const QString& icon, const QString& tip, const QColor& color) {
        auto* made = new QToolButton(m_corner);
        made->setIcon(Icons::icon(icon, 16, color));
        made->setIconSize(QSize(16, 16));
        made->setToolTip(tip);
        made->setAutoRaise(true);
        made->setFixedSize(22, 22);
        return made;
    };
    m_comfortable = button(kComfortableIcon, strings->fixSessionsPanelDensityComfortable(), colors.accent);
    m_compact = button(kCompactIcon, strings->fixSessionsPanelDensityCompact(), colors.textSecondary);
    m_zoomOut = button(QStringLiteral("zoom_out"), strings->fixSessionsPanelZoomOut(), colors.textSecondary);
    m_zoomIn = button(QStringLiteral("zoom_in"), strings->fixSessionsPanelZoomIn(), colors.textSecondary);
    m_zoomText = new QLabel(m_corner);
    m_zoomText->setFixedWidth(26);
    m_zoomText->setAlignment(Qt::AlignCenter);
    QFont mono(QStringLiteral("monospace"));
    mono.setPixelSize(9);
    mono.setWeight(QFont::Medium);
    m_zoomText->setFont(mono);
    auto* column = new QVBoxLayout(m_corner);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(2);
    auto* densityRow = new QHBoxLayout;
    densityRow->setSpacing(4);
    densityRow->addStretch();
    densityRow->addWidget(m_comfortable);
    densityRow->addWidget(m_compact);
    densityRow->addStretch();
    auto* zoomRow = new QHBoxLayout;
    zoomRow->setSpacing(0);
    zoomRow->addStretch();
    zoomRow->addWidget(m_zoomOut);
    zoomRow->addWidget(m_zoomText);
    zoomRow->addWidget(m_zoomIn);
    zoomRow->addStretch();
    column->addLayout(densityRow);
    column->addLayout(zoomRow);
    // The buttons change the panel's values and nothing here; the grid reads zoom and density back
    // from the panel in rebuild().
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { m_panel.setZoom(steppedZoom(m_panel.zoom(), -1)); });
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { m_panel.setZoom(steppedZoom(m_panel.zoom(), +1)); });
    connect(m_comfortable, &QToolButton::clicked, this, [this] { m_panel.setDensity(GridDensity::comfortable); });
    connect(m_compact, &QToolButton::clicked, this, [this] { m_panel.setDensity(GridDensity::compact); });
}

void FixSessionsGrid::resizeEvent(QResizeEvent*)
{
    // Column widths and the need for scroll bars depend on the size, so a resize takes the full
    // path.
    rebuild();
}

DropCell* FixSessionsGrid::cellAt(int day, int slot) const
{
    for (DropCell* cell : m_cells) {
        if (cell->day() == day && cell->slot() == slot)
            return cell;
    }
    return nullptr;
}

// There may be several items for one session, one for each run of slots it is cut into, and none
// if it is not drawn.
std::vector<GridSessionItem*> FixSessionsGrid::itemsOf(qint64 sessionId) const
{
    std::vector<GridSessionItem*> found;
    for (GridSessionItem* item : m_items) {
        if (item->sessionId() == sessionId)
            found.push_back(item);
    }
    return found;
}

void FixSessionsGrid::rebuild()
{
    const double zoom = m_panel.zoom();
    m_zoomText->setText(zoomText(zoom));
    // The limits lie just inside 0.5 and 4, so a zoom that misses an end by a rounding error still
    // disables its button.
    m_zoomOut->setEnabled(zoom > 0.501);
    m_zoomIn->setEnabled(zoom < 3.999);
    const AppColors colors = AppColors::of(this);
    const bool compact = m_panel.density() == GridDensity::compact;
    m_comfortable->setIcon(Icons::icon(kComfortableIcon, 16, compact ? colors.textSecondary : colors.accent));
    m_compact->setIcon(Icons::icon(kCompactIcon, 16, compact ? colors.accent : colors.textSecondary));
    m_comfortable->setStyleSheet(
        compact ? QString() : QStringLiteral("background: %1; border-radius: 5px;").arg(colors.accentSoft.name()));
    m_compact->setStyleSheet(
        compact ? QStringLiteral("background: %1; border-radius: 5px;").arg(colors.accentSoft.name()) : QString());

    // The tip is tied to an item that is about to be replaced.
    m_tip->dismiss();
    TimeCollection* collection = m_panel.model().getTimeCollection();
    // Emptied before the body is replaced, since the widgets they point to belong to it.
    m_cells.clear();
    m_items.clear();
    // Without a collection the lists stay empty, so cellAt() and itemsOf() find nothing until a
    // later rebuild.
    if (!collection) {
        m_metrics = GridMetrics();
        m_dayLabels.clear();
        layoutScrollers(false, false);
        return;
    }
    // Comes first, as the three builders size their widgets from the metrics. The header must
    // precede the body because the cells take their names from its day labels.
    layoutMetrics(*collection);
    buildHeader(*collection);
    buildRuler(*collection);
    buildBody(*collection);
}

void FixSessionsGrid::layoutMetrics(TimeCollection& collection)
{
    // The model returns the end of the span first and the start second.
    const auto [spanEnd, spanStart] = m_panel.model().gridSpanMinutes(&collection);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_bodyScroll);
    const double bodyWidth = std::max(0, width() - px(C::kRulerWidth));
    const double bodyHeight = std::max(0, height() - px(C::kHeaderHeight));
    // The rows leave room for the time labels centred on the first and last lines.
    const double labelRoom = 2 * kLabelMargin;
    const auto compute = [&](double gridWidth) {
        return GridMetrics::compute(collection.getDays(), gridWidth, height() - labelRoom, spanEnd, spanStart,
            m_panel.zoom(), m_panel.density());
    };
    // A first measure as if no scroll bar were needed; whether the rows then fit decides if it
    // must be repeated for a narrower width.
    m_metrics = compute(width());
    // The scroll bars take room from the body: the columns are fitted to what is left beside a
    // vertical bar, so a week that fits never scrolls sideways.
    bool vertical = px(m_metrics.totalHeight + labelRoom) > bodyHeight;
    if (vertical)
        m_metrics = compute(width() - bar);
    const bool horizontal = px(m_metrics.totalWidth) > bodyWidth - (vertical ? bar : 0);
    // A horizontal bar takes height in turn. Rows that need 590 pixels fit a body of 600, but not
    // the 585 left beside a bar of 15, so a vertical bar is then needed too.
    if (horizontal && !vertical)
        vertical = px(m_metrics.totalHeight + labelRoom) > bodyHeight - bar;
    layoutScrollers(horizontal, vertical);
}

void FixSessionsGrid::layoutScrollers(bool horizontal, bool vertical)
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_bodyScroll);
    const int bodyWidth = std::max(0, width() - px(C::kRulerWidth));
    const int bodyHeight = std::max(0, height() - px(C::kHeaderHeight));
    // The bars are forced on or off and not left to Qt, so that they match the decision the
    // columns were measured for.
    m_bodyScroll->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_bodyScroll->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_corner->setGeometry(0, 0, px(C::kRulerWidth), px(C::kHeaderHeight));
    // The header and the ruler end where the body's view ends, beside its scroll bars, so that
    // following the body's offsets keeps them aligned up to the last column and row.
    m_headerScroll->setGeometry(
        px(C::kRulerWidth), 0, std::max(0, bodyWidth - (vertical ? bar : 0)), px(C::kHeaderHeight));
    m_rulerScroll->setGeometry(
        0, px(C::kHeaderHeight), px(C::kRulerWidth), std::max(0, bodyHeight - (horizontal ? bar : 0)));
    m_bodyScroll->setGeometry(px(C::kRulerWidth), px(C::kHeaderHeight), bodyWidth, bodyHeight);
}

void FixSessionsGrid::buildHeader(TimeCollection& collection)
{
    m_dayLabels.clear();
    for (int day = 0; day < collection.getDays(); ++day)
        m_dayLabels << weekdayName(day);
    auto* row = new DayHeaderRow(m_dayLabels, m_metrics.columnWidth);
    row->setFixedSize(px(m_metrics.totalWidth), px(C::kHeaderHeight));
    // takeWidget() gives up ownership, so the old row is deleted here; the first time it is null
    // and nothing happens. It can go at once because the header handles no mouse events that could
    // have led here.
    delete m_headerScroll->takeWidget();
    m_headerScroll->setWidget(row);
}

void FixSessionsGrid::buildRuler(TimeCollection& collection)
{
    auto* ruler = new TimeRuler(collection, m_metrics.pixelsPerMinute, m_metrics.gridStart);
    // The same height as the body's frame, margins included. With different heights the two scroll
    // ranges would differ and the labels would drift from their lines.
    ruler->setFixedSize(px(C::kRulerWidth), px(m_metrics.totalHeight) + 2 * kLabelMargin);
    delete m_rulerScroll->takeWidget();
    m_rulerScroll->setWidget(ruler);
}

void FixSessionsGrid::buildBody(TimeCollection& collection)
{
    // Read before the content is exchanged, because QScrollArea::setWidget() puts the scroll bars
    // back to 0. They are restored at the end and limited to the new range if the grid has shrunk.
    const int horizontal = m_bodyScroll->horizontalScrollBar()->value();
    const int vertical = m_bodyScroll->verticalScrollBar()->value();
    // The rows stand between two margins, level with the ruler's.
    auto* frame = new QWidget;
    frame->setFixedSize(px(m_metrics.totalWidth), px(m_metrics.totalHeight) + 2 * kLabelMargin);
    auto* body = new QWidget(frame);
    body->setGeometry(0, kLabelMargin, px(m_metrics.totalWidth), px(m_metrics.totalHeight));
    // The background must be the body's first child: that puts it under everything else, and
    // refreshInteraction() finds it by that position.
    auto* background = new GridBackground(m_panel, m_metrics);
    background->setParent(body);
    background->setGeometry(body->rect());
    // Later siblings lie above earlier ones, so the cells are made first and the session items
    // cover them.
    placeCells(collection, body);
    placeSessions(body);
    // Deleted later: this may run inside an event of a widget of the old body.
    if (QWidget* old = m_bodyScroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_bodyScroll->setWidget(frame);
    m_bodyContent = body;
    m_bodyScroll->horizontalScrollBar()->setValue(horizontal);
    m_bodyScroll->verticalScrollBar()->setValue(vertical);
}

void FixSessionsGrid::placeCells(TimeCollection& collection, QWidget* body)
{
    // The rows are stacked downwards from the lead-in before the first slot, each as high as its
    // slot lasts: 45 minutes at 2 pixels a minute add 90. Day 0 sets the rows for all days.
    double top = m_panel.model().leadInMinutes(&collection, m_metrics.gridStart) * m_metrics.pixelsPerMinute;
    const auto slots = collection.getTimeSlotsForDay(0);
    for (int slot = 0; slot < static_cast<int>(slots.size()); ++slot) {
        const double rowHeight =
            slots[static_cast<std::size_t>(slot)]->getDurationMinutes() * m_metrics.pixelsPerMinute;
        for (int day = 0; day < m_metrics.dayCount; ++day) {
            auto* cell = new DropCell(m_panel, day, slot, body);
            // "Friday 8:00": the day's column heading and the time on the ruler.
            cell->setAccessibleName(m_dayLabels.value(day) + QLatin1Char(' ')
                + QTime(0, 0)
                      .addSecs(slots[static_cast<std::size_t>(slot)]->getStartMinutes() * 60)
                      .toString(QStringLiteral("H:mm")));
            cell->setGeometry(px(day * m_metrics.columnWidth), px(top), px(m_metrics.columnWidth), px(rowHeight));
            // A rebuild during a drag thus shows the refused cells at once, without waiting for
            // refreshInteraction().
            cell->updateLook();
            m_cells.push_back(cell);
        }
        top += rowHeight;
    }
}

namespace {

// A pinned session shares a slot with a session of a lecture it is synchronised with.
bool hasPinnedMultiLectureConflict(FixSessionsModel& model, Session& session, const TimeCollection* collection)
{
    if (!isPinnedForDrag(session.getStatus()))
        return false;
    int counted = 0;
    // Break slots are stepped over without being counted. A session at slot 2 of length 2 with a
    // break at slot 3 is checked at slots 2 and 4. The upper limit ends the walk if the length is
    // never reached.
    for (int slot = session.hour; slot < C::kMaxSlotWalk && counted < session.getLength(); ++slot) {
        if (collection && collection->isBreakSlotAt(session.day, slot))
            continue;
        ++counted;
        if (model.hasMultiLectureConflict(session, session.day, slot))
            return true;
    }
    return false;
}

// Another placed session, neither a break nor the one being dragged, overlaps it in time.
bool overlapsAnotherPlaced(FixSessionsModel& model, const Session& session)
{
    const auto placed = model.placedSessions();
    return std::any_of(placed.begin(), placed.end(), [&](const Session* other) {
        return other->id != session.id && other != model.draggingSession() && other->isScheduled()
            && !FixSessionsModel::isBreakSession(*other) && sessionsOverlapInTime(session, *other);
    });
}

// The top and height in pixels of a run of slots in the session's own collection; a height of 0
// where the collection does not reach the run.
std::pair<double, double> runExtent(
    const Session& session, const SlotRun& run, const TimeCollection* own, const GridMetrics& metrics)
{
    // Covers a session without a collection and a run that begins after the day's last slot; the
    // caller draws nothing for a height of 0.
    if (!own || run.firstSlot >= own->getNumSlots(session.day))
        return {0, 0};
    const double top =
        (own->getInterval(session.day, run.firstSlot).getStartMinutes() - metrics.gridStart) * metrics.pixelsPerMinute;
    double height = 0;
    // The sum stops at the end of the day: a run of three slots from slot 6, in a day of eight,
    // adds up slots 6 and 7.
    for (int slot = run.firstSlot; slot < run.firstSlot + run.slotCount && slot < own->getNumSlots(session.day); ++slot)
        height += own->getInterval(session.day, slot).getDurationMinutes() * metrics.pixelsPerMinute;
    return {top, height};
}

}  // namespace

// One drawn box and the slots it covers, kept while placeSessions() works out the stacking. The
// item itself belongs to the body; end is the slot after the last one covered.
struct FixSessionsGrid::PlacedSegment {
    GridSessionItem* item;
    int day;
    int first;
    int end;
    bool flagged;

    // Because end is exclusive, boxes that merely touch do not overlap: slots 2 to 3 (first 2, end
    // 4) and a box with first 4 are apart. A segment with at least one slot overlaps itself, which
    // placeSessions() uses.
    bool overlaps(const PlacedSegment& other) const
    {
        return day == other.day && first < other.end && other.first < end;
    }
};

std::vector<Session*> FixSessionsGrid::_sessionsToDraw() const
{
    FixSessionsModel& model = m_panel.model();
    // The selected session is added even when it is not among the placed ones, provided it has a
    // time; the search prevents it from being drawn twice. The order returned by the stacking is
    // the drawing order, later ones on top.
    std::vector<Session*> drawn = model.placedSessions();
    if (Session* last = model.selectedSession();
        last && last->isScheduled() && std::find(drawn.begin(), drawn.end(), last) == drawn.end())
        drawn.push_back(last);
    return m_panel.stacking().sorted(drawn);
}

void FixSessionsGrid::_placeSessionSegments(Session& session, QWidget* body, std::vector<PlacedSegment>& segments)
{
    FixSessionsModel& model = m_panel.model();
    TimeCollection* panelCollection = model.getTimeCollection();
    // Kept apart from the wider conflict, because an overlap alone makes the item respond to
    // double taps.
    const bool overlapFound = overlapsAnotherPlaced(model, session);
    const bool conflict = overlapFound || hasPinnedMultiLectureConflict(model, session, panelCollection)
        || model.hasGlobalResourceConflict(session);
    const bool isDragged = model.draggingSession() && model.draggingSession()->id == session.id;
    // Fixed and locked sessions are not tilted even when they conflict, nor is the one being
    // dragged. They still get the overlap value, and with it the tooltip and the double tap.
    const bool flag = conflict && session.getStatus() != SessionStatus::fixed
        && session.getStatus() != SessionStatus::locked && !isDragged;
    // Times come from the session's own collection, which may differ from the panel's; the panel's
    // stands in when the session has none.
    TimeCollection* own = model.timeCollectionOf(session) ? model.timeCollectionOf(session) : panelCollection;
    // One session can yield several items, each with its own place and entry in the stacking.
    for (const SlotRun& run : sessionSegments(session, panelCollection, FixSessionsModel::isBreakOrLunch(session))) {
        const auto [top, height] = runExtent(session, run, own, m_metrics);
        if (height <= 0)
            continue;
        auto* item = new GridSessionItem(m_panel, session, flag, overlapFound, body);
        item->setSlotRect(
            QRect(px(session.day * m_metrics.columnWidth), px(top), px(m_metrics.columnWidth), px(height)));
        // While a session is dragged the boxes must let the pointer through to the cells below, or
        // an occupied slot could not take a drop. refreshInteraction() switches the same attribute
        // on existing items.
        if (model.draggingSession())
            item->setAttribute(Qt::WA_TransparentForMouseEvents);
        segments.push_back({item, session.day, run.firstSlot, run.firstSlot + run.slotCount, flag});
    }
}

void FixSessionsGrid::placeSessions(QWidget* body)
{
    // Filled completely before pointers to its elements are taken below; adding a segment
    // afterwards could move them and leave the pointers dangling.
    std::vector<PlacedSegment> segments;
    for (Session* session : _sessionsToDraw()) {
        if (session->isScheduled())
            _placeSessionSegments(*session, body, segments);
    }
    // Boxes in conflict, and those they overlap, are drawn last, on top.
    std::vector<PlacedSegment*> below;
    std::vector<PlacedSegment*> onTop;
    for (PlacedSegment& segment : segments) {
        // A flagged segment overlaps itself, so it lands on top along with those it touches.
        const bool touchesFlagged = std::any_of(segments.begin(), segments.end(),
            [&](const PlacedSegment& flagged) { return flagged.flagged && flagged.overlaps(segment); });
        (touchesFlagged ? onTop : below).push_back(&segment);
    }
    // The order within each group is kept. For A, B, C and D, with B flagged and overlapping A,
    // the result is C, D, A, B.
    below.insert(below.end(), onTop.begin(), onTop.end());
    for (PlacedSegment* segment : below) {
        // Raising them one after another makes the last the topmost, and m_items ends up in the
        // same order, from bottom to top.
        segment->item->raise();
        segment->item->show();
        m_items.push_back(segment->item);
    }
}

void FixSessionsGrid::refreshInteraction()
{
    for (DropCell* cell : m_cells)
        cell->updateLook();
    const bool dragging = m_panel.model().draggingSession() != nullptr;
    for (GridSessionItem* item : m_items) {
        item->setAttribute(Qt::WA_TransparentForMouseEvents, dragging);
        const bool isDragged = dragging && m_panel.model().draggingSession()->id == item->sessionId();
        // All segments of the dragged session fade, as they share its id. The item owns its
        // effect; setting another one or null deletes the old.
        if (isDragged) {
            auto* effect = new QGraphicsOpacityEffect(item);
            effect->setOpacity(0.5);
            item->setGraphicsEffect(effect);
        } else {
            item->setGraphicsEffect(nullptr);
        }
    }
    if (m_bodyContent)
        m_bodyContent->update();
    // The first child is the background from buildBody(). It stays first because raise() moves the
    // items to the end of the list of children. Its repaint shows or removes the wishes.
    if (m_bodyContent && !m_bodyContent->children().isEmpty())
        static_cast<QWidget*>(m_bodyContent->children().front())->update();
}

void FixSessionsGrid::tapOverlapping(Session& session)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastTapTime < kDoubleTapMs && m_lastTappedSessionId == session.id) {
        std::vector<Session*> drawn = m_panel.model().placedSessions();
        // The group is worked out from the sessions placed now; a session that is alone in it has
        // nothing to change places with.
        const std::vector<Session*> group = GridStacking::overlapGroup(session, drawn);
        if (group.size() > 1) {
            m_panel.stacking().cycle(session, group);
            // Put off until control returns to the event loop, because this runs inside the mouse
            // press of an item that the rebuild would replace.
            QTimer::singleShot(0, this, [this] { rebuild(); });
        }
        // Forgetting the pair makes a third quick press start a new one: with presses at 0, 200
        // and 350 ms the second cycles the boxes, and the third is only remembered as a first tap.
        m_lastTappedSessionId = -1;
        m_lastTapTime = 0;
        return;
    }
    m_lastTappedSessionId = session.id;
    m_lastTapTime = now;
}

}  // namespace kt
