/*
 * Creates a course for each school year in turn and counts the successes. createCourse catches its
 * own exceptions, so a refused year does not stop the ones after it. Three years with one name
 * already taken give 2.
 */
#include "kt01/environment/course_wizard_logic.h"

#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/utils/kt_color.h"
#include "kt01/utils/logging_system.h"

namespace kt {

int CourseWizardLogic::generateCoursesForSchool(School& school, const std::vector<SchoolYear>& years)
{
    int created = 0;
    for (const SchoolYear& year : years)
        created += createCourse(school, year) ? 1 : 0;
    return created;
}

bool CourseWizardLogic::createCourse(School& school, const SchoolYear& year)
{
    try {
        auto newCourse = std::make_unique<Course>(year.name);
        newCourse->setColor(KTColor::randomTimetableColor().hex());
        Course* course = school.addCourse(std::move(newCourse));
        // A null result is raised as an exception, so a refusal takes the same logging path as
        // other failures.
        if (!course)
            throw StateError(QStringLiteral("the school refused the course (its name may be taken)"));
        // newCourse is empty after the move, so the lectures go in through the pointer the school
        // returned.
        for (const QString& subject : year.lectures) {
            auto lecture = std::make_unique<CourseSimpleLecture>(subject);
            lecture->initialiseWeeklyLoad(4);
            // The colour is chosen from the subject's name, whereas the course got a random one.
            lecture->setColor(KTColor::forName(subject));
            course->addLecture(std::move(lecture));
        }
        LoggingSystem::logInfo(
            QStringLiteral("Wizard generated course: %1 with %2 lectures").arg(year.name).arg(year.lectures.size()));
        return true;
    } catch (const std::exception& error) {
        LoggingSystem::logError(QStringLiteral("Failed to generate course %1: %2").arg(year.name, errorText(error)));
        return false;
    }
}

}  // namespace kt
