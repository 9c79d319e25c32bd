// While it lives, a school document read on the thread that made it (School::fromJson) stops
// between its steps and records once the token is cancelled, raising CancelledException: the
// check that an imported document opens reads it on the conversion's worker, which Cancel stops.
// Scopes nest; the innermost one counts. A reading with no scope on its thread never stops.
#pragma once

#include "kt01/utils/cancellation_token.h"

namespace kt {

class SchoolReadCancellation {
public:
    explicit SchoolReadCancellation(CancellationToken cancellation);
    ~SchoolReadCancellation();
    SchoolReadCancellation(const SchoolReadCancellation&) = delete;
    SchoolReadCancellation& operator=(const SchoolReadCancellation&) = delete;

    // Raises CancelledException when the innermost scope of this thread has been cancelled.
    static void check();

private:
    CancellationToken m_cancellation;
    const SchoolReadCancellation* m_outer;
};

}  // namespace kt
