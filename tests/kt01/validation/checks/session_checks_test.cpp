/*
 * Tests the checks that judge one session at a time: shared rooms and teachers, dropped but
 * unfixed sessions, unwelcome slots and blocks that run past the day. Each test places sessions by
 * zero-based day and hour, runs a check by its name and compares the type, severity, text and
 * entity of the findings. The usual pair is a maths and a physics session of the same group,
 * changed step by step between runs so that one difference explains each result.
 */
#include "kt01/validation/checks/session_checks.h"

#include "check_fixture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/wisher.h"

namespace kt {
namespace {

using test::place;

class SessionChecksTest : public test::CheckTest {
protected:
    Session& first() { return sessionOf(*mathsLecture); }
    Session& second() { return sessionOf(*physicsLecture); }
};

TEST_F(SessionChecksTest, OverlappingSessionsInOneRoomEachGetOneCollision)
{
    // Day 1 is Tuesday and hour 2 is 10:00. With a length of two the first session holds hours 2
    // and 3, and the second starts at hour 3, so they meet only in that last slot.
    place(first(), 1, 2, SessionStatus::fixed);
    first().duration = 2;
    place(second(), 1, 3, SessionStatus::fixed);
    first().roomID = QStringLiteral("12");
    second().roomID = QStringLiteral("12");

    const auto atFirst = run("CollisionsCheck", first());
    ASSERT_EQ(atFirst.size(), 1u);
    EXPECT_EQ(atFirst[0].problemType(), ProblemType::sessionsColliding);
    EXPECT_EQ(atFirst[0].severity(), ProblemSeverity::error);
    EXPECT_EQ(atFirst[0].title(), QStringLiteral("Scheduling Conflict"));
    // The day by its name and the slot by its start (slots of an hour from 08:00).
    EXPECT_EQ(atFirst[0].description(),
        QStringLiteral("Session collides with another session (shared resource) on Tuesday at 10:00"));
    // Filed under the session's lecture.
    EXPECT_EQ(atFirst[0].entityType(), QStringLiteral("group_lecture"));
    EXPECT_EQ(atFirst[0].entityId(), QString::number(mathsLecture->id));

    const auto atSecond = run("CollisionsCheck", second());
    ASSERT_EQ(atSecond.size(), 1u);
    EXPECT_TRUE(atSecond[0].description().endsWith(QStringLiteral(" on Tuesday at 11:00")));
    updateAppStrings(QLocale(QStringLiteral("de")));
    const auto inGerman = run("CollisionsCheck", first());
    // English is restored before the assertion below, because a failing ASSERT leaves the test at
    // once and would otherwise leave later tests with German texts.
    updateAppStrings(QLocale(QStringLiteral("en")));
    ASSERT_EQ(inGerman.size(), 1u);
    EXPECT_EQ(inGerman[0].description(),
        QStringLiteral("Die Einheit kollidiert am Dienstag um 10:00 mit einer anderen Einheit (gemeinsame Ressource)"));
    EXPECT_EQ(atSecond[0].entityId(), QString::number(physicsLecture->id));

    // Side by side they do not overlap.
    first().duration = 1;
    EXPECT_TRUE(run("CollisionsCheck", first()).empty());
}

TEST_F(SessionChecksTest, OnlyRealRoomsAndSharedTeachersCollide)
{
    struct Case {
        std::optional<QString> room;
        bool sharedTeacher;
        bool collides;
    };
    // The room strings "-1" and empty count as no room, just like a missing value, so two sessions
    // that hold them do not meet. The string "0" is a real room. A shared teacher collides even
    // where there is no room.
    const Case cases[] = {
        {QStringLiteral("-1"), false, false}, {QStringLiteral(""), false, false}, {std::nullopt, false, false},
        {QStringLiteral("A"), false, true}, {QStringLiteral("0"), false, true}, {QStringLiteral("-1"), true, true},
        {QStringLiteral("A"), true, true},  // one finding, though two resources are shared
    };
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    for (const Case& c : cases) {
        // Both sessions have the same group, day and hour in each round, so only the room and the
        // teacher can decide the outcome. An autolocated session counts as placed just as a fixed
        // one does.
        place(first(), 0, 0, SessionStatus::fixed);
        place(second(), 0, 0, SessionStatus::autolocated);
        first().roomID = c.room;
        second().roomID = c.room;
        mathsLecture->addProfessorID(QString::number(ada->id));
        if (c.sharedTeacher)
            physicsLecture->addProfessorID(QString::number(ada->id));
        else
            physicsLecture->removeProfessorID(QString::number(ada->id));
        // A walk finds them through its index of rooms and teachers; a check asked alone
        // compares every session.
        EXPECT_EQ(run("CollisionsCheck", first()).size(), c.collides ? 1u : 0u)
            << c.room.value_or(QStringLiteral("none")).toStdString() << " " << c.sharedTeacher;
        EXPECT_EQ(runOutsideAWalk("CollisionsCheck", first()).size(), c.collides ? 1u : 0u)
            << c.room.value_or(QStringLiteral("none")).toStdString() << " " << c.sharedTeacher;
    }
}

TEST_F(SessionChecksTest, FreeOrUnplacedSessionsNeverCollide)
{
    place(first(), 0, 0, SessionStatus::fixed);
    // A free session neither reports a collision nor causes one for the fixed session in the same
    // room.
    place(second(), 0, 0, SessionStatus::free);
    first().roomID = QStringLiteral("3");
    second().roomID = QStringLiteral("3");
    EXPECT_TRUE(run("CollisionsCheck", first()).empty());
    EXPECT_TRUE(run("CollisionsCheck", second()).empty());
    // A fixed status is not enough either: with day and hour at -1 the session holds no slot, so
    // the shared room cannot clash.
    place(second(), -1, -1, SessionStatus::fixed);
    EXPECT_TRUE(run("CollisionsCheck", first()).empty());
}

TEST_F(SessionChecksTest, MeetingSessionsCollideByRoomOnly)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    Meeting* meeting = theSchool().addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    // Both sessions will belong to this one meeting and so share its participant. Between lectures
    // a shared teacher collides, but here only the room is expected to.
    meeting->addProfessor(*ada);
    std::vector<Session*> sessions;
    for (int i = 0; i < 2; ++i) {
        Session* session = theSchool().addSession(std::make_unique<MeetingSession>());
        session->setParentLecture(meeting);
        place(*session, 3, 4, SessionStatus::fixed);
        sessions.push_back(session);
    }
    // Same participants, no room.
    EXPECT_TRUE(run("CollisionsCheck", *sessions[0]).empty());
    sessions[0]->roomID = QStringLiteral("7");
    sessions[1]->roomID = QStringLiteral("7");
    const auto found = run("CollisionsCheck", *sessions[0]);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].entityType(), QStringLiteral("meeting"));
}

TEST_F(SessionChecksTest, AFreeDroppedSessionIsInAWishedPositionUntilFixed)
{
    // Day 2 and hour 4 read as Wednesday at 12:00. The session has a slot while its status is
    // still free, which the check reports as information, not as an error.
    place(first(), 2, 4, SessionStatus::free);
    const auto found = run("UnfixedDroppedSessionCheck", first());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title(), QStringLiteral("Session in a wished position"));
    EXPECT_EQ(found[0].problemType(), ProblemType::sessionNotFixed);
    EXPECT_EQ(found[0].severity(), ProblemSeverity::info);
    EXPECT_TRUE(
        found[0].description().startsWith(mathsLecture->getDescription() + QStringLiteral(" on Wednesday at 12:00 ")))
        << found[0].description().toStdString();
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("status: free")));
    EXPECT_EQ(found[0].source(), mathsLecture);
    EXPECT_EQ(found[0].entityType(), QStringLiteral("group_lecture"));
    EXPECT_EQ(found[0].entityId(), QString::number(mathsLecture->id));

    for (SessionStatus status : {SessionStatus::fixed, SessionStatus::locked, SessionStatus::autolocated}) {
        first().setStatus(status);
        EXPECT_TRUE(run("UnfixedDroppedSessionCheck", first()).empty()) << sessionStatusName(status).toStdString();
    }
    // Busy is treated like free: it does not silence the check as the three statuses in the loop
    // do.
    first().setStatus(SessionStatus::busy);
    EXPECT_EQ(run("UnfixedDroppedSessionCheck", first()).size(), 1u);
}

TEST_F(SessionChecksTest, ABusyResourceMakesTheSlotForbiddenAndAPossibleWishDiscouraged)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    mathsLecture->addProfessorID(QString::number(ada->id));
    place(first(), 0, 3, SessionStatus::fixed);
    EXPECT_TRUE(run("ForbiddenSlotCheck", first()).empty());

    // The group is taken at that slot by another of its lectures.
    place(second(), 0, 3, SessionStatus::locked);
    auto found = run("ForbiddenSlotCheck", first());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problemType(), ProblemType::sessionOnForbiddenSlot);
    EXPECT_EQ(found[0].severity(), ProblemSeverity::error);
    EXPECT_EQ(found[0].title(), QStringLiteral("Session placed on a forbidden slot"));
    EXPECT_TRUE(found[0].description().contains(QStringLiteral(" on Monday at 11:00 is on a forbidden (red) slot.")))
        << found[0].description().toStdString();
    EXPECT_EQ(found[0].source(), mathsLecture);
    // This check files its finding under the session itself, while the collision and length checks
    // use the id of the lecture. The source is still the lecture.
    EXPECT_EQ(found[0].entityType(), QStringLiteral("Session"));
    EXPECT_EQ(found[0].entityId(), QString::number(first().id));

    // The other lecture moves to Friday at 15:00 so that the group is no longer busy. Otherwise
    // the slot would stay forbidden whatever the teacher's wish.
    place(second(), 4, 7, SessionStatus::locked);
    ada->getWisher()->setWish(0, 3, WishValue::possible);
    found = run("ForbiddenSlotCheck", first());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problemType(), ProblemType::sessionOnDiscouragedSlot);
    EXPECT_EQ(found[0].severity(), ProblemSeverity::warning);

    ada->getWisher()->setWish(0, 3, WishValue::impossible);
    found = run("ForbiddenSlotCheck", first());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problemType(), ProblemType::sessionOnForbiddenSlot);
}

// A double lesson that starts before a slot its teacher cannot take runs into it.
TEST_F(SessionChecksTest, ADoubleLessonIsJudgedByEverySlotItHolds)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    mathsLecture->addProfessorID(QString::number(ada->id));
    place(first(), 0, 3, SessionStatus::fixed);
    // The block now holds hours 3 and 4. The next wishes are set on hour 4, so looking at the
    // starting slot alone would find nothing.
    first().duration = 2;
    EXPECT_TRUE(run("ForbiddenSlotCheck", first()).empty());

    ada->getWisher()->setWish(0, 4, WishValue::possible);
    auto found = run("ForbiddenSlotCheck", first());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problemType(), ProblemType::sessionOnDiscouragedSlot);
    // Named by where it starts.
    EXPECT_TRUE(found[0].description().contains(QStringLiteral(" on Monday at 11:00 ")))
        << found[0].description().toStdString();

    ada->getWisher()->setWish(0, 4, WishValue::impossible);
    found = run("ForbiddenSlotCheck", first());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problemType(), ProblemType::sessionOnForbiddenSlot);

    // The slot after the block's end is not the block's.
    ada->getWisher()->setWish(0, 4, WishValue::good);
    // The block ends before hour 3 + 2 = 5. Hour 4 had to be made good first, or its earlier wish
    // would still be reported.
    ada->getWisher()->setWish(0, 5, WishValue::impossible);
    EXPECT_TRUE(run("ForbiddenSlotCheck", first()).empty());
}

// Sessions checked in one walk share each teacher's sessions; the next walk finds them again, so
// a teacher given another lecture between two walks is seen busy there.
TEST_F(SessionChecksTest, AWalkSharesTheTeachersSessionsAndTheNextWalkFindsThemAgain)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    mathsLecture->addProfessorID(QString::number(ada->id));
    // The second group has its own lecture for the same maths, so the two sessions share no group
    // and the teacher is what can make one busy for the other.
    GroupLecture* otherMaths = groupLectureOf(*addGroup(*course, QStringLiteral("1B")), maths->id);
    ASSERT_NE(otherMaths, nullptr);
    Session& other = sessionOf(*otherMaths);
    place(first(), 0, 3, SessionStatus::fixed);
    place(other, 0, 3, SessionStatus::fixed);

    // One check object serves all three walks, so anything it wrongly kept from one would show up
    // in the next.
    const std::shared_ptr<ValidationCheck> check = createCheck(QStringLiteral("ForbiddenSlotCheck"));
    const auto walk = [&] {
        // walkBegins comes before the first check and walkEnds after the last. The results are
        // joined in call order, so found[0] belongs to the first session and found[1] to the
        // other.
        check->walkBegins(document());
        std::vector<TimetableProblem> found = check->check(first(), document());
        const std::vector<TimetableProblem> otherFound = check->check(other, document());
        found.insert(found.end(), otherFound.begin(), otherFound.end());
        check->walkEnds(&document());
        return found;
    };
    EXPECT_TRUE(walk().empty());

    // Ada now has two sessions on Monday at 11:00. Each session sees her as busy because of the
    // other, so two errors come back.
    otherMaths->addProfessorID(QString::number(ada->id));
    const std::vector<TimetableProblem> found = walk();
    ASSERT_EQ(found.size(), 2u);
    for (const TimetableProblem& problem : found)
        EXPECT_EQ(problem.problemType(), ProblemType::sessionOnForbiddenSlot);
    EXPECT_EQ(found[0].entityId(), QString::number(first().id));
    EXPECT_EQ(found[1].entityId(), QString::number(other.id));

    // Moved apart, neither is busy in the walk after.
    place(other, 1, 3, SessionStatus::fixed);
    EXPECT_TRUE(walk().empty());
}

TEST_F(SessionChecksTest, ASessionThatRunsPastItsDayIsAnError)
{
    // The week has eight slots a day.
    struct Case {
        int hour;
        int length;
        bool reported;
    };
    // A session fits when hour plus length is at most 8: 6 + 2 and 7 + 1 just reach the end, while
    // 7 + 2, 0 + 9 and 8 + 1 all come to 9. Hour -1 is an unplaced session and gives nothing,
    // although its length of 9 is more than a day holds.
    const Case cases[] = {
        {6, 2, false},
        {7, 1, false},
        {7, 2, true},
        {0, 9, true},
        {8, 1, true},
        {-1, 9, false},
    };
    for (const Case& c : cases) {
        place(first(), 2, c.hour, SessionStatus::fixed);
        first().setLength(c.length);
        const auto found = run("SessionLengthCheck", first());
        ASSERT_EQ(found.size(), c.reported ? 1u : 0u) << c.hour << " " << c.length;
        if (!c.reported)
            continue;
        EXPECT_EQ(found[0].problemType(), ProblemType::sessionLengthIncorrect);
        EXPECT_EQ(found[0].severity(), ProblemSeverity::error);
        EXPECT_EQ(found[0].title(), QStringLiteral("Session runs past the end of the day"));
        // A slot the day lacks is named by its number.
        const QString when = c.hour < 8
            ? QStringLiteral("on Wednesday at %1:00").arg(8 + c.hour, 2, 10, QLatin1Char('0'))
            : QStringLiteral("on day 3, slot %1").arg(c.hour + 1);
        EXPECT_TRUE(found[0].description().endsWith(
            QStringLiteral(" %1 with a length of %2 runs past the last slot of its day. Move it to an "
                           "earlier slot or shorten it.")
                .arg(when)
                .arg(c.length)))
            << found[0].description().toStdString();
        EXPECT_EQ(found[0].entityId(), QString::number(mathsLecture->id));
    }
}

TEST_F(SessionChecksTest, ABlockRunningPastItsDayIsReportedOnceThroughTheBlock)
{
    // The block takes its length from its child; the lecture then lists the block in its place.
    Session& child = first();
    child.setLength(2);
    MultiSession* multi = addMultiSession();
    ASSERT_TRUE(theSchool().moveToMultiSession(*multi, child));
    ASSERT_EQ(child.getMultiSession(), multi);
    // Block and child get the same place, and both overrun by one slot (7 + 2 = 9). Only the block
    // may report it, or one overrun would appear twice.
    place(*multi, 4, 7, SessionStatus::fixed);
    place(child, 4, 7, SessionStatus::fixed);
    EXPECT_EQ(run("SessionLengthCheck", *multi).size(), 1u);
    EXPECT_TRUE(run("SessionLengthCheck", child).empty());
}

TEST_F(SessionChecksTest, AChildOfAMultiSessionIsLeftToItsMultiSession)
{
    place(first(), 0, 3, SessionStatus::free);
    place(second(), 0, 3, SessionStatus::locked);
    // Both checks report the session while it stands alone, so the empty results further down come
    // from its joining the block.
    ASSERT_EQ(run("UnfixedDroppedSessionCheck", first()).size(), 1u);
    ASSERT_EQ(run("ForbiddenSlotCheck", first()).size(), 1u);
    MultiSession* multi = addMultiSession();
    ASSERT_TRUE(theSchool().moveToMultiSession(*multi, first()));
    // Placing the session again after the move keeps its day, hour and status as they were, so
    // that only its membership of the block differs.
    place(first(), 0, 3, SessionStatus::free);
    EXPECT_TRUE(run("UnfixedDroppedSessionCheck", first()).empty());
    EXPECT_TRUE(run("ForbiddenSlotCheck", first()).empty());
}

}  // namespace
}  // namespace kt
