/*
 * Works out a teacher's busy code for an interval by walking the teacher's sessions and merging
 * the week patterns of those that collide. The result starts as free, one session held every week
 * ends the search, and an even-week and an odd-week session together also make the teacher fully
 * busy.
 */
#include "kt01/objects/busier.h"

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/logging_system.h"

namespace kt {

namespace {

// A session that is not a MultiSession has no week pattern and counts as held every week.
int weekPatternOf(const Session& session)
{
    const auto* multi = dynamic_cast<const MultiSession*>(&session);
    return multi ? multi->getWeekPattern() : MultiSession::kEveryWeek;
}

}  // namespace

qint64 Busier::getBusy(const KTInterval& interval, const Professor& professor, const QSet<QString>& ignored)
{
    if (interval.getDay() == -1)
        return kBusy;
    const TimeCollection* collection = professor.getTimeCollection();
    // A teacher without a time collection has 0 days, so every interval is busy.
    if (interval.getDay() >= (collection ? collection->getDays() : 0))
        return kBusy;
    qint64 busy = kFree;
    for (const Session* session : professor.getSessions()) {
        // The try sits inside the loop, so a session that throws does not lose the code found so
        // far.
        try {
            if (ignored.contains(idText(*session)) || !isPlacedStatus(session->status))
                continue;
            if (!session->collidesWith(interval))
                continue;
            switch (weekPatternOf(*session)) {
            case MultiSession::kEveryWeek:
                return kBusy;
            case MultiSession::kEvenWeeks:
                // An earlier odd-week session left 11; with this even-week one no week is free, so
                // the answer is 10.
                if (busy == kBusyOddWeeks)
                    return kBusy;
                busy = kBusyEvenWeeks;
                break;
            case MultiSession::kOddWeeks:
                if (busy == kBusyEvenWeeks)
                    return kBusy;
                busy = kBusyOddWeeks;
                break;
            default:
                break;
            }
        } catch (const std::exception& error) {
            LoggingSystem::logError(QStringLiteral("Busier.getBusy error: ") + errorText(error));
        }
    }
    return busy;
}

}  // namespace kt
