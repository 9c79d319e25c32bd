#include <QCoro/QCoroTask>
#include <QTest>
#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/objects/school.h"
#include "kt01/validation/check_catalogue.h"
#include "kt01/validation/slow_check.h"
#include "kt01/validation/validation_registry.h"
#include "support/console_capture.h"

namespace kt {
namespace {

class ValidationRunsTest : public ::testing::Test {
protected:
    // These tests are about the runs' own bookkeeping: no check takes part, so a run of the
    // test school finds only what the run itself adds.
    ValidationRunsTest() { ValidationRegistry::instance().clear(); }
    ~ValidationRunsTest() override { ValidationSetup::configure(); }

    static void makeRunsSuspend()
    {
        ValidationRegistry::instance().registerCheck(ValidationKind::school, std::make_shared<test::SlowCheck>());
    }

    QStringList titles() const
    {
        QStringList list;
        for (const TimetableProblem& problem : document->problems())
            list.append(problem.title());
        return list;
    }

    test::ConsoleCapture console;
    std::unique_ptr<DataEnvironment> document = std::make_unique<DataEnvironment>(
        QStringLiteral("/docs/a.ktt"), std::make_unique<School>(QStringLiteral("Test School")));
};

TEST_F(ValidationRunsTest, ANewDocumentIsBlockedAndStaysSoUntilItsFirstRun)
{
    EXPECT_TRUE(document->hasFatalErrors());
    document->markValidationStale(true);
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Validation Checklist Incomplete")});
    QCoro::waitFor(document->validateTimetable());
    EXPECT_TRUE(document->hasValidated());
    EXPECT_FALSE(document->hasFatalErrors());
    EXPECT_TRUE(titles().isEmpty());
}

TEST_F(ValidationRunsTest, ChangesAfterARunAddOneRecheckError)
{
    QCoro::waitFor(document->validateTimetable());
    document->broadcastChange(DataChange(ChangeType::updated, QStringLiteral("course")));
    document->broadcastChange(DataChange(ChangeType::updated, QStringLiteral("professor")));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Re-check Required")});
    EXPECT_TRUE(document->hasFatalErrors());
    QCoro::waitFor(document->validateTimetable());
    EXPECT_TRUE(titles().isEmpty());
}

TEST_F(ValidationRunsTest, AnEmptySchoolNameIsAWarning)
{
    document->school().setName(QString());
    QCoro::waitFor(document->validateTimetable());
    ASSERT_EQ(titles(), QStringList{QStringLiteral("Empty School Name")});
    const TimetableProblem problem = document->problems().front();
    EXPECT_EQ(problem.severity(), ProblemSeverity::warning);
    EXPECT_EQ(problem.entityType(), QStringLiteral("school"));
    EXPECT_FALSE(document->hasFatalErrors());
}

TEST_F(ValidationRunsTest, ARunOverItsLimitKeepsPartialResultsAndSaysSo)
{
    // A check that finds nothing, so that the run has a step to stop at.
    ValidationRegistry::instance().registerCheck(ValidationKind::school, createCheck(QStringLiteral("WeekCheck")));
    document->setValidationTimeLimit(std::chrono::milliseconds(0));
    QCoro::waitFor(document->validateTimetable());
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Validation Timeout")});
    EXPECT_TRUE(console.contains(QStringLiteral("Validation timeout")));
}

// A run asked for while one is going (a second click on Check, or Check during the automatic
// run) starts none of its own: it waits for the running one and ends with its findings, never
// in between, when the running one has cleared the old findings and not yet added the new.
TEST_F(ValidationRunsTest, ASecondRunWhileOneIsGoingWaitsForItsFindings)
{
    makeRunsSuspend();
    document->school().setName(QString());
    int notifications = 0;
    document->addListener([&] { ++notifications; });
    auto first = document->validateTimetable();
    ASSERT_TRUE(document->isValidating()) << "the run must be suspended for this test to mean anything";
    ASSERT_TRUE(titles().isEmpty()) << "the running check has cleared the old findings";
    const int afterFirstStart = notifications;
    QCoro::waitFor(document->validateTimetable());
    EXPECT_TRUE(first.isReady());
    EXPECT_FALSE(document->isValidating());
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Empty School Name")});
    // Only the end of the first run was told.
    EXPECT_EQ(notifications, afterFirstStart + 1);
    QCoro::waitFor(std::move(first));
}

TEST_F(ValidationRunsTest, AWaitingRunEndsSafelyWhenTheDocumentGoes)
{
    makeRunsSuspend();
    auto first = document->validateTimetable();
    ASSERT_TRUE(document->isValidating());
    auto second = document->validateTimetable();
    document.reset();
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
}

TEST_F(ValidationRunsTest, AutoValidationKeepsOneTimerAndStopsWhenARunFindsNothing)
{
    int notifications = 0;
    document->addListener([&] { ++notifications; });
    document->stopAutoValidation();
    EXPECT_EQ(notifications, 0);

    document->setAutoValidationInterval(std::chrono::milliseconds(20));
    document->startAutoValidation();
    document->startAutoValidation();
    EXPECT_EQ(notifications, 1);
    EXPECT_TRUE(document->isAutoValidating());
    EXPECT_TRUE(document->autoValidationCycleStart().has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !document->isAutoValidating(); }, 3000));
    EXPECT_FALSE(document->autoValidationCycleStart().has_value());
    EXPECT_TRUE(document->problems().empty());
}

TEST_F(ValidationRunsTest, AutoValidationGoesOnWhileProblemsRemain)
{
    document->school().setName(QString());
    document->setAutoValidationInterval(std::chrono::milliseconds(10));
    document->startAutoValidation();
    // Once the first run has ended, the timer would have been stopped if it were to stop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return document->hasValidated() && !document->isValidating(); }, 3000));
    EXPECT_TRUE(document->isAutoValidating());
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Empty School Name")});
}

TEST_F(ValidationRunsTest, DestroyingTheDocumentDuringARunIsSafe)
{
    makeRunsSuspend();
    auto run = document->validateTimetable();
    ASSERT_TRUE(document->isValidating()) << "the run must be suspended for this test to mean anything";
    document.reset();
    // Resuming must not touch the destroyed document (AddressSanitizer would catch it).
    QCoro::waitFor(std::move(run));
}

}  // namespace
}  // namespace kt
