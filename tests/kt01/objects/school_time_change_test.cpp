// Editing a time collection: placements that no longer fit leave the grid, others are freed,
// an edit that keeps every slot in place touches no session and no wish, and one that inserts or
// removes slots keeps every wish at its time of day.
#include <functional>

#include <gtest/gtest.h>

#include "kt01/interfaces/wishable.h"
#include "kt01/objects/meeting.h"
#include "kt01/time/wisher.h"
#include "school_fixture.h"

using namespace kt;
using kt::test::place;
using kt::test::SchoolTest;

namespace {

constexpr int kLunch = 2;

class SchoolTimeChangeTest : public SchoolTest {
protected:
    void SetUp() override
    {
        course = addCourse(QStringLiteral("First"));
        maths = addLecture(*course, QStringLiteral("Maths"), 3);
        group = addGroup(*course, QStringLiteral("1A"));
        week = school->getTimeCollection();
        sessions = groupLectureOf(*group, maths->id)->sessions();
        ASSERT_EQ(sessions.size(), 3u);
    }

    // A copy of the master week whose first day has a lunch slot at slot 3.
    TimeCollection* addWeekWithLunch()
    {
        Json json = week->toJson();
        json["id"] = 0;
        json["name"] = "Lunch Week";
        json["slotTypes"][0][3] = kLunch;
        return school->addTimeCollection(TimeCollection::fromJson(json));
    }

    Course* course = nullptr;
    CourseLecture* maths = nullptr;
    StudentGroup* group = nullptr;
    TimeCollection* week = nullptr;
    std::vector<Session*> sessions;
};

struct Position {
    int day;
    int hour;
    SessionStatus status;
    bool operator==(const Position&) const = default;
};

Position positionOf(const Session& session)
{
    return {session.getDay(), session.getHour(), session.getStatus()};
}

// A wish read at a time of day: the wish of the cell whose slot holds that minute.
struct WishAtTime {
    int day;
    int minute;
    int wish;
    bool operator==(const WishAtTime&) const = default;
};

std::ostream& operator<<(std::ostream& out, const WishAtTime& at)
{
    return out << "day " << at.day << " " << at.minute / 60 << ":" << at.minute % 60 << " wish " << at.wish;
}

std::vector<WishAtTime> wishesAtTimes(const Wisher& wisher, const TimeCollection& week, std::vector<WishAtTime> probes)
{
    for (WishAtTime& probe : probes) {
        const std::optional<int> slot = week.getSlotContainingHour(probe.day, probe.minute);
        probe.wish = slot ? wisher.getWish(probe.day, *slot) : -1;
    }
    return probes;
}

constexpr int at(int hour, int minute = 0)
{
    return hour * 60 + minute;
}

}  // namespace

TEST_F(SchoolTimeChangeTest, ShorteningADayTakesOffWhatNoLongerFitsAndFreesTheRest)
{
    for (Session* session : sessions)
        session->setLength(2);
    place(*sessions[0], 0, 5, SessionStatus::fixed);  // slots 5-6: past a six-slot day
    place(*sessions[1], 0, 4, SessionStatus::fixed);  // slots 4-5: still inside
    place(*sessions[2], 1, 6, SessionStatus::autolocated);  // another day, untouched in shape

    week->setNumSlots(0, 6);

    EXPECT_EQ(positionOf(*sessions[0]), (Position{-1, -1, SessionStatus::free}));
    EXPECT_EQ(positionOf(*sessions[1]), (Position{0, 4, SessionStatus::free}));
    EXPECT_EQ(positionOf(*sessions[2]), (Position{1, 6, SessionStatus::free}));
}

TEST_F(SchoolTimeChangeTest, RemovingDaysTakesOffTheirSessions)
{
    place(*sessions[0], 4, 0, SessionStatus::fixed);
    place(*sessions[1], 2, 3, SessionStatus::fixed);

    week->setWorkingDays({true, true, true, true});

    EXPECT_EQ(positionOf(*sessions[0]), (Position{-1, -1, SessionStatus::free}));
    EXPECT_EQ(positionOf(*sessions[1]), (Position{2, 3, SessionStatus::free}));
}

TEST_F(SchoolTimeChangeTest, AnEditKeepingEverySlotChangesNoSessionAndNoWish)
{
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    teacher->getWisher()->setTimeCollection(week);
    teacher->getWisher()->timeChanged();
    teacher->getWisher()->setWish(1, 2, WishValue::impossible);
    place(*sessions[0], 0, 1, SessionStatus::fixed);

    week->setName(QStringLiteral("Renamed Week"));
    week->setSlotType(2, 5, TimeCollection::kClassSlot);  // already a class slot

    EXPECT_EQ(positionOf(*sessions[0]), (Position{0, 1, SessionStatus::fixed}));
    EXPECT_EQ(teacher->getWisher()->getWish(1, 2), WishValue::impossible);
}

TEST_F(SchoolTimeChangeTest, NothingCascadesWhileTheSchoolIsLoading)
{
    place(*sessions[0], 0, 7, SessionStatus::fixed);
    school->setLoading(true);
    week->setNumSlots(0, 6);
    school->setLoading(false);

    EXPECT_EQ(positionOf(*sessions[0]), (Position{0, 7, SessionStatus::fixed}));
}

TEST_F(SchoolTimeChangeTest, ACourseKeepsItsOwnCollectionWhenAnotherChanges)
{
    TimeCollection* lunchWeek = addWeekWithLunch();
    ASSERT_NE(lunchWeek, nullptr);
    course->schoolTime = false;
    course->setTimeCollection(lunchWeek);

    week->setNumSlots(0, 6);

    EXPECT_EQ(course->getTimeCollection(), lunchWeek);
}

TEST_F(SchoolTimeChangeTest, ChangingACourseCollectionReplacesOnlyLunchAndBreak)
{
    place(*sessions[0], 1, 1, SessionStatus::fixed);
    place(*sessions[1], 2, 2, SessionStatus::autolocated);
    TimeCollection* lunchWeek = addWeekWithLunch();
    ASSERT_NE(lunchWeek, nullptr);

    school->changeCourseTimeCollection(*course, lunchWeek);

    EXPECT_EQ(group->getTimeCollection(), lunchWeek);
    for (const Session* session : sessions)
        EXPECT_EQ(positionOf(*session), (Position{-1, -1, SessionStatus::free}));
    std::vector<Position> lunches;
    for (const Session* session : groupLectureOf(*group, CourseLecture::kLunchId)->sessions()) {
        if (session->isScheduled())
            lunches.push_back(positionOf(*session));
    }
    EXPECT_EQ(lunches, (std::vector<Position>{{0, 3, SessionStatus::locked}}));
}

// Monday 8:00 Possible, 10:00 and 15:00 Impossible, Tuesday 15:00 Possible, Wednesday 12:00
// Impossible; then slots are split or merged. Every wish stays at its time: a cell of the new grid
// takes the wish of the old cell that covered its start. Teachers, rooms, lectures, groups and
// meetings alike.
TEST_F(SchoolTimeChangeTest, SplittingAndMergingSlotsKeepsEveryWishAtItsTime)
{
    const int good = WishValue::good;
    const int possible = WishValue::possible;
    const int impossible = WishValue::impossible;
    const std::vector<WishAtTime> probes = {{0, at(8), 0}, {0, at(8, 30), 0}, {0, at(9), 0}, {0, at(10), 0},
        {0, at(11), 0}, {0, at(14), 0}, {0, at(15), 0}, {1, at(14), 0}, {1, at(15), 0}, {2, at(12), 0},
        {2, at(12, 30), 0}, {2, at(13), 0}};
    const struct {
        const char* label;
        std::function<void(TimeCollection&)> edit;
        std::vector<int> expected;  // one per probe
    } cases[] = {
        // Both halves of the split 8:00 slot keep its wish; the later slots of Monday move by one
        // index and keep theirs.
        {"split Monday 8:00", [](TimeCollection& w) { w.insertSlotDivider(0, 0, 30); },
            {possible, possible, good, impossible, good, good, impossible, good, possible, impossible, impossible,
                good}},
        // The merged 10:00-12:00 slot takes the wish of 10:00, which covered its start.
        {"merge Monday 10:00 and 11:00", [](TimeCollection& w) { w.mergeSlots(0, 2, 3); },
            {possible, possible, good, impossible, impossible, good, impossible, good, possible, impossible, impossible,
                good}},
        // The merged 9:00-11:00 slot takes the wish of 9:00: 10:00 is good now.
        {"merge Monday 9:00 and 10:00", [](TimeCollection& w) { w.mergeSlots(0, 1, 2); },
            {possible, possible, good, good, good, good, impossible, good, possible, impossible, impossible, good}},
        // Every day split at 12:30, as the grid editor does while the days are all equal.
        {"split 12:00 on every day",
            [](TimeCollection& w) {
                for (int day = 0; day < w.getDays(); ++day)
                    w.insertSlotDivider(day, 4, 30);
            },
            {possible, possible, good, impossible, good, good, impossible, good, possible, impossible, impossible,
                good}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        school = std::make_unique<School>(QStringLiteral("Wish School"));
        week = school->getTimeCollection();
        Course* own = addCourse(QStringLiteral("Wishes"));
        CourseLecture* lecture = addLecture(*own, QStringLiteral("History"), 2);
        StudentGroup* wishingGroup = addGroup(*own, QStringLiteral("2B"));
        const std::pair<const char*, Wishable*> owners[] = {
            {"teacher", addProfessor(QStringLiteral("Ada"))},
            {"room", addRoom(QStringLiteral("Lab"))},
            {"course lecture", lecture},
            {"student group", wishingGroup},
            {"meeting", school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")))},
        };
        // A meeting has a wish grid once someone gives it one.
        owners[4].second->setWisher(std::make_unique<Wisher>());
        for (const auto& [kind, owner] : owners) {
            Wisher* wisher = owner->getWisher();
            ASSERT_NE(wisher, nullptr) << kind;
            wisher->setTimeCollection(week);
            wisher->timeChanged();
            ASSERT_EQ(wisher->getTimeCollection(), week) << kind;
            wisher->setWish(0, 0, possible);
            wisher->setWish(0, 2, impossible);
            wisher->setWish(0, 7, impossible);
            wisher->setWish(1, 7, possible);
            wisher->setWish(2, 4, impossible);
        }

        c.edit(*week);

        std::vector<WishAtTime> expected = probes;
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i].wish = c.expected[i];
        for (const auto& [kind, owner] : owners) {
            const Wisher& wisher = *owner->getWisher();
            EXPECT_EQ(wishesAtTimes(wisher, *week, probes), expected) << kind;
            for (int day = 0; day < week->getDays(); ++day)
                EXPECT_EQ(wisher.getWishes()[day].size(), static_cast<std::size_t>(week->getNumSlots(day)))
                    << kind << " day " << day;
        }
        // A group lecture reads its course lecture's grid: the grid moved once, not once per
        // owner that reaches it.
        EXPECT_EQ(wishesAtTimes(*groupLectureOf(*wishingGroup, lecture->id)->getWisher(), *week, probes), expected);
    }
}
