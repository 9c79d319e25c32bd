// The Lunch and Break sessions follow the lunch and break runs of a group's week.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "school_fixture.h"

using namespace kt;
using kt::test::SchoolTest;

namespace {

// These numbers go into the grid and its JSON as they are and are compared with what the week
// returns, so they have to agree with the library's own slot types.
constexpr int kClass = 0;
constexpr int kBreak = 1;
constexpr int kLunch = 2;

// One course with one group and two weekly slots of Maths. The tests change the grid or the
// sessions and then compare the group's Lunch and Break sessions with the runs in the week.
class LunchBreakTest : public SchoolTest {
protected:
    void SetUp() override
    {
        course = addCourse(QStringLiteral("First"));
        maths = addLecture(*course, QStringLiteral("Maths"), 2);
        group = addGroup(*course, QStringLiteral("1A"));
        // The school's own week, which the course uses until it is given another, so edits through
        // this pointer reach the group.
        week = school->getTimeCollection();
    }

    // Takes the id of the course's Lunch or Break lecture and returns this group's lecture for it.
    GroupLecture* special(qint64 id) const { return groupLectureOf(*group, id); }

    // The placed sessions of a group lecture as (day, hour, length, status).
    std::vector<std::tuple<int, int, int, SessionStatus>> placed(qint64 courseLectureId) const
    {
        // Nothing is filtered out: a spare session without a place would be listed too, with its
        // day and hour, and break an exact comparison.
        std::vector<std::tuple<int, int, int, SessionStatus>> found;
        for (const Session* session : special(courseLectureId)->sessions())
            found.emplace_back(session->day, session->hour, session->getLength(), session->getStatus());
        return found;
    }

    // Matches the group's Lunch and Break sessions to the grid on request. The test of grid edits
    // does without it, because there the edits have to do this themselves.
    void apply() { school->applyLunchBreakConstraintsForGroup(*group); }

    // Editing allows one lunch slot a day; a document may hold a longer lunch, here slots 3
    // and 4 of the first day.
    void useWeekWithTwoLunchSlots()
    {
        Json json = week->toJson();
        // Clears the id copied with the rest of the week, so that the new week does not claim the
        // original's.
        json["id"] = 0;
        json["slotTypes"][0][3] = kLunch;
        json["slotTypes"][0][4] = kLunch;
        TimeCollection* lunchWeek = school->addTimeCollection(TimeCollection::fromJson(json));
        ASSERT_NE(lunchWeek, nullptr);
        course->setTimeCollection(lunchWeek);
        // If the group did not follow its course to the new week, the tests would run on a grid
        // without any lunch.
        ASSERT_EQ(group->getTimeCollection(), lunchWeek);
    }

    Course* course = nullptr;
    CourseLecture* maths = nullptr;
    StudentGroup* group = nullptr;
    TimeCollection* week = nullptr;
};

using Placement = std::tuple<int, int, int, SessionStatus>;

// Counts scheduled sessions only, so spares do not matter here, unlike in placed().
std::size_t placedSessions(const GroupLecture& lecture)
{
    const std::vector<Session*> sessions = lecture.sessions();
    return static_cast<std::size_t>(
        std::count_if(sessions.begin(), sessions.end(), [](const Session* session) { return session->isScheduled(); }));
}

// A Lunch or Break session as (its course lecture's id, day, hour, length, status).
using SpecialPlacement = std::tuple<qint64, int, int, int, SessionStatus>;

// What the week asks of a group: one locked session for each run of lunch or break slots, at the
// run's first slot and as long as the run.
std::vector<SpecialPlacement> runsOf(const TimeCollection& week)
{
    // Worked out from the grid alone, without looking at sessions, so it can serve as the expected
    // value.
    std::vector<SpecialPlacement> wanted;
    for (int day = 0; day < week.getDays(); ++day) {
        const std::vector<int> types = week.getSlotTypesForDay(day);
        // There is no step in the loop header, because slot jumps to the end of each run. For the
        // types 0, 0, 1, 1, 2 this gives a break at slot 2 of length 2 and a lunch at slot 4 of
        // length 1; a lunch right after a break is a run of its own.
        for (std::size_t slot = 0; slot < types.size();) {
            std::size_t end = slot + 1;
            while (end < types.size() && types[end] == types[slot])
                ++end;
            if (types[slot] == kLunch || types[slot] == kBreak) {
                wanted.emplace_back(types[slot] == kLunch ? CourseLecture::kLunchId : CourseLecture::kBreakId, day,
                    static_cast<int>(slot), static_cast<int>(end - slot), SessionStatus::locked);
            }
            slot = end;
        }
    }
    // The test sorts the sessions it finds in the same way, so their order within a lecture does
    // not matter.
    std::sort(wanted.begin(), wanted.end());
    return wanted;
}

}  // namespace

TEST_F(LunchBreakTest, EveryGridEditEndsWithOneLockedSessionPerRunAndNoSpare)
{
    // The start grid for the edits below, whose slot numbers take earlier edits into account:
    // splitting slot 1 of day 0 moves its break from slot 2 to slot 3, where the next edit splits
    // it.
    week->setSlotType(0, 2, kBreak);
    week->setSlotType(2, 2, kBreak);
    week->setSlotType(2, 3, kBreak);
    week->setSlotType(0, 5, kLunch);
    week->setSlotType(3, 4, kLunch);
    const int half = week->getSlotDuration() / 2;
    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    // One edit after the other, each on the grid the previous one left.
    const std::vector<Edit> edits{
        {"a class slot before a break is split", [&] { week->insertSlotDivider(0, 1, half); }},
        {"a break slot is split", [&] { week->insertSlotDivider(0, 3, half); }},
        {"two class slots are merged", [&] { week->mergeSlots(1, 0, 1); }},
        {"a run of two breaks is merged", [&] { week->mergeSlots(2, 2, 3); }},
        {"a class slot becomes a break", [&] { week->setSlotType(1, 0, kBreak); }},
        {"a break becomes a class slot", [&] { week->setSlotType(2, 2, kClass); }},
        {"the lunch moves",
            [&] {
                week->setSlotType(0, 6, kClass);
                week->setSlotType(0, 7, kLunch);
            }},
        {"a day loses its lunch slot at the end", [&] { week->setNumSlots(3, 4); }},
        {"a day with a lunch goes",
            [&] {
                week->setWorkingDays({true, true, true});
            }},
        {"a day comes back",
            [&] {
                week->setWorkingDays({true, true, true, true, true});
            }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        // Nothing but the edit runs here, so the edit itself has to bring the sessions into line.
        edit.apply();
        std::vector<SpecialPlacement> held;
        for (const qint64 id : {CourseLecture::kLunchId, CourseLecture::kBreakId}) {
            for (const Session* session : special(id)->sessions())
                held.emplace_back(id, session->day, session->hour, session->getLength(), session->getStatus());
        }
        std::sort(held.begin(), held.end());
        // The expected runs are computed anew from the edited week, so a new edit can be added
        // without a list of results.
        EXPECT_EQ(held, runsOf(*week));
        // No spare is left anywhere in the school.
        const std::vector<Session*> all = school->sessions();
        // The course has a single group, so the whole school may hold no more of these sessions
        // than that group's two lectures. A spare that had lost its lecture would make this count
        // larger.
        EXPECT_EQ(static_cast<std::size_t>(std::count_if(all.begin(), all.end(),
                      [](const Session* session) { return School::isLunchOrBreakSession(*session); })),
            held.size());
    }
}

TEST_F(LunchBreakTest, TwoLunchSlotsInARowCarryOneLockedSessionOfLengthTwo)
{
    useWeekWithTwoLunchSlots();
    apply();
    // The two slots form one run, so there is one session at slot 3 of length 2 and not two of
    // length 1.
    EXPECT_EQ(placed(CourseLecture::kLunchId), (std::vector<Placement>{{0, 3, 2, SessionStatus::locked}}));
    EXPECT_TRUE(placed(CourseLecture::kBreakId).empty());
}

TEST_F(LunchBreakTest, ALunchSessionAtAnInnerSlotOfTheRunIsRemoved)
{
    useWeekWithTwoLunchSlots();
    GroupLecture* lunch = special(CourseLecture::kLunchId);
    lunch->createAdditionalSessions(1);
    // Relies on a new session being added at the end of the list.
    Session* inner = lunch->sessions().back();
    // Slot 4 is the second slot of the run at 3 and 4, so the session is inside a lunch but not
    // where the run's session belongs.
    inner->setLocation(0, 4);
    inner->setStatus(SessionStatus::locked);
    // Noted before the session leaves the school, since the lookup at the end needs it.
    const QString innerId = QString::number(inner->id);

    apply();
    EXPECT_EQ(placed(CourseLecture::kLunchId), (std::vector<Placement>{{0, 3, 2, SessionStatus::locked}}));
    EXPECT_EQ(school->findSessionById(innerId), nullptr);
}

TEST_F(LunchBreakTest, AtABreakRunStartAFixedClassSessionIsFreedAndAFreeOneStays)
{
    week->setSlotType(1, 2, kBreak);
    // Two weekly slots of Maths without a set distribution give two sessions, one for each case.
    const std::vector<Session*> sessions = groupLectureOf(*group, maths->id)->sessions();
    Session* fixed = sessions[0];
    fixed->setLocation(1, 2);
    fixed->setStatus(SessionStatus::fixed);
    Session* loose = sessions[1];
    // Gets a place but keeps the status free, so it does not hold the slot.
    loose->setLocation(1, 2);

    apply();
    EXPECT_EQ(fixed->getStatus(), SessionStatus::free);
    // Minus one for both day and hour stands for no place. The free session keeps day 1 and slot 2
    // although the Break session is now locked there.
    EXPECT_EQ(fixed->day, -1);
    EXPECT_EQ(fixed->hour, -1);
    EXPECT_EQ(loose->getStatus(), SessionStatus::free);
    EXPECT_EQ(loose->day, 1);
    EXPECT_EQ(loose->hour, 2);
    EXPECT_EQ(placed(CourseLecture::kBreakId), (std::vector<Placement>{{1, 2, 1, SessionStatus::locked}}));
}

TEST_F(LunchBreakTest, AMovedLunchRunMovesItsSession)
{
    week->setSlotType(2, 4, kLunch);
    apply();
    ASSERT_EQ(placed(CourseLecture::kLunchId), (std::vector<Placement>{{2, 4, 1, SessionStatus::locked}}));

    // The old lunch slot is cleared before the new one is set, because editing allows one lunch
    // slot a day.
    week->setSlotType(2, 4, kClass);
    week->setSlotType(2, 5, kLunch);
    apply();
    EXPECT_EQ(placed(CourseLecture::kLunchId), (std::vector<Placement>{{2, 5, 1, SessionStatus::locked}}));
    // Nothing special is left off the grid: spares leave the school.
    for (const Session* session : group->getSessions()) {
        if (session->getLecture() == special(CourseLecture::kLunchId)) {
            EXPECT_EQ(session->getStatus(), SessionStatus::locked);
        }
    }
}

TEST_F(LunchBreakTest, ARunWithoutASpecialLectureStaysEmpty)
{
    // Switched off before the second course is made, so that it comes without a Lunch lecture; the
    // first course was made earlier.
    school->generateLunchSessions = false;
    Course* other = addCourse(QStringLiteral("Second"));
    StudentGroup* second = addGroup(*other, QStringLiteral("2A"));
    week->setSlotType(0, 3, kLunch);
    // With no lecture to take a session from, the lunch slot has to stay empty and the call must
    // still go through.
    school->applyLunchBreakConstraintsForGroup(*second);
    for (const Session* session : second->getSessions())
        EXPECT_FALSE(session->day == 0 && session->hour == 3);
}

TEST_F(LunchBreakTest, SpecialLecturesWithoutWeeklySessionsGenerateTheirDefaults)
{
    struct Case {
        qint64 id;
        int generated;
    };
    for (const Case& c : {Case{CourseLecture::kBreakId, 40}, Case{CourseLecture::kLunchId, 5}}) {
        // Also removes the sessions already there, as the check below confirms, so what is counted
        // afterwards is newly generated.
        course->getLecture(c.id)->setSessionsPerWeek(0);
        GroupLecture* lecture = special(c.id);
        ASSERT_TRUE(lecture->sessions().empty()) << c.id;
        // With no weekly number to go by, the defaults apply, 40 for Break and 5 for Lunch, and
        // the return value is the number of sessions made.
        EXPECT_EQ(school->generateSessionsForGroupLecture(*lecture), c.generated);
        EXPECT_EQ(lecture->sessions().size(), static_cast<std::size_t>(c.generated));
    }
}

TEST_F(LunchBreakTest, AddingAGroupAndALectureRunsThePairProtocolEndToEnd)
{
    // Set before 1B joins, so that group can only get its Lunch session by joining.
    week->setSlotType(0, 4, kLunch);
    auto split = std::make_unique<CourseSimpleLecture>(QStringLiteral("Science"));
    split->initialiseWeeklyLoad(3);
    // Both directions are covered: Science joins a course that already has a group, and 1B then
    // joins a course that already has lectures.
    CourseLecture* science = course->addLecture(std::move(split));
    science->updateDistribution({2, 1});
    StudentGroup* late = addGroup(*course, QStringLiteral("1B"));

    for (StudentGroup* member : {group, late}) {
        for (const CourseLecture* lecture : {maths, science}) {
            const GroupLecture* held = groupLectureOf(*member, lecture->id);
            ASSERT_NE(held, nullptr);
            EXPECT_GT(held->id, 0);
        }
    }
    // The group that joined after the lunch slot appeared has its one Lunch session.
    EXPECT_EQ(placedSessions(*groupLectureOf(*late, CourseLecture::kLunchId)), 1u);
    // An object has id 0 until it is given one, so a "0" here would mean that a group lecture was
    // listed too early.
    EXPECT_FALSE(science->groupLectureIDs().contains(QStringLiteral("0")));
    EXPECT_EQ(science->groupLectureIDs().size(), 2);
    std::vector<int> lengths;
    for (const Session* session : groupLectureOf(*late, science->id)->sessions())
        lengths.push_back(session->getLength());
    // The group that joined last gets the split 2 and 1 as well, in that order.
    EXPECT_EQ(lengths, (std::vector<int>{2, 1}));
}
