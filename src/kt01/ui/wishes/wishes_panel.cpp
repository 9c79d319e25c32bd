/*
 * Edits the wishes of one object on a week grid: it finds the object's wisher and time collection,
 * shows them as an editor or an explanatory message, and turns taps and drags into a selection. A
 * value picked from the menu is written to every selected cell, recorded for undo, told to the
 * object's listeners and broadcast as a document change. The selection, the undo and redo stacks
 * and the drag anchor live in the panel, so they survive a rebuild of its widgets. Loading must
 * come before building, because the body is chosen by what loading found.
 */
#include "kt01/ui/wishes/wishes_panel.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/interfaces/wishable.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/copy/copy_wishes_service.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/panels/panel_style.h"
#include "kt01/ui/pickers/choice_dialogs.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/material_icons.h"
#include "kt01/ui/wishes/profile_selection_row.h"
#include "kt01/ui/wishes/timetable_grid_widget.h"
#include "kt01/utils/logging_system.h"

namespace kt {

namespace {

const QString kSelectedCells = QStringLiteral("selectedCells");

// How many slots each day of the week has: what a cell's (day, slot) is counted against.
std::vector<int> slotsPerDay(const TimeCollection& collection)
{
    // Compares by count only: five days of six slots give {6, 6, 6, 6, 6}, and inserting one on
    // Tuesday gives {6, 7, 6, 6, 6}. A slot that merely changes its times leaves the vector equal,
    // so selection and undo history are kept.
    std::vector<int> counts;
    for (int day = 0; day < collection.getDays(); ++day)
        counts.push_back(collection.getNumSlots(day));
    return counts;
}

// Hands the panel's view state to the tabbed container.
class WishesPanelState : public BasePanelState {
public:
    explicit WishesPanelState(WishesPanel& panel)
        : BasePanelState(panel)
        , m_panel(panel)
    {
    }
    PanelState captureState() override { return m_panel.captureState(); }
    void restoreState(const PanelState& state) override { m_panel.restoreState(state); }

private:
    // The panel creates this object with a reference to itself, so it must not be used after the
    // panel is gone.
    WishesPanel& m_panel;
};

// The kind of object a change record names for the object whose wishes are edited.
QString changeEntityOf(const KTObject& object)
{
    // The first cast that matches decides; a kind not listed here is reported under its class
    // name.
    if (dynamic_cast<const Professor*>(&object))
        return change_entity::professor;
    if (dynamic_cast<const Room*>(&object))
        return change_entity::room;
    if (dynamic_cast<const CourseLecture*>(&object))
        return change_entity::courseLecture;
    if (dynamic_cast<const GroupLecture*>(&object))
        return change_entity::groupLecture;
    if (dynamic_cast<const StudentGroup*>(&object))
        return change_entity::group;
    if (dynamic_cast<const Meeting*>(&object))
        return change_entity::meeting;
    return object.className();
}

// Counts the cells whose value is not 0, over rows of any length. A grid without rows gives 0. The
// result only goes into the log.
int nonDefaultWishes(const Wisher& wisher)
{
    int count = 0;
    for (const auto& row : wisher.getWishes())
        count += static_cast<int>(std::count_if(row.begin(), row.end(), [](int value) { return value != 0; }));
    return count;
}

// A square of the value's colour with its symbol, as the legend and the menu show it.
QPixmap swatch(int value, int size, int radius, int symbolPixels, const QColor& border)
{
    const WishStyle style = WishStyle::of(value);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // An invalid colour means no outline: the menu passes QColor() for this, while the legend
    // passes the theme's border.
    painter.setPen(border.isValid() ? QPen(border, 1) : Qt::NoPen);
    painter.setBrush(style.cell);
    // The half-pixel inset centres the one-pixel pen on the pixel grid: at size 24 the rectangle
    // runs from 0.5 to 23.5, so the outline covers 0 to 24 and is not cut off.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), radius, radius);
    QFont font = painter.font();
    font.setPixelSize(symbolPixels);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(style.symbolColor);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, style.symbol);
    return pixmap;
}

// Values other than good and possible read as impossible, in step with how WishStyle draws them.
QString valueLabel(int value)
{
    const auto strings = appStrings();
    switch (value) {
    case WishValue::good:
        return strings->wishesPanelGood();
    case WishValue::possible:
        return strings->wishesPanelPossible();
    default:
        return strings->wishesPanelImpossible();
    }
}

// Makes the strip behind the legend and the toolbar, with a border on the side that faces the
// grid. The #band selector keeps that border off the labels and buttons placed inside.
QWidget* band(QWidget* parent, bool topBorder)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("band"));
    const AppColors colors = AppColors::of(parent);
    widget->setStyleSheet(QStringLiteral("#band { background: %1; border-%2: 1px solid %3; }")
                              .arg(colors.surfaceMuted.name(),
                                  topBorder ? QStringLiteral("top") : QStringLiteral("bottom"), colors.border.name()));
    // A plain QWidget needs this attribute to paint the background and border of its style sheet.
    widget->setAttribute(Qt::WA_StyledBackground);
    return widget;
}

}  // namespace

// The layout has to exist before rebuild() adds a body to it, and _initializeWisher() has to run
// first because rebuild() picks the body by the wisher and the collection.
WishesPanel::WishesPanel(DataEnvironment& dataEnvironment, KTObject& object, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_object(&object)
{
    setPanelState(std::make_unique<WishesPanelState>(*this));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    _initializeWisher();
    rebuild();
}

// The collection's callback holds this panel, so the subscriptions end before the rest of the
// panel is torn down.
WishesPanel::~WishesPanel()
{
    m_wisherSubscription.reset();
    m_collectionSubscription.reset();
}

// The builder returns null when the context carries no object, since the panel cannot exist
// without one. The new panel has no parent yet, so the caller has to take it over.
void WishesPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("WishesPanel"), [](const PanelBuildContext& context) -> BasePanel* {
        if (!context.object)
            return nullptr;
        return new WishesPanel(context.dataEnvironment, *context.object);
    });
}

bool WishesPanel::_supportsProfiles() const
{
    return dynamic_cast<const Professor*>(m_object) != nullptr;
}

// Must stay in step with copyCandidates(), which knows a list of sources for just these two kinds.
bool WishesPanel::_canCopyWishes() const
{
    return _supportsProfiles() || dynamic_cast<const CourseLecture*>(m_object) != nullptr;
}

QString WishesPanel::objectName_() const
{
    return m_object->name();
}

// ---- Loading ----

void WishesPanel::_initializeWisher()
{
    const QString name = objectName_();
    LoggingSystem::guarded(QStringLiteral("WishesPanel: Error initializing wisher for %1: ").arg(name), [&] {
        // Wishable is a separate interface, so the object is cross-cast to it; an object that
        // lacks it ends the loading here, before anything is subscribed.
        auto* wishable = dynamic_cast<Wishable*>(m_object);
        if (!wishable)
            throw StateError(QStringLiteral("the object carries no wishes"));
        m_wisher = wishable->getWisher();
        if (!m_wisher) {
            LoggingSystem::logInfo(
                QStringLiteral("WishesPanel: Creating new wisher for %1 (ID: %2)").arg(name).arg(m_object->id));
            // The object takes ownership of the new wisher, so the panel asks for it back and
            // keeps only a plain pointer.
            wishable->setWisher(std::make_unique<Wisher>());
            m_wisher = wishable->getWisher();
        } else {
            LoggingSystem::logInfo(QStringLiteral("WishesPanel: Loaded existing wisher for %1 (ID: %2) with %3 "
                                                  "non-default wishes")
                                       .arg(name)
                                       .arg(m_object->id)
                                       .arg(nonDefaultWishes(*m_wisher)));
        }
        // The object's own collection wins over the school's, which is only the fallback. With
        // neither, loading stops before binding and listening, and rebuild() shows the message
        // about the missing collection.
        m_timeCollection = m_object->getTimeCollection();
        if (!m_timeCollection)
            m_timeCollection = dataEnvironment().school().getTimeCollection();
        if (!m_timeCollection) {
            LoggingSystem::logWarning(QStringLiteral("WishesPanel: No TimeCollection available for ") + name);
            return;
        }
        // Binding comes before listening, so this panel's own subscription does not yet exist
        // while the wisher is given its collection.
        bindTimeCollection();
        listen();
    });
}

// Gives the wisher the collection only when it has to. A wisher that already holds rows for this
// collection is left alone, so opening the panel does not disturb wishes entered earlier. Needs a
// collection to be set.
void WishesPanel::bindTimeCollection()
{
    const QString name = objectName_();
    const TimeCollection* bound = m_wisher ? m_wisher->getTimeCollection() : nullptr;
    // An equal id counts as the same collection even when the pointers differ.
    const bool sameCollection = bound && (bound == m_timeCollection || bound->id == m_timeCollection->id);
    const bool empty = m_wisher->getWishes().empty();
    if (sameCollection && !empty) {
        LoggingSystem::logInfo(
            QStringLiteral("WishesPanel: Preserving existing wishes for %1 - skipping setTimeCollection").arg(name));
        return;
    }
    // Tested in this order: nothing bound gives "no TC", another id gives "wrong TC", and the
    // right collection without any rows gives "empty wishes".
    const QString reason = !bound ? QStringLiteral("no TC")
                                  : (!sameCollection ? QStringLiteral("wrong TC") : QStringLiteral("empty wishes"));
    LoggingSystem::logInfo(
        QStringLiteral("WishesPanel: Initializing time collection for %1 (reason: %2)").arg(name, reason));
    m_wisher->setTimeCollection(m_timeCollection);
}

// Needs both the wisher and the collection. The slot counts are stored before subscribing, so the
// first callback already has a baseline to compare with.
void WishesPanel::listen()
{
    // The object's listeners hear of every edit of its wishes; a failing listener is reported by
    // the notifier and does not stop the edit.
    m_wisherSubscription = m_wisher->subscribe([object = m_object] { object->notifyListeners(); });
    m_slotsPerDay = slotsPerDay(*m_timeCollection);
    m_collectionSubscription = m_timeCollection->subscribe([this] {
        // The selection and the undo and redo stacks name cells by (day, slot). Once a slot or a
        // day is inserted or removed, those positions hold other times (the wishes themselves
        // moved with their times): an undo would write at the wrong time, so they end here.
        if (std::vector<int> now = slotsPerDay(*m_timeCollection); now != m_slotsPerDay) {
            m_slotsPerDay = std::move(now);
            resetState();
            refresh();
        }
        // Any change of the collection, also one that keeps the slot counts, needs a newly built
        // grid to be laid out again. A hidden panel skips that work.
        if (isVisible())
            rebuild();
    });
}

// Also drops the drag anchor, so a drag in progress is ignored by _onDragUpdate() until a new one
// starts. Callers refresh or rebuild afterwards, as this draws nothing.
void WishesPanel::resetState()
{
    m_selection.clear();
    m_undoStack.clear();
    m_redoStack.clear();
    m_dragStart.reset();
}

void WishesPanel::setObject(KTObject& object)
{
    // The same id means the same thing is being edited, so only the pointer is renewed; selection,
    // undo history and widgets stay.
    if (object.id == m_object->id) {
        m_object = &object;
        return;
    }
    // The old subscriptions go before the pointers they belong to are replaced. The pointers are
    // then cleared, so that a failed loading cannot leave the previous object's wisher on show.
    m_wisherSubscription.reset();
    m_collectionSubscription.reset();
    m_object = &object;
    m_wisher = nullptr;
    m_timeCollection = nullptr;
    resetState();
    _initializeWisher();
    rebuild();
}

// ---- Building ----

QMenu* WishesPanel::valueMenu() const
{
    return m_valueMenu;
}

// Empty while the editor is shown, because only buildMessage() creates the title.
QString WishesPanel::messageTitle() const
{
    return m_messageTitle ? m_messageTitle->text() : QString();
}

// Replaces the whole body and keeps the panel's state. It may be called from a handler of a widget
// inside the old body, as _onProfileChanged() does, which is why the old body is deleted later and
// not at once.
void WishesPanel::rebuild()
{
    if (m_body) {
        // A gesture of the old grid may still be on the stack.
        m_body->hide();
        m_body->deleteLater();
    }
    // These point into the old body and would dangle once it is deleted. The builders set again
    // only those the new body has, and the other methods test for null.
    m_grid = nullptr;
    m_profileRow = nullptr;
    m_messageTitle = nullptr;
    m_undoButton = m_redoButton = m_copyButton = nullptr;
    const auto strings = appStrings();
    // The collection is tested first, so its message is the one shown when both are missing.
    if (!m_timeCollection)
        m_body = buildMessage(
            strings->wishesPanelNoTimeCollectionAvailable(), strings->wishesPanelConfigureTimeCollectionFirst());
    else if (!m_wisher)
        m_body = buildMessage(
            strings->wishesPanelUnableToInitialize(), strings->wishesPanelErrorInitializing(objectName_()));
    else
        m_body = buildEditor();
    m_layout->addWidget(m_body);
    // The new grid starts with an empty selection and the new buttons are enabled, so the kept
    // selection and stacks are applied here.
    refresh();
}

QWidget* WishesPanel::buildMessage(const QString& title, const QString& text)
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch(1);
    QLabel* icon = makeIconLabel(icons::errorOutline, 48, AppColors::of(this).warning, body);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    column->addSpacing(16);
    m_messageTitle = new QLabel(title, body);
    QFont titleFont = m_messageTitle->font();
    titleFont.setPixelSize(22);
    m_messageTitle->setFont(titleFont);
    m_messageTitle->setAlignment(Qt::AlignCenter);
    column->addWidget(m_messageTitle);
    column->addSpacing(8);
    auto* message = new QLabel(text, body);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    column->addStretch(1);
    return body;
}

// Called only when both the collection and the wisher exist, as the grid keeps references to them.
// The legend and the toolbar are created as children of the panel, but the layout moves them into
// the body, so they are deleted with it.
QWidget* WishesPanel::buildEditor()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_supportsProfiles()) {
        // Picking a profile ends in rebuild(), which replaces this very row.
        m_profileRow = new ProfileSelectionRow(
            *m_object, dataEnvironment(), [this](ProfessorProfile* profile) { _onProfileChanged(profile); }, body);
        column->addWidget(m_profileRow);
    }
    column->addWidget(buildLegend());
    TimetableGridHandlers handlers;
    handlers.cellTap = [this](int day, int slot, bool shift, std::optional<QPoint> at) {
        _onCellClick(day, slot, shift, at);
    };
    handlers.dragStart = [this](int day, int slot) { _onDragStart(day, slot); };
    handlers.dragUpdate = [this](int day, int slot) { _onDragUpdate(day, slot); };
    handlers.dragEnd = [this] { _onDragEnd(); };
    handlers.timeRowTap = [this](const TimeSlot& row, bool shift) { _onTimeSlotClick(row, shift); };
    handlers.dayHeaderTap = [this](int day, bool shift) { _onDayHeaderClick(day, shift); };
    m_grid = new TimetableGridWidget(*m_timeCollection, *m_wisher, {}, std::move(handlers), body);
    // The stretch of 1 gives the grid all height the other parts leave free.
    column->addWidget(m_grid, 1);
    column->addWidget(buildToolbar());
    return body;
}

QWidget* WishesPanel::buildLegend()
{
    QWidget* legend = band(this, false);
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(16);
    row->addStretch(1);
    const QColor border = AppColors::of(this).border;
    for (int value : {WishValue::good, WishValue::possible, WishValue::impossible}) {
        auto* item = new QHBoxLayout;
        item->setSpacing(4);
        auto* square = new QLabel(legend);
        square->setPixmap(swatch(value, 24, 4, 13, border));
        auto* label = new QLabel(valueLabel(value), legend);
        QFont font = label->font();
        font.setPixelSize(12);
        label->setFont(font);
        item->addWidget(square);
        item->addWidget(label);
        row->addLayout(item);
    }
    row->addStretch(1);
    return legend;
}

QWidget* WishesPanel::buildToolbar()
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    QWidget* toolbar = band(this, true);
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(8, 8, 8, 8);
    // Connects with the panel as context, so the connection ends with the panel as well as with
    // the button. Returns the button so that the callers below can add a shortcut and keep the
    // pointer.
    auto button = [&](char16_t icon, const QString& tip, auto action) {
        auto* b = new QToolButton(toolbar);
        b->setIcon(makeIcon(icon, 20, colors.textPrimary));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, action);
        row->addWidget(b);
        return b;
    };
    // Ctrl+Z and Ctrl+Y act on this panel's own edits: the document's history does not hold them.
    m_undoButton = button(icons::undo, strings->wishesPanelUndo(), [this] { _undo(); });
    m_undoButton->setShortcut(QKeySequence::Undo);
    m_redoButton = button(icons::redo, strings->wishesPanelRedo(), [this] { _redo(); });
    m_redoButton->setShortcut(QKeySequence::Redo);
    // Replaces the tip set by the helper with one that has a second line about the scope of undo.
    // The accessible name stays the short one.
    m_undoButton->setToolTip(strings->wishesPanelUndo() + QLatin1Char('\n') + strings->wishesPanelUndoScopeHint());
    m_redoButton->setToolTip(strings->wishesPanelRedo() + QLatin1Char('\n') + strings->wishesPanelUndoScopeHint());
    if (_canCopyWishes()) {
        m_copyButton = new QToolButton(toolbar);
        m_copyButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_copyButton->setIcon(makeIcon(icons::copyFrom, 16, colors.accent));
        m_copyButton->setText(strings->copyFromButton());
        m_copyButton->setAutoRaise(true);
        // The coroutine runs on by itself after its first suspension; the task it returns is not
        // kept.
        connect(m_copyButton, &QToolButton::clicked, this, [this] { _onCopyWishesFrom(); });
        row->addWidget(m_copyButton);
    }
    row->addStretch(1);
    auto* hint = new QLabel(toolbar);
    QFont font = hint->font();
    font.setPixelSize(12);
    hint->setFont(font);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
    // The hint is cut at 420 pixels so that a long translation does not widen the panel; the
    // tooltip holds the full text.
    hint->setText(QFontMetrics(font).elidedText(strings->wishesPanelInfoText(), Qt::ElideRight, 420));
    hint->setToolTip(strings->wishesPanelInfoText());
    row->addWidget(hint);
    return toolbar;
}

// Brings the widgets in line with the selection and the stacks, and has to follow each change of
// them. Passing the selection also makes the grid draw the wish values again. While a message is
// shown, the pointers are null and nothing happens.
void WishesPanel::refresh()
{
    if (m_grid)
        m_grid->setSelection(QSet<CellPosition>(m_selection.begin(), m_selection.end()));
    if (m_undoButton)
        m_undoButton->setEnabled(!m_undoStack.empty());
    if (m_redoButton)
        m_redoButton->setEnabled(!m_redoStack.empty());
}

// ---- Selection ----

bool WishesPanel::isValidCell(int day, int slot) const
{
    // The day is checked before its slots are counted, so getNumSlots() is not asked about a day
    // outside the week. With five days, 4 passes and 5 does not.
    return m_timeCollection && day >= 0 && day < m_timeCollection->getDays() && slot >= 0
        && slot < m_timeCollection->getNumSlots(day);
}

// Replaces the selection, or extends it when add is set. Skipping cells already present keeps each
// one in the list once, which the Shift toggle relies on: removeOne() would otherwise leave a
// second copy selected.
void WishesPanel::select(const QList<CellPosition>& cells, bool add)
{
    if (!add)
        m_selection.clear();
    for (const CellPosition& cell : cells) {
        if (!m_selection.contains(cell))
            m_selection.append(cell);
    }
    refresh();
}

void WishesPanel::_onCellClick(int day, int slot, bool isShiftHeld, std::optional<QPoint> tapPosition)
{
    if (!isValidCell(day, slot)) {
        LoggingSystem::logWarning(QStringLiteral("WishesPanel: Invalid cell coordinates (%1, %2)").arg(day).arg(slot));
        return;
    }
    const CellPosition cell{day, slot};
    if (isShiftHeld) {
        // Shift toggles the cell in the selection, without a menu, to build a selection by hand.
        if (!m_selection.removeOne(cell))
            m_selection.append(cell);
        refresh();
        return;
    }
    // A tap inside the selection keeps it, so the menu acts on all its cells; a tap outside makes
    // that cell the whole selection. With (0,1) and (0,2) selected, tapping (0,2) changes both,
    // while tapping (3,0) changes just (3,0).
    if (!m_selection.contains(cell))
        select({cell}, false);
    _showContextMenu(cell, tapPosition);
}

void WishesPanel::_onDayHeaderClick(int day, bool isShiftHeld)
{
    if (!m_timeCollection)
        return;
    QList<CellPosition> cells;
    for (int slot = 0; slot < m_timeCollection->getNumSlots(day); ++slot) {
        // Only slots of the class type are picked, so a value for the whole day leaves the other
        // slot types as they are. Shift adds the day to the selection and does not toggle it.
        if (m_timeCollection->getSlotType(day, slot) == TimeCollection::kClassSlot)
            cells.append({day, slot});
    }
    select(cells, isShiftHeld);
}

// Picks, on every day, the slots that run during the tapped row, whatever their slot index or
// type.
void WishesPanel::_onTimeSlotClick(const TimeSlot& row, bool isShiftHeld)
{
    if (!m_timeCollection)
        return;
    QList<CellPosition> cells;
    for (int day = 0; day < m_timeCollection->getDays(); ++day) {
        for (int slot = 0; slot < m_timeCollection->getNumSlots(day); ++slot) {
            const KTInterval& interval = m_timeCollection->getInterval(day, slot);
            // Ends are exclusive. For a row from 600 to 601, a slot from 540 to 600 fails because
            // 600 < 600 is false, while a slot from 600 to 645 matches.
            if (interval.getStartMinutes() < row.endMinutes() && row.startMinutes() < interval.getEndMinutes())
                cells.append({day, slot});
        }
    }
    select(cells, isShiftHeld);
}

// The start cell becomes the anchor and the whole selection; a drag never adds to an earlier
// selection.
void WishesPanel::_onDragStart(int day, int slot)
{
    m_dragStart = CellPosition{day, slot};
    select({*m_dragStart}, false);
}

void WishesPanel::_onDragUpdate(int day, int slot)
{
    // No anchor means that no drag is running, or that resetState() ended it because the slots
    // changed.
    if (!m_dragStart)
        return;
    QList<CellPosition> cells;
    // Selects the rectangle between the anchor and the current cell, in whichever direction the
    // drag goes. From (1,4) to (3,2) it covers days 1 to 3 and slots 2 to 4, nine cells. It is
    // built anew on each update, so it also shrinks when the pointer moves back.
    for (int d = std::min(day, m_dragStart->day); d <= std::max(day, m_dragStart->day); ++d) {
        for (int s = std::min(slot, m_dragStart->slot); s <= std::max(slot, m_dragStart->slot); ++s)
            cells.append({d, s});
    }
    select(cells, false);
}

void WishesPanel::_onDragEnd()
{
    // Only the anchor goes; the selection stays, ready for a tap that opens the menu.
    m_dragStart.reset();
}

// ---- Values ----

int WishesPanel::currentValue(const CellPosition& cell) const
{
    return m_wisher ? m_wisher->getWish(cell.day, cell.slot) : WishValue::possible;
}

// Opens the menu without waiting for a choice. The check mark shows the value of the tapped cell,
// but the chosen action writes to the whole selection, whose cells may hold different values.
void WishesPanel::_showContextMenu(const CellPosition& cell, std::optional<QPoint> tapPosition)
{
    const int current = currentValue(cell);
    auto* menu = new QMenu(this);
    // Each tap creates a new menu, which deletes itself on closing and does not pile up as a child
    // of the panel.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int value : {WishValue::good, WishValue::possible, WishValue::impossible}) {
        QAction* action = menu->addAction(QIcon(swatch(value, 16, 3, 10, QColor())), valueLabel(value));
        // The current value carries the menu's check mark.
        action->setCheckable(value == current);
        action->setChecked(value == current);
        action->setData(value);
        connect(action, &QAction::triggered, this, [this, value] { _applyWishValue(value); });
    }
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 40px; }"));
    m_valueMenu = menu;
    QPoint at = tapPosition.value_or(QPoint());
    // Without a press position the menu opens at the centre of the panel's screen, or of the
    // primary screen if the panel has none.
    if (!tapPosition) {
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        at = screen ? screen->geometry().center() : QPoint();
    }
    menu->popup(at);
}

// Writes one value to all selected cells as a single undo step, then empties the selection.
void WishesPanel::_applyWishValue(int value)
{
    if (m_selection.isEmpty())
        return;
    LoggingSystem::guarded(QStringLiteral("WishesPanel: Error applying wish value: "), [&] {
        WishChange change;
        change.newValue = value;
        for (const CellPosition& cell : std::as_const(m_selection)) {
            change.cells.insert(cell);
            // All old values are read before the first write. If one cell was good and another
            // impossible, undo gives each its own value back.
            change.oldValues.insert(cell, currentValue(cell));
        }
        for (const CellPosition& cell : std::as_const(m_selection))
            m_wisher->setWish(cell.day, cell.slot, value);
        m_selection.clear();
        m_undoStack.push_back(std::move(change));
        // A new edit ends the redo history, as those changes were recorded against values that may
        // now be overwritten.
        m_redoStack.clear();
        refresh();
        m_object->notifyListeners();
        reportWishEdit(QStringLiteral("Changed wishes of "));
    });
}

// Undo and redo share this: the newest change leaves one stack, is written to the wisher and goes
// onto the other. With A and B on the undo stack, one undo restores B's old values and leaves A
// there and B on the redo stack. Redo writes the one new value to all cells of the change.
void WishesPanel::replay(std::vector<WishChange>& from, std::vector<WishChange>& to, bool undo)
{
    if (from.empty())
        return;
    const QString prefix = undo ? QStringLiteral("WishesPanel: Undo operation failed: ")
                                : QStringLiteral("WishesPanel: Redo operation failed: ");
    const bool done = LoggingSystem::guarded(prefix, [&] {
        WishChange change = std::move(from.back());
        from.pop_back();
        for (const CellPosition& cell : std::as_const(change.cells)) {
            if (!undo)
                m_wisher->setWish(cell.day, cell.slot, change.newValue);
            else if (change.oldValues.contains(cell))
                m_wisher->setWish(cell.day, cell.slot, change.oldValues.value(cell));
        }
        to.push_back(std::move(change));
        m_object->notifyListeners();
        reportWishEdit(undo ? QStringLiteral("Undid a wish change of ") : QStringLiteral("Redid a wish change of "));
    });
    // After a failure the change has left its stack and may be only partly written, so the
    // remaining steps no longer fit the grid and both stacks are emptied.
    if (!done) {
        m_undoStack.clear();
        m_redoStack.clear();
    }
    refresh();
}

// The object's name is appended directly, so descriptions have to end in a space.
void WishesPanel::reportWishEdit(const QString& description)
{
    // The wish grid belongs to the document: the record marks it changed, so it asks to be saved.
    dataEnvironment().broadcastChange(DataChange(ChangeType::updated, changeEntityOf(*m_object),
        QString::number(m_object->id), std::nullopt, description + objectName_()));
}

void WishesPanel::_undo()
{
    replay(m_undoStack, m_redoStack, true);
}

void WishesPanel::_redo()
{
    replay(m_redoStack, m_undoStack, false);
}

// ---- Copying and the profile ----

std::vector<KTObject*> WishesPanel::copyCandidates() const
{
    std::vector<KTObject*> candidates;
    const School& school = dataEnvironment().school();
    if (_supportsProfiles()) {
        for (Professor* professor : school.professors()) {
            if (professor != m_object)
                candidates.push_back(professor);
        }
    } else if (dynamic_cast<const CourseLecture*>(m_object)) {
        for (CourseLecture* lecture : school.courseLectures()) {
            if (lecture != m_object)
                candidates.push_back(lecture);
        }
    }
    return candidates;
}

// A lecture reads as course and lecture, such as "Algebra - Part 1", or as the lecture alone when
// the course or its name is missing. Anything else uses getName(), then name(), then a question
// mark, so the picker never shows a blank row.
QString WishesPanel::_wishSourceLabel(const KTObject& object)
{
    if (const auto* lecture = dynamic_cast<const CourseLecture*>(&object); lecture && !lecture->name().isEmpty()) {
        const Course* course = lecture->getCourse();
        if (course && !course->name().isEmpty())
            return course->name() + QStringLiteral(" - ") + lecture->name();
        return lecture->name();
    }
    if (const QString name = object.getName(); !name.isEmpty())
        return name;
    return object.name().isEmpty() ? QStringLiteral("?") : object.name();
}

QString WishesPanel::copyResultMessage(const CopyWishesResult& result)
{
    const auto strings = appStrings();
    QString message = strings->copyWishesResult(result.copied, result.skipped);
    if (result.profileCopied)
        message += QLatin1Char(' ') + strings->copyProfileAlsoCopied();
    return message;
}

QCoro::Task<> WishesPanel::_onCopyWishesFrom()
{
    if (!_canCopyWishes())
        co_return;
    const auto strings = appStrings();
    // The panel can be deleted while the picker is open; the guarded pointer then turns null.
    QPointer<WishesPanel> self(this);
    const std::vector<KTObject*> candidates = copyCandidates();
    if (candidates.empty()) {
        co_await showCopyResultDialog(
            this, strings->copyResultTitle(), strings->copyNoOtherEntities(), strings->copyClose());
        co_return;
    }
    QCoro::Task<std::optional<KTObject*>> picking = showCopySourcePicker<KTObject*>(
        this, strings->copyWishesPickerTitle(), strings->copyWishesHint(),
        QList<KTObject*>(candidates.begin(), candidates.end()),
        [](KTObject* const& candidate) { return _wishSourceLabel(*candidate); }, strings->cancel());
    const std::optional<KTObject*> chosen = co_await std::move(picking);
    // The guarded pointer is tested first, because after the panel's deletion no member may be
    // touched. An empty choice, or a panel hidden in the meantime, ends the copying without a
    // change.
    if (!self || !chosen || !isVisible())
        co_return;
    const CopyWishesResult result = CopyWishesService::copy(**chosen, *m_object);
    refresh();
    m_object->notifyListeners();
    reportWishEdit(QStringLiteral("Copied wishes to "));
    // Tested again because listeners have just run and may have closed or hidden the panel.
    if (self && isVisible())
        co_await showCopyResultDialog(
            this, strings->copyResultTitle(), copyResultMessage(result), strings->copyClose());
}

void WishesPanel::_onProfileChanged(ProfessorProfile* profile)
{
    auto* professor = dynamic_cast<Professor*>(m_object);
    if (!professor)
        return;
    LoggingSystem::guarded(QStringLiteral("WishesPanel: Error in profile changed handler: "), [&] {
        // No profile clears the professor's profile id instead of storing an empty text.
        professor->setProfileID(profile ? std::optional(QString::number(profile->id)) : std::nullopt);
        dataEnvironment().broadcastChange(DataChange(ChangeType::updated, change_entity::professor,
            QString::number(professor->id), std::nullopt, QStringLiteral("Assigned profile to ") + objectName_()));
        rebuild();
    });
}

// ---- View state ----

PanelState WishesPanel::captureState() const
{
    PanelState state;
    if (m_grid)
        state.scrollPosition = m_grid->verticalScroll()->verticalScrollBar()->value();
    QStringList cells;
    for (const CellPosition& cell : m_selection)
        cells << QStringLiteral("%1,%2").arg(cell.day).arg(cell.slot);
    state.formValues.insert(kSelectedCells, cells);
    return state;
}

void WishesPanel::restoreState(const PanelState& state)
{
    if (m_grid && state.scrollPosition > 0)
        m_grid->verticalScroll()->verticalScrollBar()->setValue(static_cast<int>(state.scrollPosition));
    // A state without this entry leaves the current selection untouched, while an empty list
    // clears it.
    if (!state.formValues.contains(kSelectedCells))
        return;
    LoggingSystem::guarded(QStringLiteral("WishesPanel: Error restoring state: "), [&] {
        const QVariant value = state.formValues.value(kSelectedCells);
        // Both list types are accepted, so a state that comes back as a generic list of values is
        // read as well.
        if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QVariantList)
            throw TypeError(QStringLiteral("selectedCells is not a list"));
        QList<CellPosition> cells;
        for (const QVariant& item : value.toList()) {
            const QStringList parts = item.toString().split(QLatin1Char(','));
            bool dayOk = false;
            bool slotOk = false;
            const int day = parts.size() == 2 ? parts[0].toInt(&dayOk) : 0;
            const int slot = parts.size() == 2 ? parts[1].toInt(&slotOk) : 0;
            // Entries that are not two whole numbers are dropped one by one: "2,5" is kept, while
            // "2" and "2,x" are skipped and the rest is still restored.
            if (dayOk && slotOk)
                cells.append({day, slot});
        }
        select(cells, false);
    });
}

}  // namespace kt
