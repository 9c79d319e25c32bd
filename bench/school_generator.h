// A seeded generator of solvable schools for the solver benchmark: courses of four student
// groups on a five-day week with a break and a lunch slot each day, single and double periods,
// a home room per group and a lab and a gym per course, teachers dealt out evenly, a
// synchronised lecture per course, day relations between lectures, half days some teachers are
// away, and teacher and lecture profiles. The same seed and size always give the same school.
#pragma once

#include <memory>

#include <QString>

namespace kt {
class School;
}

namespace kt::bench {

struct GeneratedSchoolShape {
    // Weekly sessions wanted; the school gets whole groups, so at least this many.
    int sessions = 200;
    unsigned seed = 1;
};

// The school, held by the caller, and the count of its lective sessions.
struct GeneratedSchool {
    std::unique_ptr<School> school;
    int sessions = 0;
};

GeneratedSchool generateSchool(const GeneratedSchoolShape& shape);

// Writes the school as a document (.ktt) after checking that it opens; raises on failure.
void writeSchoolDocument(const School& school, const QString& path);

}  // namespace kt::bench
