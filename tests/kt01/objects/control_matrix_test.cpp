/*
 * Checks how placed sessions are turned into a grid of common and topic marks, and how that grid
 * judges where another session may go. The fixture builds one course with two feeder groups and a
 * diversification group; tests place sessions by hand and then take a matrix. The matrix is a
 * snapshot, so sessions have to be placed before it is built, or recompute() called afterwards.
 * Verdicts, violations and the raw states are all read from that snapshot.
 */
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/control_matrix.h"
#include "kt01/objects/diversification_kinds.h"
#include "school_fixture.h"

namespace kt::test {
namespace {

TEST(DiversificationTopic, JsonRoundTripAndDefaults)
{
    const DiversificationTopic topic{7, QStringLiteral("Sciences")};
    EXPECT_EQ(topic.toJson().dump(), R"({"id":7,"name":"Sciences"})");
    EXPECT_EQ(DiversificationTopic::fromJson(topic.toJson()), topic);
    // A null id and an absent name fall back to 0 and an empty name, whereas a value of the wrong
    // type throws, even the numeric string "3".
    EXPECT_EQ(DiversificationTopic::fromJson(Json{{"id", nullptr}}), (DiversificationTopic{0, QString()}));
    EXPECT_THROW(DiversificationTopic::fromJson(Json{{"name", 3}}), TypeError);
    EXPECT_THROW(DiversificationTopic::fromJson(Json{{"id", "3"}}), TypeError);
}

TEST(DiverRole, FromName)
{
    EXPECT_EQ(diverRoleFromName(QStringLiteral("main")), DiverRole::main);
    EXPECT_EQ(diverRoleFromName(QStringLiteral("substitute")), DiverRole::substitute);
    // Matching is case-sensitive, and an unknown name becomes common instead of raising an error.
    EXPECT_EQ(diverRoleFromName(QStringLiteral("Main")), DiverRole::common);
}

// A course with a common lecture (Maths), a substitute lecture of topic 1 (Arts) and main
// lectures of topics 1 (Bio) and 2 (Tech); normal groups A and B feed the diversification group
// D, which takes the main lectures.
class ControlMatrixTest : public SchoolTest {
protected:
    void SetUp() override
    {
        course = addCourse(QStringLiteral("3 ESO"));
        addTyped(QStringLiteral("Maths"), DiverRole::common, std::nullopt);
        addTyped(QStringLiteral("Arts"), DiverRole::substitute, 1);
        addTyped(QStringLiteral("Bio"), DiverRole::main, 1);
        addTyped(QStringLiteral("Tech"), DiverRole::main, 2);
        a = addGroup(*course, QStringLiteral("A"));
        b = addGroup(*course, QStringLiteral("B"));
        auto diver = std::make_unique<StudentGroup>(QStringLiteral("D"));
        // The kind is set before the group joins the course, because it decides which lectures the
        // group receives: D gets Bio and Tech, not Maths or Arts.
        diver->kind = GroupKind::diversification;
        d = school->addStudentGroup(std::move(diver), course);
        d->feederGroupIds = {a->id, b->id};
        // The week has no lunch slots, so joining the course left no Lunch session; the tests
        // place some by hand.
        for (StudentGroup* group : course->studentGroups())
            school->generateSessionsForGroupLecture(*groupLectureOf(*group, CourseLecture::kLunchId));
    }

    void addTyped(const QString& name, DiverRole role, std::optional<qint64> topic)
    {
        auto lecture = std::make_unique<CourseSimpleLecture>(name);
        lecture->diverRole = role;
        lecture->diverTopicId = topic;
        // A load of 2 gives each group two sessions of the lecture, so tests can place session 0
        // and ask about session 1.
        lecture->initialiseWeeklyLoad(2);
        course->addLecture(std::move(lecture));
    }

    // The n-th session of the group's lecture of that name.
    Session& session(const StudentGroup& group, const QString& lectureName, int n = 0)
    {
        // Throws runtime_error when the group does not hold the lecture, for example Maths in D,
        // and out_of_range from at() when n is too large.
        for (GroupLecture* lecture : group.getLectures()) {
            const CourseLecture* courseLecture = lecture->courseLecture();
            if (courseLecture && courseLecture->name() == lectureName)
                return *lecture->sessions().at(static_cast<std::size_t>(n));
        }
        throw std::runtime_error("no such lecture");
    }

    Session& place(const StudentGroup& group, const QString& lectureName, int day, int hour, int n = 0)
    {
        // Only the session changes here; a matrix built earlier does not notice until it is
        // recomputed. The returned reference lets a test pass the same session to canPlace.
        Session& placed = session(group, lectureName, n);
        placed.setLocation(day, hour);
        placed.setStatus(SessionStatus::fixed);
        return placed;
    }

    ControlMatrix matrix() const { return ControlMatrix(*course, *d); }

    Course* course = nullptr;
    StudentGroup* a = nullptr;
    StudentGroup* b = nullptr;
    StudentGroup* d = nullptr;
};

TEST_F(ControlMatrixTest, FeedersAreTheCoursesGroupsNamedByTheDiversificationGroup)
{
    Course* other = addCourse(QStringLiteral("4 ESO"));
    StudentGroup* stranger = addGroup(*other, QStringLiteral("X"));
    // The list is out of course order and names a group of another course. The feeders come back
    // as A, B: the course's order decides, and the stranger is dropped.
    d->feederGroupIds = {b->id, stranger->id, a->id};
    const ControlMatrix m = matrix();
    EXPECT_EQ(m.feeders(), (std::vector<StudentGroup*>{a, b}));
    ASSERT_EQ(m.states().size(), 5u);
    // The states are indexed as [day][slot], here 5 days of 8 slots, both counted from 0.
    EXPECT_EQ(m.states()[0].size(), 8u);
}

TEST_F(ControlMatrixTest, MarksCommonGroupsAndTopics)
{
    place(*a, QStringLiteral("Maths"), 0, 1);
    place(*b, QStringLiteral("Arts"), 0, 1);
    place(*d, QStringLiteral("Bio"), 0, 1);
    place(*a, QStringLiteral("Lunch"), 0, 2);
    // All three lectures share day 0, slot 1. Maths marks A as common, while Arts and Bio both
    // belong to topic 1 and so merge into one topic entry holding B and D.
    const ControlMatrix m = matrix();
    const DiverSlotState& cell = m.states()[0][1];
    EXPECT_EQ(cell.commonGroups, std::set<qint64>{a->id});
    ASSERT_EQ(cell.topicGroups.size(), 1u);
    EXPECT_EQ(cell.topicGroups[0].first, 1);
    EXPECT_EQ(cell.topicGroups[0].second, (std::set<qint64>{b->id, d->id}));
    EXPECT_TRUE(m.states()[0][2].commonGroups.empty());  // Lunch marks nothing
}

// One row of the verdict table: whose session of which lecture is tried in which cell, and the
// expected answer. The name becomes the test's suffix, so it must be unique and use only letters,
// digits and underscores.
struct VerdictCase {
    const char* name;
    const char* group;
    const char* lecture;
    int day;
    int slot;
    DiverPlacementVerdict expected;
};

// GoogleTest finds this by argument-dependent lookup, which is why it sits in the struct's
// namespace; without it a failure would print the struct's raw bytes.
void PrintTo(const VerdictCase& c, std::ostream* os)
{
    *os << c.name;
}

class ControlMatrixVerdicts : public ControlMatrixTest, public ::testing::WithParamInterface<VerdictCase> { };

// Monday 08:00 Maths for A, Tuesday 08:00 Arts (topic 1) for B, Wednesday 08:00 Tech (topic 2)
// for D.
TEST_P(ControlMatrixVerdicts, Verdict)
{
    place(*a, QStringLiteral("Maths"), 0, 0);
    place(*b, QStringLiteral("Arts"), 1, 0);
    place(*d, QStringLiteral("Tech"), 2, 0);
    const VerdictCase& c = GetParam();
    // Any group name other than A or B selects D.
    StudentGroup* group = QString::fromLatin1(c.group) == QStringLiteral("A") ? a
        : QString::fromLatin1(c.group) == QStringLiteral("B")                 ? b
                                                                              : d;
    const ControlMatrix m = matrix();
    // Session 1 is the one judged, since session 0 may already be placed: A's Maths sits at (0, 0)
    // while its second session is tried at (1, 0).
    EXPECT_EQ(m.canPlace(session(*group, QString::fromLatin1(c.lecture), 1), c.day, c.slot), c.expected);
}

// The rules are not symmetric. D may not share a cell with a common lecture, but a feeder's typed
// lecture may; a feeder's common lecture may not join a typed one. Different topics exclude each
// other for D and feeders alike: Bio (topic 1) is refused at (2, 0) beside Tech (topic 2) but
// allowed at (1, 0) beside Arts (topic 1).
INSTANTIATE_TEST_SUITE_P(Cases, ControlMatrixVerdicts,
    ::testing::Values(VerdictCase{"diverGroupOnCommon", "D", "Bio", 0, 0, DiverPlacementVerdict::blockedByCommon},
        VerdictCase{"diverGroupOnOtherTopic", "D", "Bio", 2, 0, DiverPlacementVerdict::blockedTopicMismatch},
        VerdictCase{"diverGroupOnSameTopic", "D", "Bio", 1, 0, DiverPlacementVerdict::allowed},
        VerdictCase{"commonOnTyped", "A", "Maths", 1, 0, DiverPlacementVerdict::blockedCommonOnTyped},
        VerdictCase{"commonOnCommon", "B", "Maths", 0, 0, DiverPlacementVerdict::allowed},
        VerdictCase{"feederTopicMismatch", "A", "Arts", 2, 0, DiverPlacementVerdict::blockedTopicMismatch},
        VerdictCase{"feederSameTopic", "A", "Arts", 1, 0, DiverPlacementVerdict::allowed},
        VerdictCase{"feederTypedOnCommon", "B", "Arts", 0, 0, DiverPlacementVerdict::allowed},
        VerdictCase{"emptyCell", "D", "Tech", 4, 3, DiverPlacementVerdict::allowed},
        VerdictCase{"lunchIsNeverBlocked", "A", "Lunch", 1, 0, DiverPlacementVerdict::allowed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlMatrixTest, ASessionNeverBlocksItself)
{
    Session& maths = place(*a, QStringLiteral("Maths"), 0, 0);
    Session& arts = place(*b, QStringLiteral("Arts"), 0, 3);
    // Both sessions are already marked in this snapshot, so the first two checks ask about cells
    // that hold the session's own mark.
    const ControlMatrix m = matrix();
    EXPECT_EQ(m.canPlace(maths, 0, 0), DiverPlacementVerdict::allowed);
    EXPECT_EQ(m.canPlace(arts, 0, 3), DiverPlacementVerdict::allowed);
    EXPECT_EQ(m.canPlace(arts, 0, 0), DiverPlacementVerdict::allowed);  // typed on common: only D is kept out
    EXPECT_EQ(m.canPlace(maths, 0, 3), DiverPlacementVerdict::blockedCommonOnTyped);
    EXPECT_EQ(m.states()[0][0].commonGroups.size(), 1u);  // canPlace leaves the states alone
}

TEST_F(ControlMatrixTest, OnlyTheCellsInsideTheDayAreJudged)
{
    place(*b, QStringLiteral("Arts"), 4, 7);
    Session& maths = session(*a, QStringLiteral("Maths"));
    // With length 2 the session covers its start slot and the next. From slot 6 it reaches Arts in
    // slot 7; from slot 7 only that slot lies inside the day and still blocks; from slot 8 no cell
    // is left to judge.
    maths.setLength(2);
    const ControlMatrix m = matrix();
    EXPECT_EQ(m.canPlace(maths, 4, 6), DiverPlacementVerdict::blockedCommonOnTyped);
    EXPECT_EQ(m.canPlace(maths, 4, 7), DiverPlacementVerdict::blockedCommonOnTyped);
    EXPECT_EQ(m.canPlace(maths, 4, 8), DiverPlacementVerdict::allowed);
}

TEST_F(ControlMatrixTest, GroupsOutsideTheProgrammeAreAllowed)
{
    place(*b, QStringLiteral("Arts"), 1, 0);
    StudentGroup* c = addGroup(*course, QStringLiteral("C"));  // not a feeder
    const ControlMatrix m = matrix();
    // The cell holds B's Arts, where a common lecture of feeder A would be refused; C is not
    // listed as a feeder, so the rule does not apply to it.
    EXPECT_EQ(m.canPlace(session(*c, QStringLiteral("Maths")), 1, 0), DiverPlacementVerdict::allowed);
}

TEST_F(ControlMatrixTest, ATypedLectureWithoutATopicNeitherMarksNorIsBlocked)
{
    addTyped(QStringLiteral("Free"), DiverRole::substitute, std::nullopt);
    place(*a, QStringLiteral("Free"), 0, 0);
    place(*b, QStringLiteral("Arts"), 1, 0);
    const ControlMatrix m = matrix();
    EXPECT_TRUE(m.states()[0][0].topicGroups.empty());
    // The cell carries topic 1 from Arts, but a lecture without a topic has nothing to mismatch.
    EXPECT_EQ(m.canPlace(session(*a, QStringLiteral("Free"), 1), 1, 0), DiverPlacementVerdict::allowed);
}

TEST_F(ControlMatrixTest, Violations)
{
    place(*a, QStringLiteral("Maths"), 0, 1);
    place(*b, QStringLiteral("Arts"), 0, 1);
    place(*b, QStringLiteral("Arts"), 1, 2, 1);
    place(*d, QStringLiteral("Tech"), 1, 2);
    place(*d, QStringLiteral("Bio"), 2, 0);  // one topic alone is fine
    const ControlMatrix m = matrix();
    // At (0, 1) A's common Maths meets B's topic 1; at (1, 2) B's topic 1 meets D's topic 2. The
    // result is in order of day and slot.
    EXPECT_EQ(m.violations(),
        (std::vector<DiverViolation>{
            {0, 1, QStringLiteral("commonAndDiver")}, {1, 2, QStringLiteral("multipleTopics")}}));
}

TEST_F(ControlMatrixTest, RecomputeFollowsEdits)
{
    ControlMatrix m = matrix();
    place(*a, QStringLiteral("Maths"), 3, 3);
    EXPECT_TRUE(m.states()[3][3].commonGroups.empty());
    m.recompute();
    EXPECT_EQ(m.states()[3][3].commonGroups, std::set<qint64>{a->id});
}

TEST_F(ControlMatrixTest, WithoutAGridEverythingIsAllowed)
{
    place(*a, QStringLiteral("Maths"), 0, 0);
    place(*b, QStringLiteral("Arts"), 0, 0);
    // Without a time collection the course has no grid and the states stay empty, so canPlace has
    // to answer before indexing them. With a grid, the two placed sessions would be a violation
    // and would block D.
    course->timeCollectionID.reset();
    const ControlMatrix m = matrix();
    EXPECT_TRUE(m.states().empty());
    EXPECT_TRUE(m.violations().empty());
    EXPECT_EQ(m.canPlace(session(*d, QStringLiteral("Bio")), 0, 0), DiverPlacementVerdict::allowed);
}

TEST_F(ControlMatrixTest, ForSchoolBuildsOneMatrixPerDiversificationGroup)
{
    Course* plain = addCourse(QStringLiteral("1 ESO"));
    addGroup(*plain, QStringLiteral("1A"));
    auto second = std::make_unique<StudentGroup>(QStringLiteral("E"));
    second->kind = GroupKind::diversification;
    StudentGroup* e = school->addStudentGroup(std::move(second), course);
    // The course without a diversification group adds no matrix, while E gets one although it
    // names no feeders.
    const std::vector<ControlMatrix> matrices = ControlMatrix::forSchool(*school);
    ASSERT_EQ(matrices.size(), 2u);
    // Comparing addresses shows that the matrix refers to the school's own group and not to a
    // copy.
    EXPECT_EQ(&matrices[0].diverGroup(), d);
    EXPECT_EQ(&matrices[1].diverGroup(), e);
    EXPECT_TRUE(matrices[1].feeders().empty());
}

}  // namespace
}  // namespace kt::test
