// Editing a time collection: placements that no longer fit leave the grid, others are freed,
// and an edit that keeps every slot in place touches no session and no wish.
#include <gtest/gtest.h>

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
