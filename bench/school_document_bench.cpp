// Writes a school to its document text and reads it back, printing the time of each step. Each
// group has three lectures of five sessions a week and the Lunch and Break lectures of a five-day
// week, every session placed: 60 sessions per group, so 40 groups give 2,400 sessions.
// Usage: school_document_bench [group count ...]   (default: 40 200)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QString>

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

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {40, 200};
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
