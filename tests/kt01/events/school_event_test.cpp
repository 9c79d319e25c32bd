/*
 * Checks the text form of a school event whose entity is a room, for three event types.
 */
#include <gtest/gtest.h>

#include "kt01/events/school_event.h"
#include "kt01/objects/room.h"

TEST(SchoolEvent, ToStringNamesTypeClassAndEntityName)
{
    kt::Room room(QStringLiteral("Aula"));
    // The expected texts are written out because the enumerator del prints as delete, so its C++
    // name cannot be reused.
    const struct {
        kt::SchoolEventType type;
        const char* expected;
    } cases[] = {
        {kt::SchoolEventType::create, "SchoolEvent(type: SchoolEventType.create, entity: Room(Aula))"},
        {kt::SchoolEventType::update, "SchoolEvent(type: SchoolEventType.update, entity: Room(Aula))"},
        {kt::SchoolEventType::del, "SchoolEvent(type: SchoolEventType.delete, entity: Room(Aula))"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kt::SchoolEvent({c.type, &room}).toString(), c.expected);
}
