// A school generated from a seed for the heuristic solver's end-to-end test and benchmark:
// courses of student groups, lectures of two to four weekly sessions taught by teachers dealt
// out at random, a double period in every third lecture, one lecture per course synchronised
// across its first two groups, and per course an "always before" and a "never on the same day"
// relation. The default week has five days of eight one-hour class slots.
#pragma once

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <QSet>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_v2/solver_session.h"

namespace kt::test {

struct SchoolShape {
    int courses = 2;
    int groupsPerCourse = 2;
    int lecturesPerCourse = 6;
    int teachers = 8;
    int rooms = 6;
};

struct GeneratedSchool {
    std::unique_ptr<School> school;
    // Every lective session once (a synchronised block once), as solver sessions.
    std::vector<solver::SessionPtr> sessions;
};

namespace generated {

// Loads: lectures 2 and 3 take part in "always before" and 4 and 5 in "never on the same day",
// so they keep two sessions; the others take two to four.
inline int weeklyLoad(int lecture, std::mt19937& random)
{
    if (lecture >= 2 && lecture <= 5)
        return 2;
    return std::uniform_int_distribution<int>(2, 4)(random);
}

inline void relate(School& school, RelationKind kind, const CourseLecture& first, const CourseLecture& second)
{
    std::unique_ptr<LectureRelation> relation = LectureRelation::create(kind);
    relation->lecture1ID = QString::number(first.id);
    relation->lecture2ID = QString::number(second.id);
    school.addLectureRelation(std::move(relation));
}

// Binds the first session of the lecture in the first two groups into one block.
inline void synchronise(School& school, const std::vector<GroupLecture*>& lectures)
{
    if (lectures.size() < 2 || lectures[0]->sessions().empty() || lectures[1]->sessions().empty())
        return;
    auto created = std::make_unique<MultiSession>();
    created->setTimeCollection(school.getTimeCollection());
    auto* block = static_cast<MultiSession*>(school.addSession(std::move(created)));
    school.moveToMultiSession(*block, *lectures[0]->sessions().front());
    school.moveToMultiSession(*block, *lectures[1]->sessions().front());
}

}  // namespace generated

inline GeneratedSchool generateSchool(unsigned seed, const SchoolShape& shape = {})
{
    std::mt19937 random(seed);
    GeneratedSchool generated;
    generated.school = std::make_unique<School>(QStringLiteral("Generated School"));
    School& school = *generated.school;
    std::vector<Professor*> teachers;
    for (int i = 0; i < shape.teachers; ++i)
        teachers.push_back(school.addProfessor(std::make_unique<Professor>(QStringLiteral("Teacher %1").arg(i))));
    for (int i = 0; i < shape.rooms; ++i)
        school.addRoom(RoomInstance::withName(QStringLiteral("Room %1").arg(i)));

    std::uniform_int_distribution<int> anyTeacher(0, shape.teachers - 1);
    for (int c = 0; c < shape.courses; ++c) {
        Course* course = school.addCourse(std::make_unique<Course>(QStringLiteral("Course %1").arg(c)));
        for (int g = 0; g < shape.groupsPerCourse; ++g)
            school.addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("G%1-%2").arg(c).arg(g)), course);
        std::vector<CourseLecture*> lectures;
        for (int l = 0; l < shape.lecturesPerCourse; ++l) {
            auto lecture = std::make_unique<CourseSimpleLecture>(QStringLiteral("L%1-%2").arg(c).arg(l));
            lecture->lectureType = QStringLiteral("classroom");
            lecture->initialiseWeeklyLoad(generated::weeklyLoad(l, random));
            lectures.push_back(course->addLecture(std::move(lecture)));
        }
        for (std::size_t l = 0; l < lectures.size(); ++l) {
            std::vector<GroupLecture*> inGroups;
            for (StudentGroup* group : course->studentGroups()) {
                for (GroupLecture* groupLecture : group->getLectures()) {
                    if (groupLecture->getCourseLectureID() != QString::number(lectures[l]->id))
                        continue;
                    groupLecture->addProfessorID(
                        QString::number(teachers[static_cast<std::size_t>(anyTeacher(random))]->id));
                    if (l % 3 == 0 && !groupLecture->sessions().empty())
                        groupLecture->sessions().front()->setLength(2);
                    inGroups.push_back(groupLecture);
                }
            }
            if (l == 1)
                generated::synchronise(school, inGroups);
        }
        if (lectures.size() >= 6) {
            generated::relate(school, RelationKind::alwaysBefore, *lectures[2], *lectures[3]);
            generated::relate(school, RelationKind::neverSameDay, *lectures[4], *lectures[5]);
        }
    }

    QSet<QString> seen;
    for (const GroupLecture* lecture : school.getGroupLectures()) {
        if (!lecture->isLective())
            continue;
        for (const kt::Session* session : lecture->sessions()) {
            const QString id = QString::number(session->id);
            if (seen.contains(id))
                continue;
            seen.insert(id);
            generated.sessions.push_back(std::make_shared<solver::V1SessionAdapter>(school, *session));
        }
    }
    return generated;
}

}  // namespace kt::test
