// Solves a generated school cluster by cluster, the way the solve pipeline does (each cluster
// around the placements of the ones before), and checks the timetable on its own terms: every
// session placed, no two overlapping sessions sharing a teacher, a student group or a room, no
// group lecture twice on a day, and the lecture relations kept.
#include <gtest/gtest.h>

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/sessions/resources.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_cpsat/wait_for_task.h"
#include "kt01/solver_v2/backtracking_solver.h"
#include "kt01/solver_v2/decomposition.h"
#include "support/console_capture.h"
#include "support/school_generator.h"

namespace kt::solver {
namespace {

using test::waitForTask;

// Flattens the decomposition into the one list the test solves in order: the priority cluster
// first if there is one, then the independent, weakly coupled and strongly coupled ones. The order
// matters because each cluster is solved around what the earlier ones placed.
std::vector<SessionCluster> clustersInOrder(const DecompositionResult& result)
{
    std::vector<SessionCluster> clusters;
    if (result.priorityCluster)
        clusters.push_back(*result.priorityCluster);
    for (const auto* list : {&result.independent, &result.weaklyCoupled, &result.stronglyCoupled})
        clusters.insert(clusters.end(), list->begin(), list->end());
    return clusters;
}

// The ids of the model session's teachers and groups.
struct Occupants {
    QSet<qint64> teachers;
    QSet<qint64> groups;
};

Occupants occupantsOf(const Session& session)
{
    Occupants occupants;
    // The cast is unchecked, so callers may only pass sessions that really are V1SessionAdapter
    // objects.
    const kt::Session* model = static_cast<const V1SessionAdapter&>(session).modelSession();
    for (const Professor* professor : model->getResources()->professors())
        occupants.teachers.insert(professor->id);
    for (const StudentGroup* group : model->getResources()->groups())
        occupants.groups.insert(group->id);
    return occupants;
}

// The problems of the timetable, as readable lines.
QStringList collisionsOf(const School& school, const std::vector<SessionPtr>& sessions, const Schedule& schedule)
{
    QStringList problems;
    // Used only for spanOf, which turns a session's starting slot into the whole time it takes up.
    ClusterSolver spans;
    struct Placed {
        // Borrowed from the sessions argument, whose shared pointers keep it alive while the list
        // is in use.
        const Session* session;
        TimeSlot span;
        // Empty when the session was placed without a room.
        std::optional<qint64> room;
        Occupants occupants;
        const GroupLecture* lecture;
    };
    std::vector<Placed> placed;
    for (const SessionPtr& session : sessions) {
        const TimeSlot* slot = schedule.assignments().find(session->id());
        // A missing session is reported and left out of the pair checks, so one gap doesn't hide
        // the other problems.
        if (!slot) {
            problems.append(QStringLiteral("unplaced ") + session->toString());
            continue;
        }
        // Clashes have to be judged on the full span: a two-slot session starting at 9:00 also
        // meets one at 10:00, which its starting slot alone would not show.
        const std::optional<TimeSlot> span = spans.spanOf(*session, *slot, school);
        if (!span)
            problems.append(QStringLiteral("block does not fit ") + session->toString());
        // A block that does not fit falls back to its starting slot, so it still takes part in the
        // checks below. The room lookup is dereferenced directly and relies on every assigned
        // session having a room entry, even an empty one.
        placed.push_back({session.get(), span.value_or(*slot), *schedule.roomAssignments().find(session->id()),
            occupantsOf(*session), static_cast<const LectureSession&>(*session).groupLecture()});
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        // Starting at i + 1 compares each pair once and no session with itself.
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& a = placed[i];
            const Placed& b = placed[j];
            const QString pair = a.session->toString() + QStringLiteral(" / ") + b.session->toString();
            // Comes before the overlap test, since two sessions of one lecture break the day rule
            // even at 9:00 and 14:00. The null check keeps two sessions without a group lecture
            // from counting as the same one.
            if (a.lecture && a.lecture == b.lecture && a.span.dayOfWeek() == b.span.dayOfWeek())
                problems.append(QStringLiteral("same lecture on one day: ") + pair);
            if (!a.span.overlaps(b.span))
                continue;
            if (a.occupants.teachers.intersects(b.occupants.teachers))
                problems.append(QStringLiteral("teacher clash: ") + pair);
            if (a.occupants.groups.intersects(b.occupants.groups))
                problems.append(QStringLiteral("group clash: ") + pair);
            // Two empty optionals compare equal, so without the first test two roomless sessions
            // would clash.
            if (a.room && a.room == b.room)
                problems.append(QStringLiteral("room clash: ") + pair);
        }
    }
    for (const LectureRelation* relation : school.lectureRelations()) {
        for (const Placed& a : placed) {
            // Relations have a direction, so both loops run over the full list and the ids pick
            // out first and second. Groups are not compared: every session of the one course
            // lecture is held against every session of the other.
            for (const Placed& b : placed) {
                if (!a.lecture || !b.lecture || a.lecture->getCourseLectureID() != relation->lecture1ID
                    || b.lecture->getCourseLectureID() != relation->lecture2ID)
                    continue;
                const std::pair<int, int> first{a.span.dayOfWeek(), a.span.startMinute()};
                const std::pair<int, int> second{b.span.dayOfWeek(), b.span.startMinute()};
                // Pairs compare by day, then by start minute: (1, 600) comes before (2, 540)
                // because 1 < 2. Equal starts also break "always before". Other kinds of relation
                // are never reported here.
                const bool broken = relation->kind() == RelationKind::alwaysBefore ? !(first < second)
                    : relation->kind() == RelationKind::neverSameDay               ? first.first == second.first
                                                                                   : false;
                if (broken)
                    problems.append(relation->getRelationType() + QStringLiteral(": ") + a.session->toString()
                        + QStringLiteral(" / ") + b.session->toString());
            }
        }
    }
    return problems;
}

TEST(HeuristicSolve, AGeneratedSchoolIsSolvedWithoutCollisions)
{
    test::ConsoleCapture console;
    const test::GeneratedSchool generated = test::generateSchool(test::SchoolShape::seeded(20261213));
    const School& school = *generated.school;
    const std::vector<SessionPtr> sessions = test::solverSessionsOf(*generated.school);
    // These assertions make sure the school is large enough and has double periods and shared
    // sessions; otherwise the collision checks could pass without meeting those cases.
    ASSERT_GE(sessions.size(), 40u);
    int blocks = 0;
    int synchronised = 0;
    for (const SessionPtr& session : sessions) {
        blocks += session->slotLength() > 1 ? 1 : 0;
        synchronised += session->studentGroups().size() > 1 ? 1 : 0;
    }
    ASSERT_GT(blocks, 0);
    ASSERT_GT(synchronised, 0);
    ASSERT_EQ(school.lectureRelations().size(), 4u);

    const DecompositionResult decomposition = waitForTask(SessionDecomposer().decompose(sessions));
    Schedule timetable;
    for (const SessionCluster& cluster : clustersInOrder(decomposition)) {
        BacktrackingSolver solver;
        // The result has to carry the earlier placements along with the new ones, as it replaces
        // the timetable below and the final count covers all sessions.
        const std::optional<Schedule> result =
            waitForTask(solver.solve(cluster, school, SolverConfig::defaultConfig(), timetable, 50));
        // A fatal assertion, because the result is dereferenced next and later clusters build on
        // it.
        ASSERT_TRUE(result.has_value()) << "cluster " << cluster.id << " placed " << solver.bestPartialCount() << "/"
                                        << cluster.size();
        timetable = result->copy();
    }
    EXPECT_EQ(timetable.assignedCount(), static_cast<int>(sessions.size()));
    const QStringList problems = collisionsOf(school, sessions, timetable);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace kt::solver
