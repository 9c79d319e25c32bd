// A small school for the fix-sessions tests: the default week (five days of eight one-hour slots
// from 08:00), course "Year 1" with Maths (three sessions a week) and Physics (two), groups A and
// B, teacher Ada teaching A's Maths, room R1, all held by one open document.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/fix_sessions/fix_sessions_model.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/id_generator.h"
#include "support/console_capture.h"

namespace kt::test {

class FixSessionsFixture : public ::testing::Test {
protected:
    FixSessionsFixture()
    {
        IDGenerator::instance().resetForTests();
        document = std::make_unique<DataEnvironment>(
            QStringLiteral("/docs/fix.ktt"), std::make_unique<School>(QStringLiteral("Fix School")));
        school = &document->school();
        week = school->getTimeCollection();
        year1 = school->addCourse(std::make_unique<Course>(QStringLiteral("Year 1")));
        maths = addLecture(QStringLiteral("Maths"), 3);
        physics = addLecture(QStringLiteral("Physics"), 2);
        groupA = school->addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("A")), year1);
        groupB = school->addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("B")), year1);
        ada = school->addProfessor(std::make_unique<Professor>(QStringLiteral("Ada")));
        r1 = school->addRoom(RoomInstance::withName(QStringLiteral("R1")));
        lectureOf(*groupA, *maths)->addProfessor(*ada);
    }

    CourseLecture* addLecture(const QString& name, int perWeek)
    {
        auto lecture = std::make_unique<CourseSimpleLecture>(name);
        lecture->initialiseWeeklyLoad(perWeek);
        return year1->addLecture(std::move(lecture));
    }

    // A multi-lecture "Languages" (two sessions a week) with the options French and German; the
    // group multi-lecture of group A.
    GroupMultiLecture* addLanguages()
    {
        auto created = std::make_unique<CourseMultiLecture>(QStringLiteral("Languages"));
        created->initialiseWeeklyLoad(2);
        auto* languages = static_cast<CourseMultiLecture*>(year1->addLecture(std::move(created)));
        languages->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("French")));
        languages->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("German")));
        return dynamic_cast<GroupMultiLecture*>(lectureOf(*groupA, *languages));
    }

    static GroupLecture* lectureOf(const StudentGroup& group, const CourseLecture& lecture)
    {
        return lectureWithId(group, lecture.id);
    }
    static GroupLecture* lectureWithId(const StudentGroup& group, qint64 courseLectureId)
    {
        for (GroupLecture* lecture : group.getLectures()) {
            if (lecture->getCourseLectureID() == QString::number(courseLectureId))
                return lecture;
        }
        return nullptr;
    }
    Session* sessionOf(const StudentGroup& group, const CourseLecture& lecture, int index) const
    {
        return lectureOf(group, lecture)->getSessionInOrder(index);
    }
    static void place(Session& session, int day, int hour, SessionStatus status)
    {
        session.setLocation(day, hour);
        session.setStatus(status);
    }
    // Makes the slot a lunch slot of every day and lets the groups take their Lunch sessions.
    void addLunchAt(int slot)
    {
        for (int day = 0; day < week->getDays(); ++day)
            week->setSlotType(day, slot, TimeCollection::kLunchSlot);
        school->applyLunchBreakConstraints();
    }
    std::unique_ptr<FixSessionsModel> modelFor(KTObject& entity)
    {
        return std::make_unique<FixSessionsModel>(*document, entity);
    }
    // The change records the document holds for sessions, as (description, new value).
    std::vector<std::pair<QString, Json>> sessionRecords() const
    {
        std::vector<std::pair<QString, Json>> records;
        for (const DataChange& change : document->changeHistory()) {
            if (change.entityType() == QLatin1String("session"))
                records.emplace_back(change.description().value_or(QString()), change.newValue().value_or(Json()));
        }
        return records;
    }

    ConsoleCapture console;
    std::unique_ptr<DataEnvironment> document;
    School* school = nullptr;
    TimeCollection* week = nullptr;
    Course* year1 = nullptr;
    CourseLecture* maths = nullptr;
    CourseLecture* physics = nullptr;
    StudentGroup* groupA = nullptr;
    StudentGroup* groupB = nullptr;
    Professor* ada = nullptr;
    Room* r1 = nullptr;
};

}  // namespace kt::test
