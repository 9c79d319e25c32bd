/*
 * Feeds MultiSessionSorter hand-built sessions and checks the rows it sums up for one teacher:
 * course sub-lecture, room, groups, total and placed minutes. The fixture wires a small school by
 * plain pointers, and its session() turns a JSON text into a multi-lecture session with parent and
 * children resolved. The fixture tests then pass a session list and the teacher to the sorter and
 * compare the rows with sums done by hand. The group comparison is tested on its own, without the
 * fixture.
 */
#include <gtest/gtest.h>

#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/sessions/multi_session_sorter.h"
#include "kt01/objects/sessions/session_fakes.h"

namespace kt::test {
namespace {

// Teacher 5 teaches sub-lecture 31 (course sub-lecture 310, no own room) of a group
// multi-lecture on a grid of 60-minute slots; the school has rooms 12 and 13.
class MultiSessionSorterFixture : public ::testing::Test {
protected:
    MultiSessionSorterFixture()
    {
        school.rooms = {room12.get(), room13.get()};
        sub31.courseSubLecture = &courseSub31;
        multiLecture.subLectures = {&sub31};
        multiLecture.school = &school;
        multiLecture.setTimeCollection(collection.get());
        groupLecture.group = group1.get();
        child.id = 70;
        child.setLecture(&groupLecture);
        school.sessions = {&child};
    }

    // A multi-lecture session of the multi-lecture, read from the given keys.
    MultiLectureSession& session(const char* json)
    {
        // Each session lives behind its own unique_ptr, so the references handed out earlier stay
        // valid when the vector grows.
        auto& made = *sessions.emplace_back(std::make_unique<MultiLectureSession>());
        made.fromJson(Json::parse(json));
        made.setParentLecture(&multiLecture);
        // Reading leaves the children as ids; they become pointers here, by a lookup in the
        // school. Child 70 must therefore already be in school.sessions.
        made.resolveChildSessions(school);
        return made;
    }

    std::unique_ptr<TimeCollection> collection = makeCollection(5, 60);
    std::unique_ptr<Room> room12 = makeRoom(12);
    std::unique_ptr<Room> room13 = makeRoom(13);
    const std::unique_ptr<Professor> teacher = makeProfessor(5);
    const std::unique_ptr<StudentGroup> group1 = makeGroup(1);
    KTObject courseSub31{QStringLiteral("Option A")};
    FakeSubLecture sub31{31};
    FakeMultiLecture multiLecture{30};
    FakeGroupLecture groupLecture{40};
    SimpleLectureSession child;
    FakeSchool school;
    // Declared last and so destroyed first, while the lectures, the school and the child the
    // sessions point to still exist.
    std::vector<std::unique_ptr<MultiLectureSession>> sessions;
};

TEST_F(MultiSessionSorterFixture, RowsMatchTheHandComputedTable)
{
    courseSub31.id = 310;
    auto& a = session(R"({"id": 1, "day": 0, "hour": 0, "length": 2, "subLectureRoomMappings": {"31": ["12"]},
                          "subLectureProfessorMappings": {"31": "5"}})");
    auto& b = session(R"({"id": 2, "length": 2, "subLectureProfessorMappings": {"31": "5"}})");
    auto& c = session(R"({"id": 3, "day": 1, "hour": 2, "length": 1, "childSessionIDs": ["70"],
                          "subLectureProfessorMappings": {"31": "5"}})");
    auto& d = session(R"({"id": 4, "day": 2, "hour": 0, "length": 1, "subLectureRoomMappings": {"31": ["13"]},
                          "subLectureProfessorMappings": {"31": "5"}})");
    // Teacher 6 holds sub-lecture 31 here, so nothing of this session may reach the rows of
    // teacher 5.
    auto& e = session(R"({"id": 5, "day": 3, "hour": 0, "subLectureProfessorMappings": {"31": "6"}})");
    MultiSession plain;
    plain.id = 6;

    // Session a is passed twice but counts once: a second count would give 420 total minutes, not
    // 300. The plain multi-session and the single lecture session add no row.
    const MultiSessionSorter sorter({&a, &b, &c, &plain, &d, &e, &a, &child}, *teacher);
    const std::vector<MultiSessionSummaryRow> rows = sorter.getSessionsSorted();

    // a: 120/120 with room 12; b unplaced: +120/+0, no room; d: +60/+60, room 13.
    // c has group 1 among its children: a row of its own.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].courseSubLecture, &courseSub31);
    // Room 12 of a and room 13 of d meet in one row, so a differing room does not split it; the
    // row shows the later one.
    EXPECT_EQ(rows[0].room, room13.get());
    EXPECT_TRUE(rows[0].groups.empty());
    EXPECT_EQ(rows[0].totalMinutes, 300);
    EXPECT_EQ(rows[0].placedMinutes, 180);
    EXPECT_EQ(rows[1].courseSubLecture, &courseSub31);
    EXPECT_EQ(rows[1].room, nullptr);
    EXPECT_EQ(rows[1].groups, std::vector<StudentGroup*>{group1.get()});
    EXPECT_EQ(rows[1].totalMinutes, 60);
    EXPECT_EQ(rows[1].placedMinutes, 60);
}

TEST_F(MultiSessionSorterFixture, TwoPlacedTwoSlotSessionsMakeOneRow)
{
    auto& a = session(R"({"id": 1, "day": 0, "hour": 0, "length": 2, "subLectureProfessorMappings": {"31": "5"}})");
    auto& b = session(R"({"id": 2, "day": 1, "hour": 4, "length": 2, "subLectureProfessorMappings": {"31": "5"}})");
    // Minutes are slots times slot length: 2 x 2 x 60 = 240. Both sessions have a day and an hour,
    // so all of it is placed.
    const auto rows = MultiSessionSorter({&a, &b}, *teacher).getSessionsSorted();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].totalMinutes, 240);
    EXPECT_EQ(rows[0].placedMinutes, 240);
    EXPECT_EQ(rows[0].room, nullptr);
}

TEST(MultiSessionSorter, SameGroupsIgnoresOrderButNotCount)
{
    const auto g1 = makeGroup(1);
    const auto g2 = makeGroup(2);
    using Groups = std::vector<StudentGroup*>;
    EXPECT_TRUE(MultiSessionSorter::isSameGroups({g1.get(), g2.get()}, {g2.get(), g1.get()}));
    EXPECT_TRUE(MultiSessionSorter::isSameGroups(Groups{}, Groups{}));
    EXPECT_FALSE(MultiSessionSorter::isSameGroups({g1.get()}, {g1.get(), g2.get()}));
    EXPECT_FALSE(MultiSessionSorter::isSameGroups({g1.get()}, {g2.get()}));
    // Groups are compared by id: another object with the id of g1 is the same group.
    const auto g1Copy = makeGroup(1);
    EXPECT_TRUE(MultiSessionSorter::isSameGroups({g1.get(), g2.get()}, {g2.get(), g1Copy.get()}));
}

}  // namespace
}  // namespace kt::test
