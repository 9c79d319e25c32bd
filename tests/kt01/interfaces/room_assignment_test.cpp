/*
 * Pins the two rules of a RoomAssignment: its priority depends on the source alone, and equality
 * goes by room id, source and inherited flag. Hashing has to follow the same equality, or a QSet
 * would keep duplicates.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "kt01/interfaces/room_assignment.h"
#include "kt01/objects/room_instance.h"

using kt::RoomAssignment;
using kt::RoomAssignmentSource;

TEST(RoomAssignment, PriorityFollowsTheSource)
{
    const struct {
        RoomAssignmentSource source;
        int priority;
    } cases[] = {
        {RoomAssignmentSource::session, 1},
        {RoomAssignmentSource::groupLecture, 2},
        {RoomAssignmentSource::courseLecture, 3},
        {RoomAssignmentSource::studentGroup, 4},
        {RoomAssignmentSource::none, 99},
    };
    // The room is null in each case, so priority must not look at it. An assignment without a
    // source gets 99, a larger number than the real sources have.
    for (const auto& c : cases)
        EXPECT_EQ((RoomAssignment{nullptr, c.source, false}.priority()), c.priority);
}

TEST(RoomAssignment, EqualWhenRoomIdSourceAndInheritedFlagMatch)
{
    // lab and sameId are separate objects with different names but the same id 4, which tells
    // comparison by id from comparison by pointer or name.
    kt::RoomInstance lab(QStringLiteral("Lab")), sameId(QStringLiteral("Lab copy")), aula(QStringLiteral("Aula"));
    lab.id = 4;
    sameId.id = 4;
    aula.id = 5;
    const RoomAssignment own{&lab, RoomAssignmentSource::courseLecture, false};

    EXPECT_EQ(own, (RoomAssignment{&sameId, RoomAssignmentSource::courseLecture, false}));
    EXPECT_EQ(qHash(own), qHash(RoomAssignment{&sameId, RoomAssignmentSource::courseLecture, false}));
    EXPECT_FALSE(own == (RoomAssignment{&lab, RoomAssignmentSource::courseLecture, true}));
    EXPECT_FALSE(own == (RoomAssignment{&lab, RoomAssignmentSource::session, false}));
    EXPECT_FALSE(own == (RoomAssignment{&aula, RoomAssignmentSource::courseLecture, false}));
    EXPECT_FALSE(own == (RoomAssignment{nullptr, RoomAssignmentSource::courseLecture, false}));

    // The first two entries are equal and collapse into one; the third differs in the inherited
    // flag, so 2 remain.
    const QSet<RoomAssignment> distinct{
        own, {&sameId, RoomAssignmentSource::courseLecture, false}, {&lab, RoomAssignmentSource::courseLecture, true}};
    EXPECT_EQ(distinct.size(), 2);
}
