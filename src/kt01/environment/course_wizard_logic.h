// Turns school years of a country's school system into courses: one course per year, named as
// the year, with one course lecture of four sessions a week per subject.
#pragma once

#include <vector>

#include "kt01/environment/school_system_data.h"

namespace kt {

class School;

class CourseWizardLogic {
public:
    // The number of courses created. Never raises: a year that cannot become a course (its name
    // is taken) is logged and skipped.
    static int generateCoursesForSchool(School& school, const std::vector<SchoolYear>& years);

private:
    static bool createCourse(School& school, const SchoolYear& year);
};

}  // namespace kt
