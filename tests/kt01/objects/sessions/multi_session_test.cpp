/*
 * Checks how a MultiSession takes in sessions of several lectures, holds them to one length and
 * time grid, and gives them back. TwoLectures builds the common state: lectures whose sessionIDs
 * and numSynchronisations must follow adds and releases, and a school in which ids are looked up.
 * Children arrive through addSession, which puts them in both week lists, or through fromJson
 * followed by resolveChildSessions, which fills just the lists the document names. Later tests
 * cover merged resources, nested and self-containing multi-sessions, and firstRefusal, which tells
 * beforehand what addSession would turn down.
 */
#include <functional>

#include <gtest/gtest.h>

#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session_fakes.h"
#include "support/console_capture.h"

namespace kt::test {
namespace {

using Sessions = std::vector<Session*>;

// Two group lectures of one time grid: lecture 100 with sessions 1 and 2, lecture 200 with
// session 3; two empty multi-sessions 9 and 10.
struct TwoLectures {
    TwoLectures()
    {
        lecture1.sessionIDs = {"1", "2"};
        lecture2.sessionIDs = {"3"};
        lecture1.setTimeCollection(collection.get());
        lecture2.setTimeCollection(collection.get());
        setUp(s1, 1, lecture1);
        setUp(s2, 2, lecture1);
        setUp(s3, 3, lecture2);
        m1.id = 9;
        m2.id = 10;
        // The multi-sessions are listed too, so that a document can name one as a child, even
        // itself.
        school.sessions = {&s1, &s2, &s3, &m1, &m2};
        school.groupLectures = {&lecture1, &lecture2};
    }

    static void setUp(SimpleLectureSession& session, qint64 sessionId, FakeGroupLecture& lecture)
    {
        session.id = sessionId;
        session.setLecture(&lecture);
        // A place and the fixed status give the release tests something to undo: a released child
        // must end up free and unscheduled.
        session.setLocation(1, 2);
        session.setStatus(SessionStatus::fixed);
    }

    std::unique_ptr<TimeCollection> collection = makeCollection();
    FakeGroupLecture lecture1{100};
    FakeGroupLecture lecture2{200};
    SimpleLectureSession s1, s2, s3;
    MultiSession m1, m2;
    FakeSchool school;
    ConsoleCapture console;
};

class MultiSessionFixture : public ::testing::Test, public TwoLectures { };

TEST_F(MultiSessionFixture, WeekListsFollowTheEvenOddFlag)
{
    // Ids may be numbers or strings. Session 2 stands in both lists, to show below that the union
    // and the count take it once.
    m1.fromJson(
        Json::parse(R"({"id": 9, "evenOdd": true, "childSessionIDs": [1, 2], "childSession2IDs": ["2", "3"]})"));
    m1.resolveChildSessions(school);
    // With the flag set, week 1 reads the first list, week 0 the second, and 2 means both. Another
    // value such as 5 gives nothing. The count is 3 distinct sessions out of 4 entries.
    EXPECT_EQ(m1.getChildSessions(1), (Sessions{&s1, &s2}));
    EXPECT_EQ(m1.getChildSessions(0), (Sessions{&s2, &s3}));
    EXPECT_EQ(m1.getChildSessions(2), (Sessions{&s1, &s2, &s3}));
    EXPECT_TRUE(m1.getChildSessions(5).empty());
    EXPECT_EQ(m1.getNumChildSessions(), 3);

    // Without the flag the second list is ignored, so session 3, named only there, disappears from
    // the result.
    m1.setEvenOdd(false);
    for (int week : {0, 1, 2})
        EXPECT_EQ(m1.getChildSessions(week), (Sessions{&s1, &s2})) << week;
}

TEST_F(MultiSessionFixture, WithoutChildrenTheMultiSessionStandsForItself)
{
    EXPECT_EQ(m1.getSessions(2), (Sessions{&m1}));
    EXPECT_EQ(m1.getSession(), &m1);
    m1.addSession(s1);
    EXPECT_EQ(m1.getSessions(2), (Sessions{&s1}));
}

TEST_F(MultiSessionFixture, FirstSessionFixesLengthAndGridLaterOnesMustMatch)
{
    // Set to fixed so that the fall back to free at the first add can be seen, although the added
    // s1 is itself fixed.
    m1.setStatus(SessionStatus::fixed);
    s1.setLength(2);
    ASSERT_TRUE(m1.addSession(s1));
    EXPECT_EQ(m1.getLength(), 2);
    EXPECT_EQ(m1.getTimeCollection(), collection.get());
    EXPECT_EQ(m1.status, SessionStatus::free);

    // s3 still has length 1 while s1 has set the measure to 2. In the warning the refused
    // session's length comes first.
    EXPECT_FALSE(m1.addSession(s3));
    EXPECT_EQ(console.lines().last(),
        QStringLiteral("WARNING: MultiSession 9: Cannot add session 3 - length mismatch (1 vs 2)"));

    const auto otherGrid = makeCollection(5, 60, 2);
    // The length now matches, which leaves the grid as the only reason to refuse.
    s3.setLength(2);
    s3.setTimeCollection(otherGrid.get());
    EXPECT_FALSE(m1.addSession(s3));
    EXPECT_EQ(console.lines().last(),
        QStringLiteral("WARNING: MultiSession 9: Cannot add session 3 - TimeCollection mismatch"));
    EXPECT_EQ(m1.getChildSessions(2), (Sessions{&s1}));
    EXPECT_EQ(lecture2.sessionIDs, QStringList{"3"});
}

// One row of the table: the steps run on a fresh TwoLectures, then the ids and counter expected in
// each lecture. The counter stands for the sessions of that lecture now held by multi-sessions.
struct SyncCase {
    const char* what;
    std::function<void(TwoLectures&)> steps;
    QStringList lecture1Ids;
    int lecture1Count;
    QStringList lecture2Ids;
    int lecture2Count;
};

// An absorbed session's id is replaced in place by the multi-session's id, and release puts the
// old id back at the same position. Absorbing sessions 1 and 2 turns the list 1, 2 into 9, 2 and
// then 9, 9, with the counter at 2.
TEST(MultiSessionSynchronisation, IdsAndCountersFollowEachStep)
{
    using F = TwoLectures;
    const SyncCase cases[] = {
        {"absorb one session", [](F& f) { f.m1.addSession(f.s1); }, {"9", "2"}, 1, {"3"}, 0},
        {"absorb two of one lecture",
            [](F& f) {
                f.m1.addSession(f.s1);
                f.m1.addSession(f.s2);
            },
            {"9", "9"}, 2, {"3"}, 0},
        {"absorb the same session twice",
            [](F& f) {
                // The second add must not count again, or one release could no longer bring the
                // counter back to 0.
                f.m1.addSession(f.s1);
                f.m1.addSession(f.s1);
            },
            {"9", "2"}, 1, {"3"}, 0},
        {"synchronise two lectures",
            [](F& f) {
                f.m1.addSession(f.s1);
                f.m1.addSession(f.s3);
            },
            {"9", "2"}, 1, {"9"}, 1},
        {"move on to a second multi-session",
            [](F& f) {
                // The move is a release from 9 and an absorption into 10, so the counter ends at 1
                // instead of 2.
                f.m1.addSession(f.s1);
                f.m2.addSession(f.s1);
            },
            {"10", "2"}, 1, {"3"}, 0},
        {"absorb a multi-session's children",
            [](F& f) {
                // Adding a multi-session takes over its children and not the object itself: both
                // lectures switch from 9 to 10 and no entry 9 remains.
                f.m1.addSession(f.s1);
                f.m1.addSession(f.s3);
                f.m2.addSession(f.m1);
            },
            {"10", "2"}, 1, {"10"}, 1},
        {"release a child",
            [](F& f) {
                f.m1.addSession(f.s1);
                f.m1.addSession(f.s3);
                f.m1.deleteSessionInstance(f.s1);
            },
            {"1", "2"}, 0, {"9"}, 1},
        {"release every child",
            [](F& f) {
                f.m1.addSession(f.s1);
                f.m1.addSession(f.s3);
                f.m1.deleteSessionInstance(f.s1);
                f.m1.deleteSessionInstance(f.s3);
            },
            {"1", "2"}, 0, {"3"}, 0},
        {"release a session that is no child",
            [](F& f) {
                // Session 3 was never added, so its release must leave both lectures alone; a
                // count taken down blindly would become -1.
                f.m1.addSession(f.s1);
                f.m1.deleteSessionInstance(f.s3);
            },
            {"9", "2"}, 1, {"3"}, 0},
    };
    for (const SyncCase& c : cases) {
        TwoLectures f;
        c.steps(f);
        EXPECT_EQ(f.lecture1.sessionIDs, c.lecture1Ids) << c.what;
        EXPECT_EQ(f.lecture1.numSynchronisations, c.lecture1Count) << c.what;
        EXPECT_EQ(f.lecture2.sessionIDs, c.lecture2Ids) << c.what;
        EXPECT_EQ(f.lecture2.numSynchronisations, c.lecture2Count) << c.what;
    }
}

TEST_F(MultiSessionFixture, ChildrenPointBackAndReleasedOnesAreFreedAndUnplaced)
{
    m1.addSession(s1);
    m1.addSession(s3);
    EXPECT_EQ(s1.getMultiSession(), &m1);
    EXPECT_EQ(m1.childSessions(), (Sessions{&s1, &s3}));
    EXPECT_EQ(*m1.childSessions2(), (Sessions{&s1, &s3}));

    m2.addSession(s1);  // moving on: the first multi-session forgets it
    EXPECT_EQ(s1.getMultiSession(), &m2);
    EXPECT_EQ(m1.getChildSessions(2), (Sessions{&s3}));

    // Release clears the back pointer, the status and the place from setUp. A second release finds
    // no child and returns false.
    EXPECT_TRUE(m2.deleteSessionInstance(s1));
    EXPECT_EQ(s1.getMultiSession(), nullptr);
    EXPECT_EQ(s1.status, SessionStatus::free);
    EXPECT_FALSE(s1.isScheduled());
    EXPECT_FALSE(m2.deleteSessionInstance(s1));
}

TEST_F(MultiSessionFixture, AbsorbedChildrenCollapseOnlyWithTheLastOne)
{
    m1.addSession(s1);
    m1.addSession(s3);
    m1.deleteSessionInstance(s1);
    // Every child sits in both lists, so one child left still counts two entries.
    EXPECT_EQ(s3.getMultiSession(), &m1);
    EXPECT_EQ(s3.status, SessionStatus::fixed);
    EXPECT_EQ(m1.getChildSessions(2), (Sessions{&s3}));
}

TEST_F(MultiSessionFixture, DocumentChildrenCollapseWhenOneEntryIsLeft)
{
    // Children read from a document stand just in the lists that name them. After session 1 goes,
    // each document leaves a single entry, session 3, and a multi-session of one entry dissolves.
    const char* documents[] = {
        R"({"id": 11, "childSessionIDs": ["1", "3"]})",
        R"({"id": 11, "evenOdd": true, "childSessionIDs": ["1"], "childSession2IDs": ["3"]})",
    };
    for (const char* document : documents) {
        MultiSession multi;
        // The lectures are put into the state of an existing synchronisation: both list 11 and
        // count one absorbed session. It is set again for each document because the dissolving
        // before restored the old ids.
        lecture1.sessionIDs = {"11", "2"};
        lecture2.sessionIDs = {"11"};
        lecture1.numSynchronisations = 1;
        lecture2.numSynchronisations = 1;
        multi.fromJson(Json::parse(document));
        multi.resolveChildSessions(school);

        EXPECT_TRUE(multi.deleteSessionInstance(s1)) << document;
        EXPECT_TRUE(multi.getChildSessions(2).empty()) << document;
        // Session 3 was not named in the call, yet it is released as well: its lecture goes from
        // 11 back to 3 and its counter from 1 to 0.
        EXPECT_EQ(s3.getMultiSession(), nullptr) << document;
        EXPECT_EQ(s3.status, SessionStatus::free) << document;
        EXPECT_EQ(lecture1.sessionIDs, (QStringList{"1", "2"})) << document;
        EXPECT_EQ(lecture2.sessionIDs, QStringList{"3"}) << document;
        EXPECT_EQ(lecture2.numSynchronisations, 0) << document;
    }
}

TEST_F(MultiSessionFixture, ResolvingReportsMissingChildrenAndRestoresParents)
{
    SimpleLectureSession orphan;
    orphan.id = 4;
    // The orphan knows its lecture only by this id and has no pointer to it yet.
    orphan.lectureID = QStringLiteral("200");
    school.sessions.push_back(&orphan);

    m1.fromJson(
        Json::parse(R"({"id": 9, "evenOdd": true, "childSessionIDs": ["1", "77"], "childSession2IDs": ["4", "78"]})"));
    m1.resolveChildSessions(school);
    EXPECT_EQ(console.lines(),
        (QStringList{
            QStringLiteral("WARNING: MultiSession 9: Child session 77 not found during resolution"),
            QStringLiteral("WARNING: MultiSession 9: Child session2 78 not found during resolution"),
        }));
    EXPECT_EQ(m1.getChildSessions(2), (Sessions{&s1, &orphan}));
    // The pending ids are dropped even though 77 and 78 were not found, so they are not kept for
    // another attempt.
    EXPECT_FALSE(m1.pendingChildSessionIDs().has_value());
    EXPECT_FALSE(m1.pendingChildSession2IDs().has_value());
    // Resolution looks lecture 200 up in the school and sets it as parent; the orphan's time grid
    // comes with it.
    EXPECT_EQ(orphan.getParentLecture(), &lecture2);
    EXPECT_EQ(orphan.getTimeCollection(), collection.get());
    EXPECT_EQ(orphan.getMultiSession(), &m1);
    EXPECT_EQ(s1.getParentLecture(), &lecture1);  // a child with a parent keeps it
}

// A multi-session is listed by the lecture of each child and names its first child's: the same
// lecture whichever lecture is asked first, when children come and go, and when it is read.
TEST_F(MultiSessionFixture, TheLectureOfTheFirstChildIsTheMultiSessions)
{
    m1.addSession(s3);
    m1.addSession(s1);
    EXPECT_EQ(m1.getParentLecture(), &lecture2);
    m1.addSession(s2);
    EXPECT_EQ(m1.getParentLecture(), &lecture2);
    m2.addSession(s3);  // the first child moves on
    EXPECT_EQ(m1.getParentLecture(), &lecture1);
    EXPECT_EQ(m2.getParentLecture(), &lecture2);

    MultiSession read;
    read.setParentLecture(&lecture1);  // as the last lecture listing it left it
    // The order in the document decides and not the ids: session 3 comes first, so its lecture 200
    // replaces the preset 100.
    read.fromJson(Json::parse(R"({"id": 11, "childSessionIDs": ["3", "1"]})"));
    read.resolveChildSessions(school);
    EXPECT_EQ(read.getParentLecture(), &lecture2);
}

TEST_F(MultiSessionFixture, ResourcesMergeTheChildrenInOrder)
{
    const auto p1 = makeProfessor(1);
    const auto p2 = makeProfessor(2);
    const auto g1 = makeGroup(1);
    const auto g2 = makeGroup(2);
    const auto room = makeRoom(5);
    lecture1.teachers = {p1.get()};
    lecture1.group = g1.get();
    // Teacher 1 stands in both lectures and must appear once. Children are visited in the order
    // added, hence p1 from lecture 100 before p2 from lecture 200.
    lecture2.teachers = {p2.get(), p1.get()};
    lecture2.group = g2.get();
    s3.assignRoom(*room);
    m1.setWeekPattern(0);
    m1.addSession(s1);
    m1.addSession(s2);
    m1.addSession(s3);

    const auto resources = m1.getResources();
    EXPECT_EQ(resources->weekPattern, 0);
    EXPECT_EQ(resources->getLecture(), &lecture1);
    EXPECT_EQ(resources->professors(), (std::vector<Professor*>{p1.get(), p2.get()}));
    EXPECT_EQ(resources->groups(), (std::vector<StudentGroup*>{g1.get(), g2.get()}));
    EXPECT_EQ(resources->rooms(), std::vector<Room*>{room.get()});
    EXPECT_EQ(m1.getGroups(), (std::vector<StudentGroup*>{g1.get(), g2.get()}));
}

TEST_F(MultiSessionFixture, WithoutChildrenResourcesAreTheAssignedRoomsWithTheWeekPattern)
{
    const auto room = makeRoom(5);
    m1.setWeekPattern(1);
    m1.setAssignedRoom(room.get());
    const auto resources = m1.getResources();
    EXPECT_EQ(resources->weekPattern, 1);
    EXPECT_EQ(resources->rooms(), std::vector<Room*>{room.get()});
    EXPECT_EQ(resources->getLecture(), nullptr);
}

// A chain of `levels` multi-sessions read from a document (ids from `firstId` on), each holding
// the next, the last one holding session 1.
struct NestedChain {
    NestedChain(int levels, int firstId, FakeSchool& school)
    {
        // All levels are registered with the school before the first one is resolved, because each
        // looks its child up there by id.
        for (int i = 0; i < levels; ++i) {
            chain.push_back(std::make_unique<MultiSession>());
            chain.back()->id = firstId + i;
            school.sessions.push_back(chain.back().get());
        }
        for (int i = 0; i < levels; ++i) {
            // With 3 levels from 500 on: 500 holds 501, 501 holds 502, and 502 holds session 1.
            const QString child = i + 1 < levels ? QString::number(firstId + i + 1) : QStringLiteral("1");
            Json json = Json::object();
            json["id"] = firstId + i;
            json["childSessionIDs"] = Json::array({toUtf8(child)});
            chain[i]->fromJson(json);
        }
        for (const auto& multi : chain)
            multi->resolveChildSessions(school);
    }
    MultiSession& top() { return *chain.front(); }
    std::vector<std::unique_ptr<MultiSession>> chain;
};

TEST_F(MultiSessionFixture, NestingDepthTenStillAggregatesAndElevenDoesNot)
{
    const auto g = makeGroup(1);
    lecture1.group = g.get();

    NestedChain eleven(11, 500, school);  // multi-sessions at depths 0..10
    EXPECT_EQ(eleven.top().generateResources()->groups(), std::vector<StudentGroup*>{g.get()});
    EXPECT_EQ(eleven.top().getGroups(), std::vector<StudentGroup*>{g.get()});
    EXPECT_TRUE(console.lines().isEmpty());

    // Ids 600 to 611, so the cut falls on 611, the one that holds session 1, and its group never
    // reaches the top.
    NestedChain twelve(12, 600, school);  // the one at depth 11 gives an empty set
    EXPECT_TRUE(twelve.top().generateResources()->groups().empty());
    EXPECT_EQ(console.lines(),
        QStringList{QStringLiteral("error: Max depth exceeded in resource aggregation for MultiSession 611")});
    EXPECT_TRUE(twelve.top().getGroups().empty());
}

TEST_F(MultiSessionFixture, ASelfCycleEndsEveryWalk)
{
    // Multi-session 9 names itself as its first child, and resolution accepts that. The walk must
    // report the cycle, skip that child and still go on to session 1.
    m1.fromJson(Json::parse(R"({"id": 9, "childSessionIDs": ["9", "1"]})"));
    m1.resolveChildSessions(school);
    const auto g = makeGroup(1);
    lecture1.group = g.get();

    EXPECT_EQ(m1.getChildSessions(2), (Sessions{&m1, &s1}));
    EXPECT_EQ(m1.getResources()->groups(), std::vector<StudentGroup*>{g.get()});
    EXPECT_TRUE(console.contains(QStringLiteral("error: Circular reference detected in MultiSession 9")));
    EXPECT_EQ(m1.getGroups(), std::vector<StudentGroup*>{g.get()});
}

TEST(MultiSession, DescriptionAndRoomId)
{
    MultiSession multi;
    multi.setName(QStringLiteral("Sync"));
    const char* expected[] = {"Sync (Even weeks)", "Sync (Odd weeks)", "Sync (Every week)", "Sync"};
    for (int pattern = 0; pattern < 4; ++pattern) {
        multi.setWeekPattern(pattern);
        EXPECT_EQ(multi.getDescription(), QLatin1String(expected[pattern]));
    }
    const auto room = makeRoom(12);
    EXPECT_FALSE(multi.hasRoom(*room));
    // The id as text is enough; no Room object has been assigned.
    multi.roomID = QStringLiteral("12");
    EXPECT_TRUE(multi.hasRoom(*room));
}

TEST(MultiSessionRefusal, FirstRefusalNamesWhatAddSessionWouldRefuseAndChangesNothing)
{
    using F = TwoLectures;
    const auto otherGrid = makeCollection(5, 60, 2);
    struct Case {
        const char* what;
        std::function<void(F&)> arrange;
        std::function<Sessions(F&)> sessions;
        // Index into the sessions of the refused one, or -1.
        int refused;
        // True if the time grid is the reason, false for a length or when nothing is refused.
        bool timeCollection;
    };
    // While m1 has no children, the first session of the list sets the measure: in the length case
    // s1 has 1 and s3 has 2, so index 1 is refused. In the last case child s1 has already set
    // length 2, which turns down s3 at index 0.
    const Case cases[] = {
        {"alike sessions", [](F&) {},
            [](F& f) {
                return Sessions{&f.s1, &f.s3};
            },
            -1, false},
        {"no sessions", [](F&) {}, [](F&) { return Sessions{}; }, -1, false},
        {"another length", [](F& f) { f.s3.setLength(2); },
            [](F& f) {
                return Sessions{&f.s1, &f.s3};
            },
            1, false},
        {"another grid", [&](F& f) { f.s3.setTimeCollection(otherGrid.get()); },
            [](F& f) {
                return Sessions{&f.s1, &f.s2, &f.s3};
            },
            2, true},
        {"a child set the length",
            [](F& f) {
                f.s1.setLength(2);
                f.m1.addSession(f.s1);
            },
            [](F& f) { return Sessions{&f.s3}; }, 0, false},
    };
    for (const Case& c : cases) {
        F f;
        c.arrange(f);
        const Sessions sessions = c.sessions(f);
        const auto refusal = f.m1.firstRefusal(sessions);
        EXPECT_EQ(refusal ? refusal->session : nullptr, c.refused < 0 ? nullptr : sessions[c.refused]) << c.what;
        EXPECT_EQ(refusal && refusal->timeCollection, c.timeCollection) << c.what;
        EXPECT_EQ(f.s3.getMultiSession(), nullptr) << c.what;
        EXPECT_EQ(f.lecture2.sessionIDs, QStringList{"3"}) << c.what;
    }
}

}  // namespace
}  // namespace kt::test
