// Builders for the school tests: a school with fresh id counters, quiet console, and courses
// with lectures and groups added the way the dialogs add them.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/id_generator.h"
#include "support/console_capture.h"

namespace kt::test {

// Puts the process-wide counters back to 1 before anything of a test draws an id.
struct FreshIds {
    FreshIds() { IDGenerator::instance().resetForTests(); }
};

// The names of the objects, in order.
template <typename T>
QStringList namesOf(const std::vector<T*>& objects)
{
    QStringList names;
    for (const T* object : objects)
        names.append(object->name());
    return names;
}

// The keys of a record in written order, joined by commas: the golden form of a writer.
inline QString keysOf(const Json& json)
{
    QStringList keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys.join(QLatin1Char(','));
}

// Puts the session at (day, hour) with the status.
inline void place(Session& session, int day, int hour, SessionStatus status)
{
    session.setLocation(day, hour);
    session.setStatus(status);
}

class SchoolTest : public ::testing::Test {
protected:
    Course* addCourse(const QString& name) { return school->addCourse(std::make_unique<Course>(name)); }

    CourseLecture* addLecture(Course& course, const QString& name, int sessionsPerWeek = 1)
    {
        auto lecture = std::make_unique<CourseSimpleLecture>(name);
        lecture->initialiseWeeklyLoad(sessionsPerWeek);
        return course.addLecture(std::move(lecture));
    }

    StudentGroup* addGroup(Course& course, const QString& name)
    {
        return school->addStudentGroup(std::make_unique<StudentGroup>(name), &course);
    }

    Professor* addProfessor(const QString& name, qint64 id = 0)
    {
        auto professor = std::make_unique<Professor>(name);
        professor->id = id;
        return school->addProfessor(std::move(professor));
    }

    Room* addRoom(const QString& name, qint64 id = 0)
    {
        auto room = RoomInstance::withName(name);
        room->id = id;
        return school->addRoom(std::move(room));
    }

    // An empty multi-session of the master grid, held by the school.
    MultiSession* addMultiSession()
    {
        auto created = std::make_unique<MultiSession>();
        created->setTimeCollection(school->getTimeCollection());
        return static_cast<MultiSession*>(school->addSession(std::move(created)));
    }

    // A time collection of that many days, not yet held by the school.
    static std::unique_ptr<TimeCollection> weekOf(int days)
    {
        auto collection = std::make_unique<TimeCollection>(QStringLiteral("Other Week"));
        collection->initialize(days);
        return collection;
    }

    // The group lecture of the course lecture with that id in the group.
    static GroupLecture* groupLectureOf(const StudentGroup& group, qint64 courseLectureId)
    {
        for (GroupLecture* lecture : group.getLectures()) {
            if (lecture->getCourseLectureID() == QString::number(courseLectureId))
                return lecture;
        }
        return nullptr;
    }

    FreshIds freshIds;
    // The console stays quiet: the model logs every session it creates.
    ConsoleCapture console;
    std::unique_ptr<School> school = std::make_unique<School>(QStringLiteral("Test School"));
};

}  // namespace kt::test
