// One timetable check, written for one kind of model object: given an object of that kind and
// its document, it returns what it finds. Checks are shared by every document through the
// process-wide registry.
#pragma once

#include <vector>

#include <QString>

#include "kt01/validation/timetable_problem.h"

namespace kt {

class CheckedDocument;
class KTObject;

// The kinds of model object the engine hands to checks.
enum class ValidationKind {
    school,
    session,
    professor,
    course,
    courseLecture,
    studentGroup,
    groupLecture,
    groupMultiLecture,
};

class ValidationCheck {
public:
    virtual ~ValidationCheck() = default;
    // The class name ("CollisionsCheck"), constant per class.
    virtual QString name() const = 0;
    // One sentence for people, constant per class.
    virtual QString description() const = 0;
    // The findings about the entity, empty when there are none. An entity of a kind the check
    // does not handle gives an empty list.
    virtual std::vector<TimetableProblem> check(KTObject& entity, CheckedDocument& document) = 0;
    // A walk over the document's entities begins and ends: a check that compares each entity with
    // the others may index them for the walk, so that the walk stays linear in the school's size.
    // The end is told the document's address only: the document may be gone by then.
    virtual void walkBegins(CheckedDocument& /*document*/) { }
    virtual void walkEnds(const CheckedDocument* /*document*/) { }
};

}  // namespace kt
