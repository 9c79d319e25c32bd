#include "kt01/export/timetable_item.h"

#include "kt01/interfaces/panel_schedulable.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"

namespace kt {

namespace {

template <typename Kind>
School* schoolOf(const KTObject& item)
{
    const auto* object = dynamic_cast<const Kind*>(&item);
    return object ? object->getSchool() : nullptr;
}

}  // namespace

std::vector<Session*> itemSessions(const KTObject& item)
{
    if (const auto* schedulable = dynamic_cast<const PanelSchedulable*>(&item))
        return schedulable->getSessions();
    if (const auto* room = dynamic_cast<const Room*>(&item))
        return room->getSessions();
    return {};
}

School* itemSchool(const KTObject& item)
{
    for (auto* read : {&schoolOf<Professor>, &schoolOf<StudentGroup>, &schoolOf<Room>, &schoolOf<Meeting>}) {
        if (School* school = read(item))
            return school;
    }
    return nullptr;
}

TimeCollection* itemTimeCollection(const KTObject& item)
{
    if (TimeCollection* own = item.getTimeCollection())
        return own;
    const School* school = itemSchool(item);
    return school ? school->getTimeCollection() : nullptr;
}

}  // namespace kt
