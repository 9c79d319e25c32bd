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
    TextsFixture()
    {
        IDGenerator::instance().resetForTests();
        SchoolBuilder::addLecture(*eso1, QStringLiteral("Maths"), 1, QStringLiteral("#3F51B5"));
    }

    // A lecture of 1A (added to the course before the group is made).
    GroupLecture* lecture(const QString& name)
    {
        CourseLecture* courseLecture = SchoolBuilder::addLecture(*eso1, name, 1, QStringLiteral("#4CAF50"));
        GroupLecture* groupLecture = SchoolBuilder::lectureOf(group(), *courseLecture);
        groupLecture->addProfessor(*ada);
        return groupLecture;
    }
    StudentGroup& group()
    {
        if (!group1A)
            group1A = builder.addGroup(*eso1, QStringLiteral("1A"));
        return *group1A;
    }
    // A multi-session of one session of each lecture.
    MultiSession* multiSession(const std::vector<QString>& subjects)
    {
        auto* multi = static_cast<MultiSession*>(builder.school->addSession(std::make_unique<MultiSession>()));
        for (const QString& subject : subjects)
            multi->addSession(*lecture(subject)->sessions().front());
        return multi;
    }

    SchoolBuilder builder;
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
    auto* languages = static_cast<CourseMultiLecture*>(f.eso1->addLecture(std::move(created)));
    languages->addSubLecture(std::make_unique<CourseSubLecture>(QStringLiteral("French")));
    const auto* groupLanguages = dynamic_cast<GroupMultiLecture*>(SchoolBuilder::lectureOf(f.group(), *languages));
    ASSERT_NE(groupLanguages, nullptr);
    GroupSubLecture* french = groupLanguages->subLectures().at(0);
    french->assignRoom(*f.builder.school->findRoomById(Room::kAnyRoomId));
    SimpleLectureSession session;
    session.setParentLecture(french);
    EXPECT_FALSE(TimetableSessionTexts::sessionDescription(session, &f.group()).contains(QStringLiteral("Any")));
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(session, &f.group()), QStringLiteral("French"));

    Room* r1 = f.builder.school->addRoom(RoomInstance::withName(QStringLiteral("R1")));
    session.setAssignedRoom(r1);
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(session, &f.group()), QStringLiteral("French\nR1"));
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(session, r1), QStringLiteral("French\nESO1: 1A"));
}

TEST(TimetableSessionTexts, ASessionWithoutAnythingIsSessionOrItsName)
{
    StandBySession session;
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(session, nullptr), QStringLiteral("Session"));
    EXPECT_EQ(TimetableSessionTexts::fullSessionDescription(session), QStringLiteral("Session"));
    session.setName(QStringLiteral("Duty"));
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(session, nullptr), QStringLiteral("Duty"));
    const StandBy duty(QStringLiteral("Duty"));
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(session, &duty), QStringLiteral("Session"));
}

TEST(TimetableSessionTexts, AMultiSessionListsAtMostFourDistinctSubjects)
{
    TextsFixture f;
    MultiSession* six = f.multiSession({QStringLiteral("Art"), QStringLiteral("Biology"), QStringLiteral("Chemistry"),
        QStringLiteral("Drama"), QStringLiteral("English"), QStringLiteral("French")});
    ASSERT_EQ(six->getChildSessions(MultiSession::kEvenWeeks).size(), 6U);
    EXPECT_EQ(
        TimetableSessionTexts::sessionDescription(*six, nullptr), QStringLiteral("Art\nBiology\nChemistry\nDrama"));
    EXPECT_EQ(TimetableSessionTexts::multiSessionDescription(*six, QStringLiteral("Biology")),
        QStringLiteral("Art\nChemistry\nDrama\nEnglish"));
    const MultiSession empty;
    EXPECT_EQ(TimetableSessionTexts::sessionDescription(empty, nullptr), QStringLiteral("MultiSession"));
}

TEST(TimetableSessionTexts, OnlyAMultiSessionLongerThanFiftyGoesToTheDetails)
{
    TextsFixture f;
    MultiSession* fifty = f.multiSession({QString(24, QLatin1Char('A')), QString(25, QLatin1Char('B'))});
    MultiSession* fiftyOne = f.multiSession({QString(25, QLatin1Char('C')), QString(25, QLatin1Char('D'))});
    EXPECT_FALSE(TimetableSessionTexts::isExtensiveMultiSession(*fifty));
    EXPECT_EQ(TimetableSessionTexts::cellText(*fifty, f.ada).size(), 50);
    EXPECT_TRUE(TimetableSessionTexts::isExtensiveMultiSession(*fiftyOne));
    // A multi-session takes the lecture of its first child, whose name goes before its own.
    const QString shortName = QString(25, QLatin1Char('C')) + QStringLiteral(" *");
    EXPECT_EQ(TimetableSessionTexts::cellText(*fiftyOne, f.ada), shortName);
    fiftyOne->setName(QStringLiteral("Options"));
    EXPECT_EQ(TimetableSessionTexts::cellText(*fiftyOne, f.ada), shortName);
}

TEST(TimetableSessionTexts, FullDescriptionNamesLectureRoomAndPattern)
{
    TextsFixture f;
    MultiSession odd;
    odd.setWeekPattern(MultiSession::kOddWeeks);
    EXPECT_EQ(TimetableSessionTexts::fullSessionDescription(odd), QStringLiteral("Pattern: Odd weeks"));
    odd.setWeekPattern(MultiSession::kEveryWeek);
    EXPECT_EQ(TimetableSessionTexts::fullSessionDescription(odd), QStringLiteral("Pattern: Every week"));
    Session& session = *f.lecture(QStringLiteral("Physics"))->sessions().front();
    session.setAssignedRoom(f.builder.school->addRoom(RoomInstance::withName(QStringLiteral("Lab"))));
    EXPECT_EQ(TimetableSessionTexts::fullSessionDescription(session), QStringLiteral("Lecture: Physics, Room: Lab"));
}

TEST(TimetableSessionTexts, TitlesAndSubtitlesByItemKind)
{
    TextsFixture f;
    Room* room = f.builder.school->addRoom(RoomInstance::withName(QStringLiteral("R1")));
    EXPECT_EQ(TimetableSessionTexts::itemTitle(room), QStringLiteral("R1"));
    room->description = QStringLiteral("Science lab");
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
    EXPECT_EQ(TimetableSessionTexts::itemSubtitle(*f.eso1), QStringLiteral("Schedule"));
    EXPECT_EQ(TimetableSessionTexts::itemTitle(nullptr), QString());
}

}  // namespace
}  // namespace kt::test
