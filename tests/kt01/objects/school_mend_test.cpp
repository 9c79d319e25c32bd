// Faults of the school's bookkeeping once found by building small schools: lecture ids that
// repeat, objects bound to a removed time collection, a refused collection that was stored
// anyway, updates that replaced objects by copies, getters that changed wishes and group
// lectures that took made-up ids. One case per fault.
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/sessions/multi_session.h"
#include "school_fixture.h"

using namespace kt;
using kt::test::SchoolTest;

namespace {

// Each test builds a small school through the fixture, makes one change and then checks
// identities: the same pointers, unique ids and links that agree on both sides. Objects are owned
// by the school or the course and handled here by raw pointers, so a change that replaced an
// object by a copy would be noticed. This helper gives a course lecture a chosen id and a weekly
// load of one before the course takes it over; both have to be set by then.
CourseLecture* addLectureWithId(Course& course, const QString& name, qint64 id)
{
    auto lecture = std::make_unique<CourseSimpleLecture>(name);
    lecture->initialiseWeeklyLoad(1);
    lecture->id = id;
    return course.addLecture(std::move(lecture));
}

}  // namespace

// The explicit id 3 must push the counter on, so the next lectures get 4, 5 and 6. Three are added
// because a counter starting at 1 and unaware of the 3 would give 1, 2 and 3, and meet it only at
// the third.
TEST_F(SchoolTest, ExplicitLectureIdsAreRegisteredSoIdsNeverRepeat)
{
    Course* course = addCourse(QStringLiteral("First"));
    const qint64 explicitId = addLectureWithId(*course, QStringLiteral("Explicit"), 3)->id;
    QList<qint64> ids{explicitId};
    for (const char* name : {"A", "B", "C"})
        ids.append(addLecture(*course, QString::fromLatin1(name))->id);
    EXPECT_EQ(ids, (QList<qint64>{3, 4, 5, 6}));
}

// Both courses hold a lecture with the id 7. A removal that searched the whole school by id would
// also take the first course's lecture, its group lectures and their sessions.
TEST_F(SchoolTest, RemovingACourseRemovesOnlyItsOwnLecturesEvenWhenAnIdRepeats)
{
    // A damaged document can give two courses' lectures one id.
    Course* first = addCourse(QStringLiteral("First"));
    Course* second = addCourse(QStringLiteral("Second"));
    CourseLecture* kept = addLectureWithId(*first, QStringLiteral("Kept"), 7);
    addLectureWithId(*second, QStringLiteral("Gone"), 7);
    StudentGroup* group = addGroup(*first, QStringLiteral("1A"));
    addGroup(*second, QStringLiteral("2A"));
    // Makes sure the group has the lecture before the removal, so that finding it afterwards means
    // something.
    ASSERT_NE(groupLectureOf(*group, 7), nullptr);

    ASSERT_TRUE(school->removeCourse(second->id));
    EXPECT_EQ(first->getLecture(7), kept);
    EXPECT_FALSE(kept->isDeleted());
    ASSERT_NE(groupLectureOf(*group, 7), nullptr);
    // The weekly load of one gives the group one session, which must still be there.
    EXPECT_EQ(groupLectureOf(*group, 7)->sessions().size(), 1u);
}

// Courses, sessions and wish grids each hold their own pointer to a collection. Removing it has to
// move all of them to the school's remaining one, or they would be left with a collection that the
// school no longer has.
TEST_F(SchoolTest, RemovingACollectionRepointsSessionsLecturesAndWishGrids)
{
    TimeCollection* master = school->getTimeCollection();
    TimeCollection* other = school->addTimeCollection(weekOf(5));
    Course* course = addCourse(QStringLiteral("First"));
    // Set before the lectures and groups are added, so the course is already on the second week
    // when they are made.
    course->setTimeCollection(other);
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"), 2);
    StudentGroup* groupA = addGroup(*course, QStringLiteral("1A"));
    StudentGroup* groupB = addGroup(*course, QStringLiteral("1B"));
    Session* sessionA = groupLectureOf(*groupA, maths->id)->sessions().front();
    Session* sessionB = groupLectureOf(*groupB, maths->id)->sessions().front();
    // The wish grid and the two sessions are bound by hand, so the test doesn't depend on whether
    // the course passes its collection on.
    maths->getWisher()->setTimeCollection(other);
    maths->getWisher()->setWish(1, 2, 2);
    sessionA->setTimeCollection(other);
    sessionB->setTimeCollection(other);

    // From here on only master is used; the pointer other isn't touched again.
    ASSERT_TRUE(school->removeTimeCollection(other->id));
    EXPECT_EQ(course->getTimeCollection(), master) << "course reference";
    EXPECT_EQ(sessionA->getTimeCollection(), master) << "session";
    EXPECT_EQ(maths->getWisher()->getTimeCollection(), master) << "lecture wish grid";
    // The value 2 set for day 1, slot 2 must still be in its cell: rebinding changes the week, not
    // the wishes.
    EXPECT_EQ(maths->getWisher()->getWish(1, 2), 2) << "the wish survives the rebinding";
    // A multi-session compares the collections of its children: both are the master's now.
    auto* multi = static_cast<MultiSession*>(school->addSession(std::make_unique<MultiSession>()));
    EXPECT_TRUE(school->moveToMultiSession(*multi, *sessionA));
    EXPECT_TRUE(school->moveToMultiSession(*multi, *sessionB)) << "multi-session refuses the collection";
    EXPECT_FALSE(console.contains(QStringLiteral("TimeCollection mismatch")));
}

// Refused and accepted weeks alternate, so a trace left by a refusal would show up in the
// following steps. A refusal is reported by a null pointer.
TEST_F(SchoolTest, ACollectionTheMonitorRefusesIsNotStored)
{
    const struct {
        const char* label;
        int days;
        bool added;
    } cases[] = {{"no days", 0, false}, {"five days", 5, true}, {"again no days", 0, false}, {"two days", 2, true}};
    for (const auto& c : cases) {
        TimeCollection* added = school->addTimeCollection(weekOf(c.days));
        EXPECT_EQ(added != nullptr, c.added) << c.label;
        // The school's list and the monitor's stay the same, so the numbering gives each its own id.
        EXPECT_EQ(school->timeCollections(), school->getTimeMonitor().collections()) << c.label;
        QSet<qint64> ids;
        for (const TimeCollection* collection : school->timeCollections())
            ids.insert(collection->id);
        // As many different ids as collections means that none was given twice.
        EXPECT_EQ(ids.size(), static_cast<qsizetype>(school->timeCollections().size())) << c.label;
    }
    EXPECT_TRUE(console.contains(QStringLiteral("WARNING: TimeMonitor: Rejecting invalid TimeCollection")));
}

// An update runs a function on the object the school already holds. Since nothing is replaced,
// pointers taken before the update must still be valid and equal afterwards, for the object itself
// and for all that refer to it.
TEST_F(SchoolTest, UpdatesKeepTheChildrenAndEveryReference)
{
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    Room* lab = addRoom(QStringLiteral("Lab"));
    Course* course = addCourse(QStringLiteral("First"));
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"), 2);
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    GroupLecture* groupMaths = groupLectureOf(*group, maths->id);
    groupMaths->addProfessor(*ann);
    groupMaths->assignRoom(*lab);
    Session* session = groupMaths->sessions().front();
    session->setAssignedRoom(lab);
    auto* meeting = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    // Counted before the updates, to show that renaming the course neither drops nor remakes its
    // sessions.
    const std::size_t sessions = school->sessions().size();

    ASSERT_TRUE(school->updateCourse(course->id, [](Course& c) { c.setName(QStringLiteral("Renamed")); }));
    EXPECT_EQ(school->findCourseById(course->id), course) << "course";
    EXPECT_EQ(course->studentGroups(), std::vector<StudentGroup*>{group}) << "the course keeps its groups";
    EXPECT_EQ(school->sessions().size(), sessions);
    // Two sessions, from the weekly load of two.
    EXPECT_EQ(groupMaths->sessions().size(), 2u);

    ASSERT_TRUE(school->updateRoom(lab->id, [](Room& r) { r.numStudents = 30; }));
    EXPECT_EQ(school->findRoomById(lab->id), lab) << "room";
    EXPECT_EQ(session->assignedRoom(), lab) << "the session keeps pointing at the held room";
    EXPECT_FALSE(lab->isDeleted());

    ASSERT_TRUE(school->updateProfessor(ann->id, [](Professor& p) { p.office = QStringLiteral("B12"); }));
    EXPECT_EQ(groupMaths->professors(), std::vector<Professor*>{ann}) << "teacher";
    // The link is kept on both sides: the lecture lists its teacher and the teacher lists the
    // lecture.
    EXPECT_EQ(ann->lectures(), std::vector<GroupLecture*>{groupMaths});

    ASSERT_TRUE(school->updateMeeting(meeting->id, [](Meeting& m) { m.setName(QStringLiteral("Board")); }));
    EXPECT_EQ(school->findMeetingById(meeting->id), meeting) << "meeting";
    EXPECT_EQ(meeting->name(), "Board");
}

// Separates reading from reshaping. Asking for the sessions leaves the wish grid as it is,
// whatever its shape; only resetController fits it to the week.
TEST_F(SchoolTest, ReadingATeachersSessionsChangesNoWish)
{
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    // A grid of another shape than the week, as a document or a time change can leave it.
    ann->setWisher(Wisher::fromJson(Json{{"wishes", Json::array({Json::array({2, 1}), Json::array({1})})}}));
    // Fetched once and used to the end, so the grid also has to be reshaped in place and not
    // exchanged for a new one.
    Wisher* wisher = ann->getWisher();
    ann->getSessions();
    ann->refreshSessions();
    EXPECT_EQ(wisher->getWishes(), (Wisher::Matrix{{2, 1}, {1}})) << "a getter reshaped the grid";

    ann->resetController();
    const TimeCollection* week = school->getTimeCollection();
    // The grid gets one row for each day. The test stops here if it doesn't, since the next line
    // reads the first row.
    ASSERT_EQ(wisher->getWishes().size(), static_cast<std::size_t>(week->getDays()));
    EXPECT_EQ(wisher->getWishes()[0].size(), static_cast<std::size_t>(week->getNumSlots(0)));
    // The cells present in both shapes keep their wishes: 2 and 1 on the first day, 1 on the
    // second.
    EXPECT_EQ(wisher->getWish(0, 0), 2) << "the reshape keeps the shared cells";
    EXPECT_EQ(wisher->getWish(0, 1), 1);
    EXPECT_EQ(wisher->getWish(1, 0), 1);
}

// A group that has a course but isn't part of it yet already builds its lectures, but it has no
// school to number them. They keep the id 0 until addGroup registers them.
TEST_F(SchoolTest, GroupLecturesOfAGroupWithoutSchoolKeepIdZeroUntilRegistered)
{
    Course* course = addCourse(QStringLiteral("First"));
    auto detached = std::make_unique<StudentGroup>(QStringLiteral("1A"));
    detached->setCourse(course);
    for (const GroupLecture* lecture : detached->getLectures())
        EXPECT_EQ(lecture->id, 0) << lecture->name().toStdString();
    // Without this check the loop above would also pass for a group with no lectures.
    ASSERT_FALSE(detached->getLectures().empty());
    // The hand-made link is undone, so that addGroup receives a group without a course and sets up
    // the link itself.
    detached->setCourse(nullptr);

    StudentGroup* group = course->addGroup(std::move(detached));
    ASSERT_NE(group, nullptr);
    for (const GroupLecture* lecture : group->getLectures()) {
        EXPECT_GT(lecture->id, 0) << lecture->name().toStdString();
        // Lunch and Break keep sessions only where the week has lunch and break slots.
        if (lecture->courseLecture()->isLective()) {
            EXPECT_FALSE(lecture->sessions().empty()) << lecture->name().toStdString();
        }
        // The course lecture must list the final id and no leftover "0" from the time before
        // registration.
        EXPECT_TRUE(lecture->courseLecture()->groupLectureIDs().contains(QString::number(lecture->id)));
        EXPECT_FALSE(lecture->courseLecture()->groupLectureIDs().contains(QStringLiteral("0")));
    }
}
