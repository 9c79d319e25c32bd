/*
 * Tests the checks for lectures held at the same time and for lectures split into sublectures. The
 * first fixture joins sessions into a multi-session, and its tests look for a room or a teacher
 * used twice in it. The second adds a lecture with three sublectures to the course and takes the
 * group's counterpart, to ask which sublectures the group must perform and whether two of them
 * share a room.
 */
#include "check_fixture.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/room.h"

namespace kt {
namespace {

class SynchronisationChecksTest : public test::CheckTest {
protected:
    // A multi-session holding the given sessions.
    MultiSession* synchronise(std::initializer_list<Session*> sessions)
    {
        MultiSession* multi = addMultiSession();
        // EXPECT is used because a fatal ASSERT can only stand in a function that returns void. A
        // failed move is recorded and the helper goes on.
        for (Session* session : sessions)
            EXPECT_TRUE(theSchool().moveToMultiSession(*multi, *session));
        return multi;
    }
};

TEST_F(SynchronisationChecksTest, SynchronisedLecturesMustNotShareARoom)
{
    Room* lab = addRoom(QStringLiteral("Lab 1"));
    sessionOf(*mathsLecture).setAssignedRoom(lab);
    sessionOf(*physicsLecture).setAssignedRoom(lab);
    // Both sessions already hold the lab when they are joined. The pair yields one finding, filed
    // under the multi-session, with the first lecture as its source.
    MultiSession* multi = synchronise({&sessionOf(*mathsLecture), &sessionOf(*physicsLecture)});

    const auto found = run("SynchronizedRoomCheck", *multi);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problemType(), ProblemType::roomRepeatedInSynch);
    EXPECT_EQ(found[0].severity(), ProblemSeverity::error);
    EXPECT_EQ(found[0].title(), QStringLiteral("Room shared in synchronized lectures"));
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("Lab 1")));
    EXPECT_TRUE(found[0].description().contains(mathsLecture->getDescription()));
    EXPECT_TRUE(found[0].description().contains(physicsLecture->getDescription()));
    EXPECT_EQ(found[0].source(), mathsLecture);
    EXPECT_EQ(found[0].entityType(), QStringLiteral("MultiSession"));
    EXPECT_EQ(found[0].entityId(), QString::number(multi->id));
    ASSERT_TRUE(found[0].metadata().has_value());
    EXPECT_EQ((*found[0].metadata())["roomId"], QString::number(lab->id).toStdString());
    EXPECT_EQ((*found[0].metadata())["roomName"], "Lab 1");

    // The session checks pass a plain session by.
    EXPECT_TRUE(run("SynchronizedRoomCheck", sessionOf(*mathsLecture, 1)).empty());
}

TEST_F(SynchronisationChecksTest, SharesOfOneLectureAndTheAnyRoomPlaceholderMayMeet)
{
    Room* lab = addRoom(QStringLiteral("Lab 1"));
    sessionOf(*mathsLecture, 0).setAssignedRoom(lab);
    sessionOf(*mathsLecture, 1).setAssignedRoom(lab);
    // What matters is that the lectures differ: two sessions of one lecture may hold the same room
    // at the same time.
    MultiSession* sameLecture = synchronise({&sessionOf(*mathsLecture, 0), &sessionOf(*mathsLecture, 1)});
    EXPECT_TRUE(run("SynchronizedRoomCheck", *sameLecture).empty());

    Room* anyRoom = theSchool().findRoomById(Room::kAnyRoomId);
    ASSERT_NE(anyRoom, nullptr);
    sessionOf(*physicsLecture).setAssignedRoom(anyRoom);
    // The partner is a session of the group's lunch lecture, so that the two sessions come from
    // different lectures. The placeholder room is then the reason left for the empty result.
    Session& other = *theSchool().addSession(theSchool().createSimpleLectureSession());
    other.setLecture(groupLectureOf(*group, CourseLecture::kLunchId));
    other.setAssignedRoom(anyRoom);
    MultiSession* placeholder = synchronise({&sessionOf(*physicsLecture), &other});
    EXPECT_TRUE(run("SynchronizedRoomCheck", *placeholder).empty());
}

TEST_F(SynchronisationChecksTest, ATeacherOfTwoSynchronisedLecturesIsReportedFromEach)
{
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    mathsLecture->addProfessorID(QString::number(ada->id));
    physicsLecture->addProfessorID(QString::number(ada->id));
    synchronise({&sessionOf(*mathsLecture), &sessionOf(*physicsLecture)});
    mathsLecture->setNumSynchronisations(1);
    physicsLecture->setNumSynchronisations(1);

    for (GroupLecture* lecture : {mathsLecture, physicsLecture}) {
        const auto found = run("SynchronizedProfessorCheck", *lecture);
        ASSERT_EQ(found.size(), 1u) << lecture->name().toStdString();
        EXPECT_EQ(found[0].problemType(), ProblemType::professorRepeatedInSynch);
        EXPECT_TRUE(found[0].description().startsWith(QStringLiteral("Professor \"Ada\"")))
            << found[0].description().toStdString();
        EXPECT_EQ(found[0].entityType(), QStringLiteral("GroupLecture"));
        EXPECT_EQ(found[0].entityId(), QString::number(lecture->id));
        // From either side the metadata names the partner: the run for maths gives the id of
        // physics, and the other way round.
        const GroupLecture* other = lecture == mathsLecture ? physicsLecture : mathsLecture;
        EXPECT_EQ((*found[0].metadata())["synchedLectureId"], QString::number(other->id).toStdString());
    }
    // Taking the teacher from one side is enough, as a repeat needs both.
    physicsLecture->removeProfessorID(QString::number(ada->id));
    EXPECT_TRUE(run("SynchronizedProfessorCheck", *mathsLecture).empty());
}

class MultiLectureChecksTest : public test::CheckTest {
protected:
    void SetUp() override
    {
        test::CheckTest::SetUp();
        languages = static_cast<CourseMultiLecture*>(
            course->addLecture(std::make_unique<CourseMultiLecture>(QStringLiteral("Languages"))));
        for (const char* name : {"English", "French", "German"}) {
            auto sub = std::make_unique<CourseSubLecture>(QString::fromLatin1(name));
            sub->optional = true;
            languages->addSubLecture(std::move(sub));
        }
        // The cast gives null if the group's lecture is of another kind. The fatal assertion then
        // ends the set-up, and the test body does not run with a null pointer.
        multi = dynamic_cast<GroupMultiLecture*>(groupLectureOf(*group, languages->id));
        ASSERT_NE(multi, nullptr);
        ASSERT_EQ(multi->subLectures().size(), 3u);
        // The three sublectures are optional in the course and the group takes none of them, so
        // each test starts with nothing owed.
        for (GroupSubLecture* sub : multi->subLectures())
            sub->setDoOptional(false);
    }

    QStringList titles(const char* check)
    {
        QStringList list;
        for (const TimetableProblem& problem : run(check, *multi))
            list.append(problem.title());
        return list;
    }

    CourseMultiLecture* languages = nullptr;
    GroupMultiLecture* multi = nullptr;
};

TEST_F(MultiLectureChecksTest, AGroupOwesEveryRequiredSublectureAndOneAtLeast)
{
    EXPECT_TRUE(titles("MinimumSublecturePerformanceCheck").isEmpty());
    EXPECT_TRUE(titles("NonOptionalSublectureCheck").isEmpty());

    // Index 1 is French in the course's list and in the group's. Making it required while the
    // group performs nothing breaks both rules at once: no sublecture is active, and a required
    // one is left out.
    languages->subLectures()[1]->optional = false;
    EXPECT_EQ(titles("MinimumSublecturePerformanceCheck"), QStringList{QStringLiteral("No active sublectures")});
    const auto found = run("NonOptionalSublectureCheck", *multi);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].title(), QStringLiteral("Required sublecture not performed"));
    EXPECT_EQ(found[0].problemType(), ProblemType::noSublecturesAssigned);
    EXPECT_EQ(found[0].severity(), ProblemSeverity::error);
    EXPECT_EQ(found[0].entityType(), QStringLiteral("GroupMultiLecture"));
    EXPECT_EQ((*found[0].metadata())["subLectureName"], "French");
    EXPECT_EQ((*found[0].metadata())["groupName"], "1A");

    // Performing French satisfies both checks, even though the flag speaks of options and French
    // is now required.
    multi->subLectures()[1]->setDoOptional(true);
    EXPECT_TRUE(titles("MinimumSublecturePerformanceCheck").isEmpty());
    EXPECT_TRUE(titles("NonOptionalSublectureCheck").isEmpty());

    // A required course sub-lecture that the group has no sub-lecture for.
    multi->subLectures()[1]->courseSubLectureID = QStringLiteral("424242");
    EXPECT_EQ(titles("NonOptionalSublectureCheck"), QStringList{QStringLiteral("Required sublecture missing")});
}

TEST_F(MultiLectureChecksTest, TwoSublecturesInOneRoomAreNamedInQuotes)
{
    Room* room = addRoom(QStringLiteral("R1"));
    // Shared rooms are reported even though SetUp left the group performing none of these
    // sublectures.
    multi->subLectures()[0]->addRoomID(QString::number(room->id));
    multi->subLectures()[1]->addRoomID(QString::number(room->id));
    const auto found = run("DuplicateRoomInMultiLectureCheck", *multi);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].problemType(), ProblemType::sessionsColliding);
    EXPECT_TRUE(found[0].description().contains(QStringLiteral("\"English\", \"French\"")))
        << found[0].description().toStdString();
    // numConflicts is the number of sublectures in the room and matches the length of the name
    // list. German has been given no room here and is left out.
    EXPECT_EQ((*found[0].metadata())["numConflicts"], 2);
    EXPECT_EQ((*found[0].metadata())["subLectureNames"], Json::array({"English", "French"}));
}

}  // namespace
}  // namespace kt
