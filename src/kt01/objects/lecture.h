// The common base of course lectures and group lectures: a model object that belongs to a course
// and counts its sessions. Lectures are owned by their course (course lectures) or their student
// group (group lectures), which the School owns in turn.
#pragma once

#include <vector>

#include "kt01/objects/kt_object.h"

namespace kt {

class Course;
class Professor;
class School;

class Lecture : public KTObject {
public:
    using KTObject::KTObject;
    ~Lecture() override = default;

    // The Lunch and Break course lectures keep their weekly session count here.
    int numSessions = 0;

    // The lecture's course, or none.
    virtual Course* getCourse() const = 0;
    // The school reached through the course, or none.
    virtual School* getSchool() const = 0;
};

}  // namespace kt
