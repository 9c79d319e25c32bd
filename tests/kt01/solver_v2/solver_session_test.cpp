/*
 * Checks what the solver reads from a lecture session of the model, and which sessions it treats
 * as equal or as coupled. The tests build a small school, change the model session or its group
 * lecture, and compare the answers of the adapter around it. An adapter is often created before
 * the change, so these tests also require it to read the model on each call and to keep no copy.
 * The second half covers diversification classes: first the pairwise rules on hand-made values,
 * then how a class is derived from a student group and a lecture's role.
 */
#include "kt01/solver_v2/solver_session.h"

#include <gtest/gtest.h>

#include "kt01/objects/meeting.h"
#include "kt01/objects/school_fixture.h"
#include "kt01/time/time_test_support.h"
#include "solver_fakes.h"

namespace kt::solver {
namespace {

// A collection of its own id, so that a session takes it in place of the school's.
std::unique_ptr<TimeCollection> gridOf(const std::vector<test::DaySpec>& days)
{
    Json json = test::collectionJson(days);
    json["id"] = 77;
    // The grids built here give their days different slots, so the collection must not be marked
    // as having equal days.
    json["allEqual"] = false;
    return TimeCollection::fromJson(json);
}

// Gives each test a fresh course with one group and a lecture of two sessions. `model` is the
// first of them, and the second stays untouched unless a test reaches for it through the group
// lecture.
class SolverSessionTest : public test::SchoolTest {
protected:
    void SetUp() override
    {
        course = addCourse(QStringLiteral("Year 1"));
        group = addGroup(*course, QStringLiteral("1A"));
        lecture = addLecture(*course, QStringLiteral("Maths"), 2);
        groupLecture = groupLectureOf(*group, lecture->id);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null `groupLecture` or `model`.
        ASSERT_NE(groupLecture, nullptr);
        ASSERT_EQ(groupLecture->sessions().size(), 2u);
        model = groupLecture->sessions().front();
    }

    Course* course = nullptr;
    StudentGroup* group = nullptr;
    CourseLecture* lecture = nullptr;
    GroupLecture* groupLecture = nullptr;
    kt::Session* model = nullptr;
};

// The same session has two durations. Unplaced with 2 slots it counts the shortest slot twice, 2 x
// 50 = 100 minutes. Placed at day 0, slot 0 it covers the slots of 50 and 60 minutes, which makes
// 110.
TEST_F(SolverSessionTest, AdapterDurationIsTheSessionsOwnBlock)
{
    // Unplaced: the shortest slot of the collection times the length in slots.
    const auto grid = gridOf({{{480, 50}, {530, 60}}, {{480, 60}, {540, 60}}});
    // The session gets a raw pointer while `grid` keeps ownership, so the grid has to live until
    // the last duration is read.
    model->setTimeCollection(grid.get());
    model->duration = 2;
    const V1SessionAdapter adapter(*school, *model);
    EXPECT_EQ(adapter.slotLength(), 2);
    EXPECT_EQ(adapter.durationMinutes(), 100);
    EXPECT_EQ(adapter.toString(), QStringLiteral("V1SessionAdapter(%1, 100min)").arg(model->id));

    // Placed: the real minutes of the slots it covers.
    model->setLocation(0, 0);
    EXPECT_EQ(adapter.durationMinutes(), 110);
}

// A stored length of 0 and no collection on the session must not give a block of zero length: the
// adapter reports one slot and 60 minutes.
TEST_F(SolverSessionTest, AdapterDurationFallsBackToSixty)
{
    model->setTimeCollection(nullptr);
    model->duration = 0;
    const V1SessionAdapter adapter(*school, *model);
    EXPECT_EQ(adapter.slotLength(), 1);
    EXPECT_EQ(adapter.durationMinutes(), 60);
}

// A place counts only when day and slot are both set and both exist in the collection. Day 1 with
// slot -1 is therefore no place, while day 1 with slot 1 is the second slot of that day, 09:00 for
// 45 minutes.
TEST_F(SolverSessionTest, PreferredSlotIsTheSessionsPlaceWhenPlaced)
{
    const auto grid = gridOf({{{480, 50}, {530, 60}}, {{480, 60}, {540, 45}}});
    model->setTimeCollection(grid.get());
    EXPECT_FALSE(V1SessionAdapter(*school, *model).preferredSlot().has_value());
    model->setLocation(1, -1);
    EXPECT_FALSE(V1SessionAdapter(*school, *model).preferredSlot().has_value());
    model->setLocation(1, 1);
    const V1SessionAdapter placed(*school, *model);
    ASSERT_TRUE(placed.preferredSlot().has_value());
    // TimeSlot equality leaves the week pattern out, so this compares day, start and length only.
    EXPECT_EQ(*placed.preferredSlot(), TimeSlot(1, 540, 45));
    model->setLocation(5, 0);  // a day the collection does not have
    EXPECT_FALSE(V1SessionAdapter(*school, *model).preferredSlot().has_value());
}

// Teacher and room are put on the group lecture, not on the session, and the adapter must still
// find them. Of the two statuses tried, locked pins the session and autolocated leaves the solver
// free to move it.
TEST_F(SolverSessionTest, AdapterReadsResourcesAndStatus)
{
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    Room* room = addRoom(QStringLiteral("R1"));
    groupLecture->addProfessorID(QString::number(teacher->id));
    groupLecture->addRoomID(QString::number(room->id));
    const V1SessionAdapter adapter(*school, *model);
    EXPECT_EQ(adapter.id(), QString::number(model->id));
    EXPECT_EQ(adapter.professor(), teacher);
    EXPECT_EQ(adapter.studentGroups(), std::vector<StudentGroup*>{group});
    EXPECT_EQ(adapter.preferredRoom(), room);
    EXPECT_EQ(adapter.roomType(), std::optional<QString>(QStringLiteral("theory")));
    EXPECT_FALSE(adapter.isFixed());
    model->setStatus(SessionStatus::locked);
    EXPECT_TRUE(adapter.isFixed());
    model->setStatus(SessionStatus::autolocated);
    EXPECT_FALSE(adapter.isFixed());
}

// The room is the session's own, else the room its room id names (as an imported lesson's fixed
// room), else the lecture's.
TEST_F(SolverSessionTest, AdapterRoomIsTheSessionsOwnThenItsRoomIdThenTheLecturesRoom)
{
    Room* lectureRoom = addRoom(QStringLiteral("Lecture room"));
    Room* namedRoom = addRoom(QStringLiteral("Named room"));
    Room* ownRoom = addRoom(QStringLiteral("Own room"));
    groupLecture->addRoomID(QString::number(lectureRoom->id));
    // One adapter serves all the steps, so each change of the model below has to show in its next
    // answer.
    const V1SessionAdapter adapter(*school, *model);
    EXPECT_EQ(adapter.assignedRoom(), lectureRoom);
    // Three ids that name no room: a negative number, a text that is no number, and a number
    // beyond the rooms made here. Each must fall through to the lecture's room instead of giving
    // null.
    for (const QString& unnamed : {QStringLiteral("-10"), QStringLiteral("x"), QString::number(ownRoom->id + 100)}) {
        model->roomID = unnamed;
        EXPECT_EQ(adapter.assignedRoom(), lectureRoom) << qPrintable(unnamed);
    }
    model->roomID = QString::number(namedRoom->id);
    EXPECT_EQ(adapter.assignedRoom(), namedRoom);
    model->setAssignedRoom(ownRoom);
    EXPECT_EQ(adapter.assignedRoom(), ownRoom);
}

// An adapter may outlive its session. After the removal it keeps the id it was made with and gives
// default values for what it would have read from the session.
TEST_F(SolverSessionTest, AdapterOfADeletedSessionFallsBackInsteadOfReadingIt)
{
    const QString sessionId = QString::number(model->id);
    model->setTimeCollection(nullptr);
    model->setStatus(SessionStatus::fixed);
    const V1SessionAdapter adapter(*school, *model);
    // The session is fixed before the removal, so the false expected afterwards can only come from
    // the fallback.
    ASSERT_TRUE(adapter.isFixed());
    ASSERT_TRUE(school->removeSession(sessionId));
    // The fixture's pointer must not be used once the session is removed.
    model = nullptr;

    EXPECT_EQ(adapter.modelSession(), nullptr);
    EXPECT_EQ(adapter.id(), sessionId);
    EXPECT_FALSE(adapter.isFixed());
    EXPECT_EQ(adapter.slotLength(), 1);
    EXPECT_EQ(adapter.durationMinutes(), 60);
    EXPECT_EQ(adapter.assignedRoom(), nullptr);
    // The group lecture is still there: the base rules answer.
    EXPECT_EQ(adapter.studentGroups(), std::vector<StudentGroup*>{group});
}

// A plain lecture session and an adapter with the same id are equal in both directions, but a
// meeting session with that id is not. Two meeting sessions match by id even though their second
// argument differs (0 and 5). Equal sessions must also hash alike, or lookups in hashed containers
// would miss them.
TEST_F(SolverSessionTest, EqualityGoesByIdWithinLectureKinds)
{
    const V1SessionAdapter adapter(*school, *model);
    const LectureSession plain(*school, adapter.id());
    const MeetingSession meeting(*school, 0, adapter.id());
    EXPECT_TRUE(plain == adapter);
    EXPECT_TRUE(adapter == plain);
    EXPECT_FALSE(meeting == adapter);
    EXPECT_FALSE(plain == meeting);
    EXPECT_TRUE(meeting == MeetingSession(*school, 5, adapter.id()));
    EXPECT_EQ(qHash(plain), qHash(adapter));
}

// Here the id is that of the group lecture, not of a session, so the base class can look up the
// lecture and its group. It has no length of its own and answers 0 minutes.
TEST_F(SolverSessionTest, PlainLectureSessionValues)
{
    const LectureSession plain(*school, QString::number(groupLecture->id));
    EXPECT_EQ(plain.durationMinutes(), 0);
    EXPECT_EQ(plain.slotLength(), 1);
    EXPECT_EQ(plain.professor(), nullptr);
    EXPECT_EQ(plain.preferredRoom(), nullptr);
    EXPECT_EQ(plain.studentGroups(), std::vector<StudentGroup*>{group});
    EXPECT_FALSE(plain.isFixed());
    // One fixed session out of the lecture's two is enough to make the whole lecture count as
    // fixed.
    groupLecture->sessions().back()->setStatus(SessionStatus::fixed);
    EXPECT_TRUE(plain.isFixed());
    EXPECT_EQ(plain.toString(), QStringLiteral("LectureSession(%1, 0min)").arg(groupLecture->getName()));

    // An id that no lecture has gives an empty list and no room type rather than an error.
    const LectureSession gone(*school, QStringLiteral("987654"));
    EXPECT_TRUE(gone.studentGroups().empty());
    EXPECT_FALSE(gone.roomType().has_value());
}

// ---- Diversification classes ----

struct ClassCase {
    const char* name;
    // An empty optional stands for a session without a diversification class.
    std::optional<DiverSessionClass> a;
    std::optional<DiverSessionClass> b;
    bool conflicts;
    double weight;
};

// Within one diversification group, sessions of different topics conflict, and so do a main
// lecture and a common one; these pairs weigh 100. Sessions of the same topic do not conflict but
// are still coupled, with 90. Two common sessions, sessions of different groups, or a missing
// class give no conflict and 0.
TEST(DiverSessionClassTable, ConflictsAndWeights)
{
    const DiverSessionClass mainLecture{1, 3, true};
    const DiverSessionClass common{1, std::nullopt, false};
    const DiverSessionClass topic3{1, 3, false};
    const DiverSessionClass topic4{1, 4, false};
    const DiverSessionClass otherGroup{2, 4, false};
    const std::vector<ClassCase> cases = {
        {"main against common", mainLecture, common, true, 100.0},
        {"common against main", common, mainLecture, true, 100.0},
        {"topics 3 and 4", topic3, topic4, true, 100.0},
        {"topic 3 twice", topic3, topic3, false, 90.0},
        {"main against its own topic", mainLecture, topic3, false, 90.0},
        {"main against another topic", mainLecture, topic4, true, 100.0},
        {"common twice", common, common, false, 0.0},
        {"another diversification group", topic3, otherGroup, false, 0.0},
        {"none", std::nullopt, topic3, false, 0.0},
    };
    for (const ClassCase& c : cases) {
        EXPECT_EQ(DiverSessionClass::conflicts(c.a, c.b), c.conflicts) << c.name;
        EXPECT_EQ(DiverSessionClass::couplingWeight(c.a, c.b), c.weight) << c.name;
    }
}

class DiverSessionClassOf : public test::SchoolTest {
protected:
    void SetUp() override
    {
        course = addCourse(QStringLiteral("Year 2"));
        fed = addGroup(*course, QStringLiteral("2A"));
        lone = addGroup(*course, QStringLiteral("2B"));
        auto diver = std::make_unique<StudentGroup>(QStringLiteral("2-Div"));
        diver->kind = GroupKind::diversification;
        diver->feederGroupIds = {fed->id};
        // `diver` is empty after the move, so the group is reached through the returned pointer
        // from here on.
        diversification = school->addStudentGroup(std::move(diver), course);
        ASSERT_NE(diversification, nullptr);
        diversification->feederGroupIds = {fed->id};
    }

    // Role, topic and weekly load are set before the course takes ownership; afterwards the
    // lecture is used through the pointer the course returns.
    CourseLecture* addTyped(const QString& name, DiverRole role, std::optional<qint64> topic)
    {
        auto typed = std::make_unique<CourseSimpleLecture>(name);
        typed->diverRole = role;
        typed->diverTopicId = topic;
        typed->initialiseWeeklyLoad(1);
        return course->addLecture(std::move(typed));
    }

    // The result is empty when the group has no such lecture, when the lecture has no session, and
    // when the session has no class.
    std::optional<DiverSessionClass> classIn(const StudentGroup& g, const CourseLecture& cl)
    {
        GroupLecture* gl = groupLectureOf(g, cl.id);
        if (!gl || gl->sessions().empty())
            return std::nullopt;
        return DiverSessionClass::of(V1SessionAdapter(*school, *gl->sessions().front()));
    }

    Course* course = nullptr;
    StudentGroup* fed = nullptr;
    StudentGroup* lone = nullptr;
    StudentGroup* diversification = nullptr;
};

// A feeder group's session gets the id of the diversification group it feeds, not its own id, so
// it can be compared with the main lectures there. A main lecture needs a topic to have a class,
// whereas a common one has a class without a topic. A session that is not backed by a lecture has
// none, even with a fed group.
TEST_F(DiverSessionClassOf, FollowsTheGroupAndTheRole)
{
    CourseLecture* substitute = addTyped(QStringLiteral("Sub"), DiverRole::substitute, 3);
    CourseLecture* common = addTyped(QStringLiteral("Common"), DiverRole::common, std::nullopt);
    CourseLecture* mainWithTopic = addTyped(QStringLiteral("Main"), DiverRole::main, 3);
    CourseLecture* mainWithout = addTyped(QStringLiteral("Main2"), DiverRole::main, std::nullopt);

    EXPECT_EQ(classIn(*fed, *substitute), (DiverSessionClass{diversification->id, 3, false}));
    EXPECT_EQ(classIn(*fed, *common), (DiverSessionClass{diversification->id, std::nullopt, false}));
    EXPECT_EQ(classIn(*lone, *substitute), std::nullopt);  // fed into no diversification group
    EXPECT_EQ(classIn(*diversification, *mainWithTopic), (DiverSessionClass{diversification->id, 3, true}));
    EXPECT_EQ(classIn(*diversification, *mainWithout), std::nullopt);
    EXPECT_EQ(DiverSessionClass::of(test::FakeSolverSession(QStringLiteral("1"), {fed})), std::nullopt);
}

}  // namespace
}  // namespace kt::solver
