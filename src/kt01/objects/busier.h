// The busy test of a teacher over one time interval: whether the teacher's placed sessions
// occupy it every week, in odd weeks or in even weeks only. Stateless; it reads the teacher's
// sessions at the moment of the call.
#pragma once

#include <QSet>
#include <QString>

#include "kt01/time/kt_interval.h"

namespace kt {

class Professor;

class Busier {
public:
    static constexpr qint64 kFree = 0;
    // Busy every week, or the interval is not on a day of the teacher's time grid.
    static constexpr qint64 kBusy = 10;
    static constexpr qint64 kBusyOddWeeks = 11;
    static constexpr qint64 kBusyEvenWeeks = 12;

    // The busy code of the teacher in the interval. Sessions whose id text is in `ignored` do
    // not count: a lecture being given to the teacher must not collide with its own sessions.
    // A session that cannot be read is logged and skipped.
    static qint64 getBusy(const KTInterval& interval, const Professor& professor, const QSet<QString>& ignored = {});
};

}  // namespace kt
