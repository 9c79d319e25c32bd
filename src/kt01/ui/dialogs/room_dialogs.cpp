/*
 * Fills one form, a name field plus a category box, for both adding and editing a room, and turns
 * the input into a RoomInstance when the dialog is confirmed. The base constructor builds and
 * prefills the fields, and chosenCategory reads the box back. Adding parks the room in m_room for
 * takeRoom, and addRoomWithCategory then stores it and links the category; editing writes through
 * School::updateRoom.
 */
#include "kt01/ui/dialogs/room_dialogs.h"

#include <QComboBox>
#include <QLineEdit>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/validation/professor_validator.h"

namespace kt {

RoomInstance* addRoomWithCategory(School& school, std::unique_ptr<RoomInstance> room)
{
    // The raw pointer is kept because the move below empties `room`.
    RoomInstance* given = room.get();
    const std::optional<QString> categoryId = room->categoryID;
    // The id is taken off first, so a room whose category is no longer found stays without one;
    // setCategory sets the link again after storing.
    room->categoryID.reset();
    Room* stored = school.addRoom(std::move(room));
    // If addRoom returns another object, the new room may be gone, so `given` is only compared and
    // not dereferenced.
    if (stored != given || !categoryId)
        return static_cast<RoomInstance*>(stored);
    if (RoomCategory* category = school.findRoomCategoryById(categoryId->toLongLong()))
        given->setCategory(category);
    return given;
}

RoomDialogBase::RoomDialogBase(DataEnvironment& dataEnvironment, const RoomInstance* existing, const QString& title,
    const QString& confirmLabel, QWidget* parent)
    : ObjectDialog(title, confirmLabel, 500, parent)
    , m_dataEnvironment(dataEnvironment)
{
    const auto strings = appStrings();
    m_name = addTextField(
        strings->standByDialogNameLabel(), strings->roomDialogEnterRoomName(),
        [](const QString& value) { return ProfessorValidator::validateName(value); }, existing == nullptr);
    m_category = new QComboBox();
    m_category->addItem(strings->professorDialogNone(), QVariant());
    for (const RoomCategory* category : dataEnvironment.school().roomCategories())
        m_category->addItem(category->name(), category->id);
    addCheckedControl(strings->roomDialogCategory(), m_category, {});
    if (existing) {
        m_name->setText(existing->name());
        // Row 0 is the "none" entry. For a category id without a row findData gives -1, which the
        // next line raises to 0.
        const int index = existing->categoryID ? m_category->findData(existing->categoryID->toLongLong()) : 0;
        m_category->setCurrentIndex(std::max(index, 0));
    }
    m_name->setFocus();
}

std::optional<qint64> RoomDialogBase::chosenCategory() const
{
    const QVariant id = m_category->currentData();
    // The "none" row carries an invalid QVariant. Any other id is looked up again, since the list
    // was filled when the dialog opened.
    if (!id.isValid() || !m_dataEnvironment.school().findRoomCategoryById(id.toLongLong()))
        return std::nullopt;
    return id.toLongLong();
}

AddRoomDialog::AddRoomDialog(DataEnvironment& dataEnvironment, QWidget* parent)
    : RoomDialogBase(dataEnvironment, nullptr, appStrings()->roomDialogAddRoom(), appStrings()->add(), parent)
{
}

AddRoomDialog::~AddRoomDialog() = default;

std::unique_ptr<RoomInstance> AddRoomDialog::takeRoom()
{
    return std::move(m_room);
}

QCoro::Task<bool> AddRoomDialog::save()
{
    auto room = RoomInstance::withName(trimmedText(m_name));
    room->roomType = QStringLiteral("classroom");
    room->description.clear();
    room->active = true;
    // Only the id is noted here; the category itself learns of the room in addRoomWithCategory.
    if (const std::optional<qint64> category = chosenCategory())
        room->categoryID = QString::number(*category);
    m_room = std::move(room);
    co_return true;
}

QString AddRoomDialog::failureTitle() const
{
    return appStrings()->roomDialogErrorCreatingRoom();
}

EditRoomDialog::EditRoomDialog(DataEnvironment& dataEnvironment, RoomInstance& room, QWidget* parent)
    : RoomDialogBase(
        dataEnvironment, &room, appStrings()->roomDialogEditRoom(), appStrings()->roomDialogUpdate(), parent)
    , m_room(room)
{
}

void EditRoomDialog::writeInto(RoomInstance& room) const
{
    room.setName(trimmedText(m_name));
    // A category deleted meanwhile counts as none.
    const std::optional<qint64> category = chosenCategory();
    // Choosing the same category again skips setCategory; "none" always goes through it with
    // nullptr.
    const bool unchanged = category && room.categoryID == QString::number(*category);
    if (!unchanged)
        room.setCategory(category ? m_dataEnvironment.school().findRoomCategoryById(*category) : nullptr);
}

QCoro::Task<bool> EditRoomDialog::save()
{
    const bool held = m_dataEnvironment.school().updateRoom(
        m_room.id, [this](Room& room) { writeInto(static_cast<RoomInstance&>(room)); });
    // When updateRoom reports false, the input is written straight into the room.
    if (!held)
        writeInto(m_room);
    co_return true;
}

}  // namespace kt
