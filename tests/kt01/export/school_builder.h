// Builds small schools for the export tests: courses on chosen time grids, their groups, and
// group lectures with teachers, colours and placed sessions. The school owns everything; the
// builder hands out non-owning pointers into it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "kt01/export/time_grid_builder.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/id_generator.h"

namespace kt::test {

class SchoolBuilder {
public:
    // A school without the default week; grids are added by addGrid.
    explicit SchoolBuilder(const QString& name = QStringLiteral("Kestrune High"))
        : school(std::make_unique<School>(name, true))
    {
    }

    TimeCollection* addGrid(const std::vector<std::vector<SlotSpec>>& days)
    {
        return school->addTimeCollection(makeTimeGrid(days));
    }

    Professor* addTeacher(const QString& name) { return school->addProfessor(std::make_unique<Professor>(name)); }

    // A course on the grid with one group; lectures must be added before the group, so the
    // course is returned and groupOf() adds the group afterwards.
    Course* addCourse(const QString& name, TimeCollection* grid)
    {
        Course* course = school->addCourse(std::make_unique<Course>(name));
        course->setTimeCollection(grid);
        return course;
    }

    static CourseLecture* addLecture(Course& course, const QString& name, int sessionsPerWeek, const QString& color)
    {
        auto lecture = std::make_unique<CourseSimpleLecture>(name);
        lecture->initialiseWeeklyLoad(sessionsPerWeek);
        lecture->setColor(KTColor::fromHex(color));
        return course.addLecture(std::move(lecture));
    }

    StudentGroup* addGroup(Course& course, const QString& name)
    {
        return school->addStudentGroup(std::make_unique<StudentGroup>(name), &course);
    }

    // The group's lecture of the course lecture.
    static GroupLecture* lectureOf(const StudentGroup& group, const CourseLecture& lecture)
    {
        for (GroupLecture* candidate : group.getLectures()) {
            if (candidate->getCourseLectureID() == QString::number(lecture.id))
                return candidate;
        }
        return nullptr;
    }

    // Places the lecture's n-th session.
    static Session* place(const GroupLecture& lecture, int index, int day, int slot, int length = 1)
    {
        Session* session = lecture.sessions().at(static_cast<std::size_t>(index));
        session->setLength(length);
        session->setLocation(day, slot);
        return session;
    }

    std::unique_ptr<School> school;
};

}  // namespace kt::test
