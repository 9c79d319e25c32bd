/*
 * Lets the user assign a room to a Roomable object and take it away again. The object stays the
 * single source of truth: both lists are worked out from it and the school on each redraw, and the
 * panel itself keeps no more than the selected room, the selected assignment and the tap timing. A
 * tap goes from the row to a tap method and on through handleTap, which either toggles the
 * selection or assigns or unassigns at once. A successful change is broadcast and then drawn; a
 * failed one is printed to the console and the panel redrawn.
 */
#include "kt01/ui/pickers/room_selector.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_change.h"
#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/interfaces/roomable.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/entity_panels/showing_state.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

// Where an assignment comes from, as the row says it.
QString sourceLabel(RoomAssignmentSource source)
{
    const auto strings = appStrings();
    switch (source) {
    case RoomAssignmentSource::session:
        return strings->roomSelectorFromSession();
    case RoomAssignmentSource::groupLecture:
        return strings->roomSelectorFromGroupLecture();
    case RoomAssignmentSource::courseLecture:
        return strings->roomSelectorFromCourseLecture();
    case RoomAssignmentSource::studentGroup:
        return strings->roomSelectorFromStudentGroup();
    case RoomAssignmentSource::none:
        break;
    }
    // Reached for none; fillAssigned adds no source label to such rows.
    return {};
}

// A room as the lists name it: the placeholder for any room in the interface language, every
// other room by the name the school gave it.
QString roomLabel(const Room& room)
{
    // Decided by id, so the name stored for the placeholder room is not shown.
    return room.id == Room::kAnyRoomId ? appStrings()->roomSelectorAnyRoom() : room.name();
}

// A dense row that reports every press as a tap: a double click arrives as a press and a
// double-click event, and the tap timing alone tells a double tap.
class TapRow : public QFrame {
public:
    TapRow(std::function<void()> onTap, bool selected, QWidget* parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    {
        const AppColors colors = AppColors::of(parent);
        setObjectName(QStringLiteral("roomRow"));
        // The soft accent is in every row's palette but is painted for the selected one alone. The
        // labels inside inherit the text colour set below.
        setAutoFillBackground(selected);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, colors.accentSoft);
        palette.setColor(QPalette::WindowText, selected ? colors.accent : colors.textPrimary);
        setPalette(palette);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 6, 12, 6);
        layout->setSpacing(6);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { tap(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { tap(event); }

private:
    void tap(QMouseEvent* event)
    {
        // The tap may redraw the lists and discard this very row. clearRows defers the deletion to
        // the event loop, so the event can still be accepted afterwards. Other mouse buttons are
        // accepted too, without counting as a tap.
        if (event->button() == Qt::LeftButton)
            m_onTap();
        event->accept();
    }

    std::function<void()> m_onTap;
};

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// One column card: the bold title, a divider, and a scrolling list whose layout `rows` receives.
QFrame* makeListCard(const QString& title, QVBoxLayout** rows, QWidget* parent)
{
    const AppColors colors = AppColors::of(parent);
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("roomListCard"));
    card->setStyleSheet(QStringLiteral("#roomListCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(colors.surface.name(), colors.border.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel* heading = plainLabel(title, card);
    heading->setContentsMargins(12, 10, 12, 10);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    auto* divider = new QFrame(card);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(colors.border.name()));
    column->addWidget(divider);
    auto* scroll = new QScrollArea(card);
    // Lets the rows stretch to the width of the card.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* inner = new QWidget(scroll);
    inner->setAutoFillBackground(false);
    *rows = new QVBoxLayout(inner);
    (*rows)->setContentsMargins(0, 4, 0, 4);
    (*rows)->setSpacing(0);
    scroll->setWidget(inner);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    return card;
}

// Empties a column before it is filled again. takeAt unlinks one item at a time until it returns
// null; the trailing stretch is an item without a widget.
void clearRows(QVBoxLayout& rows)
{
    while (QLayoutItem* item = rows.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once because the deletion comes later; until then the old rows would show
            // together with the new ones.
            widget->hide();
            // A row's own tap may have started this redraw.
            widget->deleteLater();
        }
        // takeAt hands over the layout item, and deleting that does not delete its widget, hence
        // the two separate deletions.
        delete item;
    }
}

// The text is a label and not a TapRow, so it takes no taps, and it is not added to the recorded
// row texts.
void addEmptyText(QVBoxLayout& rows, const QString& text)
{
    QLabel* label = plainLabel(text, rows.parentWidget());
    label->setObjectName(QStringLiteral("emptyRoomList"));
    label->setAlignment(Qt::AlignCenter);
    QPalette muted = label->palette();
    muted.setColor(QPalette::WindowText, AppColors::of(rows.parentWidget()).textSecondary);
    label->setPalette(muted);
    rows.addWidget(label, 1);
}

QPushButton* makeArrowButton(
    const QString& iconName, const QString& accessibleName, const QColor& background, QWidget* parent)
{
    const AppColors colors = AppColors::of(parent);
    auto* button = new QPushButton(parent);
    button->setIcon(Icons::icon(iconName, 24, Qt::white));
    button->setIconSize(QSize(24, 24));
    button->setMinimumSize(60, 40);
    button->setAccessibleName(accessibleName);
    // The disabled rule swaps the background for a lightened grey-out colour, since the white icon
    // sits on a custom background that would otherwise look the same in both states.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 6px; }"
                                         "QPushButton:disabled { background: %2; }")
                              .arg(background.name(), colors.textSecondary.lighter(150).name()));
    return button;
}

}  // namespace

// Keeps a reference to the object, which must therefore outlive the panel. The final redraw needs
// both columns, which makeListCard hands back through its pointer argument, and both buttons.
RoomSelector::RoomSelector(DataEnvironment& dataEnvironment, Roomable& object, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_object(object)
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makePanelHeader(QStringLiteral("meeting_room"), strings->roomRequirements(), nullptr, this));

    auto* body = new QWidget(this);
    body->setMaximumWidth(800);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(8);
    row->addWidget(makeListCard(strings->availableRooms(), &m_availableColumn, body), 1);
    auto* controls = new QWidget(body);
    controls->setFixedWidth(80);
    auto* buttons = new QVBoxLayout(controls);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(16);
    buttons->addStretch(1);
    m_assignButton = makeArrowButton(
        QStringLiteral("arrow_forward"), strings->roomSelectorAssignSelectedRoom(), colors.accent, controls);
    m_unassignButton = makeArrowButton(
        QStringLiteral("arrow_back"), strings->roomSelectorRemoveSelectedRoom(), colors.danger, controls);
    buttons->addWidget(m_assignButton, 0, Qt::AlignHCenter);
    buttons->addWidget(m_unassignButton, 0, Qt::AlignHCenter);
    buttons->addStretch(1);
    row->addWidget(controls);
    row->addWidget(makeListCard(strings->assignedRooms(), &m_assignedColumn, body), 1);
    // The columns take the width up to 800; the rest is shared by both sides.
    auto* centred = new QHBoxLayout();
    centred->addStretch();
    centred->addWidget(body, 1);
    centred->addStretch();
    layout->addLayout(centred, 1);

    connect(m_assignButton, &QPushButton::clicked, this, &RoomSelector::assignSelected);
    connect(m_unassignButton, &QPushButton::clicked, this, &RoomSelector::unassignSelected);
    setPanelState(std::make_unique<ShowingCallbackState>(*this, [this] { onShowing(); }));
    redraw();
}

void RoomSelector::registerWithFactory(PanelFactory& factory)
{
    // The cast yields null for an object that is not Roomable, and for a null one, and the builder
    // then returns no panel.
    factory.registerBuilder(QStringLiteral("RoomSelector"), [](const PanelBuildContext& context) -> BasePanel* {
        auto* object = dynamic_cast<Roomable*>(context.object);
        return object ? new RoomSelector(context.dataEnvironment, *object) : nullptr;
    });
}

std::vector<RoomAssignment> RoomSelector::assignments() const
{
    // An error is printed and treated as no assignments, so the panel can still be drawn. One
    // redraw reads the assignments three times (directly, in availableRooms and in
    // hasDirectAssignment), so an error is printed as often.
    try {
        return m_object.getEnhancedRoomAssignments();
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("Error getting enhanced assignments: ") + errorText(error));
        return {};
    }
}

std::vector<Room*> RoomSelector::availableRooms() const
{
    const School& school = dataEnvironment().school();
    // Inherited rooms count as taken too, so a room that comes from another level is not offered
    // again.
    std::vector<qint64> taken;
    for (const RoomAssignment& assignment : assignments()) {
        if (assignment.room)
            taken.push_back(assignment.room->id);
    }
    std::vector<Room*> available;
    // "Any Room" stays offered even while the object has it.
    if (school.isUseRooms)
        available.push_back(school.findRoomById(Room::kAnyRoomId));
    for (Room* room : school.rooms()) {
        // The placeholder is skipped here because it was added above if rooms are in use;
        // otherwise it would be listed twice.
        if (room->id != Room::kAnyRoomId && std::ranges::find(taken, room->id) == taken.end())
            available.push_back(room);
    }
    // Puts the placeholder first and the rest by name: B1, the placeholder and A2 become the
    // placeholder, A2, B1. Names compare character by character, so "R10" precedes "R2". Equal
    // names keep the school's order, which gives the same row numbers each time the list is worked
    // out from unchanged data.
    std::ranges::stable_sort(available, [](const Room* a, const Room* b) {
        const bool aAny = a->id == Room::kAnyRoomId;
        const bool bAny = b->id == Room::kAnyRoomId;
        return aAny != bAny ? aAny : a->name() < b->name();
    });
    return available;
}

bool RoomSelector::hasDirectAssignment() const
{
    // Inherited rooms do not count: an object whose rooms all come from other levels can still be
    // given one of its own.
    return std::ranges::any_of(assignments(), [](const RoomAssignment& assignment) { return !assignment.inherited; });
}

void RoomSelector::tapAvailableRow(int row)
{
    // The row number refers to the list as last drawn, so it is looked up in a list built by the
    // same rules; a number outside it is ignored.
    const std::vector<Room*> rooms = availableRooms();
    if (row < 0 || row >= static_cast<int>(rooms.size()))
        return;
    Room* room = rooms[static_cast<std::size_t>(row)];
    const auto toggle = [this, room] {
        m_selectedRoom = m_selectedRoom == room ? nullptr : room;
        redraw();
    };
    const auto selectAndAssign = [this, room] {
        // Set outright, not toggled: if the room was already selected, the first tap of the pair
        // has just deselected it.
        m_selectedRoom = room;
        assignSelected();
    };
    // The first tap redraws and replaces the row widgets, so the detector is keyed by room id,
    // which survives that. With a direct assignment in place an empty function is passed, and a
    // quick second tap merely toggles again.
    handleTap(QStringLiteral("avail:") + model_json::idText(room->id), toggle,
        hasDirectAssignment() ? std::function<void()>() : selectAndAssign);
}

void RoomSelector::tapAssignedRow(int row)
{
    const std::vector<RoomAssignment> rooms = assignments();
    // Row numbers count all assignments, including those without a room, which fillAssigned does
    // not draw.
    if (row < 0 || row >= static_cast<int>(rooms.size()) || !rooms[static_cast<std::size_t>(row)].room)
        return;
    // A copy, because the lambdas store it in m_selectedAssignment, and the list it comes from is
    // local.
    const RoomAssignment assignment = rooms[static_cast<std::size_t>(row)];
    const auto toggle = [this, assignment] {
        if (m_selectedAssignment == assignment)
            m_selectedAssignment.reset();
        else
            m_selectedAssignment = assignment;
        redraw();
    };
    const auto selectAndUnassign = [this, assignment] {
        m_selectedAssignment = assignment;
        unassignSelected();
    };
    // Both lists share one detector. The prefix keeps a tap on a room in one list from pairing
    // with a tap on the same room in the other, as could happen with the placeholder, which stays
    // available while assigned. Inherited rows get no double-tap action.
    handleTap(QStringLiteral("assigned:") + model_json::idText(assignment.room->id), toggle,
        assignment.inherited ? std::function<void()>() : selectAndUnassign);
}

void RoomSelector::handleTap(
    const QString& key, const std::function<void()>& onSingle, const std::function<void()>& onDouble)
{
    // An empty onDouble means the row offers no double tap. The detector then returns false, so
    // the empty function is never called.
    if (m_taps.tap(key, static_cast<bool>(onDouble)))
        onDouble();
    else
        onSingle();
}

// Runs for the arrow button and for a double tap. It does not test for an existing direct
// assignment itself: updateButtons disables the button in that case, and tapAvailableRow withholds
// the double-tap action.
void RoomSelector::assignSelected()
{
    Room* room = m_selectedRoom;
    if (!room)
        return;
    try {
        m_object.assignRoom(*room);
    } catch (const std::exception& error) {
        // The selection stays, so the user sees what was refused.
        Console::print(QStringLiteral("Failed to assign room: ") + errorText(error));
        redraw();
        return;
    }
    // Redraw would drop a room that is no longer offered, but the placeholder stays in the list
    // and would remain selected without this line. Clearing it before the broadcast also means
    // that a redraw set off by a listener finds no old selection.
    m_selectedRoom = nullptr;
    reportRoomChange(*room, QStringLiteral("Assigned room ") + room->name());
    redraw();
}

void RoomSelector::unassignSelected()
{
    // An inherited room belongs to another level: it is never taken away here.
    if (!m_selectedAssignment || m_selectedAssignment->inherited || !m_selectedAssignment->room)
        return;
    // Refers to the room itself, not to the selection's copy of the pointer, so it can still be
    // used after the reset below.
    Room& room = *m_selectedAssignment->room;
    try {
        m_object.removeRoom(room);
    } catch (const std::exception& error) {
        Console::print(QStringLiteral("Failed to unassign room: ") + errorText(error));
        redraw();
        return;
    }
    m_selectedAssignment.reset();
    reportRoomChange(room, QStringLiteral("Removed room ") + room.name());
    redraw();
}

// Called after the object has accepted the change; a refused one returns earlier and broadcasts
// nothing.
void RoomSelector::reportRoomChange(const Room& room, const QString& description)
{
    dataEnvironment().broadcastChange(
        DataChange(ChangeType::updated, change_entity::room, model_json::idText(room.id), std::nullopt, description));
}

// Drops both selections, so the panel starts afresh instead of showing a choice made before.
void RoomSelector::onShowing()
{
    m_selectedRoom = nullptr;
    m_selectedAssignment.reset();
    redraw();
}

// Brings everything on screen in line with the model. Stale selections go first because the fill
// methods compare each row with them to mark it, and updateButtons derives the arrows' state from
// what is left.
void RoomSelector::redraw()
{
    const std::vector<RoomAssignment> current = assignments();
    // A selection the model no longer offers is dropped.
    if (m_selectedAssignment && std::ranges::find(current, *m_selectedAssignment) == current.end())
        m_selectedAssignment.reset();
    const std::vector<Room*> available = availableRooms();
    // With no room selected, the search finds nothing and the pointer simply stays null.
    if (std::ranges::find(available, m_selectedRoom) == available.end())
        m_selectedRoom = nullptr;
    fillAvailable(available);
    fillAssigned(current);
    updateButtons();
}

void RoomSelector::fillAvailable(const std::vector<Room*>& rooms)
{
    clearRows(*m_availableColumn);
    m_availableTexts.clear();
    if (rooms.empty())
        addEmptyText(*m_availableColumn, appStrings()->noAvailableRooms());
    QWidget* page = m_availableColumn->parentWidget();
    for (int index = 0; index < static_cast<int>(rooms.size()); ++index) {
        const Room* room = rooms[static_cast<std::size_t>(index)];
        // The row remembers its index, and tapAvailableRow looks the room up again when the tap
        // comes.
        auto* row = new TapRow([this, index] { tapAvailableRow(index); }, room == m_selectedRoom, page);
        m_availableTexts << roomLabel(*room);
        row->layout()->addWidget(plainLabel(roomLabel(*room), row));
        m_availableColumn->addWidget(row);
    }
    m_availableColumn->addStretch(1);
}

void RoomSelector::fillAssigned(const std::vector<RoomAssignment>& assignments)
{
    clearRows(*m_assignedColumn);
    m_assignedTexts.clear();
    if (assignments.empty())
        addEmptyText(*m_assignedColumn, appStrings()->noRoomsAssigned());
    QWidget* page = m_assignedColumn->parentWidget();
    const AppColors colors = AppColors::of(this);
    for (int index = 0; index < static_cast<int>(assignments.size()); ++index) {
        const RoomAssignment& assignment = assignments[static_cast<std::size_t>(index)];
        if (!assignment.room)
            continue;
        // Compares the whole assignment, not just the room.
        const bool selected = m_selectedAssignment == assignment;
        // The index counts skipped entries as well, as tapAssignedRow expects: if entry 1 has no
        // room, the second row drawn still passes 2.
        auto* row = new TapRow([this, index] { tapAssignedRow(index); }, selected, page);
        // Holds because TapRow's constructor installs a QHBoxLayout.
        auto* rowLayout = static_cast<QHBoxLayout*>(row->layout());
        QString text = roomLabel(*assignment.room);
        rowLayout->addWidget(plainLabel(text, row));
        if (assignment.source != RoomAssignmentSource::none) {
            const QString source = sourceLabel(assignment.source);
            // The recorded text joins what the two labels show: the room, a space and the source.
            text += QLatin1Char(' ') + source;
            QLabel* label = plainLabel(source, row);
            QFont italic = TextStyles::sized(12);
            italic.setItalic(true);
            label->setFont(italic);
            QColor muted = selected ? colors.accent : colors.textSecondary;
            if (selected)
                muted.setAlphaF(0.8F);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, muted);
            label->setPalette(palette);
            rowLayout->addWidget(label);
        }
        // Takes up the spare width, which pushes the lock of an inherited room to the right edge.
        rowLayout->addStretch(1);
        if (assignment.inherited)
            rowLayout->addWidget(new IconLabel(QStringLiteral("lock"), 16, colors.textSecondary, row));
        m_assignedTexts << text;
        m_assignedColumn->addWidget(row);
    }
    m_assignedColumn->addStretch(1);
}

void RoomSelector::updateButtons()
{
    const auto strings = appStrings();
    const bool direct = hasDirectAssignment();
    // Assigning needs a selected room and no direct assignment; in the latter case the tooltip
    // tells the user to unassign first.
    m_assignButton->setEnabled(m_selectedRoom != nullptr && !direct);
    m_assignButton->setToolTip(
        direct ? strings->roomSelectorUnassignFirst() : strings->roomSelectorAssignSelectedRoom());
    // An inherited assignment can be selected, but the button stays off for it, in line with the
    // check in unassignSelected.
    m_unassignButton->setEnabled(m_selectedAssignment && !m_selectedAssignment->inherited);
}

}  // namespace kt
