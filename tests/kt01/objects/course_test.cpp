// Courses, student groups and lectures as far as the school builds on them.
#include <gtest/gtest.h>

#include "school_fixture.h"

using namespace kt;
using kt::test::SchoolTest;

// Adding a course to the school also creates its Lunch and Break lectures, with loads taken from
// the week: 5 lunches, one for each day, and 40 breaks, one for each of the 5 * 8 slots.
TEST_F(SchoolTest, ACourseInTheSchoolHasItsLunchAndBreakLectures)
{
    Course* course = addCourse(QStringLiteral("First"));
    const CourseLecture* lunch = course->getLecture(CourseLecture::kLunchId);
    const CourseLecture* pause = course->getLecture(CourseLecture::kBreakId);
    ASSERT_TRUE(lunch && pause);
    EXPECT_EQ(lunch->name(), "Lunch");
    EXPECT_EQ(lunch->getColor(), "#424242");
    EXPECT_EQ(lunch->sessionsPerWeek(), 5);
    EXPECT_EQ(lunch->numSessions, 5);
    EXPECT_EQ(pause->name(), "Break");
    EXPECT_EQ(pause->getColor(), "#BDBDBD");
    EXPECT_EQ(pause->sessionsPerWeek(), 40);
    EXPECT_FALSE(lunch->isLective());
    // The course already holds two lectures, but neither is lective and the count leaves them out.
    EXPECT_EQ(course->getNumLectures(), 0);
    EXPECT_EQ(course->timeCollectionID, "1");
    EXPECT_TRUE(course->schoolTime);

    // The switch is consulted when a course is added, so it has to be set before the second one.
    // It governs Lunch alone; Break is still created.
    school->generateLunchSessions = false;
    Course* other = addCourse(QStringLiteral("Second"));
    EXPECT_EQ(other->getLecture(CourseLecture::kLunchId), nullptr);
    EXPECT_NE(other->getLecture(CourseLecture::kBreakId), nullptr);
}

// Lectures are matched to a group by the lecture's role and the group's kind. Lunch and Break go
// to both groups, Art and Maths only to the normal one, and Topic, with its main role, only to the
// diversification group.
TEST_F(SchoolTest, AGroupGetsAGroupLectureForEveryLectureThatBelongsInIt)
{
    Course* course = addCourse(QStringLiteral("First"));
    addLecture(*course, QStringLiteral("Maths"));
    addLecture(*course, QStringLiteral("Art"));
    auto typed = std::make_unique<CourseSimpleLecture>(QStringLiteral("Topic"));
    typed->diverRole = DiverRole::main;
    CourseLecture* topic = course->addLecture(std::move(typed));

    StudentGroup* normal = addGroup(*course, QStringLiteral("1A"));
    auto diverse = std::make_unique<StudentGroup>(QStringLiteral("1D"));
    // The kind has to be set before the group is added, because that is when its group lectures
    // are chosen and created.
    diverse->kind = GroupKind::diversification;
    StudentGroup* diversification = school->addStudentGroup(std::move(diverse), course);

    // Break and Lunch come first and the others follow by name, so Art precedes Maths although it
    // was added later.
    EXPECT_EQ(kt::test::namesOf(normal->getLectures()), QStringList({"Break", "Lunch", "Art", "Maths"}));
    EXPECT_EQ(kt::test::namesOf(diversification->getLectures()), QStringList({"Break", "Lunch", "Topic"}));
    // The course lecture registers only the group lectures really made for it: one, from 1D.
    EXPECT_EQ(
        topic->groupLectureIDs(), QStringList({QString::number(groupLectureOf(*diversification, topic->id)->id)}));
    EXPECT_EQ(normal->getSchool(), school.get());
    EXPECT_EQ(normal->getCourse(), course);
    EXPECT_EQ(normal->id, 1);
    EXPECT_EQ(diversification->id, 2);
    for (const GroupLecture* lecture : normal->getLectures())
        EXPECT_GT(lecture->id, 0);
}

// Names are compared without regard to case or surrounding spaces, so " MATHS " finds "Maths". The
// caller gets the existing object back and the new one is not added, so a returned pointer may
// belong to something older than the call.
TEST_F(SchoolTest, CoursesReturnTheExistingGroupOrLectureOfATakenName)
{
    Course* course = addCourse(QStringLiteral("First"));
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"));
    StudentGroup* group = addGroup(*course, QStringLiteral("1a"));
    EXPECT_EQ(addLecture(*course, QStringLiteral(" MATHS ")), maths);
    EXPECT_EQ(addGroup(*course, QStringLiteral(" 1A ")), group);
    EXPECT_EQ(course->studentGroups().size(), 1u);
    // Maths together with Lunch and Break; the repeated name added nothing.
    EXPECT_EQ(course->courseLectures().size(), 3u);
    EXPECT_TRUE(
        console.contains(QStringLiteral("INFO: Course First: Group \" 1A \" already exists, returning existing")));

    // A course outside a school refuses groups and lectures with null, so callers have to check
    // the result.
    Course detached(QStringLiteral("Detached"));
    EXPECT_EQ(detached.addGroup(std::make_unique<StudentGroup>(QStringLiteral("X"))), nullptr);
    EXPECT_EQ(detached.addLecture(std::make_unique<CourseSimpleLecture>(QStringLiteral("X"))), nullptr);
}

TEST_F(SchoolTest, NewLecturesTakeTheSchoolsLectureIdsAndTheCourseSortsThem)
{
    Course* course = addCourse(QStringLiteral("First"));
    // peek shows the next id without using it up. It is read after the course is added, so nothing
    // drawn while creating the course can shift the expected numbers.
    const qint64 next = IDGenerator::instance().peek(IdKind::lecture);
    CourseLecture* zoology = addLecture(*course, QStringLiteral("Zoology"));
    CourseLecture* art = addLecture(*course, QStringLiteral("art"));
    EXPECT_EQ(zoology->id, next);
    EXPECT_EQ(art->id, next + 1);
    const std::vector<CourseLecture*> lectures = course->courseLectures();
    // The order ignores case. By character codes "Zoology" would come before "art", as capitals
    // precede small letters. Lunch and Break are sorted in between here, unlike in a group's list,
    // where they lead.
    EXPECT_EQ(lectures.front(), art);
    EXPECT_EQ(lectures.back(), zoology);
}

TEST_F(SchoolTest, TheSpecialLecturesAreNeverDeleted)
{
    Course* course = addCourse(QStringLiteral("First"));
    CourseLecture* lunch = course->getLecture(CourseLecture::kLunchId);
    // The refusal shows in the result and in a warning; the lecture stays in the course and is not
    // marked as deleted.
    EXPECT_FALSE(course->deleteLecture(*lunch));
    EXPECT_TRUE(console.lines().contains("WARNING: Cannot delete special lecture: Lunch"));
    EXPECT_EQ(course->getLecture(CourseLecture::kLunchId), lunch);
    EXPECT_FALSE(lunch->isDeleted());
}

TEST_F(SchoolTest, DeletingAGroupDropsItFromTheFeederLists)
{
    Course* course = addCourse(QStringLiteral("First"));
    StudentGroup* feeder = addGroup(*course, QStringLiteral("1A"));
    StudentGroup* other = addGroup(*course, QStringLiteral("1B"));
    // The list holds the group twice around 99, an id that no group here has. Removal takes out
    // the first match only, so {feeder, 99, feeder} becomes {99, feeder}.
    other->feederGroupIds = {feeder->id, 99, feeder->id};

    EXPECT_TRUE(course->removeStudentGroup(*feeder));
    EXPECT_EQ(other->feederGroupIds, (std::vector<qint64>{99, feeder->id}));
    // The removed group is marked as deleted but can still be read through its pointer. A second
    // removal finds it gone from the course and returns false.
    EXPECT_TRUE(feeder->isDeleted());
    EXPECT_FALSE(course->removeStudentGroup(*feeder));
}

// Two things make a group refuse a lecture: a course lecture it already has a group lecture for,
// and an id already in use in the group. In both cases addLecture returns null and the list keeps
// its size.
TEST_F(SchoolTest, AGroupRefusesASecondLectureForOneCourseLecture)
{
    Course* course = addCourse(QStringLiteral("First"));
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"));
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    const std::size_t before = group->getLectures().size();

    auto again = std::make_unique<GroupSimpleLecture>(QStringLiteral("Maths again"));
    again->setCourseLectureID(QString::number(maths->id));
    EXPECT_EQ(group->addLecture(std::move(again)), nullptr);
    auto sameId = std::make_unique<GroupSimpleLecture>(QStringLiteral("Copy"));
    // No course lecture is set on this one, so it is the id that clashes.
    sameId->id = groupLectureOf(*group, maths->id)->id;
    EXPECT_EQ(group->addLecture(std::move(sameId)), nullptr);
    EXPECT_EQ(group->getLectures().size(), before);
    EXPECT_TRUE(console.contains(QStringLiteral("a GroupLecture for this CourseLecture already exists in group")));
    EXPECT_TRUE(console.contains(QStringLiteral("already exists in group")));

    // "0" stands for no course lecture and is exempt from the rule of one per course lecture. Two
    // rounds are needed to show it, since the first alone would pass either way.
    for (int i = 0; i < 2; ++i) {
        auto unbound = std::make_unique<GroupSimpleLecture>(QStringLiteral("Free"));
        unbound->setCourseLectureID(QStringLiteral("0"));
        EXPECT_NE(group->addLecture(std::move(unbound)), nullptr);
    }
}

TEST_F(SchoolTest, GroupRoomsAreSetOnceAndNeverTheAnyRoom)
{
    Course* course = addCourse(QStringLiteral("First"));
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    Room* lab = addRoom(QStringLiteral("Lab"));
    Room* gym = addRoom(QStringLiteral("Gym"));

    // Tried while the group still has no room, so the refusal is due to the room itself and not to
    // one already set.
    EXPECT_FALSE(group->setRoom(*school->findRoomById(Room::kAnyRoomId)));
    EXPECT_TRUE(group->setRoom(*lab));
    EXPECT_FALSE(group->setRoom(*gym));
    EXPECT_EQ(group->roomIDs(), QStringList({QString::number(lab->id)}));
    // The link is kept on both sides: the group lists the room's id and the room stores the
    // group's.
    EXPECT_EQ(lab->groupID, QString::number(group->id));
    EXPECT_EQ(group->getRooms(), (std::vector<Room*>{lab}));
}

// The nearest source wins: the lecture's own room, then the course lecture's, then the group's.
// The test adds rooms from the weakest source to the strongest and reads the result after each.
// The last field of an assignment is true for an inherited room and false for the lecture's own.
TEST_F(SchoolTest, GroupLecturesInheritRoomsFromTheirCourseLectureThenTheirGroup)
{
    Course* course = addCourse(QStringLiteral("First"));
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"));
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    Room* lab = addRoom(QStringLiteral("Lab"));
    Room* home = addRoom(QStringLiteral("Home"));
    Room* own = addRoom(QStringLiteral("Own"));
    GroupLecture* lecture = groupLectureOf(*group, maths->id);
    GroupLecture* lunch = groupLectureOf(*group, CourseLecture::kLunchId);
    // Set after the group lecture was created, yet found below: inherited rooms are looked up when
    // asked for.
    group->setRoom(*home);

    using Source = RoomAssignmentSource;
    EXPECT_EQ(lecture->getEnhancedRoomAssignments(), (std::vector<RoomAssignment>{{home, Source::studentGroup, true}}));
    // Lunch does not inherit the group's room.
    EXPECT_TRUE(lunch->getEnhancedRoomAssignments().empty());
    maths->assignRoom(*lab);
    EXPECT_EQ(lecture->getEnhancedRoomAssignments(), (std::vector<RoomAssignment>{{lab, Source::courseLecture, true}}));
    lecture->assignRoom(*own);
    lecture->assignRoom(*lab);  // a lecture with a room keeps it
    EXPECT_EQ(lecture->getEnhancedRoomAssignments(), (std::vector<RoomAssignment>{{own, Source::groupLecture, false}}));
    EXPECT_EQ(lecture->getAssignedRooms(), (std::vector<Room*>{own}));
}

TEST_F(SchoolTest, GroupLecturesKnowTheirTeachersThroughTheSchool)
{
    Course* course = addCourse(QStringLiteral("First"));
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"));
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    GroupLecture* lecture = groupLectureOf(*group, maths->id);

    // One call links both sides, so the professor lists the lecture as well. Adding the same id
    // again returns false and leaves a single entry, and removal clears both lists.
    EXPECT_TRUE(lecture->addProfessorID(QString::number(ann->id)));
    EXPECT_FALSE(lecture->addProfessorID(QString::number(ann->id)));
    EXPECT_EQ(lecture->professors(), (std::vector<Professor*>{ann}));
    EXPECT_EQ(ann->lectures(), (std::vector<GroupLecture*>{lecture}));
    EXPECT_TRUE(lecture->hasProfessor(ann));
    EXPECT_TRUE(lecture->removeProfessor(*ann));
    EXPECT_TRUE(ann->lectureIDs().isEmpty());
    EXPECT_FALSE(lecture->removeProfessor(*ann));
}

TEST(GroupLecture, KeepsItsStudentCountInRangeAndKnowsWhetherItIsLective)
{
    GroupSimpleLecture lecture(QStringLiteral("Maths"));
    // Counts outside 0 to 500 are moved to the nearest bound instead of being refused: -3 becomes
    // 0 and 900 becomes 500.
    lecture.setNumStudents(-3);
    EXPECT_EQ(lecture.getNumStudents(), 0);
    lecture.setNumStudents(900);
    EXPECT_EQ(lecture.getNumStudents(), 500);

    // Only the ids -10 and -11 make a lecture non-lective. A missing id, or a text that is no
    // number, counts as lective.
    struct Case {
        std::optional<QString> courseLectureId;
        bool lective;
    };
    for (const Case& c :
        {Case{std::nullopt, true}, Case{"12", true}, Case{"abc", true}, Case{"-10", false}, Case{"-11", false}}) {
        lecture.setCourseLectureID(c.courseLectureId);
        EXPECT_EQ(lecture.isLective(), c.lective) << c.courseLectureId.value_or("none").toStdString();
    }
}

TEST(GroupLecture, ListsASessionOnceAndReplacesItInPlace)
{
    GroupSimpleLecture lecture(QStringLiteral("Maths"));
    EXPECT_TRUE(lecture.addSessionID(QStringLiteral("4")));
    EXPECT_FALSE(lecture.addSessionID(QStringLiteral("4")));
    EXPECT_TRUE(lecture.addSessionID(QStringLiteral("5")));
    // The argument names the ids to keep: of 4 and 5 only 5 stays, which is why removing 4
    // afterwards finds nothing.
    EXPECT_EQ(lecture.retainSessionIDs({QStringLiteral("5")}), 1);
    EXPECT_EQ(lecture.sessionIDs(), QStringList({"5"}));
    EXPECT_FALSE(lecture.removeSessionID(QStringLiteral("4")));
}

TEST(StudentGroup, DescribesItselfWithItsCourse)
{
    StudentGroup group(QStringLiteral("1A"));
    EXPECT_EQ(group.getDescription(), "No Course: 1A");
    EXPECT_EQ(group.getTimeCollection(), nullptr);
    Course course(QStringLiteral("ESO1"));
    group.setCourse(&course);
    EXPECT_EQ(group.getDescription(), "ESO1: 1A");
    // A course without a name is described in the same way as no course at all.
    course.setName(QString());
    EXPECT_EQ(group.getDescription(), "No Course: 1A");
    // The course is declared after the group and so is destroyed first; clearing the pointer keeps
    // the group from holding a dead one.
    group.setCourse(nullptr);
}

// The lunch slot has to be set before the group is added, because the group's sessions are created
// then. The total of three is two Maths sessions and one Lunch; Break adds none despite its weekly
// count.
TEST_F(SchoolTest, DeletingAGroupThroughItsCourseTakesItsSessionsAlong)
{
    // A lunch slot on Monday: the group holds one locked Lunch session beside its Maths ones.
    school->getTimeCollection()->setSlotType(0, 4, 2);
    Course* course = addCourse(QStringLiteral("First"));
    addLecture(*course, QStringLiteral("Maths"), 2);
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    ASSERT_EQ(school->sessions().size(), 3u);

    EXPECT_TRUE(course->deleteGroup(*group));
    EXPECT_TRUE(school->sessions().empty());
    // The school keeps a deleted group as retired, and the lookup goes by its pointer.
    EXPECT_TRUE(school->isRetired(group));
}
