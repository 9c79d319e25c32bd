// The demo school a new user starts from must be ready for the solver once checked, whatever
// school system and years the quick setup was given.
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/environment/demo_school_builder.h"
#include "kt01/environment/school_system_data.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/time/time_collection.h"
#include "kt01/utils/id_generator.h"
#include "kt01/validation/validation_registry.h"
#include "support/console_capture.h"

namespace kt {
namespace {

// The errors and warnings of a checked document, one line each.
QStringList findingsOf(const DataEnvironment& document)
{
    QStringList errors;
    for (const TimetableProblem& problem : document.problems()) {
        if (problem.severity() == ProblemSeverity::error || problem.severity() == ProblemSeverity::warning)
            errors.append(problem.title() + QStringLiteral(": ") + problem.description());
    }
    return errors;
}

// The demo school of the years, checked by the registered checks.
std::unique_ptr<DataEnvironment> checkedDemoSchool(const std::vector<SchoolYear>& years, std::uint32_t seed)
{
    auto school = std::make_unique<School>(QStringLiteral("Demo"));
    std::mt19937 random(seed);
    DemoSchoolBuilder::build(*school, years, random);
    auto document = std::make_unique<DataEnvironment>(QStringLiteral("/docs/demo.ktt"), std::move(school));
    QCoro::waitFor(document->validateTimetable());
    return document;
}

// Every choice a user can make in one step: each year alone, and the first two years of a cycle.
struct YearChoice {
    QString label;
    std::vector<SchoolYear> years;
};

std::vector<YearChoice> everyYearChoice(const SchoolSystemData& data)
{
    std::vector<YearChoice> choices;
    for (const SchoolSystem& system : data.systems) {
        for (const SchoolCycle& cycle : system.cycles) {
            const QString prefix = system.country + QStringLiteral(" / ") + cycle.name + QStringLiteral(" / ");
            for (const SchoolYear& year : cycle.years)
                choices.push_back({prefix + year.name, {year}});
            if (cycle.years.size() >= 2) {
                choices.push_back({prefix + cycle.years[0].name + QStringLiteral(" + ") + cycle.years[1].name,
                    {cycle.years[0], cycle.years[1]}});
            }
        }
    }
    return choices;
}

// The sessions of the group that take a place in its week: every lective one, and the Lunch and
// Break sessions that already stand on the timetable.
int sessionsTakingTime(const StudentGroup& group)
{
    int count = 0;
    for (const Session* session : group.getSessions()) {
        const auto* lecture = dynamic_cast<const GroupLecture*>(session->getParentLecture());
        const bool idle = lecture && !lecture->isLective() && !session->isScheduled();
        count += idle ? 0 : std::max(1, session->getLength());
    }
    return count;
}

class DemoSchoolValidationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        IDGenerator::instance().resetForTests();
        ValidationSetup::configure();
        data = QCoro::waitFor(SchoolSystemData::load());
        ASSERT_FALSE(data.systems.empty());
    }

    test::ConsoleCapture console;
    SchoolSystemData data;
};

TEST_F(DemoSchoolValidationTest, TheCheckedDemoSchoolHasNoErrorThatBlocksTheSolver)
{
    for (const std::uint32_t seed : {1u, 42u, 2024u}) {
        const auto document = checkedDemoSchool(data.systems.front().cycles.front().years, seed);
        EXPECT_FALSE(document->hasFatalErrors()) << seed << "\n"
                                                 << findingsOf(*document).join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(DemoSchoolValidationTest, EverySystemAndYearGivesADemoSchoolThatChecksCleanAndFitsItsWeek)
{
    const std::vector<YearChoice> choices = everyYearChoice(data);
    ASSERT_GT(choices.size(), data.systems.size());
    for (const YearChoice& choice : choices) {
        SCOPED_TRACE(choice.label.toStdString());
        const auto document = checkedDemoSchool(choice.years, 7);
        const QStringList findings = findingsOf(*document);
        EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(document->hasFatalErrors());

        const School& school = document->school();
        ASSERT_EQ(school.studentGroups().size(), choice.years.size());
        for (const StudentGroup* group : school.studentGroups()) {
            const TimeCollection* week = group->getTimeCollection();
            ASSERT_NE(week, nullptr);
            EXPECT_LE(sessionsTakingTime(*group), week->getWeekTotalSlots()) << group->getDescription().toStdString();
        }
    }
}

}  // namespace
}  // namespace kt
