// The "wishes" tab of a teacher, room, student group, meeting, course lecture or group lecture:
// the object's wish grid on the week of its time collection, with a profile row for teachers, a
// legend and a toolbar. The user selects cells (one, a day, a time row, a dragged rectangle),
// gives them a value from a menu, undoes and redoes those edits, copies another teacher's or
// course lecture's wishes, and chooses a teacher's constraint profile.
//
// Ownership: the panel owns its widgets and its memory-only state (selection, undo and redo
// stacks, drag; they end when a slot or a day is inserted into or removed from the week); the
// object, its wish grid and the time collection belong to the document, which outlives the panel.
#pragma once

#include <optional>
#include <vector>

#include <QList>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include "kt01/objects/cell_position.h"
#include "kt01/objects/time_slot.h"
#include "kt01/objects/wish_change.h"
#include "kt01/ui/panels/base_panel.h"
#include "kt01/utils/notifier.h"

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace kt {

struct CopyWishesResult;
class KTObject;
class PanelFactory;
class ProfessorProfile;
class ProfileSelectionRow;
class TimeCollection;
class TimetableGridWidget;
class Wisher;

class WishesPanel : public BasePanel {
    Q_OBJECT
public:
    WishesPanel(DataEnvironment& dataEnvironment, KTObject& object, QWidget* parent = nullptr);
    ~WishesPanel() override;

    // Registers the builder of "WishesPanel" with the panel factory.
    static void registerWithFactory(PanelFactory& factory);

    // ---- State ----
    KTObject& object() const { return *m_object; }
    Wisher* wisher() const { return m_wisher; }
    TimeCollection* timeCollection() const { return m_timeCollection; }
    // The selected cells in the order they were selected.
    const QList<CellPosition>& selection() const { return m_selection; }
    const std::vector<WishChange>& undoStack() const { return m_undoStack; }
    const std::vector<WishChange>& redoStack() const { return m_redoStack; }
    bool isDragging() const { return m_dragStart.has_value(); }

    // Shows another object; one of another id starts afresh (selection and stacks cleared).
    void setObject(KTObject& object);

    // The objects offered as copy sources, in the school's order.
    std::vector<KTObject*> copyCandidates() const;
    // "n cell(s) copied, m skipped." and, when the profile came along, the sentence saying so.
    static QString copyResultMessage(const CopyWishesResult& result);

    // ---- View state, for the panel container ----
    PanelState captureState() const;
    void restoreState(const PanelState& state);

    // ---- Parts (for the tests and the layout) ----
    TimetableGridWidget* grid() const { return m_grid; }
    ProfileSelectionRow* profileRow() const { return m_profileRow; }
    QToolButton* undoButton() const { return m_undoButton; }
    QToolButton* redoButton() const { return m_redoButton; }
    QToolButton* copyButton() const { return m_copyButton; }
    // The value menu last opened, while it is open.
    QMenu* valueMenu() const;
    // The title of the message screen shown instead of the grid; empty when the grid is shown.
    QString messageTitle() const;

private:
    // Asks for a source among copyCandidates and copies its wishes here; the copy button runs it.
    QCoro::Task<> _onCopyWishesFrom();
    bool _supportsProfiles() const;
    bool _canCopyWishes() const;
    // The gestures the grid reports, the value menu's choice and the toolbar's actions.
    void _onCellClick(int day, int slot, bool isShiftHeld, std::optional<QPoint> tapPosition);
    void _onDayHeaderClick(int day, bool isShiftHeld);
    void _onTimeSlotClick(const TimeSlot& row, bool isShiftHeld);
    void _onDragStart(int day, int slot);
    void _onDragUpdate(int day, int slot);
    void _onDragEnd();
    void _applyWishValue(int value);
    void _undo();
    void _redo();
    void _onProfileChanged(ProfessorProfile* profile);
    // "Course - Lecture" for a course lecture, else the object's name, else "?".
    static QString _wishSourceLabel(const KTObject& object);
    void _initializeWisher();
    void bindTimeCollection();
    void listen();
    void resetState();
    void rebuild();
    // The selection and the stacks changed: the grid and the toolbar follow.
    void refresh();
    void select(const QList<CellPosition>& cells, bool add);
    bool isValidCell(int day, int slot) const;
    int currentValue(const CellPosition& cell) const;
    void _showContextMenu(const CellPosition& cell, std::optional<QPoint> tapPosition);
    // Reports an edit of the wishes to the document (the description is followed by the name).
    void reportWishEdit(const QString& description);
    // Moves the latest change from one stack to the other and writes its old or new values.
    void replay(std::vector<WishChange>& from, std::vector<WishChange>& to, bool undo);
    QWidget* buildMessage(const QString& title, const QString& text);
    QWidget* buildEditor();
    QWidget* buildLegend();
    QWidget* buildToolbar();
    QString objectName_() const;

    KTObject* m_object;
    Wisher* m_wisher = nullptr;
    TimeCollection* m_timeCollection = nullptr;
    QList<CellPosition> m_selection;
    std::vector<WishChange> m_undoStack;
    std::vector<WishChange> m_redoStack;
    // Where the drag in progress started; none while no drag is.
    std::optional<CellPosition> m_dragStart;
    // The slots of each day of the collection when it was last seen: a change of them ends the
    // selection and the stacks, whose cells count slots from the start of the day.
    std::vector<int> m_slotsPerDay;
    Subscription m_wisherSubscription;
    Subscription m_collectionSubscription;

    QVBoxLayout* m_layout = nullptr;
    QWidget* m_body = nullptr;
    QLabel* m_messageTitle = nullptr;
    TimetableGridWidget* m_grid = nullptr;
    ProfileSelectionRow* m_profileRow = nullptr;
    QToolButton* m_undoButton = nullptr;
    QToolButton* m_redoButton = nullptr;
    QToolButton* m_copyButton = nullptr;
    QPointer<QMenu> m_valueMenu;
};

}  // namespace kt
