// Writes a school to its document text and reads it back, printing the time of each step. Each
// group has three lectures of five sessions a week, every session placed (the default week has no
// lunch or break slots): 15 sessions per group, so 160 groups give 2,400 sessions.
// Usage: school_document_bench [group count ...]   (default: 160 800)
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "bench_support.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/console.h"
#include "kt01/utils/json.h"

using namespace kt;
using kt::bench::Clock;
using kt::bench::secondsSince;

namespace {

// Groups of ten per course; each group's lectures taught by teachers of its own and placed on
// distinct slots of the week.
std::unique_ptr<School> schoolWith(int groups)
{
    auto school = std::make_unique<School>(QStringLiteral("Bench School"));
    Course* course = nullptr;
    for (int g = 0; g < groups; ++g) {
        if (g % 10 == 0) {
            course = school->addCourse(std::make_unique<Course>(QStringLiteral("Year %1").arg(g / 10 + 1)));
            for (const char* name : {"Maths", "Physics", "History"}) {
                auto lecture = std::make_unique<CourseSimpleLecture>(QString::fromLatin1(name));
                lecture->initialiseWeeklyLoad(5);
                course->addLecture(std::move(lecture));
            }
        }
        school->addRoom(RoomInstance::withName(QStringLiteral("Room %1").arg(g)));
        StudentGroup* group =
            school->addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("G%1").arg(g)), course);
        int slot = 0;
        for (GroupLecture* lecture : group->getLectures()) {
            Professor* teacher = school->addProfessor(
                std::make_unique<Professor>(QStringLiteral("Teacher %1-%2").arg(g).arg(lecture->id)));
            lecture->addProfessor(*teacher);
            for (Session* session : lecture->sessions()) {
                if (session->isScheduled())
                    continue;
                session->setLocation(slot % 5, slot / 5);
                session->setStatus(SessionStatus::fixed);
                ++slot;
            }
        }
    }
    return school;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<int> sizes = bench::sizesFromArguments(argc, argv, {160, 800});
    // The model logs every session it creates; the figures are what this program prints.
    Console::setSink([](const QString&) {});
    std::printf("%8s %10s %10s %12s %12s %12s %12s\n", "groups", "sessions", "MB", "toJson (s)", "dump (s)",
        "parse (s)", "fromJson (s)");
    for (const int groups : sizes) {
        std::unique_ptr<School> school = schoolWith(groups);
        Clock::time_point start = Clock::now();
        const Json json = school->toJson();
        const double toJsonSeconds = secondsSince(start);
        start = Clock::now();
        const std::string text = json.dump();
        const double dumpSeconds = secondsSince(start);
        start = Clock::now();
        const Json parsed = json::parse(QByteArray::fromStdString(text));
        const double parseSeconds = secondsSince(start);
        start = Clock::now();
        const std::unique_ptr<School> read = School::fromJson(parsed);
        const double fromJsonSeconds = secondsSince(start);
        std::printf("%8d %10zu %10.2f %12.3f %12.3f %12.3f %12.3f\n", groups, read->sessions().size(),
            static_cast<double>(text.size()) / 1e6, toJsonSeconds, dumpSeconds, parseSeconds, fromJsonSeconds);
    }
    return 0;
}
