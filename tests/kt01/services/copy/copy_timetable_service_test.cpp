/*
 * Checks how the fixed placements of one student group are copied onto another. The fixture builds
 * a course with two groups; a test places sessions in A, sometimes blocks places in B, calls the
 * static CopyTimetableService::copy and compares the counts, the changed sessions and the final
 * places. The helpers matchLecture, targetHasFixedAt and fixedPlacedCount are also tested on their
 * own. Placements live in the sessions themselves, so the blocking ones must be set before the
 * copy runs.
 */
#include "kt01/services/copy/copy_timetable_service.h"

#include <gtest/gtest.h>

#include "kt01/objects/school_fixture.h"

namespace kt::test {
namespace {

// Day and hour count from 0; -1 marks a session that has no place.
struct Place {
    int day;
    int hour;
};

// Year 1 teaches Maths (three one-slot sessions) and Physics (two) to groups A and B; A is the
// source of the copies and B the target.
class CopyTimetableTest : public SchoolTest {
public:
    // Public, like the rest of the fixture, because the case table below reaches the members
    // through a CopyTimetableTest reference, and C++ denies a derived test class protected access
    // through its base type.
    void SetUp() override
    {
        // Everything is added to the school of the moment and every pointer is overwritten, so
        // SetUp can be called again after the school was replaced.
        year1 = addCourse(QStringLiteral("Year 1"));
        maths = addLecture(*year1, QStringLiteral("Maths"), 3);
        physics = addLecture(*year1, QStringLiteral("Physics"), 2);
        groupA = addGroup(*year1, QStringLiteral("A"));
        groupB = addGroup(*year1, QStringLiteral("B"));
    }

    Session* session(const StudentGroup& group, const CourseLecture& lecture, int index)
    {
        // The group lecture is used unchecked, so the group must have this lecture; the index
        // counts from 0.
        return groupLectureOf(group, lecture.id)->getSessionInOrder(index);
    }

    // Fixes the group's sessions of the lecture at the places, in order.
    void fixAt(const StudentGroup& group, const CourseLecture& lecture, const std::vector<Place>& places)
    {
        // Fewer places than sessions is fine: with one place for Maths, session 0 is fixed and
        // sessions 1 and 2 stay as they were. More places than sessions would ask for a session
        // that does not exist.
        for (std::size_t i = 0; i < places.size(); ++i)
            place(*session(group, lecture, static_cast<int>(i)), places[i].day, places[i].hour, SessionStatus::fixed);
    }

    // Synchronises the session with a session of group C, so its lecture lists the multi-session.
    MultiSession* synchronise(Session& session)
    {
        MultiSession* multi = addMultiSession();
        // The partner comes from a new group, so the other of A and B gains no synchronised
        // session that could disturb the counts.
        StudentGroup* groupC = addGroup(*year1, QStringLiteral("C"));
        // The second move is tried only if the first succeeded; both must succeed for the
        // multi-session to join two groups.
        const bool moved = school->moveToMultiSession(*multi, session)
            && school->moveToMultiSession(*multi, *groupLectureOf(*groupC, physics->id)->getSessionInOrder(0));
        EXPECT_TRUE(moved);
        return multi;
    }

    static void expectAt(const Session& session, int day, int hour, SessionStatus status)
    {
        EXPECT_EQ(session.day, day);
        EXPECT_EQ(session.hour, hour);
        EXPECT_EQ(session.status, status);
    }

    // Plain pointers without ownership. They go stale when the school is replaced and are valid
    // again after the next SetUp.
    Course* year1 = nullptr;
    CourseLecture* maths = nullptr;
    CourseLecture* physics = nullptr;
    StudentGroup* groupA = nullptr;
    StudentGroup* groupB = nullptr;
};

TEST_F(CopyTimetableTest, FixedSessionsMoveOntoTheMatchingLecture)
{
    fixAt(*groupA, *maths, {{0, 0}, {1, 2}, {3, 4}});
    fixAt(*groupA, *physics, {{2, 1}});

    const CopyTimetableResult result = CopyTimetableService::copy(*groupA, *groupB);

    // Three Maths sessions and one Physics session are fixed in A. The second Physics session has
    // no place there, so it is neither placed nor skipped and B's counterpart stays free.
    EXPECT_EQ(result.placed, 4);
    EXPECT_EQ(result.skipped, 0);
    expectAt(*session(*groupB, *maths, 0), 0, 0, SessionStatus::fixed);
    expectAt(*session(*groupB, *maths, 1), 1, 2, SessionStatus::fixed);
    expectAt(*session(*groupB, *maths, 2), 3, 4, SessionStatus::fixed);
    expectAt(*session(*groupB, *physics, 0), 2, 1, SessionStatus::fixed);
    expectAt(*session(*groupB, *physics, 1), -1, -1, SessionStatus::free);
    // Pointers are compared, so the result has to list B's own session objects, not A's.
    const std::vector<Session*> expectedOrder = {session(*groupB, *maths, 0), session(*groupB, *maths, 1),
        session(*groupB, *maths, 2), session(*groupB, *physics, 0)};
    // The group lectures are copied in the target group's order.
    EXPECT_EQ(result.changedSessions, expectedOrder);
    // The source keeps its placements.
    expectAt(*session(*groupA, *maths, 0), 0, 0, SessionStatus::fixed);
}

TEST_F(CopyTimetableTest, SkipRulesCountWhatCannotBeCopied)
{
    // The arrange step changes a fresh school in which A's Maths is already fixed at (0,0), (1,2)
    // and (3,4). It finds its objects through the reference when it runs, since the pointers are
    // replaced for each case. Placed plus skipped gives the number of source sessions that count.
    struct Case {
        const char* what;
        std::function<void(CopyTimetableTest&)> arrange;
        int placed;
        int skipped;
    };
    // A source session that counts is skipped when B has no session at that index, when B's
    // session is fixed, locked or synchronised, when its place overlaps a fixed or locked session
    // of B, or when B does not take the lecture. Example: B's Physics locked at (1,2) blocks the
    // second Maths session, which leaves 2 placed and 1 skipped. A source session that does not
    // count adds to neither number.
    const Case cases[] = {
        {"three fixed sessions onto two",
            [](CopyTimetableTest& t) { groupLectureOf(*t.groupB, t.maths->id)->deleteLastSession(); }, 2, 1},
        {"a target session already fixed keeps its place",
            [](CopyTimetableTest& t) { place(*t.session(*t.groupB, *t.maths, 1), 4, 7, SessionStatus::fixed); }, 2, 1},
        {"a target session locked keeps its place",
            [](CopyTimetableTest& t) { place(*t.session(*t.groupB, *t.maths, 2), 4, 7, SessionStatus::locked); }, 2, 1},
        {"an overlap with a locked session of the target group",
            [](CopyTimetableTest& t) { place(*t.session(*t.groupB, *t.physics, 0), 1, 2, SessionStatus::locked); }, 2,
            1},
        {"an overlap with a fixed session of the target group",
            [](CopyTimetableTest& t) { place(*t.session(*t.groupB, *t.physics, 0), 0, 0, SessionStatus::fixed); }, 2,
            1},
        {"a free session of the target group does not block",
            [](CopyTimetableTest& t) { place(*t.session(*t.groupB, *t.physics, 0), 1, 2, SessionStatus::free); }, 3, 0},
        {"an autolocated session of the target group does not block",
            [](CopyTimetableTest& t) { place(*t.session(*t.groupB, *t.physics, 0), 3, 4, SessionStatus::autolocated); },
            3, 0},
        {"the target group does not take the lecture",
            [](CopyTimetableTest& t) { groupLectureOf(*t.groupB, t.maths->id)->setDoOptional(false); }, 0, 3},
        {"a source session synchronised into a multi-session is not counted",
            [](CopyTimetableTest& t) {
                // Even fixed and placed, a multi-session stands for other groups' lectures too.
                place(*t.synchronise(*t.session(*t.groupA, *t.maths, 1)), 1, 2, SessionStatus::fixed);
            },
            2, 0},
        {"a target session synchronised into a multi-session",
            [](CopyTimetableTest& t) { t.synchronise(*t.session(*t.groupB, *t.maths, 1)); }, 2, 1},
        {"free, unplaced and autolocated source sessions are not counted",
            [](CopyTimetableTest& t) {
                // The first session has a place but is not fixed, the second is fixed but has no
                // place. Only the third, at (3,4), counts.
                place(*t.session(*t.groupA, *t.maths, 0), 0, 0, SessionStatus::autolocated);
                place(*t.session(*t.groupA, *t.maths, 1), -1, -1, SessionStatus::fixed);
            },
            1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new school keeps the cases apart. The order matters: SetUp adds to the new school,
        // fixAt needs the groups that SetUp made, and arrange comes last so that it can override
        // A's placements.
        school = std::make_unique<School>(QStringLiteral("Test School"));
        SetUp();
        fixAt(*groupA, *maths, {{0, 0}, {1, 2}, {3, 4}});
        c.arrange(*this);

        const CopyTimetableResult result = CopyTimetableService::copy(*groupA, *groupB);

        EXPECT_EQ(result.placed, c.placed);
        EXPECT_EQ(result.skipped, c.skipped);
        // Skipped sessions must not be listed as changed.
        EXPECT_EQ(static_cast<int>(result.changedSessions.size()), c.placed);
    }
}

TEST_F(CopyTimetableTest, KeptTargetPlacementsStayWhereTheyAre)
{
    fixAt(*groupA, *maths, {{0, 0}, {1, 2}, {3, 4}});
    place(*session(*groupB, *maths, 1), 4, 7, SessionStatus::fixed);
    // This lock takes the place that A's first Maths session would need, while B's second Maths
    // session is already fixed elsewhere. That leaves the third pair as the one that can be
    // copied.
    place(*session(*groupB, *physics, 0), 0, 0, SessionStatus::locked);

    const CopyTimetableResult result = CopyTimetableService::copy(*groupA, *groupB);

    EXPECT_EQ(result.placed, 1);
    EXPECT_EQ(result.skipped, 2);
    // A refused session is left untouched; no other place is sought for it.
    expectAt(*session(*groupB, *maths, 0), -1, -1, SessionStatus::free);
    expectAt(*session(*groupB, *maths, 1), 4, 7, SessionStatus::fixed);
    expectAt(*session(*groupB, *maths, 2), 3, 4, SessionStatus::fixed);
    ASSERT_EQ(result.changedSessions.size(), 1U);
    EXPECT_EQ(result.changedSessions.front(), session(*groupB, *maths, 2));
}

TEST_F(CopyTimetableTest, OverlapCoversTheTargetSessionsLength)
{
    // A two-slot target session placed at slot 2 would cover slot 3, where B is locked.
    fixAt(*groupA, *maths, {{0, 2}});
    Session* target = session(*groupB, *maths, 0);
    target->setLength(2);
    place(*session(*groupB, *physics, 0), 0, 3, SessionStatus::locked);
    // The last three arguments are day, first slot and length. Length 2 from slot 2 covers 2 and 3
    // and meets the lock at 3; from slot 1 it covers 1 and 2, from slot 4 it covers 4 and 5, and
    // on day 1 nothing is locked.
    EXPECT_TRUE(CopyTimetableService::targetHasFixedAt(*groupB, *target, 0, 2, 2));
    EXPECT_FALSE(CopyTimetableService::targetHasFixedAt(*groupB, *target, 0, 1, 2));
    EXPECT_FALSE(CopyTimetableService::targetHasFixedAt(*groupB, *target, 0, 4, 2));
    EXPECT_FALSE(CopyTimetableService::targetHasFixedAt(*groupB, *target, 1, 2, 2));

    const CopyTimetableResult result = CopyTimetableService::copy(*groupA, *groupB);
    // A's own one-slot session would fit at slot 2; the length of B's session decides, and it
    // needs slot 3 as well.
    EXPECT_EQ(result.placed, 0);
    EXPECT_EQ(result.skipped, 1);
}

TEST_F(CopyTimetableTest, OnlyAnotherStudentGroupIsASource)
{
    fixAt(*groupA, *maths, {{0, 0}});
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    // The casts give the list one element type. B as its own source and a professor both yield an
    // empty result, without even a skip count.
    for (KTObject* source : {static_cast<KTObject*>(groupB), static_cast<KTObject*>(teacher)}) {
        const CopyTimetableResult result = CopyTimetableService::copy(*source, *groupB);
        EXPECT_EQ(result.placed, 0);
        EXPECT_EQ(result.skipped, 0);
        EXPECT_TRUE(result.changedSessions.empty());
    }
}

TEST_F(CopyTimetableTest, MatchingByCourseLectureThenByName)
{
    StudentGroup* groupC = addGroup(*year1, QStringLiteral("C"));
    Course* year2 = addCourse(QStringLiteral("Year 2"));
    CourseLecture* maths2 = addLecture(*year2, QStringLiteral("Maths"));
    StudentGroup* groupD = addGroup(*year2, QStringLiteral("D"));
    GroupLecture* mathsA = groupLectureOf(*groupA, maths->id);
    GroupLecture* mathsB = groupLectureOf(*groupB, maths->id);
    GroupLecture* mathsC = groupLectureOf(*groupC, maths->id);
    GroupLecture* physicsB = groupLectureOf(*groupB, physics->id);
    GroupLecture* mathsD = groupLectureOf(*groupD, maths2->id);
    // B's lecture goes by another name: a fall-back to names would pick A's.
    mathsB->setName(QStringLiteral("Maths B"));

    // A null match is the expected answer both when nothing fits and when more than one candidate
    // does.
    struct Case {
        const char* what;
        GroupLecture* target;
        std::vector<GroupLecture*> candidates;
        GroupLecture* match;
    };
    // Candidates of the same course lecture are looked for first, and names are compared only if
    // there is none. For D's Maths no candidate shares the course lecture; of physicsB, mathsB and
    // mathsA only the last is still called Maths, so it wins.
    const Case cases[] = {
        {"same course lecture", mathsC, {physicsB, mathsB}, mathsB},
        {"two of the same course lecture are ambiguous, the name is not asked", mathsC, {mathsA, mathsB}, nullptr},
        {"another course falls back to the name", mathsD, {physicsB, mathsB, mathsA}, mathsA},
        {"two candidates of that name are ambiguous", mathsD, {mathsA, mathsC}, nullptr},
        {"no candidate of that name", mathsD, {physicsB}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CopyTimetableService::matchLecture(*c.target, c.candidates), c.match);
    }
}

TEST_F(CopyTimetableTest, CopiesAcrossCoursesByName)
{
    Course* year2 = addCourse(QStringLiteral("Year 2"));
    CourseLecture* maths2 = addLecture(*year2, QStringLiteral("Maths"), 2);
    StudentGroup* groupD = addGroup(*year2, QStringLiteral("D"));
    fixAt(*groupA, *maths, {{0, 0}, {1, 1}, {2, 2}});

    const CopyTimetableResult result = CopyTimetableService::copy(*groupA, *groupD);

    // Sessions are paired by index: Maths of Year 2 has two, so the third placement of A, at
    // (2,2), finds no partner.
    EXPECT_EQ(result.placed, 2);
    EXPECT_EQ(result.skipped, 1);
    expectAt(*session(*groupD, *maths2, 1), 1, 1, SessionStatus::fixed);
}

TEST_F(CopyTimetableTest, FixedPlacedCountIgnoresFreeAndUnplacedSessions)
{
    GroupLecture* mathsA = groupLectureOf(*groupA, maths->id);
    EXPECT_EQ(CopyTimetableService::fixedPlacedCount(*mathsA), 0);
    place(*session(*groupA, *maths, 0), 0, 0, SessionStatus::fixed);
    // A locked session has a place but is not counted, and a day of -1 means unplaced even though
    // the hour is valid. Only the first session remains.
    place(*session(*groupA, *maths, 1), 0, 1, SessionStatus::locked);
    place(*session(*groupA, *maths, 2), -1, 3, SessionStatus::fixed);
    EXPECT_EQ(CopyTimetableService::fixedPlacedCount(*mathsA), 1);
}

TEST_F(CopyTimetableTest, MultiLectureIsFollowedWhileOneSubLectureIs)
{
    auto languages = std::make_unique<CourseMultiLecture>(QStringLiteral("Languages"));
    languages->initialiseWeeklyLoad(2);
    // The course takes ownership and the moved-from pointer is empty, so the sub-lectures are
    // added through the returned pointer, cast back to its real type.
    auto* multi = static_cast<CourseMultiLecture*>(year1->addLecture(std::move(languages)));
    multi->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("French")));
    multi->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("German")));
    fixAt(*groupA, *multi, {{0, 5}, {1, 5}});
    auto* languagesA = static_cast<GroupMultiLecture*>(groupLectureOf(*groupA, multi->id));
    // A now follows neither French nor German, so its two fixed sessions count as skipped although
    // B could take them.
    for (GroupSubLecture* sub : languagesA->subLectures())
        sub->setDoOptional(false);

    const CopyTimetableResult unfollowed = CopyTimetableService::copy(*groupA, *groupB);
    EXPECT_EQ(unfollowed.placed, 0);
    EXPECT_EQ(unfollowed.skipped, 2);

    // One followed sub-lecture is enough. The first copy placed nothing, so this one starts from
    // the same state of B.
    languagesA->subLectures().back()->setDoOptional(true);
    const CopyTimetableResult followed = CopyTimetableService::copy(*groupA, *groupB);
    EXPECT_EQ(followed.placed, 2);
    EXPECT_EQ(followed.skipped, 0);
    expectAt(*session(*groupB, *multi, 1), 1, 5, SessionStatus::fixed);
}

}  // namespace
}  // namespace kt::test
