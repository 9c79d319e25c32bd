// The demo school a new user starts from must be ready for the solver once checked.
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include "kt01/environment/data_environment.h"
#include "kt01/environment/demo_school_builder.h"
#include "kt01/environment/school_system_data.h"
#include "kt01/objects/school.h"
#include "kt01/utils/id_generator.h"
#include "kt01/validation/validation_registry.h"
#include "support/console_capture.h"

namespace kt {
namespace {

TEST(DemoSchoolValidationTest, TheCheckedDemoSchoolHasNoErrorThatBlocksTheSolver)
{
    IDGenerator::instance().resetForTests();
    test::ConsoleCapture console;
    ValidationSetup::configure();
    const SchoolSystemData data = QCoro::waitFor(SchoolSystemData::load());
    ASSERT_FALSE(data.systems.empty());
    for (const std::uint32_t seed : {1u, 42u, 2024u}) {
        auto school = std::make_unique<School>(QStringLiteral("Demo"));
        std::mt19937 random(seed);
        DemoSchoolBuilder::build(*school, data.systems.front().cycles.front().years, random);
        DataEnvironment document(QStringLiteral("/docs/demo.ktt"), std::move(school));
        QCoro::waitFor(document.validateTimetable());

        QStringList errors;
        for (const TimetableProblem& problem : document.problems()) {
            if (problem.severity() == ProblemSeverity::error)
                errors.append(problem.title() + QStringLiteral(": ") + problem.description());
        }
        EXPECT_FALSE(document.hasFatalErrors()) << seed << "\n" << errors.join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace
}  // namespace kt
