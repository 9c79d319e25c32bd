/*
 * Extracts timetables from a small school and checks the ids, type strings, time collections,
 * session durations and multi-session details that come out. Most tests follow one path: build a
 * fresh WebBundleSchool, move or add sessions, wrap a group, teacher or room with itemOf, extract,
 * then read the returned data, partly through sessionAt. Changes to the school must come before
 * the extraction, because the assertions look at its result. The last test takes its items from
 * createExportItems and waits for the task that handles them all.
 */
#include "kt01/export/extractors/timetable_extractor.h"

#include <gtest/gtest.h>

#include "kt01/export/web_bundle_school.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/solver_cpsat/wait_for_task.h"

namespace kt::test {
namespace {

// The pointer leads into the timetable passed in, so that timetable must outlive it. Null means
// that no session starts in the slot, which the tests use both as a guard and as an expected
// result.
const SessionData* sessionAt(const TimetableData& timetable, int day, int slot)
{
    for (const SessionData& session : timetable.sessions) {
        if (session.dayOfWeek == day && session.timeSlot == slot)
            return &session;
    }
    return nullptr;
}

// The item keeps the address of the source, not a copy, so the school must stay alive while the
// item is used. The fixed id is the one the tests expect back.
ExportItem itemOf(const KTObject& source, ExportType type)
{
    return {QStringLiteral("item"), source.name(), type, &source};
}

TEST(TimetableExtractor, GroupTimetableListsItsPlacedSessions)
{
    WebBundleSchool s;
    const TimetableData timetable =
        TimetableExtractor().extractTimetable(itemOf(*s.group1A, ExportType::studentGroups));
    EXPECT_EQ(timetable.id, QStringLiteral("item"));
    EXPECT_EQ(timetable.name, QStringLiteral("1A"));
    EXPECT_EQ(timetable.type, QStringLiteral("studentGroup"));
    EXPECT_EQ(timetable.timeCollectionIds, QStringList{QString::number(s.hourly->id)});
    EXPECT_EQ(timetable.sessions.size(), 4U);
    ASSERT_TRUE(timetable.multiSessionDetails.has_value());
    ASSERT_EQ(timetable.multiSessionDetails->size(), 1U);
    EXPECT_EQ(timetable.multiSessionDetails->front().id, QStringLiteral("ms_") + QString::number(s.fiftyOne->id));
    EXPECT_EQ(timetable.multiSessionDetails->front().fullContent,
        QStringLiteral("Environmental Sciences and Sustainability\nZoë Núñez"));
}

struct SpanCase {
    const char* name;
    int mathsLength;
    // History's place on Tuesday; -1 leaves it unplaced.
    int historySlot;
    // Counted in rows of the timetable, not in slots.
    int expected;
};

class DoublePeriodSpan : public testing::TestWithParam<SpanCase> { };

// The rows of a timetable lie between the starts and ends of its sessions: a double period
// spans two rows only when another session marks the edge between its slots.
TEST_P(DoublePeriodSpan, CountsTheRowsBetweenBoundaries)
{
    const SpanCase& c = GetParam();
    WebBundleSchool s;
    s.maths->setLength(c.mathsLength);
    s.history->setLocation(c.historySlot < 0 ? -1 : 1, c.historySlot);
    // Their starts and ends would add boundaries of their own; with both unplaced, only Maths and
    // History decide the rows.
    for (Session* other : {s.fifty, s.fiftyOne})
        other->setLocation(-1, -1);
    const TimetableData timetable =
        TimetableExtractor().extractTimetable(itemOf(*s.group1A, ExportType::studentGroups));
    const SessionData* maths = sessionAt(timetable, 0, 0);
    ASSERT_NE(maths, nullptr);
    EXPECT_EQ(maths->duration, c.expected);
}

// Maths starts at slot 0 on the first day. With length 2 it has one inner edge, at 1: History in
// slot 1 marks it, giving 2 rows, while History in slot 3 marks only 3 and 4, giving 1. With
// length 3 the inner edges are 1 and 2, and History in slot 1 marks both by its start and end,
// giving 3.
INSTANTIATE_TEST_SUITE_P(Cases, DoublePeriodSpan,
    testing::Values(SpanCase{"EdgeMarkedByAnotherSession", 2, 1, 2}, SpanCase{"NoSessionAtTheEdge", 2, -1, 1},
        SpanCase{"EdgeOutsideTheDoublePeriod", 2, 3, 1}, SpanCase{"TripleWithBothEdges", 3, 1, 3},
        SpanCase{"SingleSlot", 1, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimetableExtractor, UnplacedSessionsAreLeftOut)
{
    WebBundleSchool s;
    s.maths->setLocation(-1, -1);
    // A day without a slot counts as unplaced too, so the group's four sessions drop to two.
    s.fifty->setLocation(2, -1);
    const TimetableData timetable =
        TimetableExtractor().extractTimetable(itemOf(*s.group1A, ExportType::studentGroups));
    EXPECT_EQ(timetable.sessions.size(), 2U);
    EXPECT_EQ(sessionAt(timetable, 0, 0), nullptr);
}

TEST(TimetableExtractor, TeacherNamesTheCollectionsOfItsSessions)
{
    WebBundleSchool s;
    const TimetableData timetable = TimetableExtractor().extractTimetable(itemOf(*s.zoe, ExportType::professors));
    EXPECT_EQ(timetable.type, QStringLiteral("professor"));
    // In the order the teacher's sessions first use them.
    QStringList expected;
    for (const TimeCollection* collection : s.zoe->getTimeCollections())
        expected << QString::number(collection->id);
    // With fewer than two collections the comparison below could not tell a right order from a
    // wrong one.
    EXPECT_EQ(expected.size(), 2);
    EXPECT_EQ(timetable.timeCollectionIds, expected);
    EXPECT_EQ(timetable.sessions.size(), 6U);
}

TEST(TimetableExtractor, SourceWithoutPlacedSessionsTakesTheSchoolsThroughResources)
{
    WebBundleSchool s;
    Room* lab = s.school().addRoom(RoomInstance::withName(QStringLiteral("Lab")));
    auto duty = std::make_unique<StandBySession>();
    duty->setTimeCollection(s.hourly);
    duty->setAssignedRoom(lab);
    duty->setLocation(2, 1);
    Session* placed = s.school().addSession(std::move(duty));
    auto unplaced = std::make_unique<StandBySession>();
    unplaced->setAssignedRoom(lab);
    s.school().addSession(std::move(unplaced));
    // The room lists no sessions itself, so the one found below can only come from the sessions
    // the room is assigned to.
    ASSERT_TRUE(lab->getSessions().empty());

    const TimetableData timetable = TimetableExtractor().extractTimetable(itemOf(*lab, ExportType::rooms));
    ASSERT_EQ(timetable.sessions.size(), 1U);
    EXPECT_EQ(timetable.sessions[0].dayOfWeek, 2);
    // The room's own timetable leaves the room itself out of the cell.
    EXPECT_FALSE(timetable.sessions[0].roomName.has_value());
    EXPECT_EQ(timetable.sessions[0].timeCollectionId, QString::number(placed->getTimeCollection()->id));
}

TEST(TimetableExtractor, SourceWithNothingGivesAnEmptyTimetable)
{
    WebBundleSchool s;
    const Professor* idle = s.builder.addTeacher(QStringLiteral("Idle"));
    const TimetableData timetable = TimetableExtractor().extractTimetable(itemOf(*idle, ExportType::professors));
    EXPECT_TRUE(timetable.sessions.empty());
    EXPECT_FALSE(timetable.multiSessionDetails.has_value());
    // No session of its own: the school's grid.
    EXPECT_EQ(timetable.timeCollectionIds, QStringList{QString::number(s.hourly->id)});
    // Comparing the whole text also pins the order of the keys and that absent details are written
    // as null, not dropped.
    EXPECT_EQ(timetable.toJson().dump(),
        R"({"id":"item","name":"Idle","type":"professor","timeCollectionIds":[")" + std::to_string(s.hourly->id)
            + R"("],"sessions":[],"multiSessionDetails":null})");
}

TEST(TimetableExtractor, OneTimetablePerItemInItemOrder)
{
    WebBundleSchool s;
    const auto items = createExportItems(s.school(), {ExportType::studentGroups, ExportType::professors});
    const auto timetables = waitForTask(TimetableExtractor().extractTimetables(items));
    // Must stop the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(timetables.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(timetables[i].id, items[i].id);
}

}  // namespace
}  // namespace kt::test
