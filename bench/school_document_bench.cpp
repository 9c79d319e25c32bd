// Writes a school to its document text and reads it back, printing the time of each step. Each
// group has three lectures of five sessions a week, every session placed (the default week has no
// lunch or break slots): 15 sessions per group, so 160 groups give 2,400 sessions. The table also
// gives the values of each document, which the document limit counts.
// Before that it reads hostile documents the way a document is opened (parsed under the limits,
// then the school read) and prints the time and peak memory of each: an object of 200,000 keys
// and a group lecture of 200,000 session ids, which once took quadratic time, beside the largest
// id list the limits accept, group multi-lectures of 50,000 and 100,000 sessions and a list of
// more values than the limits accept.
// Usage: school_document_bench [group count ...]   (default: 160 800)
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QFile>
#include <QString>

#include "bench_support.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/document_validator.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/console.h"
#include "kt01/utils/json.h"
#include "support/repeated_values.h"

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

// The values of a parsed document, containers and scalars alike, as its limit counts them.
std::size_t valuesOf(const Json& value)
{
    std::size_t values = 1;
    if (value.is_structured()) {
        for (const Json& child : value)
            values += valuesOf(child);
    }
    return values;
}

// A figure of /proc/self/status in MB ("VmHWM", the peak resident memory since the last reset,
// or "VmRSS", the memory resident now); 0 where the system has none.
double statusMegabytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return 0;
}

// Starts the next peak from the memory in use now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A group multi-lecture listing `sessions` sessions stored as simple ones, which reading turns
// into multi-lecture sessions.
QByteArray multiLectureDocument(int sessions)
{
    QByteArray text = R"({"school": {"courses": [{"id": 1, "studentGroups": [{"id": 2, "groupLectures": [)"
                      R"({"type": "multi", "id": 3, "sessionIDs": [)";
    for (int i = 1; i <= sessions; ++i)
        text += (i > 1 ? ",\"" : "\"") + QByteArray::number(i) + '"';
    text += "]}]}]}], \"sessions\": [";
    for (int i = 1; i <= sessions; ++i)
        text += (i > 1 ? "," : "") + QByteArray(R"({"type": "SimpleLectureSession", "id": )") + QByteArray::number(i)
            + R"(, "lectureID": "3"})";
    return text + "]}}";
}

QByteArray sessionIdsDocument(int ids)
{
    return test::documentWithMany(
        R"({"courses": [{"id": 1, "studentGroups": [{"id": 2, "groupLectures": [{"id": 3, "sessionIDs": [)", ids,
        [](int i) { return "\"" + QByteArray::number(i) + "\""; }, "]}]}]}]}");
}

// Opens the text as a document is opened; what came of it.
std::string openDocument(const QByteArray& text)
{
    try {
        const Json document = DocumentValidator::parseDocument(text);
        const std::unique_ptr<School> school = School::fromJson(document["school"]);
        return "read, " + std::to_string(school->sessions().size()) + " sessions";
    } catch (const std::exception& error) {
        return "refused: " + errorText(error).toStdString();
    }
}

void readHostileDocuments()
{
    const struct {
        const char* label;
        QByteArray text;
    } cases[] = {
        {"200,000 keys",
            test::documentWithMany(
                "{", 200000, [](int i) { return "\"k" + QByteArray::number(i) + "\":0"; }, "}")},
        {"200,000 session ids", sessionIdsDocument(200000)},
        {"100,000 session ids", sessionIdsDocument(100000)},
        {"multi-lecture 50,000", multiLectureDocument(50000)},
        {"multi-lecture 100,000", multiLectureDocument(100000)},
        {"10,000,001 values",
            test::documentWithMany(R"({"unknown": [)", 10000001, [](int) { return QByteArray("0"); }, "]}")},
    };
    // Resident memory before reading (the texts among it) and its peak while reading.
    std::printf(
        "%-22s %8s %10s %10s %10s  %s\n", "hostile document", "MB", "read (s)", "start MB", "peak MB", "outcome");
    for (const auto& c : cases) {
        resetPeak();
        const double before = statusMegabytes("VmRSS");
        const Clock::time_point start = Clock::now();
        const std::string outcome = openDocument(c.text);
        const double seconds = secondsSince(start);
        std::printf("%-22s %8.2f %10.3f %10.1f %10.1f  %s\n", c.label, static_cast<double>(c.text.size()) / 1e6,
            seconds, before, statusMegabytes("VmHWM"), outcome.c_str());
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<int> sizes = bench::sizesFromArguments(argc, argv, {160, 800});
    // The model logs every session it creates; the figures are what this program prints.
    Console::setSink([](const QString&) {});
    // First, while little memory is held, so that the peaks are the reading's own.
    readHostileDocuments();
    std::printf("%8s %10s %10s %10s %12s %12s %12s %12s\n", "groups", "sessions", "MB", "values", "toJson (s)",
        "dump (s)", "parse (s)", "fromJson (s)");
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
        std::printf("%8d %10zu %10.2f %10zu %12.3f %12.3f %12.3f %12.3f\n", groups, read->sessions().size(),
            static_cast<double>(text.size()) / 1e6, valuesOf(parsed), toJsonSeconds, dumpSeconds, parseSeconds,
            fromJsonSeconds);
    }
    return 0;
}
