// The solver shim on hard models, without the application around it: each school is compiled as
// the CP-SAT engine compiles it (every session may stay unplaced, at a cost above every wish) and
// the model is solved by the built shim directly, several times, since the time to a complete
// timetable on a tight school has a heavy tail. Encoding and search choices are measured here on
// the tight real schools that showed a weaker search at once (a product encoding of the larger
// at-most-one sets took them from seconds to unsolved), not only on generated ones with room to
// spare. Prints one line per run and the median per file; never fails on time.
//
//   hard_model_bench [--limit SECONDS] [--runs N] [--dump DIR] [--log] [--shim LIBRARY] [FILE...]
//
// FILE is a .fet file (imported first), a school document, or a serialised model (.pb) solved as
// it is; without any, the hard real schools of Debian's fet-data. --limit is the shim's time
// limit per run (default 120), --runs the runs per file (default 3), --dump writes each compiled
// model as DIR/<name>.pb, to be given back later (the same model for every shim built since), --log
// prints the shim's log of each run to the error stream (where its time went), --shim loads another
// build's shim library in place of this build's (two shims compared side by side on one model).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "bench_support.h"
#include "host/huge_page_heap.h"
#include "kt01/solver_cpsat/model_compiler.h"
#include "kt01/solver_cpsat/native_shim_library.h"
#include "kt01/solver_cpsat/proto/cp_model.pb.h"
#include "kt01/utils/console.h"
#include "school_files.h"

namespace kt::bench {
namespace {

// The tight real schools bench/run.sh also solves beside fet-cl.
const char* const kHardSchools[] = {
    "/usr/share/doc/fet-data/examples/FET-5-official/Germany/DGS-Pro/dgspro200809.fet",
    "/usr/share/doc/fet-data/examples/FET-5-official/Greece/Vartholomio/2008-2009.fet",
    "/usr/share/doc/fet-data/examples/FET-5-official/Syria/Hama/2019/High-school.fet",
    "/usr/share/doc/fet-data/examples/FET-5-official/Germany/secondary-school-1/using_subactivities_constraints/"
    "German_subact_constr.fet",
};

struct Options {
    double limitSeconds = 120;
    int runs = 3;
    QString dumpDir;
    bool printLog = false;
    QString shimPath = QStringLiteral(KTSOLVER_PATH);
    QStringList files;
};

struct Run {
    int status = 0;
    long long unplaced = -1;  // in the answer; -1 without a solution
    double completeSeconds = -1;  // first solution with every session placed; -1 when none
    double wallSeconds = 0;
    long long conflicts = 0;
};

// The model's serialised bytes: a .pb as it is, anything else opened and compiled.
std::string modelOf(const QString& path)
{
    if (path.endsWith(QLatin1String(".pb"), Qt::CaseInsensitive)) {
        std::ifstream in(path.toStdString(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    QTemporaryDir scratch;
    const Opened opened = openFile(path, scratch);
    CompiledModel model = ModelCompiler(true).compile(*opened.school);
    // As the application hands it to the shim.
    dropVariableNames(model.proto());
    return model.proto().SerializeAsString();
}

// Sessions of the model: the objective terms that stand for a session left unplaced.
int sessionsOf(const cpsat::CpModelProto& model)
{
    const auto& coefficients = model.objective().coeffs();
    return static_cast<int>(std::count(coefficients.begin(), coefficients.end(), ModelCompiler::kNotPlacedWeight));
}

// The first "#Solution <t>s best:<objective>" line whose objective places every session; a
// solution found at the objective's bound before any search is complete at the end of the run.
double completeAfter(const std::string& log, const cpsat::CpSolverResponse& response)
{
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        double seconds = 0;
        double objective = 0;
        if (std::sscanf(line.c_str(), "#Solution %lfs best:%lf", &seconds, &objective) == 2
            && objective < static_cast<double>(ModelCompiler::kNotPlacedWeight))
            return seconds;
    }
    if (!response.solution().empty()
        && response.objective_value() < static_cast<double>(ModelCompiler::kNotPlacedWeight))
        return response.wall_time();
    return -1;
}

Run solveOnce(NativeShimLibrary& shim, const std::string& model, double limit, bool printLog)
{
    const auto solve = shim.function<NativeShimLibrary::SolveFunction>("ktsolver_solve");
    const auto release = shim.function<NativeShimLibrary::FreeFunction>("ktsolver_free");
    std::int64_t length = 0;
    std::uint8_t* answer = nullptr;
    // On a thread of its own, as the application solves (in a worker): the shim prepares the heap
    // of such a thread and leaves the main one, the host's, alone (solve_session.cpp). On the
    // main thread fet-data's WTHS took 5.5 s to encode instead of 3.7 s.
    std::thread([&] {
        answer = solve(reinterpret_cast<const std::uint8_t*>(model.data()), static_cast<std::int64_t>(model.size()),
            limit, 0, 1, &length);
    }).join();
    cpsat::CpSolverResponse response;
    if (answer) {
        response.ParseFromArray(answer, static_cast<int>(length));
        release(answer);
    }
    if (printLog)
        std::fputs(response.solve_log().c_str(), stderr);
    Run run;
    run.status = response.status();
    if (!response.solution().empty())
        run.unplaced = static_cast<long long>(response.objective_value()) / ModelCompiler::kNotPlacedWeight;
    run.completeSeconds = completeAfter(response.solve_log(), response);
    run.wallSeconds = response.wall_time();
    run.conflicts = response.num_conflicts();
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string seconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return value < 0 ? "–" : text;
}

void benchFile(NativeShimLibrary& shim, const QString& path, const Options& options)
{
    const std::string bytes = modelOf(path);
    cpsat::CpModelProto model;
    if (!model.ParseFromString(bytes)) {
        std::printf("%s: not a model\n", qPrintable(path));
        return;
    }
    const QString name = QFileInfo(path).completeBaseName();
    if (!options.dumpDir.isEmpty()) {
        std::ofstream(QDir(options.dumpDir).filePath(name + QStringLiteral(".pb")).toStdString(), std::ios::binary)
            << bytes;
    }
    const int sessions = sessionsOf(model);
    std::printf("%s: %d sessions, %d variables, %d constraints\n", qPrintable(name), sessions, model.variables_size(),
        model.constraints_size());
    std::vector<double> toComplete;
    int completed = 0;
    for (int i = 0; i < options.runs; ++i) {
        const Run run = solveOnce(shim, bytes, options.limitSeconds, options.printLog);
        std::printf("  run %d: status %-10s placed %5lld of %d  complete after %7s s  wall %7.2f s  %lld conflicts\n",
            i + 1, cpsat::CpSolverStatus_Name(static_cast<cpsat::CpSolverStatus>(run.status)).c_str(),
            run.unplaced < 0 ? 0 : sessions - run.unplaced, sessions, seconds(run.completeSeconds).c_str(),
            run.wallSeconds, run.conflicts);
        std::fflush(stdout);
        // A run that never completed counts as the whole limit: the median stays honest about
        // a tail that a mean of the completed runs would hide.
        toComplete.push_back(run.completeSeconds < 0 ? options.limitSeconds : run.completeSeconds);
        completed += run.completeSeconds < 0 ? 0 : 1;
    }
    // With no run complete the median would be the limit itself, which reads as a time reached.
    if (completed == 0) {
        std::printf("  no run completed within %.0f s (%d runs)\n", options.limitSeconds, options.runs);
        return;
    }
    std::printf("  median to complete %.2f s (%d of %d runs completed within %.0f s)\n", median(toComplete), completed,
        options.runs, options.limitSeconds);
}

Options parse(const QStringList& arguments)
{
    Options options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--limit") && hasValue)
            options.limitSeconds = std::max(0.1, arguments[++i].toDouble());
        else if (argument == QLatin1String("--runs") && hasValue)
            options.runs = std::max(1, arguments[++i].toInt());
        else if (argument == QLatin1String("--dump") && hasValue)
            options.dumpDir = arguments[++i];
        else if (argument == QLatin1String("--log"))
            options.printLog = true;
        else if (argument == QLatin1String("--shim") && hasValue)
            options.shimPath = arguments[++i];
        else
            options.files.append(argument);
    }
    if (options.files.isEmpty())
        for (const char* school : kHardSchools)
            if (QFileInfo::exists(QString::fromUtf8(school)))
                options.files.append(QString::fromUtf8(school));
    return options;
}

}  // namespace
}  // namespace kt::bench

int main(int argc, char** argv)
{
    // As the application runs, so that its times are the application's.
    kt::restartWithHugePageHeap(argv);
    QCoreApplication app(argc, argv);
    kt::Console::setSink([](const QString&) {});
    const kt::bench::Options options = kt::bench::parse(QCoreApplication::arguments());
    if (options.files.isEmpty()) {
        std::fprintf(stderr, "no model to solve: give files, or install fet-data for its hard schools\n");
        return 2;
    }
    kt::NativeShimLibrary shim{options.shimPath};
    std::printf("ktsolver shim on hard models: limit %.0f s, %d run(s) each\n", options.limitSeconds, options.runs);
    for (const QString& path : options.files) {
        try {
            kt::bench::benchFile(shim, path, options);
        } catch (const std::exception& error) {
            std::printf("%s: %s\n", qPrintable(path), error.what());
        }
    }
    return 0;
}
