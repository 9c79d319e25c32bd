/*
 * Checks how a CombinedWisher boils down everything that bears on one session and one cell to a
 * single number: stored wishes of teacher, room, group and course lecture, matrices computed from
 * profiles, and places already taken by other sessions. The fixture builds a small school, and the
 * tests put sessions, wishes and profiles in place before they ask. That order matters, because a
 * wisher keeps the matrices it has computed and does not see later changes to them.
 * getResourceWish answers the same question without the profiles.
 */
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/combined_wisher.h"
#include "kt01/objects/profiles/lecture_profile.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school_fixture.h"

namespace kt::test {
namespace {

// A teacher profile with one more item that marks 4 on Monday's first slot.
class FourItem : public ProfileItem {
public:
    QString className() const override { return QStringLiteral("FourItem"); }
    QString getName() const override { return className(); }
    QString getDescription() const override { return className(); }
    QString checkValue() const override { return {}; }
    void calculateFull(
        const ProfileOwner&, const TimeCollection*, ProfileMatrix& matrix, const ProfileOccupancy&) const override
    {
        // Writes the cell directly, whatever the owner or the occupancy, so the 4 can come only
        // from this profile.
        matrix[0][0] = 4;
    }
};

class FourProfile : public ProfessorProfile {
public:
    FourProfile() { appendItem(std::make_unique<FourItem>()); }
};

// One course "1A" with group "a", lecture Maths (two sessions) taught by Ada in room R1, and a
// second group lecture (Physics) sharing group, teacher and room. The school's grid: five days
// of eight one-hour slots from 08:00.
class CombinedWisherTest : public SchoolTest {
protected:
    void SetUp() override
    {
        course = addCourse(QStringLiteral("1A"));
        maths = addLecture(*course, QStringLiteral("Maths"), 2);
        physics = addLecture(*course, QStringLiteral("Physics"), 1);
        group = addGroup(*course, QStringLiteral("a"));
        ada = addProfessor(QStringLiteral("Ada"));
        room = addRoom(QStringLiteral("R1"));
        // Group lectures are looked up by the id of their course lecture, so both the lectures and
        // the group have to exist by now.
        mathsLecture = groupLectureOf(*group, maths->id);
        physicsLecture = groupLectureOf(*group, physics->id);
        tc = school->getTimeCollection();
    }

    // n is the index of the session within the lecture. at() throws for an index that does not
    // exist instead of reading past the end.
    Session& sessionOf(GroupLecture& lecture, int n = 0) { return *lecture.sessions().at(static_cast<std::size_t>(n)); }

    // Puts a session on the grid. The status matters as much as the location: a session with
    // status free blocks nothing even when it has a place.
    static void place(Session& session, int day, int hour, SessionStatus status = SessionStatus::fixed)
    {
        session.setLocation(day, hour);
        session.setStatus(status);
    }

    // Plain pointers to objects made through the fixture's helpers; nothing in this class deletes
    // them.
    Course* course = nullptr;
    CourseLecture* maths = nullptr;
    CourseLecture* physics = nullptr;
    StudentGroup* group = nullptr;
    Professor* ada = nullptr;
    Room* room = nullptr;
    GroupLecture* mathsLecture = nullptr;
    GroupLecture* physicsLecture = nullptr;
    TimeCollection* tc = nullptr;
};

TEST_F(CombinedWisherTest, TheWorstResourceWishCounts)
{
    mathsLecture->addProfessorID(QString::number(ada->id));
    Session& session = sessionOf(*mathsLecture);
    session.setAssignedRoom(room);
    // In cell (1, 2) the teacher says impossible and the room possible, and the higher number, 2,
    // wins. In (1, 3) only the room has a wish, which gives 1.
    ada->getWisher()->setWish(1, 2, WishValue::impossible);
    room->getWisher()->setWish(1, 2, WishValue::possible);
    room->getWisher()->setWish(1, 3, WishValue::possible);
    const CombinedWisher wisher(session, tc, school.get());
    EXPECT_EQ(wisher.getWish(1, 2), 2);
    EXPECT_EQ(wisher.getWish(1, 3), 1);
    EXPECT_EQ(wisher.getWish(1, 4), 0);
    // Cells outside the grid answer 0 instead of failing: a slot past the end, a negative day, and
    // day 5 where the days run from 0 to 4.
    EXPECT_EQ(wisher.getWish(0, 99), 0);
    EXPECT_EQ(wisher.getWish(-1, 0), 0);
    EXPECT_EQ(wisher.getWish(5, 0), 0);
}

TEST_F(CombinedWisherTest, ABusyGroupGivesFourButTheSessionItselfDoesNot)
{
    Session& own = sessionOf(*mathsLecture);
    place(own, 2, 3);
    // Physics belongs to the same group, so its locked session takes cell (2, 5) from Maths. No
    // teacher or room is involved here.
    place(sessionOf(*physicsLecture), 2, 5, SessionStatus::locked);
    place(sessionOf(*mathsLecture, 1), 2, 6, SessionStatus::free);
    const CombinedWisher wisher(own, tc, school.get());
    EXPECT_EQ(wisher.getWish(2, 5), WishValue::busy);
    EXPECT_EQ(wisher.getWish(2, 3), 0);  // its own place
    EXPECT_EQ(wisher.getWish(2, 6), 0);  // a free session takes nothing
}

TEST_F(CombinedWisherTest, ABusyTeacherWinsOverItsGoodWish)
{
    mathsLecture->addProfessorID(QString::number(ada->id));
    physicsLecture->addProfessorID(QString::number(ada->id));
    place(sessionOf(*physicsLecture), 0, 0, SessionStatus::autolocated);
    const CombinedWisher wisher(sessionOf(*mathsLecture), tc, school.get());
    EXPECT_EQ(wisher.getWish(0, 0), WishValue::busy);
}

// The wisher keeps the teacher's sessions after the first question: a sweep over the grid must
// still see every place the teacher holds, and none where the teacher is free.
TEST_F(CombinedWisherTest, OneWisherSeesEveryPlaceOfABusyTeacher)
{
    CourseLecture* chemistry = addLecture(*course, QStringLiteral("Chemistry"), 1);
    Course* other = addCourse(QStringLiteral("2A"));
    CourseLecture* biology = addLecture(*other, QStringLiteral("Biology"), 1);
    StudentGroup* otherGroup = addGroup(*other, QStringLiteral("b"));
    GroupLecture* chemistryLecture = groupLectureOf(*group, chemistry->id);
    GroupLecture* biologyLecture = groupLectureOf(*otherGroup, biology->id);
    // Only Maths and Biology get Ada. Biology belongs to another group, so (3, 4) is busy through
    // her alone; Chemistry has no teacher here, so (1, 1) is busy through the group alone.
    for (GroupLecture* lecture : {mathsLecture, biologyLecture})
        lecture->addProfessorID(QString::number(ada->id));
    place(sessionOf(*biologyLecture), 3, 4);
    place(sessionOf(*chemistryLecture), 1, 1);  // the group's, not the teacher's
    const CombinedWisher wisher(sessionOf(*mathsLecture), tc, school.get());
    // A free cell is asked first, so the answers that follow come from the sessions the wisher
    // already keeps.
    EXPECT_EQ(wisher.getWish(0, 0), 0);
    EXPECT_EQ(wisher.getWish(3, 4), WishValue::busy);
    EXPECT_EQ(wisher.getWish(1, 1), WishValue::busy);
    EXPECT_EQ(wisher.getWish(3, 5), 0);
}

TEST_F(CombinedWisherTest, StoredFoursDoNotCountButProfileFoursDo)
{
    mathsLecture->addProfessorID(QString::number(ada->id));
    // A 4 written into the stored wishes is no occupied place, so the cell still reads as 0 below.
    ada->getWisher()->setWish(0, 0, 4);
    Session& session = sessionOf(*mathsLecture);
    CombinedWisher wisher(session, tc, school.get());
    EXPECT_EQ(wisher.getWish(0, 0), 0);

    // A lecture profile whose matrix holds a 4 (the cache is filled on the first wish).
    LectureProfile* profile = school->addLectureProfile(std::make_unique<LectureProfile>());
    mathsLecture->lectureProfileID = QString::number(profile->id);
    CombinedWisher fresh(session, tc, school.get());
    // This question also makes fresh compute its matrices now. Without it they would be computed
    // at the last check, after the changes below, and the old state could not be shown.
    EXPECT_EQ(fresh.getWish(0, 1), 0);
    place(sessionOf(*mathsLecture, 1), 3, 3);
    // The second Maths session stands at (3, 3). With a distance of 1 the slot beside it, (3, 4),
    // becomes 2 for a wisher made from now on.
    profile->sessionDistanceItem().setValue(1);
    CombinedWisher marked(session, tc, school.get());
    EXPECT_EQ(marked.getWish(3, 4), 2);
    EXPECT_EQ(fresh.getWish(3, 4), 0);  // its matrices were computed before the change
}

TEST_F(CombinedWisherTest, AProfileCellOfFourIsTakenAsItIs)
{
    ProfessorProfile* profile = school->addProfessorProfile(std::make_unique<FourProfile>());
    // The profile is linked by its id as text, and the id is read from the profile the school
    // returned when it was added.
    ada->setProfileID(QString::number(profile->id));
    mathsLecture->addProfessorID(QString::number(ada->id));
    const CombinedWisher wisher(sessionOf(*mathsLecture), tc, school.get());
    EXPECT_EQ(wisher.getWish(0, 0), 4);
    // The resource wish leaves the profile out, so the same cell drops from 4 to 0.
    EXPECT_EQ(wisher.getResourceWish(0, 0), 0);
}

TEST_F(CombinedWisherTest, AProfessorProfileMarksTheTeachersSessions)
{
    auto made = std::make_unique<ProfessorProfile>(QStringLiteral("Compact"));
    // With one session a day allowed, the placed session at (1, 0) uses up day 1, and its other
    // cells turn to 2 for the second session.
    made->setMaxDailySessions(1);
    ProfessorProfile* profile = school->addProfessorProfile(std::move(made));
    ada->setProfileID(QString::number(profile->id));
    mathsLecture->addProfessorID(QString::number(ada->id));
    place(sessionOf(*mathsLecture), 1, 0);
    const CombinedWisher wisher(sessionOf(*mathsLecture, 1), tc, school.get());
    EXPECT_EQ(wisher.getWish(1, 5), 2);  // Ada already teaches once on Tuesday
    EXPECT_EQ(wisher.getResourceWish(1, 5), 0);
    // getResourceWish works without the profile matrices for a moment. Had it not put them back,
    // this cell would read 0.
    EXPECT_EQ(wisher.getWish(1, 6), 2);  // the profile is still there after the resource wish
}

// Wishers that share what they found (the teachers' profile matrices among it) answer every cell
// as wishers of their own would, whichever session asks first.
TEST_F(CombinedWisherTest, SharingWishersAnswerAsTheirOwnWould)
{
    auto made = std::make_unique<ProfessorProfile>(QStringLiteral("Compact"));
    made->setMaxDailySessions(1);
    ada->setProfileID(QString::number(school->addProfessorProfile(std::move(made))->id));
    mathsLecture->addProfessorID(QString::number(ada->id));
    physicsLecture->addProfessorID(QString::number(ada->id));
    place(sessionOf(*mathsLecture), 1, 0);
    // Declared outside the loop so that the second session works with what the first one found. It
    // is handed over by pointer and must outlive the wishers that use it.
    CombinedWisher::ResourceSessions shared;
    for (Session* asking : {&sessionOf(*mathsLecture, 1), &sessionOf(*physicsLecture)}) {
        const CombinedWisher sharing(*asking, tc, school.get(), &shared);
        const CombinedWisher own(*asking, tc, school.get());
        for (int day = 0; day < tc->getDays(); ++day) {
            // Every cell of the grid is compared, with the number of slots asked day by day, as
            // days may differ in length.
            for (int slot = 0; slot < tc->getNumSlots(day); ++slot)
                ASSERT_EQ(sharing.getWish(day, slot), own.getWish(day, slot)) << day << "/" << slot;
        }
        EXPECT_EQ(sharing.getWish(1, 5), 2);  // Ada already teaches once on Tuesday
        EXPECT_EQ(sharing.getWish(2, 5), 0);
    }
}

// Fails on demand, so that the resource wish fails half-way.
class FailingWisher : public CombinedWisher {
public:
    using CombinedWisher::CombinedWisher;
    // getResourceWish calls this virtual method, so a throw here breaks it off while the profile
    // matrices are set aside.
    int getWish(int day, int slot) const override
    {
        if (fail)
            throw StateError(QStringLiteral("wish failed"));
        return CombinedWisher::getWish(day, slot);
    }
    bool fail = false;
};

TEST_F(CombinedWisherTest, AFailedResourceWishKeepsTheProfileMatrices)
{
    auto made = std::make_unique<ProfessorProfile>();
    made->setMaxDailySessions(1);
    ada->setProfileID(QString::number(school->addProfessorProfile(std::move(made))->id));
    mathsLecture->addProfessorID(QString::number(ada->id));
    place(sessionOf(*mathsLecture), 1, 0);
    FailingWisher wisher(sessionOf(*mathsLecture, 1), tc, school.get());
    // Asked once before the failure, so that the matrices are computed and there is something to
    // lose.
    EXPECT_EQ(wisher.getWish(1, 5), 2);
    wisher.fail = true;
    EXPECT_THROW(wisher.getResourceWish(1, 5), StateError);
    wisher.fail = false;
    // The 2 comes from the profile alone. If the exception had skipped putting the matrices back,
    // the answer would now be 0.
    EXPECT_EQ(wisher.getWish(1, 5), 2);
}

TEST_F(CombinedWisherTest, MissingTeachersComeFromTheLecture)
{
    Professor* bea = addProfessor(QStringLiteral("Bea"));
    mathsLecture->addProfessorID(QString::number(ada->id));
    mathsLecture->addProfessorID(QString::number(bea->id));
    Session& session = sessionOf(*mathsLecture);
    auto resources = session.getResources();
    // Empties the session's own list of teachers, while the lecture still names both.
    for (Professor* teacher : resources->professors())
        resources->deleteProfessor(teacher);
    bea->getWisher()->setWish(4, 4, WishValue::impossible);
    const CombinedWisher wisher(session, tc, school.get());
    // Bea's wish counts although the session no longer listed her, so the wisher must have taken
    // her from the lecture.
    EXPECT_EQ(wisher.getWish(4, 4), 2);
    EXPECT_EQ(wisher.getWish(4, 5), 0);
    // The session's resources are filled again as well, in the order in which the lecture names
    // the teachers.
    EXPECT_EQ(resources->professors(), (std::vector<Professor*>{ada, bea}));
}

TEST_F(CombinedWisherTest, TheCourseLecturesWishCounts)
{
    // The wish is stored on the course lecture, not on the group's lecture that the session
    // belongs to, and it still has to reach the session.
    maths->getWisher()->setWish(2, 2, WishValue::possible);
    const CombinedWisher wisher(sessionOf(*mathsLecture), tc, school.get());
    EXPECT_EQ(wisher.getWish(2, 2), 1);
}

TEST_F(CombinedWisherTest, AMainDiversificationLectureTakesOneSessionADay)
{
    // The main role is what closes a day here: once one session of the lecture is placed on it,
    // the other cells of that day become impossible.
    maths->diverRole = DiverRole::main;
    maths->diverTopicId = 1;
    LectureProfile* profile = school->addLectureProfile(std::make_unique<LectureProfile>());
    mathsLecture->lectureProfileID = QString::number(profile->id);
    place(sessionOf(*mathsLecture), 0, 1);
    // A milder wish in the middle of the closed day. It must not soften the result, so slot 4 is
    // expected to read impossible like its neighbours.
    group->getWisher()->setWish(0, 4, WishValue::possible);
    const CombinedWisher wisher(sessionOf(*mathsLecture, 1), tc, school.get());
    // Slot 1 holds the lecture's placed session, which keeps the group busy there.
    for (int slot = 0; slot < tc->getNumSlots(0); ++slot)
        EXPECT_EQ(wisher.getWish(0, slot), slot == 1 ? WishValue::busy : WishValue::impossible) << slot;
    // Day 1 has no session of this lecture, so the same slot stays open there.
    EXPECT_EQ(wisher.getWish(1, 1), 0);
}

}  // namespace
}  // namespace kt::test
