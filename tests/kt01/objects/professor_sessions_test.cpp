// A teacher's busy test, lecture checks, load figures and summary, on small schools.
#include <gtest/gtest.h>

#include "kt01/objects/busier.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/sessions/multi_lecture_session.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/sessions/session_fakes.h"
#include "kt01/objects/stand_by.h"
#include "kt01/time/time_collection.h"
#include "school_fixture.h"

namespace kt::test {
namespace {

// Builds small schools with at most one course and one group. A test may set course or group
// before calling lectures(), which then uses them instead of creating its own. Both pointers refer
// into the current school, so a test that replaces the school must null them as well.
class ProfessorSessionsTest : public SchoolTest {
protected:
    // A group 1A of the course First with one lecture per name, each of `sessions` sessions.
    std::vector<GroupLecture*> lectures(const QStringList& names, int sessions = 1)
    {
        if (!course)
            course = addCourse(QStringLiteral("First"));
        std::vector<CourseLecture*> courseLectures;
        for (const QString& name : names)
            courseLectures.push_back(addLecture(*course, name, sessions));
        if (!group)
            group = addGroup(*course, QStringLiteral("1A"));
        // Looks up the group's own lecture for each course lecture, in the order of the names, so
        // a test can address the result by position: for {"Art", "Maths"}, index 1 is Maths.
        std::vector<GroupLecture*> found;
        for (const CourseLecture* lecture : courseLectures)
            found.push_back(groupLectureOf(*group, lecture->id));
        return found;
    }

    // A multi-session of the master grid, listed by the lecture, placed at (day, hour).
    MultiSession* multiSessionOf(GroupLecture& lecture, int weekPattern, int day = 0, int hour = 2)
    {
        MultiSession* multi = addMultiSession();
        multi->setWeekPattern(weekPattern);
        // Even/odd mode goes with the pattern: off for a session held every week, on for the even
        // or odd weeks.
        multi->setEvenOdd(weekPattern != MultiSession::kEveryWeek);
        place(*multi, day, hour, SessionStatus::fixed);
        // The link is made from the lecture's side, by ID. No parent lecture is set here; a test
        // that depends on one calls setParentLecture itself.
        lecture.addSessionID(QString::number(multi->id));
        return multi;
    }

    KTInterval slot(int day, int hour) const { return school->getTimeCollection()->getInterval(day, hour); }

    Course* course = nullptr;
    StudentGroup* group = nullptr;
};

// ---- Busy codes ----

struct BusyCase {
    const char* name;
    std::vector<SessionStatus> plain;  // statuses of plain sessions at day 0, slot 2
    std::vector<int> multiPatterns;  // week patterns of fixed multi-sessions at day 0, slot 2
    int day;  // the day asked about (slot 2)
    qint64 expected;
};

// Each case asks for the teacher's busy code in one interval after sessions were placed at day 0,
// slot 2. Week patterns add up: an even-week and an odd-week session together make the teacher
// fully busy, the same code as one weekly session. Days outside the grid, -1 and 5, count as busy
// even with nothing placed.
TEST_F(ProfessorSessionsTest, BusyCodesFollowTheWeekPatternsOfThePlacedSessions)
{
    const std::vector<BusyCase> cases = {
        {"fixed session every week", {SessionStatus::fixed}, {}, 0, Busier::kBusy},
        {"solver-placed session", {SessionStatus::autolocated}, {}, 0, Busier::kBusy},
        {"locked session", {SessionStatus::locked}, {}, 0, Busier::kBusy},
        {"free and busy statuses ignored", {SessionStatus::free, SessionStatus::busy}, {}, 0, Busier::kFree},
        {"even weeks", {}, {MultiSession::kEvenWeeks}, 0, Busier::kBusyEvenWeeks},
        {"odd weeks", {}, {MultiSession::kOddWeeks}, 0, Busier::kBusyOddWeeks},
        {"even and odd", {}, {MultiSession::kEvenWeeks, MultiSession::kOddWeeks}, 0, Busier::kBusy},
        {"multi-session every week", {}, {MultiSession::kEveryWeek}, 0, Busier::kBusy},
        {"another day", {SessionStatus::fixed}, {MultiSession::kEvenWeeks}, 1, Busier::kFree},
        {"unscheduled day", {}, {}, -1, Busier::kBusy},
        {"day beyond the grid", {}, {}, 5, Busier::kBusy},
    };
    for (const BusyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh school keeps the sessions of one case out of the next. The course and group
        // belonged to the old school, so they are cleared, or lectures() would reuse dangling
        // pointers.
        school = std::make_unique<School>(QStringLiteral("Busy"));
        course = nullptr;
        group = nullptr;
        Professor* ann = addProfessor(QStringLiteral("Ann"));
        QStringList names;
        // Makes one lecture more than there are plain statuses, so taught.back() exists even when
        // the list is empty. With two statuses the names are L0, L1 and L2: the first two carry
        // the plain sessions and L2 carries the multi-sessions.
        for (size_t i = 0; i < c.plain.size() + 1; ++i)
            names.append(QStringLiteral("L%1").arg(i));
        const std::vector<GroupLecture*> taught = lectures(names);
        // Teachers are assigned before anything is placed, so no clash can refuse an assignment.
        for (GroupLecture* lecture : taught)
            lecture->addProfessor(*ann);
        for (size_t i = 0; i < c.plain.size(); ++i)
            place(*taught[i]->sessions().front(), 0, 2, c.plain[i]);
        for (int pattern : c.multiPatterns)
            multiSessionOf(*taught.back(), pattern);
        // Days -1 and 5 have no slot to fetch, so their intervals are built by hand. Minute 600 is
        // 10:00, which is where slot 2 starts in the default grid of 60-minute slots from 08:00.
        const KTInterval asked = c.day == -1 ? KTInterval(-1, 600, 60)
            : c.day == 5                     ? KTInterval(5, 600, 60)
                                             : slot(c.day, 2);
        EXPECT_EQ(ann->getBusy(asked), c.expected);
    }
}

// ---- Lecture assignment ----

TEST_F(ProfessorSessionsTest, ALectureWithAFixedSessionGetsItsTeacher)
{
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    GroupLecture* maths = lectures({"Maths"}).front();
    // Placed before the teacher is assigned, so the assignment has to check a session that already
    // occupies a slot.
    place(*maths->sessions().front(), 0, 2, SessionStatus::fixed);
    console.clear();

    maths->addProfessor(*ann);
    // The lecture's own session does not make the teacher busy for it: both sides agree.
    EXPECT_EQ(ann->lectures(), (std::vector<GroupLecture*>{maths}));
    EXPECT_TRUE(maths->hasProfessor(ann));
    EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ProfessorSessionsTest, ATeacherBusyElsewhereIsRefusedTheLecture)
{
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    const std::vector<GroupLecture*> taught = lectures({"Art", "Maths"});
    taught[0]->addProfessor(*ann);
    place(*taught[0]->sessions().front(), 0, 2, SessionStatus::fixed);
    // Both lectures now sit at day 0, slot 2, but only Art has Ann as its teacher, so Maths
    // clashes with it.
    place(*taught[1]->sessions().front(), 0, 2, SessionStatus::fixed);
    console.clear();

    EXPECT_FALSE(ann->addLecture(*taught[1]));
    // The first warning gives the reason and the slot, the second names the refused lecture. The
    // list is compared whole, so an extra or reordered line fails too.
    EXPECT_EQ(console.lines(),
        QStringList({QStringLiteral("WARNING: Professor %1: Busy during session at 0, 2").arg(ann->id),
            QStringLiteral("WARNING: Professor %1: Cannot add lecture %2 - validation failed")
                .arg(ann->id)
                .arg(taught[1]->id)}));
    EXPECT_EQ(ann->lectureIDs(), QStringList({QString::number(taught[0]->id)}));

    // Placed at another slot, the same lecture is accepted, once.
    place(*taught[1]->sessions().front(), 0, 3, SessionStatus::fixed);
    // Assigning from the lecture's side also puts the lecture in the teacher's list. The direct
    // addLecture that follows returns false because the lecture is already held, not because of a
    // clash.
    taught[1]->addProfessor(*ann);
    EXPECT_EQ(ann->lectures(), taught);
    EXPECT_FALSE(ann->addLecture(*taught[1]));
    EXPECT_EQ(ann->lectureIDs().size(), 2);
}

TEST_F(ProfessorSessionsTest, AMultiSessionOfAnotherLectureOrOtherRoomsRefuses)
{
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    const std::vector<GroupLecture*> taught = lectures({"Art", "Maths"});
    // Maths lists this multi-session, but its parent is set to Art below. That mismatch refuses
    // Maths, and the warning names the parent lecture, taught[0].
    MultiSession* multi = multiSessionOf(*taught[1], MultiSession::kEveryWeek, 1, 1);
    multi->setParentLecture(taught[0]);
    console.clear();
    EXPECT_FALSE(ann->addLecture(*taught[1]));
    EXPECT_TRUE(console.contains(
        QStringLiteral("WARNING: Professor %1: Already assigned to different lecture %2 in multi-session")
            .arg(ann->id)
            .arg(taught[0]->id)));

    // A multi-session of the lecture itself fits.
    multi->setParentLecture(taught[1]);
    EXPECT_TRUE(ann->addLecture(*taught[1]));
}

TEST(ProfessorRooms, RoomListsMatchByIdWhateverTheirOrder)
{
    auto room3 = RoomInstance::withName(QStringLiteral("Three"));
    room3->id = 3;
    auto room5 = RoomInstance::withName(QStringLiteral("Five"));
    room5->id = 5;
    // A different object with a different name but the same ID as room3; sameRooms must treat the
    // two as equal.
    auto other3 = RoomInstance::withName(QStringLiteral("Also three"));
    other3->id = 3;
    Room* r3 = room3.get();
    Room* r5 = room5.get();
    EXPECT_TRUE(sameRooms({r3, r5}, {r5, r3}));
    EXPECT_TRUE(sameRooms({r3}, {other3.get()}));
    EXPECT_FALSE(sameRooms({r3}, {r3, r5}));
    EXPECT_FALSE(sameRooms({r3}, {r5}));
    EXPECT_TRUE(sameRooms({}, {}));
}

// ---- Load ----

TEST_F(ProfessorSessionsTest, LoadCountsLectureMinutesAndTutorTime)
{
    // Slots of 55 minutes, not the default 60, show which grid the load is counted in: two lessons
    // must give 110 minutes, not 120.
    auto grid = TimeCollection::fromJson(Json{{"slotDuration", 55}, {"days", 1}});
    grid->initialize(5);
    TimeCollection* shortSlots = school->addTimeCollection(std::move(grid));
    course = addCourse(QStringLiteral("First"));
    course->setTimeCollection(shortSlots);
    course->tutorTime = 30;
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    GroupLecture* maths = lectures({"Maths"}, 2).front();
    maths->addProfessor(*ann);
    group->setTutor(ann);
    // Stops the test here if the count is wrong, since the next lines index both sessions.
    ASSERT_EQ(maths->sessions().size(), 2u);
    place(*maths->sessions()[0], 0, 0, SessionStatus::fixed);
    place(*maths->sessions()[1], 1, 3, SessionStatus::fixed);

    EXPECT_EQ(ann->getNumSessions(), 2 * 55 + 30);
    // Cached until a lecture or session-list change.
    course->tutorTime = 0;
    // The tutor time is already 0, but the sum of 2 × 55 + 30 = 140 is still returned. Calling
    // free() on the teacher makes the next call count again, giving 110.
    EXPECT_EQ(ann->getNumSessions(), 140);
    ann->free();
    EXPECT_EQ(ann->getNumSessions(), 110);
}

TEST_F(ProfessorSessionsTest, MeetingsAndTutorTimeCountWithoutLectures)
{
    course = addCourse(QStringLiteral("First"));
    course->tutorTime = 45;
    group = addGroup(*course, QStringLiteral("1A"));
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    group->setTutor(ann);
    Meeting* staff = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    Session* session = school->addSession(std::make_unique<MeetingSession>());
    session->setLecture(staff);
    // The links run by ID from teacher to meeting and from meeting to session, while the session
    // points back to the meeting. The session is never placed, yet its 60 minutes count.
    staff->sessionIDs = {QString::number(session->id)};
    ann->meetingIDs = {QString::number(staff->id)};

    EXPECT_TRUE(ann->lectures().empty());
    EXPECT_EQ(ann->getNumSessions(), 60 + 45);
}

TEST_F(ProfessorSessionsTest, SlotsInSchoolMinutesAndUsage)
{
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    const std::vector<GroupLecture*> taught = lectures({"Art", "Maths"}, 2);
    for (GroupLecture* lecture : taught)
        lecture->addProfessor(*ann);
    Session* early = taught[0]->sessions()[0];
    Session* late = taught[0]->sessions()[1];
    Session* unplaced = taught[1]->sessions()[0];
    Session* freeOne = taught[1]->sessions()[1];
    // The default grid: 60-minute slots from 08:00.
    place(*early, 2, 0, SessionStatus::fixed);
    place(*late, 2, 3, SessionStatus::autolocated);
    place(*freeOne, 2, 1, SessionStatus::free);
    // A session of length 0 that is never given a place, to go with the free one in slot 1.
    unplaced->setLength(0);

    EXPECT_EQ(ann->getNumSessionSlots(), 4);
    // The day is measured from the start of the first session at 08:00 to the end of the last at
    // 12:00. Slot 2, where nothing is placed, is included, hence 240 minutes.
    EXPECT_EQ(ann->getInSchoolMinutes(), 240);
    for (int week : {0, 1, 2}) {
        // The interval runs from 08:00 to 13:00 and so spans slot 1 as well, but the free session
        // there is not reported. Plain sessions have no week pattern, so all three week values
        // give the same result.
        EXPECT_EQ(ann->getUsageForInterval(KTInterval(2, 8 * 60, 5 * 60), week), (std::vector<Session*>{early, late}));
    }
    EXPECT_TRUE(ann->getUsageForInterval(slot(2, 1), 0).empty());
    EXPECT_EQ(ann->getTimeCollections(), (std::vector<TimeCollection*>{school->getTimeCollection()}));
}

// One pass over the school gives every teacher the group lectures and sessions a pass of its own
// gives: the validation asks it of every teacher in one walk.
TEST_F(ProfessorSessionsTest, TheTeacherIndexGivesEachTeacherItsOwnLecturesAndSessions)
{
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    Professor* bob = addProfessor(QStringLiteral("Bob"));
    Professor* cat = addProfessor(QStringLiteral("Cat"));
    const std::vector<GroupLecture*> taught = lectures({"Art", "Maths", "Music"}, 2);
    taught[0]->addProfessor(*ann);
    taught[1]->addProfessor(*bob);
    taught[1]->addProfessor(*ann);
    // Bob gets Music through the ID alone, not through addProfessor, and the index must still find
    // it.
    taught[2]->addProfessorID(idText(*bob));
    place(*taught[1]->sessions()[0], 1, 2, SessionStatus::fixed);

    const QHash<QString, std::vector<GroupLecture*>> byTeacher = Professor::groupLecturesByTeacher(*school);
    // One index serves all the teachers in the loop below.
    TeacherLectureIndex index;

    for (const Professor* teacher : {ann, bob, cat}) {
        SCOPED_TRACE(teacher->getName().toStdString());
        const auto held = byTeacher.constFind(idText(*teacher));
        // A teacher without lectures has no key in the map, so a missing entry is read as an empty
        // list. Cat is that case.
        const std::vector<GroupLecture*> indexed = held != byTeacher.cend() ? *held : std::vector<GroupLecture*>{};
        EXPECT_EQ(indexed, teacher->groupLectures());
        EXPECT_EQ(index.sessionsOf(*teacher), teacher->getSessions());
    }
    // Spelled-out results, since the comparisons in the loop would also pass if both ways of
    // collecting were wrong alike.
    EXPECT_EQ(byTeacher.value(idText(*ann)), (std::vector<GroupLecture*>{taught[0], taught[1]}));
    EXPECT_EQ(byTeacher.value(idText(*bob)), (std::vector<GroupLecture*>{taught[1], taught[2]}));
    EXPECT_FALSE(byTeacher.contains(idText(*cat)));
}

// ---- Summary ----

TEST_F(ProfessorSessionsTest, SummaryRowsForTutorGroupsLecturesMeetingsAndStandBys)
{
    auto grid = TimeCollection::fromJson(Json{{"slotDuration", 55}, {"days", 1}});
    grid->initialize(5);
    TimeCollection* shortSlots = school->addTimeCollection(std::move(grid));
    course = addCourse(QStringLiteral("First"));
    course->setTimeCollection(shortSlots);
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    GroupLecture* maths = lectures({"Maths"}, 3).front();
    maths->addProfessor(*ann);
    Room* lab = addRoom(QStringLiteral("Lab"));
    maths->addRoomID(QString::number(lab->id));
    group->setTutor(ann);
    Meeting* staff = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    Meeting* board = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Board")));
    // Two meeting sessions in a 45-minute slot, one of them fixed.
    school->getTimeCollection()->insertSlotDivider(0, 1, 45);
    for (SessionStatus status : {SessionStatus::fixed, SessionStatus::free}) {
        Session* session = school->addSession(std::make_unique<MeetingSession>());
        session->setLecture(staff);
        place(*session, 0, 1, status);
        staff->sessionIDs.append(QString::number(session->id));
    }
    ann->meetingIDs = {QString::number(board->id), QString::number(staff->id)};
    StandBy* duty = school->addStandBy(std::make_unique<StandBy>(QStringLiteral("Duty")));
    ann->standByIDs = {QString::number(duty->id)};

    const QList<QVariantList> rows = ann->getSummaryContent();
    // The lecture row gives the session count and total time: 3 × 55 = 165 minutes, or 2:45,
    // although none is placed. The meeting row gives minutes instead: 2 × 45 = 90, with only the
    // fixed session in the brackets, 0:45. A meeting without sessions shows a bare 0, a stand-by
    // 0(0:00).
    const QList<QVariantList> expected = {
        {"First", group->toString(), "Tutor", "", ""},
        {"First", "1A", maths->toString(), "Lab", "3(2:45)"},
        {"Meeting", "", "Board", "", "0"},
        {"Meeting", "", "Staff", "", "90(0:45)"},
        {"StandBy", "", "Duty", "", "0(0:00)"},
    };
    EXPECT_EQ(rows, expected);
    // A second call must return the same rows and not append to the first result.
    EXPECT_EQ(ann->getSummaryContent(), rows);
    const SummarizableTableData table = ann->getTableData();
    EXPECT_EQ(table.headers, QStringList({"Course", "Group", "Lecture", "Room", "Sessions"}));
    EXPECT_EQ(table.rows, expected);
    EXPECT_FALSE(table.summary.has_value());
}

TEST_F(ProfessorSessionsTest, AMultiLectureSessionGivesARowForTheSubLectureTaught)
{
    Professor* ann = addProfessor(QStringLiteral("Ann"));
    Room* lab = addRoom(QStringLiteral("Lab"));
    // The fakes live on the stack and are linked by hand in both directions: the multi-lecture
    // lists the sub-lecture, and the sub-lecture points back to it.
    FakeCourseLecture french(77);
    FakeSubLecture sub(500, QStringLiteral("French 1A"));
    sub.teachers = {ann};
    sub.courseSubLecture = &french;
    sub.ownRooms = {lab};
    FakeMultiLecture languages(400);
    languages.subLectures = {&sub};
    languages.school = school.get();
    sub.multiLecture = &languages;
    auto* session = static_cast<MultiLectureSession*>(school->addSession(std::make_unique<MultiLectureSession>()));
    session->setParentLecture(&languages);
    session->setTimeCollection(school->getTimeCollection());
    // Records Ann as the teacher of this sub-lecture within the session itself, besides listing
    // her in the sub-lecture's teachers.
    session->setSubLectureProfessor(sub, *ann);
    place(*session, 0, 0, SessionStatus::fixed);
    // The teacher reaches the session through a meeting that lists it.
    Meeting* staff = school->addMeeting(std::make_unique<Meeting>(QStringLiteral("Staff")));
    staff->sessionIDs = {QString::number(session->id)};
    ann->meetingIDs = {QString::number(staff->id)};

    // One session yields two rows of 60 minutes. The first names the course's sub-lecture and the
    // sub-lecture's own room, with course and group left blank; the second is for the meeting
    // through which the session was found.
    const QList<QVariantList> expected = {
        {"", "", french.toString(), static_cast<RoomInstance*>(lab)->toString(), "60(1:00)"},
        {"Meeting", "", "Staff", "", "60(1:00)"},
    };
    EXPECT_EQ(ann->getSummaryContent(), expected);
    // The school is a fixture member and would outlive these locals, leaving its session with
    // pointers to destroyed fakes.
    school.reset();  // before the fake lectures the session points to
}

// A teacher built on its own has no school in which to look up lectures, meetings or stand-bys, so
// the summary is an empty list and not an error.
TEST(ProfessorSummary, WithoutASchoolTheTableIsEmpty)
{
    ConsoleCapture console;
    Professor ann(QStringLiteral("Ann"));
    EXPECT_TRUE(ann.getSummaryContent().isEmpty());
}

}  // namespace
}  // namespace kt::test
