/*
 * Tests the checks that compare how many sessions a group or professor has with the slots of the
 * week, and the check that lists sessions without a place. Each test sets weekly loads through
 * setLoads, gives sessions a status or place where it matters, and reads the findings that run
 * returns. The first run moves the school into a document, so later changes go through theSchool()
 * or the fixture's raw pointers, which stay valid because only the ownership of the school moves.
 */
#include "check_fixture.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/time/time_collection.h"

namespace kt {
namespace {

class CapacityChecksTest : public test::CheckTest {
protected:
    void SetUp() override
    {
        test::CheckTest::SetUp();
        // Five days of six class slots: 30 slots a week.
        theSchool().getTimeCollection()->setSessionsPerDay(6);
    }

    // The loads are set on the course lectures and reach the sessions of 1A through its group
    // lectures. The total that the checks see is the sum of the two: 20 and 11 give 31.
    void setLoads(int mathsSessions, int physicsSessions)
    {
        maths->setSessionsPerWeek(mathsSessions);
        physics->setSessionsPerWeek(physicsSessions);
        // As the engine does before each run.
        group->invalidateSessionCache();
    }
};

TEST_F(CapacityChecksTest, AGroupWeekMustBeFilledExactly)
{
    struct Case {
        int maths;
        int physics;
        // A null text means that the check must find nothing. Otherwise it must find exactly one
        // problem, whose description contains the text.
        const char* tooMany;
        const char* tooFew;
    };
    const Case cases[] = {
        {20, 10, nullptr, nullptr},
        {20, 11, "has 31 sessions but only 30 slots", nullptr},
        {20, 8, nullptr, "has 28 sessions but needs 30 (2 missing)"},
    };
    for (const Case& c : cases) {
        setLoads(c.maths, c.physics);
        // Both checks run on every row, so a wrong total is shown to trouble only its own side: 31
        // is one too many for 30 slots, 28 is two short, and 30 satisfies both.
        const auto tooMany = run("TooManySessionsCheck", *group);
        const auto tooFew = run("TooFewSessionsCheck", *group);
        // The assertions stop the test before the code below reads element 0 of an empty result.
        // Maths is 20 in every row, so the physics load is enough to tell which row failed.
        ASSERT_EQ(tooMany.size(), c.tooMany ? 1u : 0u) << c.physics;
        ASSERT_EQ(tooFew.size(), c.tooFew ? 1u : 0u) << c.physics;
        if (c.tooMany) {
            EXPECT_EQ(tooMany[0].problemType(), ProblemType::tooManySessions);
            EXPECT_TRUE(tooMany[0].description().contains(QString::fromLatin1(c.tooMany)))
                << tooMany[0].description().toStdString();
        }
        if (c.tooFew) {
            EXPECT_EQ(tooFew[0].problemType(), ProblemType::tooFewSessions);
            EXPECT_EQ(tooFew[0].severity(), ProblemSeverity::warning);
            EXPECT_EQ(tooFew[0].entityType(), QStringLiteral("StudentGroup"));
            EXPECT_TRUE(tooFew[0].description().contains(QString::fromLatin1(c.tooFew)))
                << tooFew[0].description().toStdString();
        }
    }
}

TEST_F(CapacityChecksTest, ADiversificationGroupNeedNotFillItsWeek)
{
    setLoads(10, 5);
    // 15 sessions leave half of the 30 slots empty, which is a finding for this group. The second
    // run changes nothing but the kind, so the kind alone makes the finding go away.
    ASSERT_EQ(run("TooFewSessionsCheck", *group).size(), 1u);
    group->kind = GroupKind::diversification;
    EXPECT_TRUE(run("TooFewSessionsCheck", *group).empty());
}

TEST_F(CapacityChecksTest, AProfessorOverTheGridIsWarnedAndOverASixthMoreIsAnError)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    // Ada teaches both lectures, so her load is the sum passed to setLoads.
    mathsLecture->addProfessorID(QString::number(ada->id));
    physicsLecture->addProfessorID(QString::number(ada->id));

    // 30 sessions fill the 30 slots exactly, which is still allowed.
    setLoads(20, 10);
    EXPECT_TRUE(run("TooManySessionsCheck", *ada).empty());

    // A professor's load is compared in minutes: 31 sessions of 60 make 1860, against 30 slots of
    // 60, which make 1800. That is over the week but under the higher limit of 2160, so it stays a
    // warning with a problem type of its own.
    setLoads(20, 11);
    auto found = run("TooManySessionsCheck", *ada);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problemType(), ProblemType::tooManySessionsWarning);
    EXPECT_EQ(found[0].severity(), ProblemSeverity::warning);
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("1860"))) << found[0].description().toStdString();
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("1800")));

    // 37 sessions make 2220 minutes, which passes 2160. The error then replaces the warning
    // instead of joining it, so there is still one finding.
    setLoads(20, 17);
    found = run("TooManySessionsCheck", *ada);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problemType(), ProblemType::tooManySessions);
    EXPECT_EQ(found[0].severity(), ProblemSeverity::error);
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("2220"))) << found[0].description().toStdString();
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("2160")));
    EXPECT_EQ(found[0].entityId(), QString::number(ada->id));
}

TEST_F(CapacityChecksTest, FixedAndLockedSessionsMustFitTheWeek)
{
    // The sessions get a status below but no day or slot, so the 32 against 30 is counted from the
    // statuses alone.
    setLoads(20, 12);
    for (Session* session : group->getSessions())
        session->setStatus(SessionStatus::fixed);
    auto found = run("GroupTimeCapacityCheck", *group);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problemType(), ProblemType::timeConstraint);
    EXPECT_EQ(found[0].title(), QStringLiteral("Insufficient Time Capacity"));
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("32"))) << found[0].description().toStdString();
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("30")));

    // Sessions a solver proposed are not yet part of the requirement.
    sessionOf(*physicsLecture, 0).setStatus(SessionStatus::autolocated);
    sessionOf(*physicsLecture, 1).setStatus(SessionStatus::autolocated);
    // Two of the 32 no longer count, and the 30 that remain just fit.
    EXPECT_TRUE(run("GroupTimeCapacityCheck", *group).empty());
}

// Every session not yet on the timetable is named by its lecture or meeting: the lessons the
// solvers will place are told, the meetings no solver places are a warning.
TEST_F(CapacityChecksTest, SessionsNotPlacedAreListedByLectureAndMeeting)
{
    // One of the three Maths sessions is placed, which leaves the two reported below. The only
    // Physics session is placed as well, and the autolocated status is enough to keep it off the
    // list.
    setLoads(3, 1);
    test::place(sessionOf(*mathsLecture, 0), 0, 0, SessionStatus::fixed);
    test::place(sessionOf(*physicsLecture, 0), 0, 1, SessionStatus::autolocated);
    Meeting* staff = theSchool().addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    for (int i = 0; i < 2; ++i) {
        Session* session = theSchool().addSession(std::make_unique<MeetingSession>());
        // The link is made on both sides by hand: the session gets its parent, and the meeting
        // lists the ID of the session.
        session->setLecture(staff);
        staff->sessionIDs.append(QString::number(session->id));
    }

    const auto found = run("UnplacedSessionsCheck", theSchool());
    ASSERT_EQ(found.size(), 2u);
    // The lecture is expected before the meeting, and the indexes below rely on that order.
    EXPECT_EQ(found[0].problemType(), ProblemType::sessionUnassigned);
    EXPECT_EQ(found[0].severity(), ProblemSeverity::info);
    EXPECT_EQ(found[0].title(), QStringLiteral("Sessions not placed"));
    EXPECT_EQ(found[0].description(),
        QStringLiteral("“%1” has 2 sessions that are not placed yet.").arg(mathsLecture->getDescription()));
    EXPECT_EQ(found[0].entityId(), QString::number(mathsLecture->id));
    EXPECT_EQ(found[1].problemType(), ProblemType::meetingNotFixed);
    EXPECT_EQ(found[1].severity(), ProblemSeverity::warning);
    EXPECT_EQ(found[1].description(),
        QStringLiteral("“Staff” has 2 sessions that are not placed. No solver places meetings: place them by hand."));
    EXPECT_EQ(found[1].entityType(), QStringLiteral("meeting"));

    // A session two lectures list is named once, with the first; Lunch and Break are nobody's to
    // place.
    physicsLecture->addSessionID(QString::number(sessionOf(*mathsLecture, 1).id));
    // With this session and both staff sessions placed, only Maths session 1 is left, which
    // Physics now lists too. A second finding would mean that it was counted once for each
    // lecture.
    test::place(sessionOf(*mathsLecture, 2), 1, 0, SessionStatus::locked);
    for (Session* session : staff->getSessions())
        test::place(*session, 2, 0, SessionStatus::fixed);
    const auto after = run("UnplacedSessionsCheck", theSchool());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].description(),
        QStringLiteral("“%1” has 1 session that is not placed yet.").arg(mathsLecture->getDescription()));
}

}  // namespace
}  // namespace kt
