/*
 * Pins down the exact strings that TimetableSessionTexts builds for timetable cells, details and
 * headings. The tests take sessions from a small school or build them bare, then compare the text
 * as seen from a teacher, a group, a room, a stand-by or no item. The description is the base:
 * subject, group, teacher and room, in that order on separate lines, without the one that repeats
 * the item. Cell text shortens a long multi-session, while the full description joins the lines
 * with middle dots and adds a multi-session's week pattern. The fixture makes its group on first
 * use, so the order of calls into it matters.
 */
#include "kt01/export/pdf/timetable_session_texts.h"

#include <gtest/gtest.h>

#include "kt01/export/school_builder.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/room_instance.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/sessions/meeting_session.h"
#include "kt01/objects/sessions/multi_session.h"
#include "kt01/objects/stand_by.h"

namespace kt::test {
namespace {

// Course ESO1 with group 1A on an hourly week; Ada teaches its lectures.
struct TextsFixture {
    // The member initialisers have already run here, so the course exists when Maths is added to
    // it.
    TextsFixture()
    {
        IDGenerator::instance().resetForTests();
        SchoolBuilder::addLecture(*eso1, QStringLiteral("Maths"), 1, QStringLiteral("#3F51B5"));
    }

    // A lecture of 1A (added to the course before the group is made).
    GroupLecture* lecture(const QString& name)
    {
        CourseLecture* courseLecture = SchoolBuilder::addLecture(*eso1, name, 1, QStringLiteral("#4CAF50"));
        // On the first call group() makes 1A from a course that already holds this lecture. On
        // later calls 1A exists already, so the lookup relies on the group having gained its
        // counterpart of the new lecture.
        GroupLecture* groupLecture = SchoolBuilder::lectureOf(group(), *courseLecture);
        groupLecture->addProfessor(*ada);
        return groupLecture;
    }
    // Made on first use and then reused, so a test can fill the course before the group is built
    // from it.
    StudentGroup& group()
    {
        if (!group1A)
            group1A = builder.addGroup(*eso1, QStringLiteral("1A"));
        return *group1A;
    }
    // A multi-session of one session of each lecture.
    MultiSession* multiSession(const std::vector<QString>& subjects)
    {
        // The school takes ownership and hands back a base pointer; the cast is valid because the
        // object was created as a MultiSession on this very line.
        auto* multi = static_cast<MultiSession*>(builder.school->addSession(std::make_unique<MultiSession>()));
        for (const QString& subject : subjects)
            multi->addSession(*lecture(subject)->sessions().front());
        return multi;
    }

    // Declaration order matters: the grid comes from the builder, and the course needs both the
    // builder and the grid.
    SchoolBuilder builder;
    // Five days of three slots, given as start minute and length: 480 is 08:00, so the slots start
    // at 08:00, 09:00 and 10:00.
    TimeCollection* week = builder.addGrid({5, {{480, 60}, {540, 60}, {600, 60}}});
    Course* eso1 = builder.addCourse(QStringLiteral("ESO1"), week);
    Professor* ada = builder.addTeacher(QStringLiteral("Ada Lovelace"));
    StudentGroup* group1A = nullptr;
};

TEST(TimetableSessionTexts, LeavesOutWhatRepeatsTheItem)
{
    TextsFixture f;
    GroupLecture* maths = f.lecture(QStringLiteral("Algebra"));
    const Session& session = *maths->sessions().front();
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(session, f.ada), QStringLiteral("Algebra\nESO1: 1A"));
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(session, &f.group()), QStringLiteral("Algebra\nAda Lovelace"));
    EXPECT_EQ(
        TimetableSessionTexts::sessionDescription(session, nullptr), QStringLiteral("Algebra\nESO1: 1A\nAda Lovelace"));
}

// The session is fetched before either alias is set, so the text has to be worked out on each
// call. An alias of spaces only counts as blank and the lecture's own name returns.
TEST(TimetableSessionTexts, TheAliasNamesTheSubjectUnlessBlank)
{
    TextsFixture f;
    GroupLecture* maths = f.lecture(QStringLiteral("Mathematics"));
    const Session& session = *maths->sessions().front();
    maths->setAlias(QStringLiteral("MAT"));
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(session, f.ada), QStringLiteral("MAT\nESO1: 1A"));
    maths->setAlias(QStringLiteral("  "));
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(session, f.ada), QStringLiteral("Mathematics\nESO1: 1A"));
}

TEST(TimetableSessionTexts, ASubLectureNamesItsRoomButNotTheAnyRoomPlaceholder)
{
    TextsFixture f;
    auto created = std::make_unique<CourseMultiLecture>(QStringLiteral("Languages"));
    created->initialiseWeeklyLoad(1);
    // The move leaves created empty, so the work goes on through the pointer the course returns.
    // The sub-lecture is added before group() is first called, so 1A is built from a course that
    // already has it.
    auto* languages = static_cast<CourseMultiLecture*>(f.eso1->addLecture(std::move(created)));
    languages->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("French")));
    const auto* groupLanguages = dynamic_cast<GroupMultiLecture*>(SchoolBuilder::lectureOf(f.group(), *languages));
    // The dynamic_cast gives null for any other kind of lecture; ASSERT ends the test before the
    // pointer is used.
    ASSERT_NE(groupLanguages, nullptr);
    GroupSubLecture* french = groupLanguages->subLectures().at(0);
    french->assignRoom(*f.builder.school->findRoomById(Room::kAnyRoomId));
    // Declared after the fixture and so destroyed before it, while the lecture it points to still
    // exists.
    SimpleLectureSession session;
    session.setParentLecture(french);
    EXPECT_FALSE(TimetableSessionTexts::sessionDescription(session, &f.group()).contains(QStringLiteral("Any")));
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(session, &f.group()), QStringLiteral("French"));

    Room* r1 = f.builder.school->addRoom(RoomInstance::withName(QStringLiteral("R1")));
    // The room set on the session itself is shown, although the sub-lecture still has the any-room
    // placeholder.
    session.setAssignedRoom(r1);
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(session, &f.group()), QStringLiteral("French\nR1"));
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(session, r1), QStringLiteral("French\nESO1: 1A"));
}

TEST(TimetableSessionTexts, ASessionWithoutAnythingIsSessionOrItsName)
{
    StandBySession session;
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(session, nullptr), QStringLiteral("Session"));
    session.setName(QStringLiteral("Duty"));
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(session, nullptr), QStringLiteral("Duty"));
    // Nothing links this stand-by to the session except the equal name. That is enough to drop the
    // line, and with no line left the text falls back to "Session".
    const StandBy duty(QStringLiteral("Duty"));
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(session, &duty), QStringLiteral("Session"));
}

TEST(TimetableSessionTexts, AMultiSessionNamesItsSubjectsGroupsAndTeachers)
{
    TextsFixture f;
    MultiSession* six = f.multiSession({QStringLiteral("French"), QStringLiteral("Biology"), QStringLiteral("Art"),
        QStringLiteral("Drama"), QStringLiteral("English"), QStringLiteral("Chemistry")});
    // No week pattern was set, so the even weeks must hold all six children.
    ASSERT_EQ(six->getChildSessions(MultiSession::kEvenWeeks).size(), 6U);
    // Every subject, sorted; the group every child teaches; the teacher, left out on her page.
    const QString subjects = QStringLiteral("Art, Biology, Chemistry, Drama, English, French");
    // The six children share one group and one teacher, so both are named once. The subjects
    // follow the alphabet, not the order in which they were added.
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(*six, nullptr),
        subjects + QStringLiteral("\nESO1: 1A\nAda Lovelace"));
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(*six, f.ada), subjects + QStringLiteral("\nESO1: 1A"));
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(*six, &f.group()), subjects + QStringLiteral("\nAda Lovelace"));
    const MultiSession empty;
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(empty, nullptr), QStringLiteral("Session"));
}

TEST(TimetableSessionTexts, AMultiSessionLongerThanFiftyIsCutInItsCellAndSpelledOut)
{
    TextsFixture f;
    // Without an item: two subjects of 13 letters with their separator (28), the group (8) and
    // the teacher (12), on three lines: 50.
    MultiSession* fifty = f.multiSession({QString(13, QLatin1Char('A')), QString(13, QLatin1Char('B'))});
    // Without an item this one has 25 + 2 + 25 = 52 characters of subjects, and 52 + 1 + 8 + 1 +
    // 12 = 74 in all.
    MultiSession* longer = f.multiSession({QString(25, QLatin1Char('C')), QString(25, QLatin1Char('D'))});
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(*fifty, nullptr).size(), 50);
    // Exactly 50 is still short enough; the limit is passed only from 51 on.
    EXPECT_FALSE(TimetableSessionTexts::isExtensiveMultiSession(*fifty));
    EXPECT_EQ(TimetableSessionTexts::cellText(*fifty, f.ada), TimetableSessionTexts::sessionDescription(*fifty, f.ada));
    // The cell text checked next keeps 25 + 2 + 22 = 49 characters of the 52 in the subject line.
    // The ellipsis makes 50, and the " *" mark comes on top of that.
    EXPECT_TRUE(TimetableSessionTexts::isExtensiveMultiSession(*longer));
    // The cell still says which class: only the line too long for it is cut.
    EXPECT_EQ(TimetableSessionTexts::cellText(*longer, f.ada),
        QString(25, QLatin1Char('C')) + QStringLiteral(", ") + QString(22, QLatin1Char('D')) + QChar(0x2026)
            + QStringLiteral(" *\nESO1: 1A"));
    // A multi-session with no pattern set reads as "Every week".
    EXPECT_EQ(TimetableSessionTexts::fullSessionDescription(*longer),
        QString(25, QLatin1Char('C')) + QStringLiteral(", ") + QString(25, QLatin1Char('D'))
            + QStringLiteral(" \u00B7 ESO1: 1A \u00B7 Ada Lovelace \u00B7 Pattern: Every week"));
    // Below the teacher's own grid the details leave her out, as her cells do.
    EXPECT_EQ(TimetableSessionTexts::fullSessionDescription(*longer, f.ada),
        QString(25, QLatin1Char('C')) + QStringLiteral(", ") + QString(25, QLatin1Char('D'))
            + QStringLiteral(" \u00B7 ESO1: 1A \u00B7 Pattern: Every week"));
}

TEST(TimetableSessionTexts, FullDescriptionSpellsOutTheLinesAndTheWeekPattern)
{
    TextsFixture f;
    MultiSession odd;
    odd.setWeekPattern(MultiSession::kOddWeeks);
    // With no children the description is just "Session", and the pattern still follows it.
    EXPECT_EQ(TimetableSessionTexts::fullSessionDescription(odd), QStringLiteral("Session \u00B7 Pattern: Odd weeks"));
    odd.setWeekPattern(MultiSession::kEvenWeeks);
    EXPECT_EQ(TimetableSessionTexts::fullSessionDescription(odd), QStringLiteral("Session \u00B7 Pattern: Even weeks"));
    Session& session = *f.lecture(QStringLiteral("Physics"))->sessions().front();
    session.setAssignedRoom(f.builder.school->addRoom(RoomInstance::withName(QStringLiteral("Lab"))));
    // An ordinary session gets no pattern part, and its room comes last.
    EXPECT_EQ(TimetableSessionTexts::fullSessionDescription(session),
        QStringLiteral("Physics \u00B7 ESO1: 1A \u00B7 Ada Lovelace \u00B7 Lab"));
}

TEST(TimetableSessionTexts, TitlesAndSubtitlesByItemKind)
{
    TextsFixture f;
    Room* room = f.builder.school->addRoom(RoomInstance::withName(QStringLiteral("R1")));
    EXPECT_EQ(TimetableSessionTexts::itemTitle(room), QStringLiteral("R1"));
    room->description = QStringLiteral("Science lab");
    // A filled description takes the place of the room's name in the title.
    EXPECT_EQ(TimetableSessionTexts::itemTitle(room), QStringLiteral("Science lab"));
    EXPECT_EQ(TimetableSessionTexts::itemSubtitle(*room), QStringLiteral("Room Schedule"));
    const StandBy duty(QStringLiteral("Yard duty"));
    EXPECT_EQ(TimetableSessionTexts::itemTitle(&duty), QStringLiteral("Yard duty"));
    EXPECT_EQ(TimetableSessionTexts::itemSubtitle(duty), QStringLiteral("Stand-By Schedule"));
    EXPECT_EQ(TimetableSessionTexts::itemTitle(f.ada), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(TimetableSessionTexts::itemSubtitle(*f.ada), QStringLiteral("Professor Schedule"));
    EXPECT_EQ(TimetableSessionTexts::itemTitle(&f.group()), QStringLiteral("ESO1: 1A"));
    EXPECT_EQ(TimetableSessionTexts::itemSubtitle(f.group()), QStringLiteral("Student Group Schedule"));
    const Meeting staff(QStringLiteral("Staff"));
    EXPECT_EQ(TimetableSessionTexts::itemSubtitle(staff), QStringLiteral("Meeting Schedule"));
    // A course has no wording of its own and gets the plain fallback.
    EXPECT_EQ(TimetableSessionTexts::itemSubtitle(*f.eso1), QStringLiteral("Schedule"));
    // A null item is accepted and gives an empty title.
    EXPECT_EQ(TimetableSessionTexts::itemTitle(nullptr), QString());
}

}  // namespace
}  // namespace kt::test
