#include "kt01/fix_sessions/session_texts.h"

#include <set>

#include <gtest/gtest.h>

#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"

namespace kt {
namespace {

// Every status has a name of its own, in the user's words, never the code's "SessionStatus.fixed".
TEST(SessionTexts, EveryStatusHasItsOwnName)
{
    const std::pair<SessionStatus, const char*> cases[] = {
        {SessionStatus::fixed, "Fixed"},
        {SessionStatus::busy, "Busy"},
        {SessionStatus::autolocated, "Placed by the solver"},
        {SessionStatus::locked, "Locked"},
        {SessionStatus::free, "Free"},
        {SessionStatus::unscheduled, "Unscheduled"},
    };
    for (const auto& [status, name] : cases)
        EXPECT_EQ(sessionStatusLabel(status), QString::fromUtf8(name)) << name;

    updateAppStrings(QLocale(QStringLiteral("de")));
    std::set<QString> german;
    for (const auto& [status, name] : cases)
        german.insert(sessionStatusLabel(status));
    const QString fixed = sessionStatusLabel(SessionStatus::fixed);
    updateAppStrings(QLocale(QStringLiteral("en")));
    EXPECT_EQ(german.size(), std::size(cases));
    EXPECT_EQ(fixed, QStringLiteral("Fixiert"));
}

// The place is the day's name and the start of the slot, on the session's own week or else the
// one given; a session off the grid has none.
TEST(SessionTexts, ThePlaceIsTheDayNameAndTheSlotsStart)
{
    TimeCollection week;
    week.initialize(5);
    SimpleLectureSession session;
    session.day = 0;
    session.hour = 1;
    const QString secondSlot = week.getInterval(0, 1).getStart().toString();
    EXPECT_EQ(sessionPlaceLabel(session, &week), QStringLiteral("Time: Monday ") + secondSlot);
    session.day = 4;
    session.hour = 0;
    EXPECT_EQ(sessionPlaceLabel(session, &week),
        QStringLiteral("Time: Friday ") + week.getInterval(4, 0).getStart().toString());

    struct Off {
        int day;
        int hour;
    };
    for (const Off off : {Off{-1, -1}, Off{-1, 0}, Off{5, 0}, Off{0, week.getNumSlots(0)}}) {
        session.day = off.day;
        session.hour = off.hour;
        EXPECT_EQ(sessionPlaceLabel(session, &week), std::nullopt) << off.day << "/" << off.hour;
    }
    session.day = 0;
    session.hour = 0;
    EXPECT_EQ(sessionPlaceLabel(session, nullptr), std::nullopt);

    // The session's own week decides: a three-day week has no Friday.
    TimeCollection own;
    own.initialize(3);
    session.setTimeCollection(&own);
    session.day = 4;
    EXPECT_EQ(sessionPlaceLabel(session, &week), std::nullopt);
}

}  // namespace
}  // namespace kt
