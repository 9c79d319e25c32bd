#include <gtest/gtest.h>

#include "kt01/events/school_event.h"
#include "kt01/objects/room_instance.h"

TEST(SchoolEvent, ToStringNamesTypeClassAndEntityName)
{
    kt::RoomInstance room(QStringLiteral("Aula"));
    const struct {
        kt::SchoolEventType type;
        const char* expected;
    } cases[] = {
        {kt::SchoolEventType::create, "SchoolEvent(type: SchoolEventType.create, entity: RoomInstance(Aula))"},
        {kt::SchoolEventType::update, "SchoolEvent(type: SchoolEventType.update, entity: RoomInstance(Aula))"},
        {kt::SchoolEventType::del, "SchoolEvent(type: SchoolEventType.delete, entity: RoomInstance(Aula))"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kt::SchoolEvent({c.type, &room}).toString(), c.expected);
}
