// The "rooms" tab of a student group, a course or sub-lecture, a group lecture or a meeting: the
// rooms the object has (its own and those it inherits, which are locked here) beside the rooms
// that can still be given to it, with arrows between the lists. An object keeps one room of its
// own at most, so assigning waits until its own room is unassigned. A row is chosen with a tap;
// a double tap (two taps on one row less than 400 ms apart) also moves it, where moving is
// allowed.
//
// Ownership: built by the panel factory (or a group-lecture view) for one object; the school owns
// the object and the rooms (removed rooms are retired, so held pointers stay valid).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QStringList>

#include "kt01/interfaces/room_assignment.h"
#include "kt01/ui/panels/base_panel.h"
#include "kt01/ui/pickers/double_tap_detector.h"

class QPushButton;
class QVBoxLayout;

namespace kt {

class PanelFactory;
class Roomable;

class RoomSelector : public BasePanel {
    Q_OBJECT
public:
    RoomSelector(DataEnvironment& dataEnvironment, Roomable& object, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    // The object's rooms in its order, inherited ones included; empty (with a console line) when
    // they cannot be read.
    std::vector<RoomAssignment> assignments() const;
    // "Any Room" first (while the school uses rooms), then the school's rooms the object has in
    // no way, by name.
    std::vector<Room*> availableRooms() const;
    bool hasDirectAssignment() const;

    Room* selectedRoom() const { return m_selectedRoom; }
    const std::optional<RoomAssignment>& selectedAssignment() const { return m_selectedAssignment; }

    // A tap on the row of the list, as the mouse gives it.
    void tapAvailableRow(int row);
    void tapAssignedRow(int row);
    // Gives the object the selected room; reports the change.
    void assignSelected();
    // Takes the selected room of the object's own from it; reports the change.
    void unassignSelected();
    // The tab is shown again: both selections are cleared and the lists read again.
    void onShowing();

    QPushButton* assignButton() const { return m_assignButton; }
    QPushButton* unassignButton() const { return m_unassignButton; }
    // The texts the rows show, in order ("Lab (Group Lecture)").
    const QStringList& availableTexts() const { return m_availableTexts; }
    const QStringList& assignedTexts() const { return m_assignedTexts; }

private:
    // A double tap runs `onDouble` when given, anything else `onSingle`.
    void handleTap(const QString& key, const std::function<void()>& onSingle, const std::function<void()>& onDouble);
    void reportRoomChange(const Room& room, const QString& description);
    void redraw();
    void fillAvailable(const std::vector<Room*>& rooms);
    void fillAssigned(const std::vector<RoomAssignment>& assignments);
    void updateButtons();

    Roomable& m_object;
    Room* m_selectedRoom = nullptr;
    std::optional<RoomAssignment> m_selectedAssignment;
    DoubleTapDetector<QString> m_taps;
    QVBoxLayout* m_availableColumn = nullptr;
    QVBoxLayout* m_assignedColumn = nullptr;
    QPushButton* m_assignButton = nullptr;
    QPushButton* m_unassignButton = nullptr;
    QStringList m_availableTexts;
    QStringList m_assignedTexts;
};

}  // namespace kt
