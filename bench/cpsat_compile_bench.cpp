// Compiles generated schools of growing size into CP-SAT models and solves them with the native
// solver shim; prints, per school, the model size, the compile and solve times, the status, the
// sessions placed and the wish cost (candidates on "possible" cells of the lecture grids).
// Usage: cpsat_compile_bench [largest number of courses, default 8]
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "kt01/objects/course_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/solver_cpsat/cp_sat_engine.h"
#include "kt01/solver_cpsat/ffi_cp_sat_executor.h"
#include "kt01/solver_cpsat/model_compiler.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"
#include "kt01/utils/console.h"
#include "kt01/utils/id_generator.h"
#include "support/school_generator.h"
#include "wait_for_task.h"

namespace {

// Every lecture of the school finds its Friday afternoon only "possible".
void addPossibleWishes(kt::School& school)
{
    const kt::TimeCollection& week = *school.getTimeCollection();
    // Days count from 0, so the last day of the week stands for Friday: index 4 in a week of five
    // days.
    const int friday = week.getDays() - 1;
    for (kt::CourseLecture* lecture : school.courseLectures()) {
        if (!lecture->isLective() || !lecture->getWisher())
            continue;
        // Slots count from 0 too, so the wishes start at the sixth slot; a last day with five
        // slots or fewer gets none.
        for (int slot = 5; slot < week.getNumSlots(friday); ++slot)
            lecture->getWisher()->setWish(friday, slot, kt::WishValue::possible);
    }
}

// Reads the cost back from the compiled objective: it adds up the solved values of the variables
// whose coefficient is exactly the weight of a "possible" wish, and leaves out terms with other
// weights.
std::int64_t wishCost(const kt::CompiledModel& model, const std::vector<std::int64_t>& values)
{
    std::int64_t cost = 0;
    const auto& objective = model.proto().objective();
    for (int i = 0; i < objective.vars_size(); ++i) {
        const auto var = static_cast<std::size_t>(objective.vars(i));
        // The bound check covers a result with fewer values than the model has variables; with no
        // values at all the cost is 0.
        if (objective.coeffs(i) == kt::ModelCompiler::kPossibleWishWeight && var < values.size())
            cost += values[var];
    }
    return cost;
}

void run(int courses)
{
    // The generator is one instance shared by the whole process, so it is reset before each school
    // is built.
    kt::IDGenerator::instance().resetForTests();
    kt::School school(QStringLiteral("Bench"));
    kt::test::SchoolShape shape;
    shape.courses = courses;
    shape.teachers = courses * 5 + 2;
    const int sessions = kt::test::buildGeneratedSchool(school, shape);
    // The wishes must be set before the compile, which turns them into the objective that wishCost
    // reads.
    addPossibleWishes(school);

    QElapsedTimer timer;
    timer.start();
    const kt::CompiledModel model = kt::ModelCompiler().compile(school);
    const qint64 compileMs = timer.elapsed();

    // Serialising comes after the compile time is taken and before the timer restarts, so it
    // counts in neither figure.
    QByteArray bytes(static_cast<qsizetype>(model.proto().ByteSizeLong()), Qt::Uninitialized);
    model.proto().SerializeToArray(bytes.data(), static_cast<int>(bytes.size()));
    kt::FfiCpSatExecutor executor{QStringLiteral(KTSOLVER_PATH)};
    timer.restart();
    // The cancel callback always answers false, so the solve is never cancelled from here.
    const kt::CpSatSolveResult result =
        kt::test::waitForTask(executor.solve(bytes, [] { return false; }, kt::kCpSatTimeLimitSeconds, {}));
    const qint64 solveMs = timer.elapsed();
    const int placed = kt::CpSatEngine::scheduleOf(model, result.values).assignedCount();
    std::printf("%7d %8d %9d %11d %10lld %9lld  %-10s %6d %9lld\n", courses, sessions, model.proto().variables_size(),
        model.proto().constraints_size(), static_cast<long long>(compileMs), static_cast<long long>(solveMs),
        qPrintable(result.status), placed, static_cast<long long>(wishCost(model, result.values)));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kt::Console::setSink([](const QString&) {});
    // Text that is not a number reads as 0 and is raised to 1.
    const int largest = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    std::printf("CP-SAT engine on generated schools (heuristic solver: not part of this build)\n");
    std::printf("%7s %8s %9s %11s %10s %9s  %-10s %6s %9s\n", "courses", "sessions", "variables", "constraints",
        "compile ms", "solve ms", "status", "placed", "wish cost");
    for (int courses = 2; courses <= largest; courses *= 2)
        run(courses);
    // The loop has run the powers of two from 2 up, so only another largest size is still due: 6
    // runs 2, 4 and then 6 (6 & 5 is 4), while 8 is not run twice (8 & 7 is 0). The odd test is
    // needed for 1, which the loop skips and the bit test alone would miss.
    if (largest % 2 != 0 || (largest & (largest - 1)) != 0)
        run(largest);
    return 0;
}
