// The lecture relations in the heuristic solver: the hard rule of a placement and the tables and
// pruning of the backtracking search.
#include <gtest/gtest.h>

#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/solver_v2/backtracking_solver.h"
#include "solver_school.h"

namespace kt::solver {
namespace {

using test::waitForTask;

// Holds two one-lecture setups joined by a relation. A test calls relate() to put a relation
// between them, then either asks firstAllowed() or secondAllowed() for the hard rule, or gives
// both sessions to a BacktrackingSolver and looks at its tables and pruned domains.
class RelationRulesTest : public test::SolverSchoolTest {
protected:
    void SetUp() override
    {
        first = addGroupLecture(QStringLiteral("First"), 1);
        other = addOtherGroup(QStringLiteral("B"));
        // The second lecture goes to another group, so that equal slots are not refused for a
        // shared group; the neverBefore case with both sessions at day 1, 480 counts on being
        // allowed.
        second = addGroupLecture(QStringLiteral("Second"), 1, nullptr, other);
        a = adaptersOf(*first).front();
        b = adaptersOf(*second).front();
    }
    // A fresh relation of that kind between the two lectures; one of the same kind made before
    // goes first, as the school keeps no duplicates.
    LectureRelation& relate(RelationKind kind)
    {
        std::unique_ptr<LectureRelation> relation = LectureRelation::create(kind);
        relation->id = ++lastRelationId;  // the school removes relations by id
        // Only the same kind is removed. A relation of another kind stays in force, which lets a
        // test combine two, but a test that wants one kind at a time has to disable the earlier
        // ones.
        for (LectureRelation* held : school->lectureRelations()) {
            if (held->getRelationType() == relation->getRelationType())
                school->removeLectureRelation(*held);
        }
        // The first lecture is the left side of the relation: alwaysBefore reads as first before
        // second. Swapping the ids would turn round the expected results of the order kinds.
        relation->lecture1ID = first->getCourseLectureID();
        relation->lecture2ID = second->getCourseLectureID();
        // The school takes ownership. The returned reference serves to switch the relation off
        // later, and must not be used after another relate() of the same kind has removed it.
        return *school->addLectureRelation(std::move(relation));
    }
    // Counts up and is not reset when a relation is removed, so no id comes back within a test.
    qint64 lastRelationId = 0;
    // Whether a may go to the slot with b placed at `placed`.
    bool firstAllowed(const TimeSlot& slot, const TimeSlot& placed) { return allowed(a, slot, b, placed); }
    // Whether b may go to the slot with a placed at `placed`.
    bool secondAllowed(const TimeSlot& slot, const TimeSlot& placed) { return allowed(b, slot, a, placed); }
    // Places only the partner and asks about the session, so the answer depends on this one pair.
    // Solver and schedule are new on each call and nothing carries over between checks.
    bool allowed(const SessionPtr& session, const TimeSlot& slot, const SessionPtr& partner, const TimeSlot& placed)
    {
        ClusterSolver solver;
        // Both sessions are made known under their ids, whichever of them is being judged, since
        // the schedule is filled with the partner alone.
        solver.cacheSession(a->id(), a);
        solver.cacheSession(b->id(), b);
        Schedule schedule;
        schedule.assign(*partner, placed, std::nullopt);
        return solver.isConsistent(schedule, *session, slot, nullptr, *school);
    }

    GroupLecture* first = nullptr;
    GroupLecture* second = nullptr;
    StudentGroup* other = nullptr;
    SessionPtr a;
    SessionPtr b;
};

// The day decides first: day 0 at 900 comes before day 1 at 480 although its start is later, and
// day 2 at 480 does not come before day 1 at 900. Equal slots do not count as before.
TEST_F(RelationRulesTest, AlwaysBeforeComparesDayThenStart)
{
    LectureRelation& relation = relate(RelationKind::alwaysBefore);
    EXPECT_FALSE(firstAllowed(TimeSlot(1, 540, 60), TimeSlot(1, 540, 60)));
    EXPECT_TRUE(console.contains(QStringLiteral("[CS] ✗ Relation violated d1@540")));
    EXPECT_TRUE(firstAllowed(TimeSlot(0, 900, 60), TimeSlot(1, 480, 60)));
    EXPECT_FALSE(firstAllowed(TimeSlot(2, 480, 60), TimeSlot(1, 900, 60)));
    // The same equal slots pass once the relation is off, which shows that the relation alone
    // caused the refusal above.
    relation.enabled = false;
    EXPECT_TRUE(firstAllowed(TimeSlot(1, 540, 60), TimeSlot(1, 540, 60)));
}

// Each kind judged from the first lecture's side, and from the second's, whose session sees the
// relation the other way round.
TEST_F(RelationRulesTest, EachKindRejectsItsOwnCasesFromEitherSide)
{
    // With fromSecond set, candidate is the slot tried for b and placed is where a already stands;
    // otherwise the roles are the other way round.
    struct Case {
        RelationKind kind;
        bool fromSecond;
        TimeSlot candidate;
        TimeSlot placed;
        bool allowed;
    };
    // Sample from the second side: alwaysAfter with b tried at 900 and a at 480 on the same day
    // fails, because the first lecture would come earlier. The alwaysSameDay row is allowed on
    // different days, so the hard rule does not refuse that kind.
    const std::vector<Case> cases{
        {RelationKind::neverSameDay, false, TimeSlot(1, 480, 60), TimeSlot(1, 900, 60), false},
        {RelationKind::neverSameDay, false, TimeSlot(2, 480, 60), TimeSlot(1, 900, 60), true},
        {RelationKind::neverBefore, false, TimeSlot(0, 480, 60), TimeSlot(1, 480, 60), false},
        {RelationKind::neverBefore, false, TimeSlot(1, 480, 60), TimeSlot(1, 480, 60), true},
        {RelationKind::neverAfter, false, TimeSlot(2, 480, 60), TimeSlot(1, 480, 60), false},
        {RelationKind::alwaysAfter, false, TimeSlot(1, 480, 60), TimeSlot(1, 480, 60), false},
        {RelationKind::alwaysAfter, false, TimeSlot(1, 540, 60), TimeSlot(1, 480, 60), true},
        {RelationKind::alwaysSameDay, false, TimeSlot(3, 480, 60), TimeSlot(1, 480, 60), true},
        {RelationKind::alwaysBefore, true, TimeSlot(1, 480, 60), TimeSlot(1, 900, 60), false},
        {RelationKind::alwaysBefore, true, TimeSlot(2, 480, 60), TimeSlot(1, 900, 60), true},
        {RelationKind::alwaysAfter, true, TimeSlot(1, 900, 60), TimeSlot(1, 480, 60), false},
        {RelationKind::alwaysAfter, true, TimeSlot(1, 480, 60), TimeSlot(1, 900, 60), true},
        {RelationKind::neverSameDay, true, TimeSlot(1, 480, 60), TimeSlot(1, 900, 60), false},
    };
    for (const Case& c : cases) {
        LectureRelation& relation = relate(c.kind);
        const bool allowed = c.fromSecond ? secondAllowed(c.candidate, c.placed) : firstAllowed(c.candidate, c.placed);
        EXPECT_EQ(allowed, c.allowed) << relation.getRelationType().toStdString() << (c.fromSecond ? " second" : "");
        // relate() replaces only its own kind, so without this an earlier kind would still judge
        // the cases that follow.
        relation.enabled = false;
    }
}

// Index 0 is a and index 1 is b, following the order given to prepare(). neverBefore yields one
// order constraint for a, with direction +1 and not marked always, and no same-day peer.
TEST_F(RelationRulesTest, OrderRelationsPruneLaterSlotsAndAlwaysAlsoTheEqualOneWhenGreedy)
{
    relate(RelationKind::neverBefore);
    BacktrackingSolver solver;
    ASSERT_TRUE(waitForTask(solver.prepare({a, b}, *school, Schedule())));
    ASSERT_EQ(solver.orderConstraints()[0].size(), 1u);
    EXPECT_EQ(solver.orderConstraints()[0][0].direction, +1);
    EXPECT_FALSE(solver.orderConstraints()[0][0].always);
    EXPECT_TRUE(solver.neverSameDayPeers()[0].empty());

    const auto& candidates = solver.candidateSlots();
    const auto indexOf = [&](const TimeSlot& slot) {
        return static_cast<int>(std::find(candidates.begin(), candidates.end(), slot) - candidates.begin());
    };
    const int placedAt = indexOf(at(2, 10));
    // prune() edits the domains in place, so each run starts from its own copy; otherwise the
    // greedy run would see what the other one had left.
    const auto prunedFor = [&](bool greedy) {
        BacktrackingSolver::Domains domains = solver.domains();
        solver.prune(0, placedAt, {1}, domains, greedy, nullptr);
        return domains[1];
    };
    // Never before: the second lecture may not come later than the first.
    std::vector<int> left = prunedFor(false);
    // With a at day 2, 10 o'clock, b keeps 10 and 9 but loses 11.
    EXPECT_NE(std::find(left.begin(), left.end(), placedAt), left.end());
    EXPECT_EQ(std::find(left.begin(), left.end(), indexOf(at(2, 11))), left.end());
    EXPECT_NE(std::find(left.begin(), left.end(), indexOf(at(2, 9))), left.end());
    // The greedy form changes nothing here, as the constraint is not an always one and equal slots
    // satisfy it.
    EXPECT_EQ(left, prunedFor(true));
}

// The plain form keeps the equal slot for b even though the hard rule refuses it; the greedy form
// removes it at once.
TEST_F(RelationRulesTest, AlwaysBeforeDropsTheEqualSlotInTheGreedyFormOnly)
{
    relate(RelationKind::alwaysBefore);
    relate(RelationKind::alwaysSameDay);
    BacktrackingSolver solver;
    ASSERT_TRUE(waitForTask(solver.prepare({a, b}, *school, Schedule())));
    // Two relations are in place but only one order constraint results: alwaysSameDay adds none.
    ASSERT_EQ(solver.orderConstraints()[0].size(), 1u);
    EXPECT_TRUE(solver.orderConstraints()[0][0].always);
    const auto& candidates = solver.candidateSlots();
    const int placedAt =
        static_cast<int>(std::find(candidates.begin(), candidates.end(), at(2, 10)) - candidates.begin());
    for (const bool greedy : {false, true}) {
        BacktrackingSolver::Domains domains = solver.domains();
        ASSERT_TRUE(solver.prune(0, placedAt, {1}, domains, greedy, nullptr));
        const bool keepsEqual = std::find(domains[1].begin(), domains[1].end(), placedAt) != domains[1].end();
        EXPECT_EQ(keepsEqual, !greedy);
    }
}

// The relation has no direction, so each session lists the other as its peer.
TEST_F(RelationRulesTest, NeverSameDayPeersPruneTheWholeDay)
{
    relate(RelationKind::neverSameDay);
    BacktrackingSolver solver;
    ASSERT_TRUE(waitForTask(solver.prepare({a, b}, *school, Schedule())));
    EXPECT_EQ(solver.neverSameDayPeers()[0], std::vector<int>{1});
    EXPECT_EQ(solver.neverSameDayPeers()[1], std::vector<int>{0});
    BacktrackingSolver::Domains domains = solver.domains();
    BacktrackingSolver::Trail trail;
    ASSERT_TRUE(solver.prune(0, 0, {1}, domains, false, &trail));
    // Placing a in the first candidate slot takes that day's 8 slots from b, and 32 of 40 remain.
    // The trail gets one entry, for the one domain that changed, holding the 8 removed values.
    EXPECT_EQ(domains[1].size(), 32u);
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail[0].second.size(), 8u);
}

}  // namespace
}  // namespace kt::solver
