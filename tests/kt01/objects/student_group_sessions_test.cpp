// A student group's sessions, slot counts, usage and summary row, on small schools.
#include <gtest/gtest.h>

#include "kt01/objects/sessions/multi_session.h"
#include "kt01/time/time_collection.h"
#include "school_fixture.h"

namespace kt::test {
namespace {

// Gives each test one course with two lectures and a group. The lectures come first, so the
// group's own lectures can then be looked up by course lecture id.
class StudentGroupSessionsTest : public SchoolTest {
protected:
    void SetUp() override
    {
        course = addCourse(QStringLiteral("First"));
        maths = addLecture(*course, QStringLiteral("Maths"), 2);
        art = addLecture(*course, QStringLiteral("Art"), 1);
        group = addGroup(*course, QStringLiteral("1A"));
        groupMaths = groupLectureOf(*group, maths->id);
        groupArt = groupLectureOf(*group, art->id);
    }

    Course* course = nullptr;
    CourseLecture* maths = nullptr;
    CourseLecture* art = nullptr;
    StudentGroup* group = nullptr;
    GroupLecture* groupMaths = nullptr;
    GroupLecture* groupArt = nullptr;
};

TEST_F(StudentGroupSessionsTest, ASharedMultiSessionIsListedOnce)
{
    Session* multi = addMultiSession();
    groupMaths->addSessionID(QString::number(multi->id));
    groupArt->addSessionID(QString::number(multi->id));
    // The ids were changed on the lectures, not through the group, so its cached session list is
    // dropped before it is read.
    group->invalidateSessionCache();

    const std::vector<Session*> sessions = group->getSessions();
    EXPECT_EQ(std::count(sessions.begin(), sessions.end(), multi), 1);
    // Its slots count once too, whatever its status.
    const qint64 before = group->getNumSessions();
    // Maths still holds the id, so the total must stay the same. A count made per lecture would
    // drop here by the session's length.
    groupArt->removeSessionID(QString::number(multi->id));
    group->invalidateSessionCache();
    EXPECT_EQ(group->getNumSessions(), before);
}

TEST_F(StudentGroupSessionsTest, AnInactiveLectureIsNoLoadButStillUsage)
{
    Session* artSession = groupArt->sessions().front();
    place(*artSession, 1, 1, SessionStatus::fixed);
    // Taken after the session is placed, so that clearing the active flag is the only change
    // between the two counts.
    const qint64 before = group->getNumSessions();
    groupArt->active = false;
    group->invalidateSessionCache();

    const std::vector<Session*> sessions = group->getSessions();
    EXPECT_EQ(std::count(sessions.begin(), sessions.end(), artSession), 0);
    // Art's single session fills one slot, so the load falls by exactly 1.
    EXPECT_EQ(group->getNumSessions(), before - 1);
    // Usage is asked per interval and ignores the active flag: the session still occupies the slot
    // it was placed in, and the next slot stays empty.
    EXPECT_EQ(group->getUsage(school->getTimeCollection()->getInterval(1, 1)), (std::vector<Session*>{artSession}));
    EXPECT_TRUE(group->getUsage(school->getTimeCollection()->getInterval(1, 2)).empty());
}

TEST_F(StudentGroupSessionsTest, ALunchSessionCountsOnlyWhileFixedOrLocked)
{
    GroupLecture* lunch = nullptr;
    // The test never adds a lunch lecture. The group already has one, found by comparing its
    // course lecture id, kept as text, with the fixed lunch id.
    for (GroupLecture* lecture : group->getLectures()) {
        if (lecture->getCourseLectureID() == QString::number(CourseLecture::kLunchId))
            lunch = lecture;
    }
    ASSERT_NE(lunch, nullptr);
    // The week has no lunch slot, so the group kept no Lunch session: one is made and placed.
    school->generateSessionsForGroupLecture(*lunch);
    ASSERT_FALSE(lunch->sessions().empty());
    Session* session = lunch->sessions().front();
    // With a length of 1, the session can add only 0 or 1 to the count, which the table below
    // relies on.
    ASSERT_EQ(session->getLength(), 1);
    place(*session, 0, 4, SessionStatus::free);
    // The baseline is taken with the lunch session free. Each row gives what its status adds to
    // that number.
    const qint64 before = group->getNumSessions();

    const std::vector<std::pair<SessionStatus, qint64>> cases = {
        {SessionStatus::autolocated, 0}, {SessionStatus::fixed, 1}, {SessionStatus::locked, 1}};
    for (const auto& [status, added] : cases) {
        session->setStatus(status);
        EXPECT_EQ(group->getNumSessions(), before + added) << sessionStatusName(status).toStdString();
    }
    // A regular lecture's session counts in every status.
    groupMaths->sessions().front()->setStatus(SessionStatus::free);
    // The lunch session is still locked from the last row, which explains the 1. Setting the Maths
    // session to free takes nothing away.
    EXPECT_EQ(group->getNumSessions(), before + 1);
}

TEST_F(StudentGroupSessionsTest, SummaryRowNamesTutorRoomAndSlots)
{
    SummarizableTableData table = group->getTableData();
    EXPECT_EQ(table.headers, QStringList({"Tutor", "Main Room", "Sessions", "Slots"}));
    ASSERT_EQ(table.rows.size(), 1);
    const QString none(QChar(0x2014));
    // With neither tutor nor room, both cells hold an em dash (U+2014), and the last cell is 5 * 8
    // = 40 slots.
    EXPECT_EQ(table.rows[0], (QVariantList{none, none, group->getNumSessions(), 5 * 8}));
    EXPECT_FALSE(table.summary.has_value());

    Professor* ann = addProfessor(QStringLiteral("Ann"));
    Professor* bob = addProfessor(QStringLiteral("Bob"));
    // Bob only teaches the group, yet with no tutor set he fills the tutor cell. Setting Ann as
    // tutor then takes precedence over him.
    group->addProfessor(*bob);
    Room* home = addRoom(QStringLiteral("Home"));
    group->setRoom(*home);
    EXPECT_EQ(group->getSummaryContent()[0][0], "Bob");
    EXPECT_EQ(group->getSummaryContent()[0][1], "Home");
    group->setTutor(ann);
    EXPECT_EQ(group->getSummaryContent()[0][0], "Ann");
}

// The group is built on its own, with no course or school behind it, so both counts must answer 0
// instead of failing on the absent grid.
TEST(StudentGroupSlots, AGroupWithoutTimeCollectionHasNoSlots)
{
    StudentGroup group(QStringLiteral("Loose"));
    EXPECT_EQ(group.getNumSlotsAvailable(), 0);
    EXPECT_EQ(group.getNumSessions(), 0);
}

}  // namespace
}  // namespace kt::test
