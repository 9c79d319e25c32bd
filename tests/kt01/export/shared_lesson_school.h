// A school of shared lessons for the tests of what the exports print in a lesson's cell: a
// whole-class lesson over three subgroups, a lesson of two classes with two teachers, and a
// lesson in the "Any Room" placeholder. One hourly week of five days, four slots a day.
//
// - Class 7 (groups 7a, 7b, 7c): Maths for each group, taught by Ada in R101, joined into one
//   multi-session on Monday 08:00 (the whole class); Art of 7a taught by Chen in Any Room,
//   Tuesday 09:00.
// - Class 8 (groups 8a, 8b), PE taught by Bruno; class 9 (groups 9a, 9b), PE of 9a taught by
//   Chen; all in the Gym, joined into one multi-session on Wednesday 10:00 (all of 8 and 9a).
//
// `reopened` saves the school as a document's JSON text and reads it back: the texts of its
// exports must not change.
#pragma once

#include <memory>

#include "kt01/export/school_builder.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/sessions/multi_session.h"

namespace kt::test {

struct SharedLessonSchool {
    SharedLessonSchool()
    {
        IDGenerator::instance().resetForTests();
        week = builder.addGrid(std::vector<std::vector<SlotSpec>>(5, {{480, 60}, {540, 60}, {600, 60}, {660, 60}}));
        ada = builder.addTeacher(QStringLiteral("Ada"));
        bruno = builder.addTeacher(QStringLiteral("Bruno"));
        chen = builder.addTeacher(QStringLiteral("Chen"));
        r101 = school().addRoom(RoomInstance::withName(QStringLiteral("R101")));
        gym = school().addRoom(RoomInstance::withName(QStringLiteral("Gym")));
        addClass7();
        addClasses8And9();
    }

    School& school() { return *builder.school; }

    // The school as a saved document reads it back.
    std::unique_ptr<School> reopened() const { return School::fromJson(Json::parse(builder.school->toJson().dump())); }

    SchoolBuilder builder;
    TimeCollection* week = nullptr;
    Professor* ada = nullptr;
    Professor* bruno = nullptr;
    Professor* chen = nullptr;
    Room* r101 = nullptr;
    Room* gym = nullptr;
    StudentGroup* group7a = nullptr;
    StudentGroup* group9a = nullptr;
    MultiSession* wholeClass = nullptr;
    MultiSession* twoClasses = nullptr;
    Session* art = nullptr;

private:
    // The group's lecture of the course lecture, taught by the teacher in the room.
    static GroupLecture* taught(const StudentGroup& group, const CourseLecture& lecture, Professor& teacher, Room& room)
    {
        GroupLecture* groupLecture = SchoolBuilder::lectureOf(group, lecture);
        groupLecture->addProfessor(teacher);
        groupLecture->assignRoom(room);
        return groupLecture;
    }

    MultiSession* sharedLesson(const std::vector<GroupLecture*>& lectures, int day, int slot)
    {
        auto* shared = static_cast<MultiSession*>(school().addSession(std::make_unique<MultiSession>()));
        for (GroupLecture* lecture : lectures)
            shared->addSession(*lecture->sessions().front());
        shared->setLocation(day, slot);
        return shared;
    }

    void addClass7()
    {
        Course* course = builder.addCourse(QStringLiteral("7"), week);
        const CourseLecture* maths =
            SchoolBuilder::addLecture(*course, QStringLiteral("Maths"), 1, QStringLiteral("#3F51B5"));
        const CourseLecture* artLecture =
            SchoolBuilder::addLecture(*course, QStringLiteral("Art"), 1, QStringLiteral("#E91E63"));
        group7a = builder.addGroup(*course, QStringLiteral("7a"));
        StudentGroup* group7b = builder.addGroup(*course, QStringLiteral("7b"));
        StudentGroup* group7c = builder.addGroup(*course, QStringLiteral("7c"));
        wholeClass = sharedLesson({taught(*group7a, *maths, *ada, *r101), taught(*group7b, *maths, *ada, *r101),
                                      taught(*group7c, *maths, *ada, *r101)},
            0, 0);
        Room* anyRoom = school().findRoomById(Room::kAnyRoomId);
        art = SchoolBuilder::place(*taught(*group7a, *artLecture, *chen, *anyRoom), 0, 1, 1);
    }

    void addClasses8And9()
    {
        Course* class8 = builder.addCourse(QStringLiteral("8"), week);
        const CourseLecture* pe8 =
            SchoolBuilder::addLecture(*class8, QStringLiteral("PE"), 1, QStringLiteral("#4CAF50"));
        StudentGroup* group8a = builder.addGroup(*class8, QStringLiteral("8a"));
        StudentGroup* group8b = builder.addGroup(*class8, QStringLiteral("8b"));
        Course* class9 = builder.addCourse(QStringLiteral("9"), week);
        const CourseLecture* pe9 =
            SchoolBuilder::addLecture(*class9, QStringLiteral("PE"), 1, QStringLiteral("#4CAF50"));
        group9a = builder.addGroup(*class9, QStringLiteral("9a"));
        builder.addGroup(*class9, QStringLiteral("9b"));
        twoClasses = sharedLesson({taught(*group8a, *pe8, *bruno, *gym), taught(*group8b, *pe8, *bruno, *gym),
                                      taught(*group9a, *pe9, *chen, *gym)},
            2, 2);
    }
};

}  // namespace kt::test
