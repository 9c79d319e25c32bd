// Validates a generated school and prints the time of the whole run and of each check.
// Usage: validation_bench [courses] [--placed]   (each course: 4 groups x 10 lectures x 4 sessions)
// --placed puts every group's sessions on the group's own slots first, as after a solver run:
// the checks of placed sessions are the ones that grow with the school.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include "kt01/environment/data_environment.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/console.h"
#include "kt01/validation/validation_registry.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the real check and adds its time to the check's total.
class TimedCheck : public kt::ValidationCheck {
public:
    // The totals are held by reference, so the map must outlive every run that uses this check.
    TimedCheck(std::shared_ptr<kt::ValidationCheck> inner, std::map<QString, double>& totals)
        : m_inner(std::move(inner))
        , m_totals(totals)
    {
    }
    // Forwarding the real name keys the totals by check, so wrappers of one check registered under
    // several kinds add into a single row.
    QString name() const override { return m_inner->name(); }
    QString description() const override { return m_inner->description(); }
    std::vector<kt::TimetableProblem> check(kt::KTObject& entity, kt::CheckedDocument& document) override
    {
        const auto start = Clock::now();
        auto found = m_inner->check(entity, document);
        // A first call starts its entry at 0, and later calls add to it. The right-hand side is
        // evaluated first, so the clock is read before the name and the map entry are looked up,
        // and neither counts.
        m_totals[name()] += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        return found;
    }
    // The walk's preparation (an index of the school) is part of the check's time.
    void walkBegins(kt::CheckedDocument& document) override
    {
        const auto start = Clock::now();
        m_inner->walkBegins(document);
        m_totals[name()] += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    // Passed on without timing, so this work shows only in the whole run's figure.
    void walkEnds(const kt::CheckedDocument* document) override { m_inner->walkEnds(document); }

private:
    std::shared_ptr<kt::ValidationCheck> m_inner;
    std::map<QString, double>& m_totals;
};

// With 13 courses this makes 52 professors, 130 course lectures and 52 student groups. The
// professors are only added to the school; no lecture is given one here.
std::unique_ptr<kt::School> generateSchool(int courses)
{
    auto school = std::make_unique<kt::School>(QStringLiteral("Benchmark School"));
    for (int t = 0; t < courses * 4; ++t)
        school->addProfessor(std::make_unique<kt::Professor>(QStringLiteral("Teacher %1").arg(t)));
    for (int c = 0; c < courses; ++c) {
        kt::Course* course = school->addCourse(std::make_unique<kt::Course>(QStringLiteral("Course %1").arg(c)));
        for (int l = 0; l < 10; ++l) {
            auto lecture = std::make_unique<kt::CourseSimpleLecture>(QStringLiteral("Subject %1").arg(l));
            // The load is set before the move below, which leaves this pointer null.
            lecture->initialiseWeeklyLoad(4);
            course->addLecture(std::move(lecture));
        }
        // The names G0 to G3 repeat in each course, so a group's name alone does not identify it.
        for (int g = 0; g < 4; ++g)
            school->addStudentGroup(std::make_unique<kt::StudentGroup>(QStringLiteral("G%1").arg(g)), course);
    }
    return school;
}

// Each group's 40 sessions on the 40 class slots of its week, one a slot.
void placeEverySession(kt::School& school)
{
    const kt::TimeCollection& week = *school.getTimeCollection();
    for (kt::StudentGroup* group : school.studentGroups()) {
        // Counts through all lectures of one group and restarts for the next, so different groups
        // share the same slots.
        int next = 0;
        for (kt::GroupLecture* lecture : group->getLectures()) {
            for (kt::Session* session : lecture->sessions()) {
                // Day 0's slot count stands for every day and must not be zero. With 5 days of 8
                // slots, session 11 lands on day 1, slot 3, and session 40 would wrap back to day
                // 0, slot 0.
                const int day = next / week.getNumSlots(0) % week.getDays();
                session->setLocation(day, next % week.getNumSlots(0));
                session->setStatus(kt::SessionStatus::fixed);
                ++next;
            }
        }
    }
}

// Swaps each registered check for a timed wrapper, so the checks must already be registered when
// this is called.
void wrapRegisteredChecks(std::map<QString, double>& totals)
{
    using K = kt::ValidationKind;
    auto& registry = kt::ValidationRegistry::instance();
    std::map<K, std::vector<std::shared_ptr<kt::ValidationCheck>>> wrapped;
    // Only the kinds listed here are put back after the registry is cleared, so a new kind has to
    // be added to this list.
    for (K kind : {K::school, K::session, K::professor, K::course, K::courseLecture, K::studentGroup, K::groupLecture,
             K::groupMultiLecture}) {
        for (const auto& check : registry.getChecks(kind))
            wrapped[kind].push_back(std::make_shared<TimedCheck>(check, totals));
    }
    // Without this, the bare checks would run beside their wrappers. The wrappers share ownership,
    // which keeps the real checks alive.
    registry.clear();
    for (const auto& [kind, checks] : wrapped) {
        for (const auto& check : checks)
            registry.registerCheck(kind, check);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kt::Console::setSink([](const QString&) {});
    // Text that is not a number gives 0 and so an empty school. The flag is read only as the
    // second argument, so it needs a count before it.
    const int courses = argc > 1 ? std::atoi(argv[1]) : 13;
    auto school = generateSchool(courses);
    if (argc > 2 && std::strcmp(argv[2], "--placed") == 0)
        placeEverySession(*school);
    // Counted now because the school is moved into the document on the next line.
    const std::size_t sessions = school->sessions().size();
    kt::DataEnvironment document(QStringLiteral("/tmp/validation_bench.ktt"), std::move(school));
    kt::ValidationSetup::configure();
    std::map<QString, double> totals;
    wrapRegisteredChecks(totals);

    // Generation, placement and registration are done by now and stay out of the wall time.
    const auto start = Clock::now();
    QCoro::waitFor(document.validateTimetable());
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    std::printf("sessions: %zu  problems: %zu  whole run: %.1f ms\n", sessions, document.problems().size(), wall);
    std::printf("%-36s %10s\n", "check", "ms");
    // Rows come in name order, not by cost, and a check that was never called has none.
    for (const auto& [name, ms] : totals)
        std::printf("%-36s %10.2f\n", qPrintable(name), ms);
    return 0;
}
