// The solver benchmark: opens each school (a .fet is imported first), checks it, runs the
// document's solve pipeline with the chosen engine, accepts the result, checks again and prints
// one line per file. Never fails on time; a file that fails prints its error and the run goes on.
//
//   solve_bench [--engine heuristic|cpsat|auto] [--limit SECONDS] [--seed N] [--csv] [--import-only]
//               [--one-cluster] FILE...
//
// heuristic runs without the CP-SAT engine; cpsat and auto register it, and the pipeline falls
// back to the heuristic when it finds nothing (auto is the normal engine-first order). --limit
// is the time the user gives the run: the engine searches that long, and the run is asked for
// its best result once it has passed; --seed (default 1) seeds the
// heuristic's random choices, so that a run can be repeated. Also printed: the longest stretch
// between two returns to the event loop while the solver ran, and which engine's timetable was
// applied ("solved by cpsat", "heuristic" or "none"; with --csv on the error stream); without
// --csv, when the limit stopped the run, how long the solver took to answer the stop.
// --one-cluster hands the heuristic every session as one cluster, as a decomposition that found
// nothing to cut would: it measures how the search copes with a cluster of thousands.
// A .fet file's timetable is also read back onto the file's activities and checked against the
// file's own rules (fet_rules.h): the rules broken are printed, per kind on the error stream, with
// the first findings of each (every finding with SOLVE_BENCH_PROBLEMS set).
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include "bench_support.h"
#include "fet_rules.h"
#include "host/huge_page_heap.h"
#include "kt01/environment/data_environment.h"
#include "kt01/environment/solver_services.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_cpsat/native_cp_sat.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"
#include "kt01/utils/console.h"
#include "kt01/validation/validation_registry.h"
#include "loop_watch.h"
#include "run_to_end.h"
#include "school_files.h"

namespace kt::bench {
namespace {

enum class Engine { heuristic, cpsat, automatic };

struct Options {
    Engine engine = Engine::automatic;
    double limitSeconds = 0;  // 0: no limit
    quint32 seed = 1;
    bool csv = false;
    bool importOnly = false;
    bool oneCluster = false;
    QStringList files;
};

struct Row {
    QString file;
    QString engine;
    int sessions = 0;
    int placed = 0;
    int collisions = 0;
    int validationErrors = 0;
    qint64 wishCost = 0;
    qint64 unmapped = 0;
    double importS = 0;
    double validateS = 0;
    double solveS = 0;
    double totalS = 0;
    double ruleCheckS = 0;  // the file-rule check, left out of the total
    double longestStretchMs = 0;
    // Of a .fet file: the file's own rules the timetable breaks, and the report they come from.
    std::optional<FetRulesReport> fileRules;
    // From the limit's stop request to the solver's answer; below zero when the run ended first.
    double stopAnsweredMs = -1;
    // Which engine's timetable the run applied: "cpsat", "heuristic" or empty (none).
    QString solvedBy;
    QString error;
};

QString engineName(Engine engine)
{
    switch (engine) {
    case Engine::heuristic:
        return QStringLiteral("heuristic");
    case Engine::cpsat:
        return QStringLiteral("cpsat");
    case Engine::automatic:
        break;
    }
    return QStringLiteral("auto");
}

std::optional<Options> parseOptions(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--csv")) {
            options.csv = true;
        } else if (argument == QLatin1String("--import-only")) {
            options.importOnly = true;
        } else if (argument == QLatin1String("--one-cluster")) {
            options.oneCluster = true;
        } else if (argument == QLatin1String("--limit") && i + 1 < arguments.size()) {
            options.limitSeconds = arguments[++i].toDouble();
        } else if (argument == QLatin1String("--seed") && i + 1 < arguments.size()) {
            bool valid = false;
            options.seed = arguments[++i].toUInt(&valid);
            if (!valid)
                return std::nullopt;
        } else if (argument == QLatin1String("--engine") && i + 1 < arguments.size()) {
            const QString name = arguments[++i];
            if (name == QLatin1String("heuristic"))
                options.engine = Engine::heuristic;
            else if (name == QLatin1String("cpsat"))
                options.engine = Engine::cpsat;
            else if (name == QLatin1String("auto"))
                options.engine = Engine::automatic;
            else
                return std::nullopt;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return std::nullopt;
        } else {
            options.files.append(argument);
        }
    }
    if (options.files.isEmpty())
        return std::nullopt;
    return options;
}

// ---- Measuring the timetable ----

const TimeCollection* collectionOf(const Session& session, const School& school)
{
    return session.getTimeCollection() ? session.getTimeCollection() : school.getTimeCollection();
}

int wishAt(const Wisher* wisher, int day, int slot)
{
    return wisher ? wisher->getWish(day, slot) : 0;
}

struct Measured {
    int sessions = 0;
    int placed = 0;
    int collisions = 0;
    qint64 wishCost = 0;
};

// One session to place with what it occupies: a synchronised block is listed by the lecture of
// every group in it, and is still one session, in one room, whose groups and teachers are those
// of all its lectures.
struct Placement {
    const Session* session = nullptr;
    std::vector<const GroupLecture*> lectures;
};

std::vector<Placement> placementsOf(const School& school)
{
    std::vector<Placement> placements;
    std::map<qint64, std::size_t> indexById;
    for (const GroupLecture* lecture : school.getGroupLectures()) {
        if (!lecture->isLective())
            continue;
        for (const Session* session : lecture->sessions()) {
            const auto [found, added] = indexById.emplace(session->id, placements.size());
            if (added)
                placements.push_back({session, {}});
            placements[found->second].lectures.push_back(lecture);
        }
    }
    return placements;
}

// Sessions of the lective group lectures (a synchronised block once) and of the meetings (no
// engine's to place, but one left without a slot keeps the timetable from being complete, as the
// solve's own status says); placed ones; resource double bookings (each extra session on a
// teacher's, group's or room's period counts once); and the wish cost, the summed wish values of
// the periods the placed sessions cover, over their teachers, groups and lectures.
Measured measure(const School& school)
{
    Measured measured;
    std::map<std::string, int> occupancy;
    const auto occupy = [&](const QString& resource, int day, int minute) {
        const int count = ++occupancy[QStringLiteral("%1|%2|%3").arg(resource).arg(day).arg(minute).toStdString()];
        if (count > 1) {
            ++measured.collisions;
            if (qEnvironmentVariableIsSet("SOLVE_BENCH_PROBLEMS"))
                std::fprintf(stderr, "  collision: %s day %d minute %d\n", qPrintable(resource), day, minute);
        }
    };
    for (const auto& [session, lectures] : placementsOf(school)) {
        ++measured.sessions;
        if (!session->isScheduled())
            continue;
        ++measured.placed;
        std::map<QString, const Wisher*> resources;
        for (const GroupLecture* lecture : lectures) {
            if (const StudentGroup* group = lecture->getGroup())
                resources[QStringLiteral("G") + QString::number(group->id)] = group->getWisher();
            for (const QString& teacherId : lecture->professorIDs()) {
                const Professor* teacher = school.findProfessorById(teacherId.toLongLong());
                resources[QStringLiteral("T") + teacherId] = teacher ? teacher->getWisher() : nullptr;
            }
        }
        if (session->roomID && *session->roomID != QLatin1String("-10"))
            resources[QStringLiteral("R") + *session->roomID] = nullptr;
        const TimeCollection* week = collectionOf(*session, school);
        const int day = session->getDay();
        for (int k = 0; k < std::max(1, session->getLength()); ++k) {
            const int slot = session->getHour() + k;
            if (slot >= week->getNumSlots(day))
                break;
            const int minute = week->getInterval(day, slot).getStartMinutes();
            for (const auto& [resource, wisher] : resources) {
                occupy(resource, day, minute);
                measured.wishCost += wishAt(wisher, day, slot);
            }
            for (const GroupLecture* lecture : lectures)
                measured.wishCost += wishAt(lecture->getWisher(), day, slot);
        }
    }
    std::set<qint64> meetingSessions;
    for (const Meeting* meeting : school.meetings()) {
        for (const Session* session : meeting->getSessions()) {
            if (!session || session->isDeleted() || !meetingSessions.insert(session->id).second)
                continue;
            ++measured.sessions;
            measured.placed += session->isScheduled() ? 1 : 0;
        }
    }
    return measured;
}

int errorCount(const DataEnvironment& document)
{
    const std::vector<TimetableProblem> problems = document.problems();
    if (qEnvironmentVariableIsSet("SOLVE_BENCH_PROBLEMS")) {
        for (const TimetableProblem& problem : problems) {
            if (problem.severity() == ProblemSeverity::error)
                std::fprintf(stderr, "  %s: %s\n", qPrintable(problem.title()), qPrintable(problem.description()));
        }
    }
    return static_cast<int>(std::count_if(problems.begin(), problems.end(),
        [](const TimetableProblem& problem) { return problem.severity() == ProblemSeverity::error; }));
}

// ---- The file's own rules ----

// Where the timetable put each activity of the file, through the session the import made of it.
QHash<qint64, FetPlace> placesOf(const School& school, const QHash<qint64, qint64>& activitySessions)
{
    QHash<qint64, FetPlace> places;
    for (auto it = activitySessions.constBegin(); it != activitySessions.constEnd(); ++it) {
        const Session* session = school.findSessionById(QString::number(it.value()));
        if (!session || !session->isScheduled())
            continue;
        FetPlace place{session->getDay(), session->getHour(), {}};
        const Room* room = session->roomID ? school.findRoomById(session->roomID->toLongLong()) : nullptr;
        if (room && room->id != Room::kAnyRoomId)
            place.room = room->getName();
        places.insert(it.key(), place);
    }
    return places;
}

void printFileRules(const QString& file, const FetRulesReport& report)
{
    const bool everyFinding = qEnvironmentVariableIsSet("SOLVE_BENCH_PROBLEMS");
    constexpr int kFirstFindings = 5;
    for (const FetRuleCount& count : report.kinds) {
        if (count.checked == 0)
            continue;
        std::fprintf(stderr, "%s: file rules %s: %d checked, %d broken%s\n", qPrintable(file), qPrintable(count.kind),
            count.checked, count.broken,
            count.unjudged > 0 ? qPrintable(QStringLiteral(", %1 not judged (no room)").arg(count.unjudged)) : "");
        for (qsizetype i = 0; i < count.findings.size() && (everyFinding || i < kFirstFindings); ++i)
            std::fprintf(stderr, "  %s\n", qPrintable(count.findings[i]));
    }
    QStringList unchecked;
    for (const auto& [kind, rules] : report.unchecked)
        unchecked.append(QStringLiteral("%1 (%2)").arg(kind).arg(rules));
    std::fprintf(stderr, "%s: file rules not checked: %s; %d wishes below full weight\n", qPrintable(file),
        unchecked.isEmpty() ? "none" : qPrintable(unchecked.join(QStringLiteral(", "))), report.wishes);
}

// ---- Which engine delivered ----

// Set by the log sink when the pipeline applies a CP-SAT outcome ("[CPSAT] <status>: n/m placed"):
// the pipeline falls back to the heuristic silently otherwise, and the figures alone would not
// say which engine they measure.
bool& cpSatApplied()
{
    static bool applied = false;
    return applied;
}

void noteLogLine(const QString& line)
{
    if (line.startsWith(QLatin1String("[CPSAT] ")) && line.contains(QLatin1String(" placed (executor")))
        cpSatApplied() = true;
}

// ---- One file ----

// Every session in one independent cluster.
QCoro::Task<solver::DecompositionResult> oneCluster(std::vector<solver::SessionPtr> sessions, solver::StopCheck)
{
    solver::DecompositionResult result;
    solver::SessionCluster cluster;
    cluster.id = 1;
    cluster.sessions = std::move(sessions);
    result.independent.push_back(std::move(cluster));
    co_return result;
}

QCoro::Task<> solve(DataEnvironment& document, const Options& options, Row& row)
{
    SolverServices& services = document.solverServices();
    if (options.engine == Engine::heuristic)
        services.engine = nullptr;
    services.seed = options.seed;
    if (options.limitSeconds > 0)
        services.timeLimit = std::chrono::milliseconds(static_cast<qint64>(options.limitSeconds * 1000));
    if (options.oneCluster)
        services.decompose = oneCluster;
    services.pauses =
        SolverPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
    QTimer limit;
    QElapsedTimer sinceStop;
    if (options.limitSeconds > 0) {
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [&document, &sinceStop] {
            sinceStop.start();
            if (tracing())
                std::fprintf(stderr, "%8lld stop requested\n", static_cast<long long>(traceClock().elapsed()));
            document.requestBestSolution();
        });
        limit.start(static_cast<int>(options.limitSeconds * 1000));
    }
    const LoopWatch watch;
    cpSatApplied() = false;
    co_await document.runSolver(true, std::nullopt);
    row.longestStretchMs = watch.longestMs();
    if (sinceStop.isValid())
        row.stopAnsweredMs = static_cast<double>(sinceStop.nsecsElapsed()) / 1e6;
    if (document.hasPendingSolverSolution()) {
        document.applyPendingSolution();
        row.solvedBy = cpSatApplied() ? QStringLiteral("cpsat") : QStringLiteral("heuristic");
    }
    if (document.solverState().statusText().startsWith(QLatin1String("Error")))
        row.error = document.solverState().statusText();
}

QCoro::Task<Row> runFile(QString path, Options options)
{
    Row row;
    row.file = path;
    row.engine = options.importOnly ? QStringLiteral("none") : engineName(options.engine);
    const Clock::time_point start = Clock::now();
    try {
        QTemporaryDir scratch;
        Opened opened = openFile(path, scratch);
        row.unmapped = opened.unmapped;
        row.importS = secondsSince(start);
        DataEnvironment document(path, std::move(opened.school));
        Clock::time_point phase = Clock::now();
        co_await document.validateTimetable();
        row.validateS = secondsSince(phase);
        if (!options.importOnly) {
            phase = Clock::now();
            co_await solve(document, options, row);
            row.solveS = secondsSince(phase);
        }
        const Measured measured = measure(document.school());
        row.sessions = measured.sessions;
        row.placed = measured.placed;
        row.collisions = measured.collisions;
        row.wishCost = measured.wishCost;
        if (!options.importOnly) {
            phase = Clock::now();
            co_await document.validateTimetable();
            // The check after the solve is a part of the time to a timetable the user can trust.
            if (tracing())
                std::fprintf(stderr, "%8lld validated after the solve in %.1f ms\n",
                    static_cast<long long>(traceClock().elapsed()), secondsSince(phase) * 1000);
        }
        row.validationErrors = errorCount(document);
        if (path.endsWith(QLatin1String(".fet"), Qt::CaseInsensitive)) {
            // The check against the file's own rules is the benchmark's, not the user's: its time
            // stays out of the total, which would otherwise grow with the file's rules.
            const auto checkStart = Clock::now();
            QFile source(path);
            if (!source.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read the file again to check its rules");
            row.fileRules =
                FetRules::read(source.readAll()).check(placesOf(document.school(), opened.activitySessions));
            row.ruleCheckS = secondsSince(checkStart);
        }
        document.dispose();
    } catch (const std::exception& error) {
        row.error = QString::fromUtf8(error.what());
    }
    row.totalS = secondsSince(start) - row.ruleCheckS;
    co_return row;
}

// ---- Output ----

QString csvField(QString text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

void printRow(const Row& row, bool csv)
{
    const QString number = QStringLiteral("%1");
    if (csv) {
        const QStringList fields{csvField(row.file), row.engine, number.arg(row.sessions), number.arg(row.placed),
            number.arg(row.collisions), number.arg(row.validationErrors), number.arg(row.wishCost),
            number.arg(row.unmapped), QString::number(row.importS, 'f', 3), QString::number(row.validateS, 'f', 3),
            QString::number(row.solveS, 'f', 3), QString::number(row.totalS, 'f', 3),
            row.fileRules ? number.arg(row.fileRules->broken()) : QString(), QString::number(row.ruleCheckS, 'f', 3)};
        std::printf("%s\n", qPrintable(fields.join(u',')));
        if (row.fileRules)
            printFileRules(row.file, *row.fileRules);
        if (!row.error.isEmpty())
            std::fprintf(stderr, "%s: %s\n", qPrintable(row.file), qPrintable(row.error));
        if (row.longestStretchMs > 0)
            std::fprintf(
                stderr, "%s: longest event-loop stretch %.1f ms\n", qPrintable(row.file), row.longestStretchMs);
        if (!row.solvedBy.isEmpty())
            std::fprintf(stderr, "%s: solved by %s\n", qPrintable(row.file), qPrintable(row.solvedBy));
        return;
    }
    std::printf("%s [%s]: %d sessions, %d placed, %d collisions, %d validation errors, wish cost %lld, "
                "%lld unmapped; import %.3f s, validate %.3f s, solve %.3f s, total %.3f s; "
                "longest event-loop stretch %.1f ms; solved by %s%s%s%s\n",
        qPrintable(row.file), qPrintable(row.engine), row.sessions, row.placed, row.collisions, row.validationErrors,
        static_cast<long long>(row.wishCost), static_cast<long long>(row.unmapped), row.importS, row.validateS,
        row.solveS, row.totalS, row.longestStretchMs, row.solvedBy.isEmpty() ? "none" : qPrintable(row.solvedBy),
        row.stopAnsweredMs < 0
            ? ""
            : qPrintable(QStringLiteral("; stop answered in %1 ms").arg(row.stopAnsweredMs, 0, 'f', 0)),
        row.error.isEmpty() ? "" : "; error: ", qPrintable(row.error));
    if (row.fileRules)
        printFileRules(row.file, *row.fileRules);
}

}  // namespace
}  // namespace kt::bench

int main(int argc, char** argv)
{
    // As the application runs, so that its times are the application's.
    kt::restartWithHugePageHeap(argv);
    QCoreApplication app(argc, argv);
    const std::optional<kt::bench::Options> options = kt::bench::parseOptions(app.arguments().mid(1));
    if (!options) {
        std::fprintf(stderr,
            "usage: solve_bench [--engine heuristic|cpsat|auto] [--limit SECONDS] [--seed N] [--csv] "
            "[--import-only] [--one-cluster] FILE...\n");
        return 2;
    }
    kt::ValidationSetup::configure();
    // The development log would drown the figures; the trace shows it with times.
    if (kt::bench::tracing()) {
        kt::Console::setSink([](const QString& line) {
            kt::bench::noteLogLine(line);
            std::fprintf(
                stderr, "%8lld %s\n", static_cast<long long>(kt::bench::traceClock().elapsed()), qPrintable(line));
        });
    } else {
        kt::Console::setSink([](const QString& line) { kt::bench::noteLogLine(line); });
    }
    // The shim beside the program (its lib/ folder in the build tree) is the CP-SAT engine of
    // the cpsat and auto runs; without it they run the heuristic alone, and say so in the log.
    kt::registerNativeCpSat();
    if (options->csv)
        std::printf("file,engine,sessions,placed,collisions,validation_errors,wish_cost,unmapped_constraints,"
                    "import_s,validate_s,solve_s,total_s,file_rules_broken,rule_check_s\n");
    for (const QString& file : options->files) {
        const kt::bench::Row row = kt::bench::runToEnd(kt::bench::runFile(file, *options));
        kt::bench::printRow(row, options->csv);
        std::fflush(stdout);
    }
    return 0;
}
