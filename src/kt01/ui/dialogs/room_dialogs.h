// The dialogs that create a room and edit one: its name and its room category. The add dialog
// builds the room (a classroom, active, without description) and hands it to the room list,
// which stores it with addRoomWithCategory; the edit dialog writes into the room through the
// school, so that it notifies once, and keeps its type, description and active flag.
//
// Ownership: heap dialogs (see ObjectDialog); the add dialog holds the new room until the caller
// takes it.
#pragma once

#include <memory>
#include <optional>

#include "kt01/ui/dialogs/object_dialog.h"

class QComboBox;
class QLineEdit;

namespace kt {

class DataEnvironment;
class RoomInstance;
class School;

// Stores a new room; a stored room joins the category its categoryID names (the category lists
// rooms by id, which the school gives on storing). A category no longer in the school is dropped.
// Returns what School::addRoom returns.
RoomInstance* addRoomWithCategory(School& school, std::unique_ptr<RoomInstance> room);

class RoomDialogBase : public ObjectDialog {
    Q_OBJECT
public:
    QLineEdit* nameField() const { return m_name; }
    QComboBox* categoryBox() const { return m_category; }

protected:
    RoomDialogBase(DataEnvironment& dataEnvironment, const RoomInstance* existing, const QString& title,
        const QString& confirmLabel, QWidget* parent);
    // The category id chosen, when the school still has that category.
    std::optional<qint64> chosenCategory() const;

    DataEnvironment& m_dataEnvironment;
    QLineEdit* m_name = nullptr;
    QComboBox* m_category = nullptr;
};

class AddRoomDialog : public RoomDialogBase {
    Q_OBJECT
public:
    explicit AddRoomDialog(DataEnvironment& dataEnvironment, QWidget* parent = nullptr);
    ~AddRoomDialog() override;
    // The new room once the dialog is confirmed; its categoryID names the chosen category.
    std::unique_ptr<RoomInstance> takeRoom();

protected:
    QCoro::Task<bool> save() override;
    QString failureTitle() const override;

private:
    std::unique_ptr<RoomInstance> m_room;
};

class EditRoomDialog : public RoomDialogBase {
    Q_OBJECT
public:
    EditRoomDialog(DataEnvironment& dataEnvironment, RoomInstance& room, QWidget* parent = nullptr);
    RoomInstance& room() const { return m_room; }

protected:
    QCoro::Task<bool> save() override;

private:
    void writeInto(RoomInstance& room) const;

    RoomInstance& m_room;
};

}  // namespace kt
