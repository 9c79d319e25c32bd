// Removes a whole course from a school and prints how long it takes. The course has three
// lectures of five sessions a week and, in every group, the Lunch and Break lectures of a
// five-day week (45 sessions): 60 sessions per group, 18,000 for 300 groups. A removal looks
// sessions up by id and reconciles the id lists once, so the time grows with the size.
// Usage: course_removal_bench [group count ...]   (default: 100 300)
#include <cstdio>
#include <memory>
#include <vector>

#include <QString>

#include "bench_support.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/console.h"

using namespace kt;
using kt::bench::Clock;
using kt::bench::secondsSince;

namespace {

// A school with one other course (which must survive) and the course to remove.
std::unique_ptr<School> schoolWith(int groups, Course*& doomed)
{
    auto school = std::make_unique<School>(QStringLiteral("Bench School"));
    Professor* teacher = school->addProfessor(std::make_unique<Professor>(QStringLiteral("Teacher")));
    Course* other = school->addCourse(std::make_unique<Course>(QStringLiteral("Other")));
    doomed = school->addCourse(std::make_unique<Course>(QStringLiteral("Doomed")));
    for (Course* course : {other, doomed}) {
        for (const char* name : {"Maths", "Physics", "History"}) {
            auto lecture = std::make_unique<CourseSimpleLecture>(QString::fromLatin1(name));
            lecture->initialiseWeeklyLoad(5);
            course->addLecture(std::move(lecture));
        }
    }
    school->addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("Other 1")), other);
    for (int i = 0; i < groups; ++i) {
        StudentGroup* group =
            school->addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("G%1").arg(i)), doomed);
        group->getLectures().front()->addProfessor(*teacher);
    }
    return school;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<int> sizes = bench::sizesFromArguments(argc, argv, {100, 300});
    // The model logs every session it creates; the figures are what this program prints.
    Console::setSink([](const QString&) {});
    std::printf("%8s %10s %12s %12s\n", "groups", "sessions", "build (s)", "remove (s)");
    for (const int groups : sizes) {
        const Clock::time_point built = Clock::now();
        Course* doomed = nullptr;
        std::unique_ptr<School> school = schoolWith(groups, doomed);
        const double buildSeconds = secondsSince(built);
        const std::size_t before = school->sessions().size();
        const Clock::time_point start = Clock::now();
        school->removeCourse(doomed->id);
        const double removeSeconds = secondsSince(start);
        std::printf(
            "%8d %10zu %12.3f %12.4f\n", groups, before - school->sessions().size(), buildSeconds, removeSeconds);
    }
    return 0;
}
