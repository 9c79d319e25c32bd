/*
 * Follows a change through DataEnvironment: it is applied to the school, recorded in the history,
 * marks the document unsaved and its validation stale, and schedules a backup. Plain listeners are
 * told at once, while changeStream delivers when the event loop runs, which is why the tests call
 * deliver. Disposing cuts these paths but leaves the history recording. The fixture supplies a
 * document with one placed session for changes to act on.
 */
#include "kt01/environment/data_environment.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTest>
#include <gtest/gtest.h>

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/objects/student_group.h"
#include "kt01/utils/clock.h"
#include "kt01/utils/id_generator.h"
#include "kt01/validation/validation_registry.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class DataEnvironmentTest : public ::testing::Test {
protected:
    DataEnvironmentTest()
    {
        // The generator is shared by the whole process, so resetting it keeps ids from depending
        // on which tests ran before.
        IDGenerator::instance().resetForTests();
        auto school = std::make_unique<School>(QStringLiteral("Test School"));
        auto placed = std::make_unique<SimpleLectureSession>();
        placed->id = 41;
        placed->day = 1;
        placed->hour = 3;
        placed->status = SessionStatus::fixed;
        // Does not own the session. The pointer stays valid when the school is moved into the
        // document, because moving a unique_ptr leaves the object where it is.
        session = school->addSession(std::move(placed));
        document = std::make_unique<DataEnvironment>(QStringLiteral("/docs/school.ktt"), std::move(school));
    }

    // Runs the queued stream deliveries.
    static void deliver() { QCoreApplication::processEvents(); }

    // Addresses the session by its id as text, the form in which applyChange looks it up.
    DataChange sessionChange(const Json& newValue) const
    {
        return DataChange(ChangeType::updated, QStringLiteral("session"), QString::number(session->id), newValue);
    }

    test::ConsoleCapture console;
    Session* session = nullptr;
    std::unique_ptr<DataEnvironment> document;
};

TEST_F(DataEnvironmentTest, StartsCleanWithTheValidationNotPerformedError)
{
    EXPECT_FALSE(document->hasUnsavedChanges());
    const auto problems = document->problems();
    // A document that was never validated counts as having a fatal error, although it has no
    // unsaved changes.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].problemType(), ProblemType::validationNotPerformed);
    EXPECT_EQ(problems[0].title(), QStringLiteral("Validation Checklist Incomplete"));
    EXPECT_EQ(problems[0].entityType(), QStringLiteral("System"));
    EXPECT_TRUE(document->hasFatalErrors());
    EXPECT_EQ(document->metadata().fileName, QStringLiteral("school.ktt"));
}

TEST_F(DataEnvironmentTest, SessionChangesApplyDayHourAndStatus)
{
    struct Case {
        Json newValue;
        int day;
        int hour;
        SessionStatus status;
    };
    // Fields absent from the Json keep their value, so {"hour", 5} leaves day 1 and the status
    // alone. Number 0 gives fixed, 2 gives autolocated and the unknown 7 falls back to free. Hour
    // 0 in the last case must be applied, not mistaken for a missing value.
    const Case cases[] = {
        {Json{{"status", 7}}, 1, 3, SessionStatus::free},
        {Json{{"status", 2}}, 1, 3, SessionStatus::autolocated},
        {Json{{"status", "fixed"}}, 1, 3, SessionStatus::fixed},
        {Json{{"hour", 5}}, 1, 5, SessionStatus::fixed},
        {Json{{"day", 4}, {"hour", 0}, {"status", 0}}, 4, 0, SessionStatus::fixed},
    };
    for (const Case& c : cases) {
        // The cases share one session, so it is put back to the same starting point before each
        // change.
        session->day = 1;
        session->hour = 3;
        session->status = SessionStatus::fixed;
        document->applyChange(sessionChange(c.newValue));
        EXPECT_EQ(session->day, c.day) << c.newValue.dump();
        EXPECT_EQ(session->hour, c.hour) << c.newValue.dump();
        EXPECT_EQ(session->status, c.status) << c.newValue.dump();
    }
}

TEST_F(DataEnvironmentTest, AMissingSessionIsLoggedAndTheChangeStillBroadcast)
{
    // No session has id 999, so there is nothing to update, yet the change still enters the
    // history and marks the document unsaved.
    document->applyChange(
        DataChange(ChangeType::updated, QStringLiteral("session"), QStringLiteral("999"), Json{{"day", 2}}));
    EXPECT_TRUE(console.contains(QStringLiteral("Warning: Session 999 not found for update")));
    EXPECT_EQ(document->changeHistory().size(), 1u);
    EXPECT_TRUE(document->hasUnsavedChanges());
}

// The "Re-check Required" errors among the document's problems.
int recheckErrors(const DataEnvironment& document)
{
    // Returns a count and not a yes or no, so that a test can demand exactly one error and notice
    // duplicates.
    int count = 0;
    for (const TimetableProblem& problem : document.problems())
        count += problem.title() == QStringLiteral("Re-check Required") ? 1 : 0;
    return count;
}

TEST_F(DataEnvironmentTest, ACourseChangeAppliesNothingButMarksChangedAndStale)
{
    // No check takes part: the run leaves a clean list for the change to mark stale.
    ValidationRegistry::instance().clear();
    QCoro::waitFor(document->validateTimetable());
    ASSERT_TRUE(document->problems().empty());
    // The school has no course at all, let alone one with id 3, so the effects checked below come
    // from the change record itself.
    document->applyChange(DataChange(ChangeType::updated, QStringLiteral("course"), QStringLiteral("3")));
    EXPECT_TRUE(document->hasUnsavedChanges());
    EXPECT_EQ(recheckErrors(*document), 1);
    EXPECT_TRUE(document->hasFatalErrors());
    EXPECT_TRUE(document->backup().hasPendingAutoSave());
}

TEST_F(DataEnvironmentTest, SavedAndLoadedRecordsDoNotDirtyTheDocument)
{
    int notified = 0;
    document->addListener([&] { ++notified; });
    std::vector<QString> heard;
    auto subscription =
        document->changeStream().listen([&](const DataChange& change) { heard.push_back(change.entityType()); });
    document->broadcastChange(DataChange(ChangeType::saved, QStringLiteral("document")));
    document->broadcastChange(DataChange(ChangeType::loaded, QStringLiteral("document")));
    EXPECT_FALSE(document->hasUnsavedChanges());
    EXPECT_EQ(recheckErrors(*document), 0);
    // Both listener calls have already happened, before the event loop has run. The stream
    // listener has heard nothing until deliver.
    EXPECT_EQ(notified, 2);
    EXPECT_TRUE(heard.empty()) << "the stream delivers asynchronously";
    deliver();
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(DataEnvironmentTest, StreamListenersHearOnlyLaterRecordsInOrder)
{
    // Still waiting in the queue when the listener subscribes, because no events have been
    // processed yet. It must be left out all the same.
    document->broadcastChange(DataChange(ChangeType::updated, QStringLiteral("before")));
    std::vector<QString> heard;
    auto subscription =
        document->changeStream().listen([&](const DataChange& change) { heard.push_back(change.entityType()); });
    document->broadcastChange(DataChange(ChangeType::updated, QStringLiteral("first")));
    document->broadcastChange(DataChange(ChangeType::updated, QStringLiteral("second")));
    deliver();
    EXPECT_EQ(heard, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));

    subscription.cancel();
    document->broadcastChange(DataChange(ChangeType::updated, QStringLiteral("third")));
    deliver();
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(DataEnvironmentTest, AfterDisposeABroadcastIsOnlyRecorded)
{
    int notified = 0;
    document->addListener([&] { ++notified; });
    int heard = 0;
    auto subscription = document->changeStream().listen([&](const DataChange&) { ++heard; });
    // Comes after both subscriptions, so the zero counts below mean that existing listeners were
    // cut off, not that there were none.
    document->dispose();
    document->broadcastChange(DataChange(ChangeType::updated, QStringLiteral("course")));
    deliver();
    EXPECT_EQ(document->changeHistory().size(), 1u);
    EXPECT_TRUE(console.contains(QStringLiteral("Warning: Attempted to broadcast change on closed stream")));
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(document->backup().hasPendingAutoSave());
    // The school no longer reaches the disposed document.
    document->school().setName(QStringLiteral("Renamed"));
    EXPECT_FALSE(document->hasUnsavedChanges());
}

TEST_F(DataEnvironmentTest, SchoolNotificationsMarkTheDocumentChanged)
{
    int notified = 0;
    document->addListener([&] { ++notified; });
    // Registers the checks again, since the registry is shared and another test in this file
    // clears it.
    ValidationSetup::configure();
    QCoro::waitFor(document->validateTimetable());
    // Validation may notify listeners too, so counting starts afresh before the rename.
    notified = 0;
    document->school().setName(QStringLiteral("Renamed School"));
    EXPECT_TRUE(document->hasUnsavedChanges());
    EXPECT_EQ(recheckErrors(*document), 1);
    EXPECT_GE(notified, 1);
}

TEST_F(DataEnvironmentTest, TheBackupRunsOnceAfterTheLastChangeWhileDirty)
{
    using std::chrono::seconds;
    ManualClock clock;
    // Installed before the first change, so the backup timer started by markAsChanged runs on the
    // manual clock.
    ScopedClock useClock(clock);
    int backups = 0;
    // Replaces the real backup, so the test counts runs and writes nothing to /docs.
    document->setBackupAction([&] { ++backups; });
    for (int change = 0; change < 3; ++change) {
        // Changes fall at 0, 100 and 200 s, and the loop ends at 300 s. A timer left from the
        // first change would fire there. Counted from the last change, the backup is due at 500 s:
        // 199 s more reach 499, and one further second triggers it.
        document->markAsChanged();  // restarts the one timer
        clock.advance(seconds(100));
    }
    EXPECT_EQ(backups, 0);
    clock.advance(seconds(199));
    EXPECT_EQ(backups, 0);
    clock.advance(seconds(1));
    EXPECT_EQ(backups, 1);
    // Three times the delay without a new change must not bring a second backup.
    clock.advance(seconds(900));
    EXPECT_EQ(backups, 1);
}

TEST_F(DataEnvironmentTest, SessionInSelectionByGroup)
{
    // Declared in the order group, lecture, session because the later ones point to the earlier.
    // Destruction runs the other way, so no pointer outlives its target.
    StudentGroup group(QStringLiteral("1A"));
    group.id = 7;
    GroupSimpleLecture lecture(QStringLiteral("Maths"));
    lecture.setStudentGroup(&group);
    SimpleLectureSession inLecture;
    inLecture.setParentLecture(&lecture);
    SimpleLectureSession withoutLecture;

    // The group is reached through the parent lecture and its id 7 is compared as the text "7". A
    // session without a lecture has no group to reach, so it is not selected even when "7" is
    // listed.
    EXPECT_TRUE(DataEnvironment::sessionInSelection(inLecture, {QStringLiteral("7")}, {}));
    EXPECT_FALSE(DataEnvironment::sessionInSelection(inLecture, {QStringLiteral("8")}, {QStringLiteral("9")}));
    EXPECT_FALSE(DataEnvironment::sessionInSelection(withoutLecture, {QStringLiteral("7")}, {QStringLiteral("9")}));
}

}  // namespace
}  // namespace kt
