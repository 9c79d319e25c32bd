// Prints how the heuristic solver does on a generated school (fixed seed): the time to place it
// cluster by cluster, how many sessions it placed, and the longest stretch the event loop waited
// for the solver to give it a turn; then the speed of one forward-checking run (nodes per
// second) on ten sessions that exclude each other competing for nine slots.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include <QCoreApplication>
#include <QTimer>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_v2/backtracking_solver.h"
#include "kt01/solver_v2/decomposition.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/console.h"
#include "run_to_end.h"
#include "support/school_generator.h"

using namespace kt;
using kt::bench::runToEnd;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

namespace {

std::vector<solver::SessionCluster> clustersInOrder(const solver::DecompositionResult& result)
{
    std::vector<solver::SessionCluster> clusters;
    if (result.priorityCluster)
        clusters.push_back(*result.priorityCluster);
    for (const auto* list : {&result.independent, &result.weaklyCoupled, &result.stronglyCoupled})
        clusters.insert(clusters.end(), list->begin(), list->end());
    return clusters;
}

// One search run of 200,000 nodes over ten lessons of one group in a day of nine slots.
void searchSpeed()
{
    School school(QStringLiteral("Pigeonhole"));
    TimeCollection& week = *school.getTimeCollection();
    for (int day = 0; day < week.getDays(); ++day)
        week.setNumSlots(day, day == 0 ? 9 : 0);
    Course* course = school.addCourse(std::make_unique<Course>(QStringLiteral("Course")));
    StudentGroup* group = school.addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("G")), course);
    for (int l = 0; l < 10; ++l) {
        auto lecture = std::make_unique<CourseSimpleLecture>(QStringLiteral("L%1").arg(l));
        lecture->initialiseWeeklyLoad(1);
        course->addLecture(std::move(lecture));
    }
    std::vector<solver::SessionPtr> sessions;
    for (const GroupLecture* lecture : group->getLectures()) {
        if (lecture->isLective())
            sessions.push_back(std::make_shared<solver::V1SessionAdapter>(school, *lecture->sessions().front()));
    }
    solver::BacktrackingSolver solver;
    if (!runToEnd(solver.prepare(sessions, school, solver::Schedule())))
        return;
    solver::Schedule schedule;
    const Clock::time_point start = Clock::now();
    runToEnd(solver.searchRun(schedule, 200000, 0, solver::SolverConfig::defaultConfig()));
    const double ms = Ms(Clock::now() - start).count();
    std::printf("search: %lld nodes in %.1f ms (%.0f nodes/s)\n", solver.nodeCount(), ms,
        static_cast<double>(solver.nodeCount()) / ms * 1000.0);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Console::setSink([](const QString&) {});
    const test::GeneratedSchool generated =
        test::generateSchool(test::SchoolShape::seeded(20261213, {6, 3, 8, 30, 20}));
    const School& school = *generated.school;
    const std::vector<solver::SessionPtr> sessions = test::solverSessionsOf(*generated.school);
    std::printf("sessions: %zu\n", sessions.size());

    // A timer that fires whenever the event loop gets a turn measures the longest wait.
    Clock::time_point lastTurn = Clock::now();
    double longestWait = 0.0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longestWait = std::max(longestWait, Ms(now - lastTurn).count());
        lastTurn = now;
    });

    const Clock::time_point start = Clock::now();
    const solver::DecompositionResult decomposition = runToEnd(solver::SessionDecomposer().decompose(sessions));
    const Clock::time_point decomposed = Clock::now();
    turns.start();
    lastTurn = Clock::now();

    solver::Schedule timetable;
    int failed = 0;
    for (const solver::SessionCluster& cluster : clustersInOrder(decomposition)) {
        solver::BacktrackingSolver solver;
        const std::optional<solver::Schedule> result =
            runToEnd(solver.solve(cluster, school, solver::SolverConfig::defaultConfig(), timetable, 50));
        if (result) {
            timetable = result->copy();
        } else {
            ++failed;
            if (solver.bestPartial())
                timetable = solver.bestPartial()->copy();
        }
    }
    turns.stop();
    const Clock::time_point solved = Clock::now();

    std::printf("clusters: %d (%d not completed)\n", decomposition.totalClusters(), failed);
    std::printf("decomposition: %.1f ms\n", Ms(decomposed - start).count());
    std::printf("solve: %.1f ms\n", Ms(solved - decomposed).count());
    std::printf("placed: %d/%zu\n", timetable.assignedCount(), sessions.size());
    std::printf("longest stretch between event-loop turns: %.1f ms\n", longestWait);
    searchSpeed();
    return 0;
}
