/*
 * Tests the FET writer by a round trip. The fixture generates a school, writes it to a temporary
 * file and imports that file again, anew for each of its tests. These compare the importer's
 * counts with the school's own collections, or check the breaks, absences, rooms and day rules in
 * the parsed data. The last test does without the fixture and covers a path that cannot be
 * written.
 */
#include "fet_school_writer.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/import_export/fet/fet_converter_service.h"
#include "kt01/objects/school.h"
#include "support/school_generator.h"

namespace kt {
namespace {

// A generated school of the benchmark's shape, written as FET and imported back.
class FetSchoolWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_generated = test::generateSchool(test::SchoolShape::ofSessions(200));
        const QString path = m_dir.filePath(QStringLiteral("school.fet"));
        bench::writeFetSchool(*m_generated.school, path);
        QFile file(path);
        // A fatal failure in SetUp keeps the test body from running on an empty import.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // One call serves both kinds of check: m_parsed receives the FET data through the pointer,
        // m_imported keeps the importer's result.
        m_imported = FetConverterService::prepare(file.readAll(), path, &m_parsed).importResult;
    }

    School& school() { return *m_generated.school; }

    // The directory is deleted with this member, so the file lasts as long as the test.
    QTemporaryDir m_dir;
    test::GeneratedSchool m_generated;
    FetData m_parsed;
    ImporterResult m_imported;
};

TEST_F(FetSchoolWriterTest, ImportsWithNothingUnmappedAndTheSchoolsNumbers)
{
    EXPECT_TRUE(m_imported.unmappedConstraints.isEmpty());
    // No session may arrive with a time, so all of them have to show up in the unplaced count
    // below.
    EXPECT_EQ(m_imported.count(u"placed"), 0);
    // A synchronised block is one activity, as it is one session to the solvers.
    EXPECT_EQ(m_imported.count(u"unplaced"), static_cast<int>(test::solverSessionsOf(school()).size()));
    EXPECT_EQ(m_imported.count(u"teachers"), static_cast<int>(school().professors().size()));
    EXPECT_EQ(m_imported.count(u"classes"), static_cast<int>(school().studentGroups().size()));
    EXPECT_EQ(m_imported.count(u"rooms"), static_cast<int>(school().rooms().size()));
    EXPECT_EQ(m_imported.count(u"years"), static_cast<int>(school().courses().size()));
}

TEST_F(FetSchoolWriterTest, WritesTheWeekWithItsBreaksAndTheTeachersAway)
{
    ASSERT_EQ(m_parsed.days.size(), 5);
    ASSERT_EQ(m_parsed.hours.size(), 10);
    // The break after the third slot and lunch after the sixth, every day.
    QStringList breaks;
    // Cells are keyed "day:slot", both from 0, so index 3 is the slot right after the third: the
    // first day gives "0:3" and "0:6".
    for (int day = 0; day < 5; ++day)
        breaks << QStringLiteral("%1:3").arg(day) << QStringLiteral("%1:6").arg(day);
    QStringList written = m_parsed.breakTimes.keys();
    // Both lists are sorted because only the set of cells matters, not the order of the keys.
    written.sort();
    breaks.sort();
    EXPECT_EQ(written, breaks);
    // Every fifth teacher is away one afternoon: the three slots after lunch.
    const std::size_t away = (school().professors().size() + 4) / 5;
    // Adding 4 before dividing by 5 rounds up: five teachers give 9 / 5 = 1, six give 10 / 5 = 2.
    ASSERT_EQ(m_parsed.teacherUnavailability.size(), away);
    for (const auto& [teacher, cells] : m_parsed.teacherUnavailability)
        EXPECT_EQ(cells.keys().size(), 3) << qPrintable(teacher);
}

TEST_F(FetSchoolWriterTest, WritesEachActivityInTheRoomOfItsLectureOrGroup)
{
    int blocks = 0;
    for (const FetActivity& activity : m_parsed.activities) {
        // The result is a pointer, null when the activity has no room rule.
        const QList<FetRoomRule>* rules = m_parsed.roomRules.activities.find(activity.id);
        if (activity.students.size() > 1) {
            // Two groups in two rooms of their own: the block requires none.
            ++blocks;
            EXPECT_EQ(rules, nullptr);
            continue;
        }
        // The assertions leave the test at the first failure, which keeps the dereference and the
        // front() calls below from running on nothing.
        ASSERT_NE(rules, nullptr) << activity.id;
        ASSERT_EQ(rules->size(), 1);
        ASSERT_EQ(rules->front().rooms.size(), 1);
        const QString room = rules->front().rooms.front();
        // The first character of the group's name is its course. For a group named 3B, Lab belongs
        // in "Lab 3", Sport in "Gym 3" and other subjects in "Room 3B".
        const QString course = activity.students.front().left(1);
        if (activity.subject == QLatin1String("Lab"))
            EXPECT_EQ(room, QStringLiteral("Lab ") + course);
        else if (activity.subject == QLatin1String("Sport"))
            EXPECT_EQ(room, QStringLiteral("Gym ") + course);
        else
            EXPECT_EQ(room, QStringLiteral("Room ") + activity.students.front());
    }
    // One synchronised block is expected for each course; this also shows that the branch above
    // was taken.
    EXPECT_EQ(blocks, static_cast<int>(school().courses().size()));
}

TEST_F(FetSchoolWriterTest, RequiresALecturesSessionsOnDifferentDays)
{
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(m_parsed.minDaysBetweenActivities.isEmpty());
    QSet<qint64> bound;
    for (const FetMinDays& rule : m_parsed.minDaysBetweenActivities) {
        EXPECT_TRUE(rule.hard);
        // A distance of one day is the least that puts two sessions on different days.
        EXPECT_EQ(rule.minDays, 1);
        EXPECT_GE(rule.activityIds.size(), 2);
        for (const qint64 id : rule.activityIds)
            EXPECT_FALSE(bound.contains(id)) << id;
        // Added after the check, so a rule's ids are compared with those of earlier rules and not
        // with their own.
        bound.unite(QSet<qint64>(rule.activityIds.begin(), rule.activityIds.end()));
    }
    // Every activity of one group is in a rule; the lectures keep them together on import.
    for (const FetActivity& activity : m_parsed.activities)
        EXPECT_EQ(bound.contains(activity.id), activity.students.size() == 1) << activity.id;
}

TEST(FetSchoolWriter, RaisesWhenTheFileCannotBeWritten)
{
    const test::GeneratedSchool generated = test::generateSchool(test::SchoolShape::ofSessions(200));
    QTemporaryDir dir;
    // The subdirectory "missing" is not created, so the file cannot be opened for writing.
    EXPECT_THROW(bench::writeFetSchool(*generated.school, dir.filePath(QStringLiteral("missing/school.fet"))),
        FileSystemException);
}

}  // namespace
}  // namespace kt
