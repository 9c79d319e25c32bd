// A course's diversification topics and the roles that decide where its lectures are taught.
#include <gtest/gtest.h>

#include "school_fixture.h"

using namespace kt;
using kt::test::SchoolTest;

namespace {

// A course with a three-session common lecture, two normal groups and one diversification group.
// The kind of 4D is set before it joins, so Maths is handed only to 4A and 4B.
class DiversificationTest : public SchoolTest {
protected:
    void SetUp() override
    {
        course = addCourse(QStringLiteral("Fourth"));
        maths = addLecture(*course, QStringLiteral("Maths"), 3);
        groupA = addGroup(*course, QStringLiteral("4A"));
        groupB = addGroup(*course, QStringLiteral("4B"));
        auto diverse = std::make_unique<StudentGroup>(QStringLiteral("4D"));
        diverse->kind = GroupKind::diversification;
        diversification = school->addStudentGroup(std::move(diverse), course);
    }

    // The ids of the sessions the group lectures of the lecture hold, over all groups.
    QStringList sessionIdsOf(const CourseLecture& lecture) const
    {
        // Groups that do not hold the lecture are skipped. The ids follow the course's group
        // order, so two results can be compared directly to see whether the sessions stayed the
        // same.
        QStringList ids;
        for (const StudentGroup* group : course->studentGroups()) {
            if (const GroupLecture* held = groupLectureOf(*group, lecture.id))
                ids += held->sessionIDs();
        }
        return ids;
    }

    Course* course = nullptr;
    CourseLecture* maths = nullptr;
    StudentGroup* groupA = nullptr;
    StudentGroup* groupB = nullptr;
    StudentGroup* diversification = nullptr;
};

}  // namespace

TEST_F(DiversificationTest, TopicIdsFollowTheLargestAndRenamingNeedsAKnownId)
{
    EXPECT_EQ(course->addDiversificationTopic(QStringLiteral("Science")).id, 1);
    course->addDiversificationTopic(QStringLiteral("Arts"));
    ASSERT_TRUE(course->renameDiversificationTopic(2, QStringLiteral("Humanities")));
    EXPECT_FALSE(course->renameDiversificationTopic(9, QStringLiteral("None")));
    EXPECT_EQ(course->diversificationTopics().back().name, "Humanities");

    // Ids 1 and 4: the next is 5.
    Course* other = addCourse(QStringLiteral("Fifth"));
    other->addDiversificationTopic(QStringLiteral("A"));
    for (int i = 0; i < 3; ++i)
        other->addDiversificationTopic(QStringLiteral("B"));
    // The gaps at 2 and 3 are not refilled; an id taken from the number of topics would have been
    // 3 here.
    other->deleteDiversificationTopic(2);
    other->deleteDiversificationTopic(3);
    EXPECT_EQ(other->addDiversificationTopic(QStringLiteral("C")).id, 5);
}

TEST_F(DiversificationTest, TypedRolesNeedATopicOfTheCourseAndSpecialLecturesNoRole)
{
    course->addDiversificationTopic(QStringLiteral("Science"));
    // The first call gives no topic and the second one the course does not have. Both are refused
    // without touching the lecture, so a failed call leaves no half-set role.
    EXPECT_FALSE(course->setLectureDiverRole(*maths, DiverRole::substitute));
    EXPECT_FALSE(course->setLectureDiverRole(*maths, DiverRole::main, 7));
    EXPECT_EQ(maths->diverRole, DiverRole::common);
    // Lunch is a special lecture and refuses any role call tried here, even one for common.
    EXPECT_FALSE(course->setLectureDiverRole(*course->getLecture(CourseLecture::kLunchId), DiverRole::common));

    ASSERT_TRUE(course->setLectureDiverRole(*maths, DiverRole::substitute, 1));
    EXPECT_EQ(maths->diverTopicId, 1);
    // The topic passed along with common is dropped, so a lecture set back to common keeps no
    // reference to topic 1.
    ASSERT_TRUE(course->setLectureDiverRole(*maths, DiverRole::common, 1));
    EXPECT_EQ(maths->diverTopicId, std::nullopt);
}

TEST_F(DiversificationTest, ARoleAcrossTheMainBoundaryMovesTheGroupLecturesAndTheirSessions)
{
    course->addDiversificationTopic(QStringLiteral("Science"));
    const QStringList normalSessions = sessionIdsOf(*maths);
    // Three sessions in each of the two normal groups make six.
    ASSERT_EQ(normalSessions.size(), 6);
    ASSERT_EQ(groupLectureOf(*diversification, maths->id), nullptr);

    // common -> substitute stays on the normal side.
    ASSERT_TRUE(course->setLectureDiverRole(*maths, DiverRole::substitute, 1));
    EXPECT_EQ(sessionIdsOf(*maths), normalSessions);

    // substitute -> main: out of 4A and 4B with their sessions, into 4D with new ones.
    ASSERT_TRUE(course->setLectureDiverRole(*maths, DiverRole::main, 1));
    EXPECT_EQ(groupLectureOf(*groupA, maths->id), nullptr);
    EXPECT_EQ(groupLectureOf(*groupB, maths->id), nullptr);
    // The sessions must also be gone from the school's lookup, not just from the groups, or their
    // ids would still resolve after the move.
    for (const QString& sessionId : normalSessions)
        EXPECT_EQ(school->findSessionById(sessionId), nullptr) << sessionId.toStdString();
    const GroupLecture* moved = groupLectureOf(*diversification, maths->id);
    ASSERT_NE(moved, nullptr);
    // The new group lecture needs a real id before it is entered in the lecture's id list;
    // otherwise the list would hold "0", which the last check of this test rules out.
    EXPECT_GT(moved->id, 0);
    EXPECT_EQ(moved->sessions().size(), 3u);
    // The ids of the two removed group lectures have to leave the list as well, so exactly one
    // entry remains.
    EXPECT_EQ(maths->groupLectureIDs(), QStringList({QString::number(moved->id)}));

    // Deleting the topic sets the lecture back to common, which moves it back.
    ASSERT_TRUE(course->deleteDiversificationTopic(1));
    EXPECT_EQ(maths->diverRole, DiverRole::common);
    // The move back runs the same way in reverse: 4D loses the lecture, and 4A and 4B each get a
    // group lecture with three sessions again.
    EXPECT_EQ(groupLectureOf(*diversification, maths->id), nullptr);
    ASSERT_NE(groupLectureOf(*groupA, maths->id), nullptr);
    EXPECT_EQ(groupLectureOf(*groupA, maths->id)->sessions().size(), 3u);
    EXPECT_EQ(maths->groupLectureIDs().size(), 2);
    EXPECT_FALSE(maths->groupLectureIDs().contains(QStringLiteral("0")));
}

TEST_F(DiversificationTest, AGroupTheLectureDoesNotBelongInIsNoLostGroupLecture)
{
    // Maths is taught in 4A and 4B, not in the diversification group: its list is whole as stored,
    // and nothing is rebuilt from the school's group lectures.
    std::vector<StudentGroup*> taughtIn;
    // The course has three groups but the list has two entries. A check that expected one entry
    // per group would take 4D for a loss and start a rebuild.
    for (const GroupLecture* lecture : maths->groupLectures())
        taughtIn.push_back(lecture->getGroup());
    EXPECT_EQ(taughtIn, (std::vector<StudentGroup*>{groupA, groupB}));
    EXPECT_FALSE(console.contains(QStringLiteral("Self-healing")));

    // A list that did lose an entry is still rebuilt.
    maths->clearGroupLectureIDs();
    // Only the entry for 4B is put back, so one of the two expected group lectures is found. That
    // mismatch triggers the rebuild, which restores 4A's entry and logs the 1/2 count.
    maths->addGroupLectureID(QString::number(groupLectureOf(*groupB, maths->id)->id));
    EXPECT_EQ(maths->groupLectures().size(), 2u);
    EXPECT_TRUE(console.contains(QStringLiteral("Self-healing _groupLectureIDs - found 1/2 GroupLectures")));
}

TEST_F(DiversificationTest, LecturesOfATopicAreTheTypedOnesOptionallyOfOneRole)
{
    course->addDiversificationTopic(QStringLiteral("Science"));
    course->addDiversificationTopic(QStringLiteral("Arts"));
    CourseLecture* physics = addLecture(*course, QStringLiteral("Physics"));
    CourseLecture* biology = addLecture(*course, QStringLiteral("Biology"));
    CourseLecture* drawing = addLecture(*course, QStringLiteral("Drawing"));
    // Science has id 1 and Arts id 2, so Physics and Biology share Arts with different roles, and
    // Drawing is the outsider that topic 2 must leave out.
    course->setLectureDiverRole(*physics, DiverRole::main, 2);
    course->setLectureDiverRole(*biology, DiverRole::substitute, 2);
    course->setLectureDiverRole(*drawing, DiverRole::main, 1);

    EXPECT_EQ(kt::test::namesOf(course->lecturesOfTopic(2, DiverRole::main)), QStringList({"Physics"}));
    // Without a role both typed lectures match. Biology is expected first although Physics was
    // added first, so the order is not that of adding.
    EXPECT_EQ(kt::test::namesOf(course->lecturesOfTopic(2)), QStringList({"Biology", "Physics"}));
    EXPECT_EQ(kt::test::namesOf(course->normalGroups()), QStringList({"4A", "4B"}));
    EXPECT_EQ(kt::test::namesOf(course->diversificationGroups()), QStringList({"4D"}));
}
