/*
 * Checks what the entity configurations put into table cells and what they say before a deletion.
 * A configuration is a set of columns, each with a builder that turns an object into a cell of
 * text, colour and avatar, plus callbacks for editing and for dependencies. The tests look up a
 * column by its id, run its builder on an object of a fixture school and compare the cell. Some
 * change the school first, so that the expected value follows from a known difference.
 */
#include "kt01/ui/lists/entity_configurations.h"

#include <gtest/gtest.h>

#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/stand_by.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/support/app_language.h"
#include "kt01/ui/support/fixture_school.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class EntityConfigurationsTest : public ::testing::Test {
protected:
    // Finds the column by a linear search over its id and builds the cell afresh on each call, so
    // a second call sees changes made to the object in between. An unknown id fails the test
    // without stopping it and yields a default cell, so further mismatches may follow from the
    // same cause.
    static Cell cellOf(const EntityConfiguration& config, const QString& columnId, const KTObject& object)
    {
        for (const ColumnConfig& column : config.columns) {
            if (column.id == columnId)
                return column.cellBuilder(object);
        }
        ADD_FAILURE() << "no column " << columnId.toStdString();
        return {};
    }

    // Declared before the school, so it is constructed first and destroyed last, and spans the
    // building and the teardown of the fixture.
    test::ConsoleCapture console;
    test::FixtureSchool f = test::buildFixtureSchool();
};

TEST_F(EntityConfigurationsTest, InSchoolTimeIsHoursAndTwoDigitMinutes)
{
    // 125 minutes are 2 x 60 + 5, and the 5 is padded to 05. Full hours drop the minutes, while
    // less than an hour keeps its 0h. Zero and negative values both show a dash.
    const std::vector<std::pair<qint64, QString>> cases = {{150, QStringLiteral("2h 30m")},
        {125, QStringLiteral("2h 05m")}, {120, QStringLiteral("2h")}, {0, QStringLiteral("-")},
        {-5, QStringLiteral("-")}, {59, QStringLiteral("0h 59m")}};
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(inSchoolText(minutes), text) << minutes;
}

TEST_F(EntityConfigurationsTest, LectureTypeColoursIgnoreCase)
{
    const std::vector<std::pair<QString, QColor>> cases = {{QStringLiteral("LABORATORY"), list_colors::green700},
        {QStringLiteral("Lab"), list_colors::green700}, {QStringLiteral("pRaCtIcAl"), list_colors::orange700},
        {QStringLiteral("Theory"), list_colors::blue700}, {QStringLiteral("SEMINAR"), list_colors::purple700},
        {QStringLiteral("tutorial"), list_colors::grey700}};
    for (const auto& [type, color] : cases)
        EXPECT_EQ(lectureTypeColor(type), color) << type.toStdString();
    // The stored type stays in English. The colour is matched against that stored text and the
    // translation applies to the shown text, which is why the same object is looked at twice.
    f.maths->lectureType = QStringLiteral("Laboratory");
    EXPECT_EQ(cellOf(courseLectureConfig(), QStringLiteral("type"), *f.maths).color, list_colors::green700);
    // The column names the type in the interface language.
    test::ScopedAppLanguage german(QStringLiteral("de"));
    EXPECT_EQ(cellOf(courseLectureConfig(), QStringLiteral("type"), *f.maths).text, QStringLiteral("Laboratorium"));
}

TEST_F(EntityConfigurationsTest, AnEmptyNameShowsAQuestionMarkAvatar)
{
    // Built with a null name, so there is no first letter to take for the avatar.
    Professor nameless{QString()};
    const Cell cell = cellOf(professorConfig(), QStringLiteral("name"), nameless);
    EXPECT_EQ(cell.kind, Cell::Kind::avatar);
    EXPECT_EQ(cell.avatarText, QStringLiteral("?"));
    EXPECT_EQ(cellOf(professorConfig(), QStringLiteral("name"), *f.bob).avatarText, QStringLiteral("B"));
}

TEST_F(EntityConfigurationsTest, SessionsNeededCountClassSlotsAndCreatedIsRedBelowThem)
{
    const EntityConfiguration config = studentGroupConfig();
    TimeCollection* week = f.group1A->getTimeCollection();
    ASSERT_NE(week, nullptr);
    // Read before the week is changed; the later comparisons use needed - 1 because one slot stops
    // being a class slot in between.
    const qint64 needed = cellOf(config, QStringLiteral("sessionsNeeded"), *f.group1A).text.toLongLong();
    week->setSlotType(0, 3, TimeCollection::kBreakSlot);
    EXPECT_EQ(cellOf(config, QStringLiteral("sessionsNeeded"), *f.group1A).text.toLongLong(), needed - 1)
        << "a break slot needs no session";
    const qint64 created = f.group1A->getNumClassSessions();
    const Cell cell = cellOf(config, QStringLiteral("sessionsCreated"), *f.group1A);
    EXPECT_EQ(cell.text, QString::number(created));
    // The expected colour is worked out from the counts instead of being fixed, so the test holds
    // whether the fixture group has enough sessions or not. Reaching the need exactly already
    // counts as green.
    EXPECT_EQ(cell.color, created >= needed - 1 ? list_colors::green700 : list_colors::red700);
    EXPECT_EQ(cellOf(config, QStringLiteral("sessionsNeeded"), *f.group1A).color, list_colors::blueGrey700);
}

TEST_F(EntityConfigurationsTest, CreatedSessionsOfCoursesAndGroupsLeaveOutLunchAndBreak)
{
    const EntityConfiguration config = courseConfig();
    // Maths 3, Physics 2, Languages 2 a week; Lunch and Break fill slots the week does not need.
    EXPECT_EQ(cellOf(config, QStringLiteral("sessionsCreated"), *f.year1).text, QStringLiteral("7"));
    auto empty = std::make_unique<Course>();
    empty->setName(QStringLiteral("Empty"));
    // The school takes ownership of the course, so the test goes on with the returned pointer; the
    // local unique_ptr is empty after the move.
    Course* added = f.school->addCourse(std::move(empty));
    const Cell created = cellOf(config, QStringLiteral("sessionsCreated"), *added);
    EXPECT_EQ(created.text, QStringLiteral("0"));
    EXPECT_EQ(created.color, list_colors::red700);

    // A group of that course holds Lunch and Break only: nothing of its teaching is created.
    StudentGroup* group = added->addGroup(std::make_unique<StudentGroup>(QStringLiteral("E1")));
    ASSERT_NE(group, nullptr);
    // Without this check the zero below could simply mean that the group has no lectures at all,
    // which would prove nothing about Lunch and Break being left out.
    ASSERT_FALSE(group->getLectures().empty());
    EXPECT_EQ(cellOf(studentGroupConfig(), QStringLiteral("sessionsCreated"), *group).text, QStringLiteral("0"));
    EXPECT_EQ(f.group2A->getNumClassSessions(), f.history->sessionsPerWeek())
        << "2A's History sessions count, its Lunch and Break do not";
}

TEST_F(EntityConfigurationsTest, StandByTypesComeFromTheTextOrTheNameAndSessionsAreZero)
{
    struct Case {
        QString name;
        QString additional;
        QString type;
    };
    // The additional text wins over the name when there is one. Otherwise the name is searched
    // regardless of case, and "Room BACKUP" holds both words, so it also fixes that room is
    // preferred to backup. A name with neither gives the dash.
    const std::vector<Case> cases = {{QStringLiteral("Room BACKUP"), QString(), QStringLiteral("Room")},
        {QStringLiteral("Friday bAcKuP"), QString(), QStringLiteral("Backup")},
        {QStringLiteral("Yard duty"), QString(), QStringLiteral("-")},
        {QStringLiteral("Yard duty"), QStringLiteral("Reserve pool"), QStringLiteral("Reserve pool")}};
    const EntityConfiguration config = standByConfig();
    for (const Case& c : cases) {
        StandBy standBy(c.name);
        standBy.setAdditional(c.additional);
        const Cell type = cellOf(config, QStringLiteral("type"), standBy);
        EXPECT_EQ(type.text, c.type) << c.name.toStdString();
        // Compares two booleans, so it checks both directions: the dash is grey, and a real type
        // is not.
        EXPECT_EQ(type.color == list_colors::grey500, c.type == QLatin1String("-"));
        EXPECT_EQ(cellOf(config, QStringLiteral("sessions"), standBy).text, QStringLiteral("0"));
    }
}

TEST_F(EntityConfigurationsTest, StandBysAndCourseLecturesOfferNoEdit)
{
    const std::vector<std::pair<EntityConfiguration, bool>> cases = {{standByConfig(), false},
        {courseLectureConfig(), false}, {professorConfig(), true}, {roomConfig(), true}, {meetingConfig(), true},
        {courseConfig(), true}, {studentGroupConfig(), true}};
    // An updateObject that converts to false is how a configuration says that its objects cannot
    // be edited.
    for (const auto& [config, editable] : cases)
        EXPECT_EQ(static_cast<bool>(config.updateObject), editable) << config.entityName.toStdString();
}

TEST_F(EntityConfigurationsTest, WarningsNameWhatTheDeletionTakesAlong)
{
    const EntityConfiguration meetings = meetingConfig();
    // The counts are asserted first because the sentence below spells them out, including the
    // singular "1 session" beside the plural "2 participants".
    ASSERT_EQ(f.staff->getSessions().size(), 1u);
    ASSERT_EQ(f.staff->participants().size(), 2u);
    EXPECT_TRUE(meetings.hasDependencies(*f.staff));
    EXPECT_EQ(meetings.dependencyWarning(*f.staff),
        QStringLiteral("This meeting has 1 session and 2 participants. Deleting will remove all associated data."));
    Meeting empty(QStringLiteral("Empty"));
    EXPECT_FALSE(meetings.hasDependencies(empty));
    EXPECT_EQ(meetings.dependencyWarning(empty), QString());

    // Stands in for the wording of one kind: it receives the parts that are already joined and
    // puts them into the full sentence.
    auto sentence = [](const QString& parts) {
        return QStringLiteral("This room has ") + parts + QStringLiteral(". Deleting will affect scheduling.");
    };
    // A part with a count of zero is left out together with its joining word, so only the 3
    // assignments remain.
    EXPECT_EQ(dependencyWarningText(0, QStringLiteral("0 sessions"), 3, QStringLiteral("3 assignments"), sentence),
        QStringLiteral("This room has 3 assignments. Deleting will affect scheduling."));
    const EntityConfiguration rooms = roomConfig();
    const qint64 sessions = static_cast<qint64>(f.r1->getSessions().size());
    const qint64 assignments = f.r1->getNumAssignments();
    ASSERT_GT(sessions, 0);
    // The numbers are read from the fixture, so the noun after the assignments has to be chosen
    // here in the same way, singular only for exactly 1.
    EXPECT_EQ(rooms.dependencyWarning(*f.r1),
        QStringLiteral("This room has %1 sessions and %2 %3. Deleting will affect scheduling.")
            .arg(sessions)
            .arg(assignments)
            .arg(assignments == 1 ? QStringLiteral("assignment") : QStringLiteral("assignments")));
    EXPECT_EQ(professorConfig().dependencyWarning(*f.bob),
        QStringLiteral("This professor has %1 assigned lectures. Deleting will remove these assignments.")
            .arg(f.bob->groupLectures().size()));
    EXPECT_FALSE(professorConfig().hasDependencies(Professor(QStringLiteral("New"))));
}

TEST_F(EntityConfigurationsTest, ListNamesMapToTheirConfigurations)
{
    EXPECT_EQ(configurationNamed(QStringLiteral("roomConfig")).entityName, QStringLiteral("Room"));
    EXPECT_EQ(configurationNamed(QStringLiteral("professorConfig")).entityNamePlural, QStringLiteral("Teachers"));
    // An unknown list name has no fallback configuration; the lookup throws.
    EXPECT_THROW(configurationNamed(QStringLiteral("wishConfig")), std::exception);
}

}  // namespace
}  // namespace kt
