/*
 * Checks how a school takes in objects, hands out ids, finds things again, tells its listeners and
 * generates sessions. Teachers, rooms and meetings share one set of rules for names and ids, so
 * those tests run over a table of kinds instead of being written three times. Ids come from
 * counters in the shared IDGenerator, one per kind, so literal ids such as 1 or 2 hold only if the
 * counters start afresh for the test. Event tests register an EventLog and compare its text lines,
 * and the order of registering and adding decides what the log contains.
 */
#include <functional>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/lecture_session_factory.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/stand_by.h"
#include "school_fixture.h"
#include "support/error_message.h"

using namespace kt;
using kt::test::SchoolTest;

namespace {

// Records the school events as "create Professor Ann".
class EventLog : public SchoolEventListener {
public:
    // Turns the event into text at once, so a later rename or removal of the entity does not
    // change what was recorded.
    void onSchoolEvent(const SchoolEvent& event) override
    {
        // Indexed by the numeric value of the event type, so the order must match the enumeration:
        // 0 create, 1 update, 2 delete.
        static const char* const names[] = {"create", "update", "delete"};
        lines.append(QStringLiteral("%1 %2 %3")
                         .arg(QLatin1String(names[static_cast<int>(event.type)]), event.entity->className(),
                             event.entity->name()));
    }
    QStringList lines;
};

}  // namespace

TEST_F(SchoolTest, ANewSchoolHasTheStandardWeekAndTheDefaultSettings)
{
    ASSERT_EQ(school->timeCollections().size(), 1u);
    const TimeCollection* week = school->getTimeCollection();
    EXPECT_EQ(week->getName(), "Standard Week");
    EXPECT_EQ(week->id, 1);
    // The week took id 1 from the counter, which now stands at 2. Later tests build on this when a
    // second collection draws its id.
    EXPECT_EQ(IDGenerator::instance().peek(IdKind::timeCollection), 2);
    EXPECT_EQ(week->getDays(), 5);
    // Days count from 0, so 4 is the last of the five. With 8 slots a day the week has 5 * 8 = 40
    // slots.
    EXPECT_EQ(week->getNumSlots(4), 8);
    EXPECT_EQ(week->getSchool(), school.get());
    EXPECT_EQ(week->getTimeMonitor(), &school->getTimeMonitor());
    EXPECT_EQ(school->toString(), "School: Test School");
    EXPECT_TRUE(school->isUseRooms);
    EXPECT_EQ(school->backupFrequency, 60);
    EXPECT_DOUBLE_EQ(school->satisfactionLevel, 0.8);
    EXPECT_EQ(school->morningAfternoonBoundary, "13:00");
    EXPECT_EQ(school->afternoon, 7);
    EXPECT_EQ(school->lunchPause, 45);
    EXPECT_TRUE(school->generateLunchSessions && school->generateBreakSessions);

    // With true as the second argument the school starts without the standard week, and
    // getTimeCollection gives null until a collection is added.
    const School bare(QStringLiteral("Read"), true);
    EXPECT_TRUE(bare.timeCollections().empty());
    EXPECT_EQ(bare.getTimeCollection(), nullptr);
}

// One row per kind of the named add family: how to add a named object with an id, how many the
// school holds and the counter it draws from.
struct NamedKind {
    const char* label;
    IdKind kind;
    // An id of 0 asks the school to draw one from the counter; another value is taken as the
    // object's own id. The result may be an older object of the same name, or null if the id is
    // taken.
    std::function<KTObject*(School&, const QString&, qint64)> add;
    std::function<std::size_t(const School&)> count;
};

// Built once, on the first call, and shared by the tests that loop over the kinds. A further kind
// with the same name and id rules needs just another row here.
const std::vector<NamedKind>& namedKinds()
{
    static const std::vector<NamedKind> kinds = {
        {"teacher", IdKind::professor,
            [](School& s, const QString& name, qint64 id) -> KTObject* {
                auto professor = std::make_unique<Professor>(name);
                professor->id = id;
                // Ownership goes to the school, and the returned pointer need not be the object
                // built here: for a duplicate name it is the teacher already in the list.
                return s.addProfessor(std::move(professor));
            },
            [](const School& s) { return s.professors().size(); }},
        {"room", IdKind::room,
            [](School& s, const QString& name, qint64 id) -> KTObject* {
                auto room = RoomInstance::withName(name);
                room->id = id;
                return s.addRoom(std::move(room));
            },
            [](const School& s) { return s.rooms().size(); }},
        {"meeting", IdKind::meeting,
            [](School& s, const QString& name, qint64 id) -> KTObject* {
                auto meeting = std::make_unique<Meeting>(name);
                meeting->id = id;
                return s.addMeeting(std::move(meeting));
            },
            [](const School& s) { return s.meetings().size(); }},
    };
    return kinds;
}

TEST_F(SchoolTest, NamedAddsGiveTheExistingObjectForABlankOrCaseOnlyDuplicate)
{
    for (const NamedKind& kind : namedKinds()) {
        SCOPED_TRACE(kind.label);
        KTObject* first = kind.add(*school, QStringLiteral("Ann Lab"), 0);
        ASSERT_NE(first, nullptr);
        // Names are compared trimmed and without regard to case, so "  ann lab " meets "Ann Lab".
        // The count stays at 1 and the first pointer comes back, so callers can add without
        // looking first.
        for (const char* duplicate : {"Ann Lab", "  ann lab ", "ANN LAB"}) {
            EXPECT_EQ(kind.add(*school, QString::fromUtf8(duplicate), 0), first) << duplicate;
            EXPECT_EQ(kind.count(*school), 1u);
        }
        // Inner blanks count: this is another name.
        EXPECT_NE(kind.add(*school, QStringLiteral("Ann  Lab"), 0), first);
        EXPECT_EQ(kind.count(*school), 2u);
    }
}

TEST_F(SchoolTest, NamedAddsDrawIdsRaiseTheCounterAndRefuseATakenId)
{
    for (const NamedKind& kind : namedKinds()) {
        SCOPED_TRACE(kind.label);
        IDGenerator& ids = IDGenerator::instance();
        // peek shows the id that will be drawn next without using it up, so the expectation can be
        // set before the add.
        const qint64 next = ids.peek(kind.kind);
        EXPECT_EQ(kind.add(*school, QStringLiteral("Fresh"), 0)->id, next);

        // Pushes the counter to 10, so that id 4 below is certainly lower than the counter and was
        // not given to any object of this school.
        while (ids.peek(kind.kind) < 10)
            ids.next(kind.kind);
        // An id brought along raises the counter past itself: 57 leads to 58, so later draws
        // cannot run into it.
        EXPECT_EQ(kind.add(*school, QStringLiteral("Imported"), 57)->id, 57);
        EXPECT_EQ(ids.peek(kind.kind), 58);
        // A free id below the counter is accepted as it is, and the counter stays at 58 instead of
        // falling back to 5.
        EXPECT_EQ(kind.add(*school, QStringLiteral("Older"), 4)->id, 4);
        EXPECT_EQ(ids.peek(kind.kind), 58);

        const std::size_t before = kind.count(*school);
        // The name is new, so the refusal comes from the id alone. The answer is null, not the
        // object that owns 57, and the list does not grow.
        EXPECT_EQ(kind.add(*school, QStringLiteral("Same id"), 57), nullptr);
        EXPECT_EQ(kind.count(*school), before);
    }
}

TEST_F(SchoolTest, NamedListsStaySortedByTrimmedLowerCaseName)
{
    // Added out of order, with a leading blank, a capital and a letter beyond ASCII.
    for (const char* name : {"zoe", " Adam", "bert", "Ærø"})
        addProfessor(QString::fromUtf8(name));
    QStringList names;
    for (const Professor* professor : school->professors())
        names.append(professor->name());
    // " Adam" comes first because the blank is ignored in sorting, though it stays in the stored
    // name. "Ærø" lands after "zoe", as æ has a higher character code than z; the order is not
    // that of a language's alphabet.
    EXPECT_EQ(names, QStringList({" Adam", "bert", "zoe", "Ærø"}));
}

TEST_F(SchoolTest, AddsLinkTheObjectsToTheSchoolAndFireCreateEventsWhereDue)
{
    EventLog log;
    school->addSchoolEventListener(&log);
    int notifications = 0;
    school->addListener([&] { ++notifications; });

    Professor* ann = addProfessor(QStringLiteral("Ann"));
    Room* lab = addRoom(QStringLiteral("Lab"));
    Meeting* staff = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    Course* first = addCourse(QStringLiteral("First"));
    // A stand-by duty is added without a create event, which is why the log below has 4 lines for
    // five new objects.
    school->addStandBy(std::make_unique<StandBy>(QStringLiteral("Duty")));
    addProfessor(QStringLiteral("ann"));  // the existing teacher: no event, no notification

    EXPECT_EQ(log.lines,
        QStringList(
            {"create Professor Ann", "create RoomInstance Lab", "create Meeting Staff", "create Course First"}));
    EXPECT_EQ(ann->getSchool(), school.get());
    EXPECT_EQ(lab->getSchool(), school.get());
    EXPECT_EQ(staff->getSchool(), school.get());
    EXPECT_EQ(first->getSchool(), school.get());
    // A new teacher's wisher is tied to the school's own week by the add.
    EXPECT_EQ(ann->getWisher()->getTimeCollection(), school->getTimeCollection());
    // Five new objects were added, the duty included, so at least 5 notifications are due. The
    // check is a lower bound, since adding one object may notify more than once.
    EXPECT_GE(notifications, 5);

    school->removeSchoolEventListener(&log);
    addProfessor(QStringLiteral("Bob"));
    EXPECT_EQ(log.lines.size(), 4);
}

TEST_F(SchoolTest, AFailingListenerIsLoggedAndTheOthersAreStillTold)
{
    struct Failing : SchoolEventListener {
        void onSchoolEvent(const SchoolEvent&) override { throw StateError(QStringLiteral("boom")); }
    } failing;
    EventLog log;
    // The failing listener is registered first, so the line in the log proves that its exception
    // did not end the round.
    school->addSchoolEventListener(&failing);
    school->addSchoolEventListener(&log);

    addProfessor(QStringLiteral("Ann"));
    EXPECT_TRUE(console.contains(QStringLiteral("error: Error in event listener boom")));
    EXPECT_EQ(log.lines, QStringList({"create Professor Ann"}));
}

// A listener that an earlier one sends away while an event is told is not told it (it may be
// gone); one added meanwhile, or twice, is told from the next event on, once.
TEST_F(SchoolTest, AListenerThatLeavesBeforeItsTurnIsNotTold)
{
    // Changes the list of listeners from inside a notification, which is the case the school must
    // survive while it walks that list.
    struct Dismisser : SchoolEventListener {
        School* school = nullptr;
        SchoolEventListener* leaving = nullptr;
        SchoolEventListener* coming = nullptr;
        void onSchoolEvent(const SchoolEvent&) override
        {
            school->removeSchoolEventListener(leaving);
            school->addSchoolEventListener(coming);
            // The second add of the same listener has to be without effect, otherwise the next
            // event would reach it twice.
            school->addSchoolEventListener(coming);
        }
    } dismisser;
    EventLog leaving, coming;
    dismisser.school = school.get();
    dismisser.leaving = &leaving;
    dismisser.coming = &coming;
    // Registered ahead of the one it sends away; in the other order that listener would have had
    // its turn already.
    school->addSchoolEventListener(&dismisser);
    school->addSchoolEventListener(&leaving);

    addProfessor(QStringLiteral("Ann"));
    EXPECT_TRUE(leaving.lines.isEmpty());
    EXPECT_TRUE(coming.lines.isEmpty());
    addProfessor(QStringLiteral("Bob"));
    EXPECT_TRUE(leaving.lines.isEmpty());
    // Bob's event arrives once, although by then the listener had been added twice during Ann's
    // event.
    EXPECT_EQ(coming.lines, QStringList({"create Professor Bob"}));
}

TEST_F(SchoolTest, EventsAreSilentWhileLoading)
{
    EventLog log;
    school->addSchoolEventListener(&log);
    school->setLoading(true);
    addProfessor(QStringLiteral("Ann"));
    // The log is read after loading has ended, so the test also shows that the events are dropped
    // and not delivered later.
    school->setLoading(false);
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(SchoolTest, CourseNamesAreComparedTrimmedWithSingleBlanksAndCaseBlind)
{
    addCourse(QStringLiteral("First  Year"));
    struct Case {
        const char* name;
        bool taken;
    };
    // Outer blanks are cut, runs of blanks and tabs count as one blank, and case is ignored, so
    // "FIRST\tYEAR" meets "First  Year". Blank names never count as taken: "" is added first, and
    // "   " is still accepted after it.
    const Case cases[] = {{"First Year", true}, {"  first   year ", true}, {"FIRST\tYEAR", true}, {"FirstYear", false},
        {"First Year B", false}, {"", false}, {"   ", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(school->hasCourseNamed(QString::fromUtf8(c.name)), c.taken) << c.name;
        // The check and the add must agree, so both are asked for each row. Names that are not
        // taken are really added and stay in the school for the rows after them.
        const QString message = test::errorMessageOf<ArgumentError>([&] { addCourse(QString::fromUtf8(c.name)); });
        if (c.taken)
            EXPECT_EQ(message, QStringLiteral("A course named \"%1\" already exists.").arg(QString::fromUtf8(c.name)));
        else
            EXPECT_EQ(message, "<no error>") << c.name;
    }
}

TEST_F(SchoolTest, UpdateCourseAcceptsItsOwnNameAndRefusesAnother)
{
    Course* first = addCourse(QStringLiteral("First"));
    addCourse(QStringLiteral("Second"));

    // Returns an edit function that keeps the pointer to the name. That is fine for the string
    // literals used here, which live as long as the program.
    const auto rename = [](const char* name) { return [name](Course& c) { c.setName(QString::fromUtf8(name)); }; };
    // "first" equals the present name "First" when case is ignored, so the course must be left out
    // of its own duplicate check.
    EXPECT_TRUE(school->updateCourse(first->id, rename("first")));
    EXPECT_EQ(school->findCourseById(first->id), first);
    EXPECT_EQ(first->name(), "first");
    // The course is edited where it stands; an update made of a removal and a new add would leave
    // it marked as deleted.
    EXPECT_FALSE(first->isDeleted());
    EXPECT_EQ(first->getSchool(), school.get());

    // A taken name is refused and the old name comes back.
    EXPECT_EQ(test::errorMessageOf<ArgumentError>([&] { school->updateCourse(first->id, rename(" SECOND ")); }),
        "A course named \"SECOND\" already exists.");
    EXPECT_EQ(first->name(), "first");

    bool called = false;
    // For an unknown id the answer is false and the edit function is not called at all.
    EXPECT_FALSE(school->updateCourse(999, [&](Course&) { called = true; }));
    EXPECT_FALSE(called);
}

TEST_F(SchoolTest, UpdateEditsTheObjectOfTheIdInPlaceWithoutSortingOrEvents)
{
    EventLog log;
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    addProfessor(QStringLiteral("Bob"));
    // Registered after both teachers were added, so their create events do not reach the log and
    // it must stay empty.
    school->addSchoolEventListener(&log);
    int annNotified = 0;
    int schoolNotified = 0;
    ann->addListener([&] { ++annNotified; });
    school->addListener([&] { ++schoolNotified; });

    EXPECT_TRUE(school->updateProfessor(ann->id, [](Professor& p) { p.email = QStringLiteral("zed@school"); }));
    EXPECT_EQ(school->professors().front(), ann);
    EXPECT_EQ(ann->email, "zed@school");
    // One update notifies the teacher's own listeners once and the school's once, but fires no
    // school event.
    EXPECT_EQ(annNotified, 1);
    EXPECT_EQ(schoolNotified, 1);
    EXPECT_TRUE(log.lines.isEmpty());

    EXPECT_FALSE(school->updateProfessor(4242, [](Professor&) { FAIL() << "no teacher has the id"; }));
}

TEST_F(SchoolTest, AGroupWithoutCourseAndADetachedGroupLectureAreRefused)
{
    // A group lives in a course, so without one the school refuses it, gives null and writes a
    // warning.
    EXPECT_EQ(school->addStudentGroup(std::make_unique<StudentGroup>(QStringLiteral("1A"))), nullptr);
    EXPECT_TRUE(console.lines().contains("Warning: StudentGroup 1A has no parent Course"));
    EXPECT_TRUE(school->studentGroups().empty());

    GroupSimpleLecture detached(QStringLiteral("Maths"));
    // Remembered to show that a refusal costs no id: the lecture keeps 0 and the counter does not
    // move.
    const qint64 next = IDGenerator::instance().peek(IdKind::groupLecture);
    EXPECT_FALSE(school->addGroupLecture(detached));
    EXPECT_EQ(detached.id, 0);
    EXPECT_EQ(IDGenerator::instance().peek(IdKind::groupLecture), next);
}

TEST_F(SchoolTest, StandBysAndSessionsTakeIdsWithoutNameChecks)
{
    StandBy* first = school->addStandBy(std::make_unique<StandBy>(QStringLiteral("Duty")));
    // The name differs from the first in case alone, which would give back the existing object for
    // a teacher. Duties have no such check, so this is a second one with the next id.
    StandBy* second = school->addStandBy(std::make_unique<StandBy>(QStringLiteral("duty")));
    EXPECT_NE(first, second);
    EXPECT_EQ(second->id, first->id + 1);

    Session* session = school->addSession(school->createSimpleLectureSession());
    EXPECT_EQ(session->id, 1);
    auto sameId = school->createSimpleLectureSession();
    sameId->id = 1;
    // The session counter gave 1 to the first session, so a second with that id is refused with
    // null. It was moved into the call, so the caller no longer holds it either.
    EXPECT_EQ(school->addSession(std::move(sameId)), nullptr);
    EXPECT_EQ(school->sessions().size(), 1u);
}

TEST_F(SchoolTest, FindObjectByIdAsksTheListsInOrder)
{
    // Ids are unique within a kind, not across the school: teacher and course both carry 12 here
    // on purpose.
    Professor* teacher = addProfessor(QStringLiteral("Ann"), 12);
    auto course = std::make_unique<Course>(QStringLiteral("Twelve"));
    course->id = 12;
    Course* twelve = school->addCourse(std::move(course));
    auto room = RoomInstance::withName(QStringLiteral("Lab"));
    room->id = 13;
    Room* lab = school->addRoom(std::move(room));

    // The teachers are asked before the courses, so a bare "12" gives the teacher. To get the
    // course, its own lookup has to be used.
    EXPECT_EQ(school->findObjectById(QStringLiteral("12")), teacher);
    EXPECT_EQ(school->findCourseById(12), twelve);
    EXPECT_EQ(school->findObjectById(QStringLiteral("13")), lab);
    EXPECT_EQ(school->findObjectById(QStringLiteral("1")), school->getTimeCollection());
    EXPECT_EQ(school->findObjectById(QStringLiteral("99")), nullptr);
    // A text that is not a number gives null; names are not searched.
    EXPECT_EQ(school->findObjectById(QStringLiteral("Ann")), nullptr);
    // Here "-10" gives the Any Room, while the lecture lookup reads the same id as the Lunch
    // lecture, so what a special id means depends on the lookup asked.
    EXPECT_EQ(school->findObjectById(QStringLiteral("-10"))->name(), "Any Room");
}

TEST_F(SchoolTest, TheAnyRoomIsFoundWithoutRooms)
{
    const Room* any = school->findRoomById(Room::kAnyRoomId);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->name(), "Any Room");
    EXPECT_TRUE(any->isSentinel());
    // The Any Room is a sentinel outside the list of rooms, so counting or walking rooms() does
    // not meet it.
    EXPECT_TRUE(school->rooms().empty());
    EXPECT_EQ(school->findRoomById(-1), nullptr);
}

TEST_F(SchoolTest, LectureLookupsFindGroupLecturesBeforeCourseLectures)
{
    Course* course = addCourse(QStringLiteral("First"));
    auto lecture = std::make_unique<CourseSimpleLecture>(QStringLiteral("Maths"));
    lecture->id = 500;  // apart from the group lectures' ids
    CourseLecture* maths = course->addLecture(std::move(lecture));
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    GroupLecture* groupMaths = groupLectureOf(*group, maths->id);
    ASSERT_NE(groupMaths, nullptr);

    EXPECT_EQ(school->findCourseLectureById(QString::number(maths->id)), maths);
    EXPECT_EQ(school->findGroupLectureById(QString::number(groupMaths->id)), groupMaths);
    // As long as the ids are apart, the search passes the group lectures without a match and
    // reaches the course lecture.
    EXPECT_EQ(school->findLectureById(QString::number(maths->id)), maths);

    // Course and group lectures draw from different counters: make the ids meet.
    groupMaths->id = maths->id;
    // With the ids equal, the group lecture hides the course lecture. Code that means the latter
    // has to call findCourseLectureById.
    EXPECT_EQ(school->findLectureById(QString::number(maths->id)), groupMaths);
    // Group lectures are matched by their own id; "-10" names the course's Lunch lecture.
    EXPECT_EQ(school->findLectureById(QStringLiteral("-10")), course->getLecture(CourseLecture::kLunchId));
    EXPECT_EQ(school->findLectureById(QStringLiteral("abc")), nullptr);
}

TEST_F(SchoolTest, SessionLookupsTakeNumbersAndTexts)
{
    Session* first = school->addSession(school->createSimpleLectureSession());
    Session* second = school->addSession(school->createSimpleLectureSession());
    EXPECT_EQ(school->findSessionById(QStringLiteral("2")), second);
    EXPECT_EQ(school->findSessionById(QStringLiteral("1")), first);
    EXPECT_EQ(school->findSessionById(QStringLiteral("x")), nullptr);
    // The general lookup reaches sessions as well. 2 is used because the standard week already has
    // id 1.
    EXPECT_EQ(school->findObjectById(QStringLiteral("2")), second);
}

TEST_F(SchoolTest, CountsIgnoreLunchAndBreak)
{
    Course* first = addCourse(QStringLiteral("First"));
    Course* second = addCourse(QStringLiteral("Second"));
    addLecture(*first, QStringLiteral("Maths"));
    addLecture(*first, QStringLiteral("Art"));
    addLecture(*second, QStringLiteral("Music"));
    addGroup(*first, QStringLiteral("1A"));
    addGroup(*second, QStringLiteral("2A"));
    addGroup(*second, QStringLiteral("2B"));

    EXPECT_EQ(school->courseLectures().size(), 7u);  // three lectures, two Lunch and two Break
    EXPECT_EQ(school->getNumLectures(), 3);
    EXPECT_EQ(school->getNumGroups(), 3);
    // The first course has 2 lectures plus Lunch and Break for 1 group, 4 in all; the second has 1
    // plus 2 for each of 2 groups, 6 in all. Unlike the counts above, this list includes the
    // special ones, so it has 10.
    EXPECT_EQ(school->getGroupLectures().size(), 1u * 4 + 2u * 3);
}

TEST_F(SchoolTest, RenumberingRewritesEveryCollectionReferenceOnce)
{
    Course* course = addCourse(QStringLiteral("First"));
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"));
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    // Set by hand ahead of time: the collection with id 2 is added further down.
    group->timeCollectionID = QStringLiteral("2");
    ASSERT_EQ(course->timeCollectionID, "1");

    // The second collection draws id 2; the monitor renumbers 1 -> 0 and 2 -> 1, a chain that
    // must not carry "1" on to "1" again.
    TimeCollection* other = school->addTimeCollection(weekOf(5));
    EXPECT_EQ(school->getTimeCollection()->id, 0);
    EXPECT_EQ(other->id, 1);
    EXPECT_EQ(course->timeCollectionID, "0");
    EXPECT_EQ(maths->timeCollectionID, "0");
    EXPECT_EQ(course->getLecture(CourseLecture::kLunchId)->timeCollectionID, "0");
    // "2" must end as "1". Replacing 2 by 1 in one pass and 1 by 0 in the next would carry the
    // group on to "0", the wrong week, so a reference may be rewritten once at most.
    EXPECT_EQ(group->timeCollectionID, "1");
    // The number changed but the course still resolves to the same week, which is the point of
    // rewriting the references together with the ids.
    EXPECT_EQ(course->getTimeCollection(), school->getTimeCollection());
}

TEST_F(SchoolTest, RemovingACollectionKeepsTheFirstAndMovesItsUsersToTheMaster)
{
    // The first collection is the master the others fall back to, so the school refuses to remove
    // it.
    EXPECT_FALSE(school->removeTimeCollection(school->getTimeCollection()->id));
    // After both adds the three collections are numbered 0, 1 and 2, so the course below refers to
    // "1" and the group to "2".
    TimeCollection* second = school->addTimeCollection(weekOf(5));
    TimeCollection* third = school->addTimeCollection(weekOf(5));
    Course* course = addCourse(QStringLiteral("First"));
    course->timeCollectionID = QString::number(second->id);
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    group->timeCollectionID = QString::number(third->id);

    EXPECT_FALSE(school->removeTimeCollection(0));
    EXPECT_FALSE(school->removeTimeCollection(77));
    EXPECT_TRUE(school->removeTimeCollection(second->id));
    EXPECT_TRUE(second->isDeleted());
    EXPECT_EQ(school->timeCollections(), (std::vector<TimeCollection*>{school->getTimeCollection(), third}));
    EXPECT_EQ(third->id, 1);
    // The course's "1" moves to the master's "0" as its collection leaves, while the third
    // collection slides from 2 to 1 and the group follows it. If the renumbering came first, the
    // course's old "1" would silently point to the third collection.
    EXPECT_EQ(course->timeCollectionID, "0");
    EXPECT_EQ(group->timeCollectionID, "1");
    // The removed collection is detached from the monitor, so changes to it no longer reach the
    // school's renumbering.
    EXPECT_EQ(second->getTimeMonitor(), nullptr);
}

TEST_F(SchoolTest, ACollectionWithATakenIdIsNotAdded)
{
    auto copy = weekOf(5);
    // Takes the id of the standard week, so the add has to fail with null and leave the list at
    // one collection.
    copy->id = school->getTimeCollection()->id;
    EXPECT_EQ(school->addTimeCollection(std::move(copy)), nullptr);
    EXPECT_EQ(school->timeCollections().size(), 1u);
}

TEST_F(SchoolTest, SetLoadingReachesTheListsAndTheCoursesChildren)
{
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    Room* lab = addRoom(QStringLiteral("Lab"));
    Meeting* staff = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    RoomCategory* labs = school->addRoomCategory(std::make_unique<RoomCategory>(QStringLiteral("Labs")));
    StandBy* duty = school->addStandBy(std::make_unique<StandBy>(QStringLiteral("Duty")));
    Course* course = addCourse(QStringLiteral("First"));
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"));
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));
    GroupLecture* groupMaths = groupLectureOf(*group, maths->id);
    Session* session = groupMaths->sessions().front();

    school->setLoading(true);
    for (const KTObject* object : std::initializer_list<const KTObject*>{
             school.get(), ann, lab, staff, labs, course, maths, group, groupMaths, session})
        EXPECT_TRUE(object->isLoading()) << object->className().toStdString();
    EXPECT_TRUE(school->getTimeMonitor().isLoading());
    // Stand-by duties and the time collections are not reached by the flag, though the time
    // monitor is. Code that relies on isLoading must not ask these two.
    EXPECT_FALSE(duty->isLoading());
    EXPECT_FALSE(school->getTimeCollection()->isLoading());

    school->setLoading(false);
    // Switching the flag off has to go down the same path, or a group lecture deep in a course
    // would stay in loading state.
    EXPECT_FALSE(groupMaths->isLoading());
    EXPECT_FALSE(school->getTimeMonitor().isLoading());
}

TEST_F(SchoolTest, LectureSessionsComeFromTheFactoryOrFallBackToStandBySessions)
{
    EXPECT_EQ(school->createSimpleLectureSession()->className(), "SimpleLectureSession");
    // The factory is one shared setting for the whole program. It is saved here and put back
    // before the checks, so that later tests get normal lecture sessions again.
    const LectureSessionFactory saved = lectureSessionFactory();
    lectureSessionFactory() = nullptr;
    const std::unique_ptr<Session> fallback = school->createSimpleLectureSession();
    lectureSessionFactory() = saved;

    EXPECT_EQ(fallback->className(), "StandBySession");
    // The fallback session has not drawn an id and stands nowhere: id 0, day and hour -1, status
    // free. It would get its id on being added to the school.
    EXPECT_EQ(fallback->id, 0);
    EXPECT_EQ(fallback->day, -1);
    EXPECT_EQ(fallback->hour, -1);
    EXPECT_EQ(fallback->getStatus(), SessionStatus::free);
}

TEST_F(SchoolTest, GeneratedSessionsFollowTheWeeklyLoadAndTheSpecialCounts)
{
    Course* course = addCourse(QStringLiteral("First"));
    CourseLecture* maths = addLecture(*course, QStringLiteral("Maths"), 3);
    StudentGroup* group = addGroup(*course, QStringLiteral("1A"));

    // The standard week has no lunch or break slots: joining the course left no special session.
    for (qint64 special : {CourseLecture::kLunchId, CourseLecture::kBreakId}) {
        GroupLecture* lecture = groupLectureOf(*group, special);
        ASSERT_NE(lecture, nullptr) << special;
        EXPECT_TRUE(lecture->sessions().empty()) << special;
        // Lunch and Break are generated by hand here. The 3 Maths sessions are already there from
        // the group joining the course.
        school->generateSessionsForGroupLecture(*lecture);
    }

    struct Case {
        qint64 courseLectureId;
        std::size_t sessions;
    };
    // Maths follows its weekly load of 3, Lunch gets 5 in the week of five days, and Break gets
    // 40, as many as the week has slots (5 * 8).
    for (const Case& c : {Case{maths->id, 3}, Case{CourseLecture::kLunchId, 5}, Case{CourseLecture::kBreakId, 40}}) {
        const GroupLecture* lecture = groupLectureOf(*group, c.courseLectureId);
        ASSERT_NE(lecture, nullptr) << c.courseLectureId;
        const std::vector<Session*> sessions = lecture->sessions();
        EXPECT_EQ(sessions.size(), c.sessions) << c.courseLectureId;
        for (const Session* session : sessions) {
            EXPECT_EQ(session->className(), "SimpleLectureSession");
            EXPECT_EQ(session->getLength(), 1);
            EXPECT_EQ(session->getStatus(), SessionStatus::free);
            // Generated sessions lead back to the group lecture that lists them, so both
            // directions of the link are in place.
            EXPECT_EQ(session->getLecture(), lecture);
        }
    }
    // 3 + 5 + 40 = 48, so no session was generated twice and none was left outside the school's
    // own list.
    EXPECT_EQ(school->sessions().size(), 48u);
    EXPECT_TRUE(console.contains(QStringLiteral("INFO:   Special lecture (break): adjusted sessionsPerWeek to 40")));
}
