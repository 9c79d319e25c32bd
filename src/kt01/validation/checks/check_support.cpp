/*
 * Answers the small questions several checks share about a session: whether it is placed, what it
 * belongs to, how long it counts and how to word its position. The functions keep no state and
 * change nothing in what they are given. Those returning pointers hand back existing objects, and
 * the caller must allow for null.
 */
#include "kt01/validation/checks/check_support.h"

#include "generated/messages.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session_status.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"

namespace kt::checks {

bool isPlaced(const Session& session)
{
    // Day and slot count from 0, so 0 and 0 is a real position, while day 2 with hour -1 is
    // unplaced.
    return session.day >= 0 && session.hour >= 0;
}

bool isMultiSessionKind(const Session& session)
{
    // A multi-lecture session is a multi-session too.
    return dynamic_cast<const MultiSession*>(&session) != nullptr;
}

bool standsAlone(const Session& session)
{
    return !isMultiSessionKind(session) && session.getMultiSession() == nullptr;
}

KTObject* lectureOf(const Session& session)
{
    KTObject* lecture = nullptr;
    // A lecture session without a lecture still falls back to its parent below.
    if (dynamic_cast<const LectureSession*>(&session))
        lecture = session.getLecture();
    return lecture ? lecture : session.getParentLecture();
}

GroupLecture* asGroupLecture(KTObject& entity)
{
    return dynamic_cast<GroupLecture*>(&entity);
}

bool isPlacedAndOccupying(const Session& session)
{
    // Both halves matter: SessionRepeatedCheck counts by day, so an occupying status with a
    // negative day must not pass.
    return isPlaced(session) && isPlacedStatus(session.status);
}

int lengthAtLeastOne(const Session& session)
{
    return session.duration > 0 ? session.duration : 1;
}

QString whenText(const TimeCollection* grid, int day, int slot)
{
    using When = QString (S::*)(const MessageValue&) const;
    // Indexed by day, with 0 as Monday.
    static const When weekdays[] = {&S::problemWhenMonday, &S::problemWhenTuesday, &S::problemWhenWednesday,
        &S::problemWhenThursday, &S::problemWhenFriday, &S::problemWhenSaturday, &S::problemWhenSunday};
    const auto strings = appStrings();
    // The order protects the later calls: the grid is tested before it is used, and the day before
    // its slots are counted. The limit of 7 keeps the index inside the weekday table even when the
    // grid has more days.
    if (!grid || day < 0 || day >= 7 || day >= grid->getDays() || slot < 0 || slot >= grid->getNumSlots(day))
        return strings->problemWhenDaySlot(day + 1, slot + 1);
    const int start = grid->getInterval(day, slot).getStartMinutes();
    // Minutes become a zero-padded clock time that wraps at midnight: 545 gives 09:05 and 1500
    // gives 01:00.
    const QString time = QStringLiteral("%1:%2")
                             .arg((start / 60) % 24, 2, 10, QLatin1Char('0'))
                             .arg(start % 60, 2, 10, QLatin1Char('0'));
    return ((*strings).*weekdays[day])(time);
}

const TimeCollection* gridOf(const Session& session, const School& school)
{
    // Null when neither has a grid, which whenText accepts.
    return session.getTimeCollection() ? session.getTimeCollection() : school.getTimeCollection();
}

}  // namespace kt::checks
