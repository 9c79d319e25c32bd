// Measures a professor's placed sessions against the limits of a professor profile: free days,
// mornings and afternoons, gaps, sessions per day and in a row, weekly and daily stay, balance
// and consecutive days. Works on the professor's real time grid; a break or lunch slot between
// two sessions is never a gap, as in the solvers. Only items in force in the profile are checked.
#pragma once

#include <vector>

#include "kt01/validation/timetable_problem.h"

namespace kt {

class Professor;
class ProfessorProfile;
class Session;

class ProfileLogic {
public:
    // One finding per limit broken, in the fixed order of the rules; each names the professor.
    static std::vector<TimetableProblem> validate(
        const ProfessorProfile& profile, const std::vector<Session*>& sessions, Professor& professor);

    // "8h", "9h 30m": whole hours, then the remaining minutes when there are any.
    static QString hoursText(int minutes);
};

}  // namespace kt
