// Prints how long the decomposition of a solve run takes: on a generated school of 2,000
// sessions the constraint graph, the Louvain communities and the coupling lists; on the schools
// given as files (documents or .fet files) the whole decomposition, the longest stretch it kept
// the event loop waiting and a checksum of the clusters, so that two builds can be compared.
//
//   solver_decomposition_bench [FILE...]
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QCryptographicHash>

#include "bench_support.h"
#include "kt01/environment/solve_pipeline.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_v2/decomposition.h"
#include "kt01/utils/console.h"
#include "loop_watch.h"
#include "run_to_end.h"
#include "school_files.h"

using namespace kt;
using kt::bench::runToEnd;
using Ms = std::chrono::duration<double, std::milli>;

namespace {

// 10 courses x 4 groups x 10 lectures x 5 sessions = 2,000 sessions, taught by 40 teachers in
// 30 rooms; teachers and rooms are dealt out in turn.
std::unique_ptr<School> generateSchool()
{
    auto school = std::make_unique<School>(QStringLiteral("Bench School"));
    // The school owns the teachers and rooms; these lists keep plain pointers, so that the dealing
    // below can pick one by its index.
    std::vector<Professor*> teachers;
    for (int i = 0; i < 40; ++i)
        teachers.push_back(school->addProfessor(std::make_unique<Professor>(QStringLiteral("T%1").arg(i))));
    std::vector<Room*> rooms;
    for (int i = 0; i < 30; ++i)
        rooms.push_back(school->addRoom(RoomInstance::withName(QStringLiteral("R%1").arg(i))));
    // Runs on across groups and courses and is never reset, so the dealing is the same in each
    // run.
    int dealt = 0;
    for (int c = 0; c < 10; ++c) {
        Course* course = school->addCourse(std::make_unique<Course>(QStringLiteral("Course %1").arg(c)));
        for (int g = 0; g < 4; ++g)
            school->addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("G%1-%2").arg(c).arg(g)), course);
        for (int l = 0; l < 10; ++l) {
            auto lecture = std::make_unique<CourseSimpleLecture>(QStringLiteral("L%1-%2").arg(c).arg(l));
            // Lectures 0, 3, 6 and 9 of a course become labs, the other six theory.
            lecture->lectureType = l % 3 == 0 ? QStringLiteral("lab") : QStringLiteral("theory");
            lecture->initialiseWeeklyLoad(5);
            course->addLecture(std::move(lecture));
        }
        // Must come after both the groups and the lectures of the course are added, as it walks
        // the group lectures that the groups then hold.
        for (StudentGroup* group : course->studentGroups()) {
            for (GroupLecture* groupLecture : group->getLectures()) {
                if (!groupLecture->isLective())
                    continue;
                // With every group lecture lective, the count is 40c + 10g + l, so a teacher keeps
                // the same group and lecture number in each course: count 57 (course 1, group 1,
                // lecture 7) gives teacher 17 and room 27. That makes ten group lectures, or 50
                // sessions, per teacher. Rooms repeat every 30 counts instead, so a teacher moves
                // between rooms from course to course.
                groupLecture->addProfessorID(QString::number(teachers[static_cast<std::size_t>(dealt % 40)]->id));
                groupLecture->addRoomID(QString::number(rooms[static_cast<std::size_t>(dealt % 30)]->id));
                ++dealt;
            }
        }
    }
    return school;
}

// The sessions a heuristic run decomposes: the movable sessions of the lective group lectures,
// each once.
std::vector<solver::SessionPtr> sessionsToSolve(const School& school)
{
    std::vector<solver::SessionPtr> sessions;
    // A session can be listed by the lectures of several groups, as in a synchronised block. The
    // first listing adds it; a second node for the same session would distort the graph.
    QSet<qint64> seen;
    for (const GroupLecture* groupLecture : school.getGroupLectures()) {
        // Both filters are the pipeline's own, so the set measured here follows the solve run when
        // its choice of sessions changes.
        if (!SolvePipeline::isLectiveGroupLecture(*groupLecture))
            continue;
        for (const kt::Session* session : SolvePipeline::solvableSessions(*groupLecture)) {
            if (!seen.contains(session->id)) {
                seen.insert(session->id);
                sessions.push_back(std::make_shared<solver::V1SessionAdapter>(school, *session));
            }
        }
    }
    return sessions;
}

// Every cluster's list, id and members in order, and its weights.
QByteArray checksumOf(const solver::DecompositionResult& result)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto add = [&hash](const char* list, const solver::SessionCluster& cluster) {
        // The list name and id go into the text too, so a cluster that moves to another list or
        // gets another number changes the checksum, even with the same members.
        QString text = QStringLiteral("%1 %2 %3 %4:")
                           .arg(QLatin1String(list))
                           .arg(cluster.id)
                           .arg(cluster.internalWeight)
                           .arg(cluster.externalWeight);
        // The space keeps ids apart: 1 and 23 must not read like 12 and 3. Members are not sorted
        // first, so a mere change of order shows as well.
        for (const solver::SessionPtr& session : cluster.sessions)
            text += u' ' + session->id();
        hash.addData(text.toUtf8());
    };
    if (result.priorityCluster)
        add("priority", *result.priorityCluster);
    // The lists are taken by pointer to avoid copying the clusters, and in a fixed order, on which
    // the checksum depends.
    for (const auto& [name, list] : {std::pair{"independent", &result.independent},
             std::pair{"weak", &result.weaklyCoupled}, std::pair{"strong", &result.stronglyCoupled}}) {
        for (const solver::SessionCluster& cluster : *list)
            add(name, cluster);
    }
    // 16 hex digits are 64 of the hash's 160 bits, plenty for comparing two builds by eye.
    return hash.result().toHex().left(16);
}

void decomposeFile(const QString& path)
{
    try {
        // Declared before the opened school, so the folder is removed only after the school is
        // gone.
        QTemporaryDir scratch;
        const bench::Opened opened = bench::openFile(path, scratch);
        const std::vector<solver::SessionPtr> sessions = sessionsToSolve(*opened.school);
        // The clock starts once the file is opened and its sessions are collected, so neither
        // counts as decomposition time.
        const auto start = std::chrono::steady_clock::now();
        const bench::LoopWatch watch;
        const solver::DecompositionResult result = runToEnd(solver::SessionDecomposer().decompose(sessions));
        // Taken before the checksum and the report text are made, which keeps their cost out of
        // the figure.
        const double ms = Ms(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: %zu sessions, decomposed in %.1f ms, longest event-loop stretch %.1f ms, checksum %s\n%s\n",
            qPrintable(path), sessions.size(), ms, watch.longestMs(), checksumOf(result).constData(),
            qPrintable(result.toString()));
    } catch (const std::exception& error) {
        // A file that raises gets its error in place of the figures, and the caller goes on to the
        // next one.
        std::printf("%s: %s\n", qPrintable(path), error.what());
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Drops the log lines, so that they neither mix with the figures nor add output time to them.
    Console::setSink([](const QString&) {});
    if (argc > 1) {
        for (const QString& path : app.arguments().mid(1))
            decomposeFile(path);
        return 0;
    }
    const std::unique_ptr<School> school = generateSchool();

    std::vector<solver::SessionPtr> sessions;
    for (const kt::Session* session : school->sessions()) {
        // The cast gives null for a session whose lecture is not a group lecture, and the test
        // below then skips it.
        const auto* lecture = dynamic_cast<const GroupLecture*>(session->getLecture());
        if (lecture && lecture->isLective())
            sessions.push_back(std::make_shared<solver::V1SessionAdapter>(*school, *session));
    }
    std::printf("sessions: %zu\n", sessions.size());

    const auto start = std::chrono::steady_clock::now();
    const solver::SessionGraph graph = runToEnd(solver::ConstraintGraphBuilder().build(sessions));
    const auto built = std::chrono::steady_clock::now();
    // Builds the graph a second time inside the decomposition. With 30 ms for the graph and 100 ms
    // here, about 70 ms went to the communities and coupling lists.
    const solver::DecompositionResult result = runToEnd(solver::SessionDecomposer().decompose(sessions));
    const auto decomposed = std::chrono::steady_clock::now();

    std::printf("graph: %d nodes, %d edges, built in %.1f ms\n", graph.nodeCount(), graph.edgeCount(),
        Ms(built - start).count());
    std::printf("decomposition (graph included): %.1f ms\n", Ms(decomposed - built).count());
    std::printf("%s\n", qPrintable(result.toString()));
    return 0;
}
