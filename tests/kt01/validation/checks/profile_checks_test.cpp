/*
 * Tests the checks that hold the timetable of a professor or a lecture against its profile, and
 * the check that asks whether a lecture's unplaced sessions can still find a day. The tests put
 * sessions on known slots and, for the profile checks, switch on the limits in question. Both
 * fixtures build on CheckTest: one gives Ada a profile and the Maths of 1A, the other attaches a
 * profile to that Maths lecture. Days and slots in the code count from 0, while the findings name
 * days or count them from 1.
 */
#include "kt01/validation/checks/profile_logic.h"

#include "check_fixture.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"

namespace kt {
namespace {

using test::place;

// Ada teaches Maths to 1A and follows a professor profile; the week is five days of eight
// one-hour slots from 08:00.
class ProfessorProfileCheckTest : public test::CheckTest {
protected:
    void SetUp() override
    {
        test::CheckTest::SetUp();
        ada = addProfessor(QStringLiteral("Ada"));
        mathsLecture->addProfessorID(QString::number(ada->id));
        profile = theSchool().addProfessorProfile(std::make_unique<ProfessorProfile>(QStringLiteral("Strict")));
        // The profile is linked by its ID. The assertion below proves that the ID leads back to
        // the object, since without a profile a test that expects no findings could pass without
        // checking anything.
        ada->setProfileID(QString::number(profile->id));
        ASSERT_EQ(ada->getProfile(), profile);
    }

    // Looked up on each call, because the school passes to the document at the first run.
    TimeCollection& week() { return *theSchool().getTimeCollection(); }

    // One-slot Maths sessions at the (day, slot) pairs, fixed.
    void placeAt(std::initializer_list<std::pair<int, int>> spots)
    {
        // The load is set to the number of spots, so each spot has a session of its own. A second
        // call starts again from the first session and so replaces the earlier places.
        maths->setSessionsPerWeek(static_cast<int>(spots.size()));
        int n = 0;
        for (const auto& [day, slot] : spots)
            place(sessionOf(*mathsLecture, n++), day, slot, SessionStatus::fixed);
    }

    // Runs the check anew on each call and confirms that every finding points at Ada. The title
    // comes first in each line, so tests can match it with startsWith.
    QStringList findings()
    {
        QStringList list;
        for (const TimetableProblem& problem : run("ProfessorProfileCheck", *ada)) {
            EXPECT_EQ(problem.entityType(), QStringLiteral("Professor"));
            EXPECT_EQ(problem.entityId(), QString::number(ada->id));
            list.append(problem.title() + QStringLiteral(": ") + problem.description());
        }
        return list;
    }

    Professor* ada = nullptr;
    ProfessorProfile* profile = nullptr;
};

TEST_F(ProfessorProfileCheckTest, FourTeachingDaysLeaveOneFreeDayOfTwo)
{
    // Classes on days 0 to 3 of a five-day week leave only day 4 free, against the two free days
    // asked for below.
    placeAt({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    profile->setFreeDays(2);
    // Setting the value must also have switched the item on, because an inactive item is not
    // checked. The later tests assert the same for their own items.
    ASSERT_TRUE(profile->isActive(&profile->freeDaysItem()));
    const QStringList found = findings();
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("Not enough free days: "))) << found[0].toStdString();
    EXPECT_TRUE(found[0].contains(QStringLiteral("1"))) << found[0].toStdString();
    // An item switched off is not checked.
    profile->freeDaysItem().setEnabled(false);
    EXPECT_TRUE(findings().isEmpty());
}

TEST_F(ProfessorProfileCheckTest, GapsBetweenClassSlotsAreCountedAndABreakIsNoGap)
{
    // Classes in slots 1, 2 and 5 leave slots 3 and 4 empty between them, which makes two gaps.
    // That is above the maximum of 1 and below the minimum of 3, so one timetable breaks both
    // limits at once, and the compact wish as well.
    placeAt({{0, 1}, {0, 2}, {0, 5}});
    profile->setMaxGaps(1);
    profile->setMinGaps(3);
    profile->compactSessions = true;
    QStringList titles;
    for (const TimetableProblem& problem : run("ProfessorProfileCheck", *ada))
        titles.append(problem.title());
    // The order is checked too, since the indexes below depend on it.
    EXPECT_EQ(titles,
        (QStringList{
            QStringLiteral("Sessions not compact"), QStringLiteral("Too many gaps"), QStringLiteral("Too few gaps")}));
    const auto found = run("ProfessorProfileCheck", *ada);
    // The compact-day wish is a preference; the gap limits are rules.
    EXPECT_EQ(found[0].severity(), ProblemSeverity::info);
    EXPECT_EQ(found[1].severity(), ProblemSeverity::error);
    EXPECT_EQ(found[2].severity(), ProblemSeverity::error);
    EXPECT_EQ(found[1].problemType(), ProblemType::profileMaxGaps);
    EXPECT_TRUE(found[1].description().contains(QStringLiteral("2"))) << found[1].description().toStdString();

    // Slot 3 becomes the break: one gap is left, within the limit.
    week().setSlotType(0, 3, TimeCollection::kBreakSlot);
    titles.clear();
    for (const TimetableProblem& problem : run("ProfessorProfileCheck", *ada))
        titles.append(problem.title());
    // Only slot 4 is still a gap. One gap keeps to the maximum of 1 but misses the minimum of 3,
    // and the day is still not compact.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Sessions not compact"), QStringLiteral("Too few gaps")}));
}

TEST_F(ProfessorProfileCheckTest, EverySlotOfALongDayCounts)
{
    // Day 0 grows to 14 slots and the second class stands in the last of them, index 13. A count
    // that stopped after the usual eight slots would see one session and miss that the limit of 1
    // is broken.
    week().setNumSlots(0, 14);
    placeAt({{0, 0}, {0, 13}});
    profile->setMaxDailySessions(1);
    ASSERT_TRUE(profile->isActive(&profile->maxSessionsDayItem()));
    const auto found = run("ProfessorProfileCheck", *ada);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title(), QStringLiteral("Too many sessions in day"));
    EXPECT_EQ(found[0].problemType(), ProblemType::profileMaxSessionsDay);
}

TEST_F(ProfessorProfileCheckTest, SessionsInARowFollowAdjacentOrOverlappingSlots)
{
    placeAt({{0, 2}, {0, 4}, {0, 6}});
    // The first session now covers slots 2 and 3, so the one in slot 4 follows it directly and the
    // two form a row. Slot 5 is empty and ends the row, so the session in slot 6 does not count:
    // the longest row is 2, against a limit of 1.
    sessionOf(*mathsLecture, 0).duration = 2;
    profile->setMaxContinuousSessions(1);
    ASSERT_TRUE(profile->isActive(&profile->maxContinuousSessionsItem()));
    const QStringList found = findings();
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("Too many consecutive sessions"))) << found[0].toStdString();
    EXPECT_TRUE(found[0].contains(QStringLiteral("2"))) << found[0].toStdString();
}

TEST_F(ProfessorProfileCheckTest, WeeklyStayIsMeasuredInMinutes)
{
    // Slots 1-4 on one day and 3-6 on another: 240 + 240 minutes.
    placeAt({{0, 1}, {0, 4}, {1, 3}, {1, 6}});
    // This setter takes hours: 7 becomes the limit of 420 minutes in the text below.
    profile->setMaxPermanenceHours(7);
    ASSERT_TRUE(profile->isActive(&profile->stayMaxItem()));
    const auto found = run("ProfessorProfileCheck", *ada);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title(), QStringLiteral("Weekly stay too long"));
    EXPECT_EQ(found[0].problemType(), ProblemType::profileMaxStay);
    EXPECT_EQ(found[0].description(), QStringLiteral("Total weekly stay 480 minutes (Limit: 420)"));
    // 8 hours are 480 minutes, exactly the stay, and a stay equal to the limit is allowed.
    profile->setMaxPermanenceHours(8);
    EXPECT_TRUE(run("ProfessorProfileCheck", *ada).empty());
}

TEST_F(ProfessorProfileCheckTest, ADailyStayIsWrittenInHoursAndMinutes)
{
    // The first slot lasts 90 minutes, so the eighth ends at 16:30.
    week().moveSlotDivider(0, 0, 30);
    placeAt({{0, 0}, {0, 7}});
    // Unlike the weekly setter, this one takes minutes despite its name: 480 is the 8h in the
    // finding. The stay runs from 08:00 to 16:30, which is 8h 30m and includes the empty slots
    // between the two classes.
    profile->setMaxDailyPermanenceHours(480);
    ASSERT_TRUE(profile->isActive(&profile->maxDailyStayItem()));
    const QStringList found = findings();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0], QStringLiteral("Daily stay too long: Monday: stays 8h 30m (Limit: 8h)"));
    // 570 minutes are 9 × 60 + 30.
    EXPECT_EQ(ProfileLogic::hoursText(570), QStringLiteral("9h 30m"));
}

TEST_F(ProfessorProfileCheckTest, DaysDifferingByMoreThanOneSessionAreNotBalanced)
{
    // Days 0, 1 and 2 hold 3, 4 and 5 sessions. Days 3 and 4 have none and are left out of the
    // range, or it would start at 0.
    placeAt({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}});
    profile->balancedDays = true;
    auto found = run("ProfessorProfileCheck", *ada);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].severity(), ProblemSeverity::info);
    EXPECT_EQ(found[0].problemType(), ProblemType::profileBalancedDays);
    EXPECT_EQ(found[0].description(), QStringLiteral("Daily sessions range from 3 to 5 (difference: 2)"));

    // Nine spots replace the twelve, and the lower load takes the three surplus sessions away.
    // Days of 4 and 5 sessions differ by one, which still counts as balanced.
    placeAt({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}});
    EXPECT_TRUE(run("ProfessorProfileCheck", *ada).empty());
}

TEST_F(ProfessorProfileCheckTest, ConsecutiveDaysRunOverTheWholeWeekOfTheGrid)
{
    // The week gets seven days before anything is placed on days 5 and 6. Days 4, 5 and 6 then
    // make three teaching days in a row against a limit of 2; a check that looked at five days
    // would see only day 4.
    week().initialize(7);
    placeAt({{4, 0}, {5, 0}, {6, 0}});
    profile->maxConsecutiveDays = 2;
    const auto found = run("ProfessorProfileCheck", *ada);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title(), QStringLiteral("Too many consecutive days"));
    EXPECT_EQ(found[0].problemType(), ProblemType::profileConsecutiveDays);
}

class LectureProfileCheckTest : public test::CheckTest {
protected:
    void SetUp() override
    {
        test::CheckTest::SetUp();
        profile = theSchool().addLectureProfile(std::make_unique<LectureProfile>(QStringLiteral("Spread")));
        // The profile goes to the group lecture of 1A and not to the course lecture, so the tests
        // ask the check about mathsLecture.
        mathsLecture->setLectureProfile(profile);
        ASSERT_EQ(mathsLecture->getLectureProfile(), profile);
    }

    LectureProfile* profile = nullptr;
};

TEST_F(LectureProfileCheckTest, OnlyTheFirstPairTooFewDaysApartIsReported)
{
    maths->setSessionsPerWeek(3);
    // The sessions stand on days 0, 1 and 3. The first two are one day apart, under the minimum of
    // 2, while the last two are exactly two days apart, which is allowed. The description counts
    // days from 1, so days 0 and 1 appear as 1 and 2.
    place(sessionOf(*mathsLecture, 0), 0, 0, SessionStatus::fixed);
    place(sessionOf(*mathsLecture, 1), 1, 0, SessionStatus::fixed);
    place(sessionOf(*mathsLecture, 2), 3, 0, SessionStatus::fixed);
    profile->minDaysBetweenSessionsItem().setValue(2);
    ASSERT_TRUE(profile->isActive(&profile->minDaysBetweenSessionsItem()));
    const auto found = run("LectureProfileCheck", *mathsLecture);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title(), QStringLiteral("Sessions too close together"));
    EXPECT_EQ(found[0].problemType(), ProblemType::distanceInDays);
    EXPECT_EQ(found[0].severity(), ProblemSeverity::error);
    EXPECT_EQ(found[0].entityType(), QStringLiteral("GroupLecture"));
    EXPECT_EQ(found[0].description(), QStringLiteral("Sessions on days 1 and 2 (1 days apart, min is 2)"));
}

TEST_F(LectureProfileCheckTest, TheSlotDistanceWrapsAroundTheWeek)
{
    theSchool().getTimeCollection()->setSessionsPerDay(6);
    // With five days of six slots, the last slot of day 4 is number 29 of the week and the first
    // slot of day 0 is number 0. Counted across the end of the week they are neighbours, which is
    // too close for a distance of 1; counted straight they would be 29 apart.
    place(sessionOf(*mathsLecture, 0), 4, 5, SessionStatus::fixed);
    place(sessionOf(*mathsLecture, 1), 0, 0, SessionStatus::fixed);
    profile->sessionDistanceItem().setValue(1);
    ASSERT_TRUE(profile->isActive(&profile->sessionDistanceItem()));
    const auto found = run("LectureProfileCheck", *mathsLecture);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title(), QStringLiteral("Lecture sessions too close together"));
    // Day 2, slot 0 is number 12 of the week, 17 slots from number 29 one way and 13 the other, so
    // both ways round are far enough.
    place(sessionOf(*mathsLecture, 1), 2, 0, SessionStatus::fixed);
    EXPECT_TRUE(run("LectureProfileCheck", *mathsLecture).empty());
}

TEST_F(LectureProfileCheckTest, UnplacedSessionsNeedAsManyOpenDays)
{
    // One of the four sessions is placed on day 0, so three still need a day.
    maths->setSessionsPerWeek(4);
    place(sessionOf(*mathsLecture, 0), 0, 0, SessionStatus::fixed);
    // The group cannot attend anything on days 2 to 4.
    for (int day = 2; day < 5; ++day) {
        for (int slot = 0; slot < 8; ++slot)
            group->getWisher()->setWish(day, slot, WishValue::impossible);
    }
    // Only days 0 and 1 are open to the group, two days for three sessions. Day 0 counts as open
    // although it already holds a session.
    const auto found = run("LectureSolvabilityCheck", *mathsLecture);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title(), QStringLiteral("Lecture impossible to complete"));
    EXPECT_EQ(found[0].problemType(), ProblemType::impossibleToPlace);
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("3"))) << found[0].description().toStdString();
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("2")));

    // A single open slot is enough to open day 4. Three open days for three sessions satisfy the
    // check.
    group->getWisher()->setWish(4, 7, WishValue::good);
    EXPECT_TRUE(run("LectureSolvabilityCheck", *mathsLecture).empty());
}

// One check asked about several lectures in a walk finds each teacher's sessions once and shares
// them; the next walk finds them again, so a teacher given another lecture between two walks is
// seen busy there.
TEST_F(LectureProfileCheckTest, AWalkSharesTheTeachersSessionsAndTheNextWalkFindsThemAgain)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    physicsLecture->addProfessorID(QString::number(ada->id));
    // Physics may stand only in the first period of the week, where a Maths class of 1B is fixed.
    for (int day = 0; day < 5; ++day) {
        // This wish sits on the course lecture, while the test before blocked the days of the
        // group.
        for (int slot = 0; slot < 8; ++slot)
            physics->getWisher()->setWish(day, slot, day == 0 && slot == 0 ? WishValue::good : WishValue::impossible);
    }
    // 1B is a separate group, so its Maths class takes nothing from the week of 1A. Only a shared
    // teacher can bring the two into conflict.
    GroupLecture* otherMaths = groupLectureOf(*addGroup(*course, QStringLiteral("1B")), maths->id);
    ASSERT_NE(otherMaths, nullptr);
    place(sessionOf(*otherMaths, 0), 0, 0, SessionStatus::fixed);

    // The same check object serves both walks. The fixture's run makes a new one on each call, so
    // it could not show whether anything is left over from an earlier walk.
    const std::shared_ptr<ValidationCheck> check = createCheck(QStringLiteral("LectureSolvabilityCheck"));
    const auto walk = [&] {
        // The questions must stand between walkBegins and walkEnds, since what is shared lasts for
        // one walk. The Maths of 1B is asked first, so Physics is answered when the walk is
        // already under way.
        check->walkBegins(document());
        std::vector<TimetableProblem> found = check->check(*otherMaths, document());
        const std::vector<TimetableProblem> physicsFound = check->check(*physicsLecture, document());
        found.insert(found.end(), physicsFound.begin(), physicsFound.end());
        check->walkEnds(&document());
        return found;
    };
    // Ada teaches only Physics so far, so she is free in the first period and Physics can still go
    // there.
    EXPECT_TRUE(walk().empty());

    // Ada now also teaches the class fixed in the first period, the only one open to Physics.
    // Sessions kept from the first walk would still show her as free.
    otherMaths->addProfessorID(QString::number(ada->id));
    const std::vector<TimetableProblem> found = walk();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title(), QStringLiteral("Lecture impossible to complete"));
    EXPECT_EQ(found[0].entityId(), std::optional<QString>(QString::number(physicsLecture->id)));
    // A new check asked only about Physics agrees, so the finding does not depend on the order of
    // the walk.
    EXPECT_EQ(run("LectureSolvabilityCheck", *physicsLecture).size(), 1u);
}

}  // namespace
}  // namespace kt
