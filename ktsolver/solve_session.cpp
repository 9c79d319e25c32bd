#include "solve_session.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cadical.hpp>

#include "bound_search.h"
#include "clause_sink.h"
#include "deferred_release.h"
#include "formula_copy.h"
#include "interchangeable_groups.h"
#include "job_registry.h"
#include "kt01/solver_cpsat/proto/cp_model.pb.h"
#include "maxsat_search.h"
#include "model_encoder.h"
#include "model_validation.h"
#include "resource_counting.h"
#include "shelvable_solver.h"
#include "solve_log.h"

namespace ktsolver {

namespace {

namespace cpsat = kt::cpsat;
using Clock = std::chrono::steady_clock;

constexpr double kLongestTimeLimitSeconds = 1e7;
constexpr auto kCountingTime = std::chrono::milliseconds(250);
// The search at the objective's bound runs alone for a while in proportion to the model, within
// these bounds, before the encoding begins beside it. Schools it solves at once took 6 ms (750 kB
// of model) to 33 ms (3.7 MB) from the model read, 10 ms one that needed 422 conflicts (600 kB);
// the rest waited the whole 50 ms the encoding was held up, a fifth of Vartholomio's solve. One
// found after the encoding began only costs that encoding's first steps: it stops it.
constexpr auto kShortestBoundSearchHeadStart = std::chrono::milliseconds(10);
constexpr auto kLongestBoundSearchHeadStart = std::chrono::milliseconds(50);
constexpr std::size_t kModelBytesPerHeadStartMillisecond = 64 * 1024;
// Beyond this many clauses the main solver neither reduces its learned clauses nor inprocesses
// (the second solver, asked the first goal apart, does both at any size).
constexpr std::int64_t kLargestReducedFormula = 200'000;
// Up to this many clause literals a dominant first goal is also asked apart, in a second SAT
// solver holding the same formula: beyond it the copy's memory and its making cost too much.
// Schools whose classes fill a week of seven days by ten periods make 9 to 18 million at 900 to
// 1,600 sessions: at the former 8 million, seven of nine such fet-data schools were incomplete
// after 60 s (fet-cl completes all nine in 0.5-35 s). With their second solver six of those
// seven complete in 11-56 s, one more in 13 s instead of 39 s, one in 33 s instead of 26 s. The
// copy doubles the solve's memory there (1,517 sessions: 1.0 -> 1.8 GB).
constexpr std::int64_t kLargestFirstGoalFormula = 20'000'000;
// Beyond this many clauses the second solver's garbage collections leave its clauses in place:
// moving them (the default) held them twice for a moment, the peak of a 3,000-session school
// (1.5 million clauses: 444 -> 378 MB, the same conflicts and time; GYR's 3.9 million likewise).
// Smaller formulas keep the move, whose order of clauses one search depends on: DGS-Pro (0.2
// million) took 171,000 conflicts instead of 76,000 without it.
constexpr std::int64_t kLargestMovedFormula = 1'000'000;
// Up to this many clauses the second solver is made beside the main solver's hand-over when it
// will likely be needed (see SolveSession::secondSolverWanted), and both hold the formula for a
// while: 1,000 sessions (490,000 clauses) 0.80 -> 0.60 s, its peak 90 -> 127 MB; at 2,000
// sessions (980,000 clauses) the peak went 164 -> 260 MB for no time saved.
constexpr std::int64_t kLargestFormulaMadeTwice = 600'000;
// Freed memory at the top of the heap up to this much stays in the process.
constexpr int kTrimThreshold = 256 * 1024 * 1024;
// What glibc adds to each request for more heap. A thread's heap is a reserved range of at most
// this size that glibc makes usable page by page, one mprotect call per growth, unless the
// padding covers the whole range: then a heap is usable from its creation in one call.
constexpr int kTopPad = 64 * 1024 * 1024;
// glibc keeps the heap of a thread other than the main one in a range of its own, aligned to
// this size (that is how it finds the heap of a chunk).
constexpr std::uintptr_t kThreadHeapRange = std::uintptr_t{64} << 20;
// What a solve writes to its thread's heap per byte of the model, about (60 at 1,000 sessions:
// CaDiCaL's clauses and watch lists above all).
constexpr std::size_t kHeapBytesPerModelByte = 60;
// Larger models are read on a thread of their own while the caller's stop is watched: parsing and
// checking millions of small messages takes seconds that nothing inside can interrupt (a time
// limit of one second was passed by half a second on a model of a million Booleans). Smaller ones
// take milliseconds and are read at once, so their answer never depends on timing.
constexpr std::size_t kLargestModelReadAtOnce = std::size_t{1} << 20;
constexpr auto kReadingPoll = std::chrono::milliseconds(2);
// How often a complete encoding asks whether the search at the bound has ended, and from what
// wait on the log says so.
constexpr auto kBoundSearchPoll = std::chrono::milliseconds(2);
constexpr double kLoggedBoundSearchWait = 0.001;

// Stops CaDiCaL when the caller cancels or the time limit passes.
class Stopper : public CaDiCaL::Terminator {
public:
    Stopper(const std::atomic<bool>& cancel, Clock::time_point deadline)
        : m_cancel(cancel)
        , m_deadline(deadline)
    {
    }

    bool terminate() override { return m_cancel.load(std::memory_order_relaxed) || Clock::now() >= m_deadline; }

private:
    const std::atomic<bool>& m_cancel;
    Clock::time_point m_deadline;
};

// Counts learned clauses, one per conflict, without taking their literals.
class ConflictCounter : public CaDiCaL::Learner {
public:
    bool learning(int) override
    {
        m_conflicts.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    void learn(int) override { }
    // Read from another thread than the solver's while a second solver's turn ends on its own.
    std::int64_t conflicts() const { return m_conflicts.load(std::memory_order_relaxed); }

private:
    std::atomic<std::int64_t> m_conflicts = 0;
};

// The second solver together with the counter it reports its conflicts to: whoever holds a share
// of the solver holds its learner too, a turn's thread that outlives the session included.
struct CountedSolver {
    std::shared_ptr<ConflictCounter> conflicts;
    CaDiCaL::Solver solver;

    static std::shared_ptr<CaDiCaL::Solver> make(std::shared_ptr<ConflictCounter> counter)
    {
        auto owner = std::make_shared<CountedSolver>();
        owner->conflicts = std::move(counter);
        owner->solver.connect_learner(owner->conflicts.get());
        return {owner, &owner->solver};
    }
};

std::chrono::milliseconds boundSearchHeadStart(std::size_t modelBytes)
{
    const std::chrono::milliseconds proportional(modelBytes / kModelBytesPerHeadStartMillisecond);
    return std::clamp(proportional, kShortestBoundSearchHeadStart, kLongestBoundSearchHeadStart);
}

double threadCpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

Clock::time_point deadlineAfter(double seconds)
{
    const double bounded = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, kLongestTimeLimitSeconds);
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bounded));
}

// The options of the instances that search the whole model, chosen before their first clause (a
// CaDiCaL solver or the main one, shelvable).
template <typename Solver>
void chooseSearchOptions(Solver& solver)
{
    // The MaxSAT loop calls the solver hundreds of times under thousands of assumptions;
    // variable elimination redone on each call costs more than it saves (the benchmark
    // measured about half the time to optimum without it).
    solver.set("elim", 0);
    // These simplifications run for seconds on large timetables without asking the
    // terminator, so a time limit or a cancel was answered seconds late; the search gains
    // little from them on these models.
    for (const char* option : {"compact", "ternary", "transred", "decompose"})
        solver.set(option, 0);
    // The shim is a library: its host's standard output is not CaDiCaL's to write on.
    solver.set("quiet", 1);
}

void chooseOptionsForSize(ShelvableSolver& solver, std::int64_t clauses)
{
    if (clauses > kLargestReducedFormula) {
        // Reducing learned clauses ends in a garbage collection over the whole formula that
        // asks no terminator: 0.2 to 0.5 s at a time on timetables of 300,000 to 600,000
        // clauses, whose main solver makes too few conflicts in a minute to need reducing.
        // The other inprocessing passes are as long and as deaf there.
        solver.set("reduce", 0);
        solver.set("inprocessing", 0);
    }
}

const char* constraintKind(const cpsat::ConstraintProto& constraint)
{
    switch (constraint.constraint_case()) {
    case cpsat::ConstraintProto::kBoolOr:
        return "bool_or";
    case cpsat::ConstraintProto::kBoolAnd:
        return "bool_and";
    case cpsat::ConstraintProto::kLinear:
        return "linear";
    case cpsat::ConstraintProto::kAtMostOne:
        return "at_most_one";
    case cpsat::ConstraintProto::kExactlyOne:
        return "exactly_one";
    case cpsat::ConstraintProto::CONSTRAINT_NOT_SET:
        break;
    }
    return "empty";
}

// CaDiCaL allocates and frees clause memory all through a solve; with glibc's default trim
// threshold every free at the top of the heap went back to the system and was asked for again
// moments later, and the allocator took a good part of the time. The threshold is the whole
// process's, the shim being a library: the host keeps up to that much freed memory too, which
// the next solve takes again.
//
// The solve runs on a thread of the host, whose heap is not the main one. Handing a model of
// 1,000 sessions to CaDiCaL grew that heap in 10,000 steps of a page or two (its watch lists
// grow one element at a time), each an mprotect call and a flush of the address translations;
// with the padding a heap made after this call is usable whole at once (27 calls in all). The
// padding reserves address space, not memory: pages are still only backed once written. Set
// when the library is loaded, so that the heaps of the threads the host starts afterwards, the
// ones that solve, have it.
void keepFreedMemoryNearby()
{
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_TOP_PAD, kTopPad);
}

[[maybe_unused]] const bool kTunedOnLoad = (keepFreedMemoryNearby(), true);

// CaDiCaL writes tens of megabytes of fresh memory while the model is handed to it: at 1,000
// sessions 23,500 page faults of 4 KiB, each a trap into the kernel. Where the kernel gives huge
// pages only on request (the usual setting), the calling thread's heap asks for them: 8,600
// faults remain (the large blocks glibc maps on their own), the solve takes about a fifth less
// CPU time (fewer misses of the address translation cache), for 4 MB more resident memory.
// This covers one heap of each thread; the application itself asks glibc for huge pages in every
// heap (src/host/huge_page_heap.h), which a host that loads the shim need not do.
//
// Even so, a page first written costs more than the work done in it (zeroing it, and on a virtual
// machine mapping it in the host too): 64 MB take 86 ms. So a thread of its own makes the part of
// the heap the solve is about to use present while the solve encodes the model; making
// pages present leaves what they hold untouched, so it can run beside the allocations. The main
// heap, grown by brk below the break, is the host's and is left alone.
class ThreadHeapPreparation {
public:
    ThreadHeapPreparation(std::size_t modelBytes, SolveLog& log)
    {
        // A chunk of the thread's own heap shows where that heap lies; it is freed once the heap
        // is prepared.
        void* probe = std::malloc(1);
        if (!probe)
            return;
        if (probe >= sbrk(0))
            prepare(reinterpret_cast<std::uintptr_t>(probe) & ~(kThreadHeapRange - 1),
                std::min<std::size_t>(kThreadHeapRange, modelBytes * kHeapBytesPerModelByte), log);
        std::free(probe);
    }
    ~ThreadHeapPreparation()
    {
        if (m_populating.joinable())
            m_populating.join();
    }
    ThreadHeapPreparation(const ThreadHeapPreparation&) = delete;
    ThreadHeapPreparation& operator=(const ThreadHeapPreparation&) = delete;

private:
    void prepare(std::uintptr_t heap, std::size_t bytes, SolveLog& log)
    {
        // Advice only: a kernel without huge pages refuses it, and the solve goes on as before.
        madvise(reinterpret_cast<void*>(heap), kThreadHeapRange, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
        try {
            m_populating = std::thread([heap, bytes] {
                // A kernel without the request (before Linux 5.14) refuses it: the pages then
                // come as they are written, as before.
                madvise(reinterpret_cast<void*>(heap), bytes, MADV_POPULATE_WRITE);
            });
        } catch (const std::system_error& error) {
            log.line(
                format("Heap not prepared ahead, no thread to be had (%s): its pages come as written", error.what()));
        }
#else
        (void)bytes;
        (void)log;
#endif
    }

    std::thread m_populating;
};

std::unique_ptr<google::protobuf::Arena> makeModelArena()
{
    google::protobuf::ArenaOptions options;
    options.start_block_size = 64 * 1024;
    options.max_block_size = 8 * 1024 * 1024;
    return std::make_unique<google::protobuf::Arena>(options);
}

// A model read from its bytes and checked. Shared with the thread that reads a large one, so a
// reading that outlives a stopped call ends on its own copy of the bytes and frees itself.
struct ModelReading {
    // Parsed into an arena: a model of millions of variables is millions of small messages,
    // which took seconds to allocate one by one (and to free).
    std::unique_ptr<google::protobuf::Arena> arena = makeModelArena();
    cpsat::CpModelProto& model = *google::protobuf::Arena::CreateMessage<cpsat::CpModelProto>(arena.get());
    std::vector<std::uint8_t> bytes;
    // Why the model is refused, once read.
    std::optional<std::string> problem;
    std::atomic<bool> done = false;

    void read(const std::uint8_t* data, std::size_t size)
    {
        if (!model.ParseFromArray(data, static_cast<int>(size)))
            problem = std::string("the model bytes cannot be parsed");
        else if (auto unsupported = findUnsupportedField(data, size))
            problem = std::move(unsupported);
        else
            problem = validateModel(model, ModelLimits{});
        done = true;
    }
};

class SolveSession {
public:
    SolveSession(double timeLimitSeconds, const std::atomic<bool>& cancel, SolveProgress& progress)
        : m_progress(progress)
        , m_stopper(cancel, deadlineAfter(timeLimitSeconds))
        , m_cpuStart(threadCpuSeconds())
    {
        m_log.line(format("ktsolver: CaDiCaL %s, time limit %.3fs", CaDiCaL::Solver::version(), timeLimitSeconds));
    }

    std::string run(const std::uint8_t* data, std::size_t size)
    {
        if (size > kMaxModelBytes)
            return invalid(format("the model has %zu bytes, more than the %zu accepted", size, kMaxModelBytes));
        if (!readModel(data, size)) {
            m_log.line("Stopped while reading the model");
            return finish();
        }
        if (m_reading->problem)
            return invalid(*m_reading->problem);
        logModelSummary();
        BackgroundBoundSearch bound(m_model, [this] { return m_stopper.terminate(); });
        // A timetable with room to spare is found at the bound in milliseconds: its solve should
        // not begin an encoding (nor make its heap present) only to throw it away.
        if (bound.endsWithin(boundSearchHeadStart(size)) && boundSearchEnds(bound))
            return finish();
        m_modelBytes = size;
        const ThreadHeapPreparation heap(size, m_log);
        ShelvableSolver solver;
        chooseSearchOptions(solver);
        solver.connectTerminator(&m_stopper);
        solver.connectLearner(&m_conflicts);
        std::optional<std::string> answer;
        try {
            search(solver, bound);
        } catch (const EncodingTooLarge& error) {
            answer = invalid(error.what());
        } catch (const EncodingStopped&) {
            m_log.line("Stopped while encoding");
        }
        solver.disconnectTerminator();
        solver.disconnectLearner();
        // The answer first: while the solver is being freed, the allocator's locks are busy and
        // building a large answer beside it took a quarter of a second.
        std::string response = answer ? *answer : finish();
        // Freeing millions of clauses takes a good part of a second: not on the caller's time.
        // Nor the encoding's tables. The model lives in an arena, whose few large blocks are
        // freed at once. A turn of the second solver that is still ending holds its own share of
        // it, which goes with its thread.
        DeferredRelease::instance().post(
            [released = std::shared_ptr<CaDiCaL::Solver>(solver.release()), firstGoal = std::move(m_firstGoal),
                encoder = std::shared_ptr<ModelEncoder>(std::move(m_encoder))] {});
        return response;
    }

private:
    // False when the caller's stop came first: the reading then ends on the release thread.
    bool readModel(const std::uint8_t* data, std::size_t size)
    {
        if (size <= kLargestModelReadAtOnce) {
            m_reading->read(data, size);
            return true;
        }
        m_reading->bytes.assign(data, data + size);
        std::shared_ptr<std::thread> reader;
        try {
            reader = std::make_shared<std::thread>(
                [reading = m_reading] { reading->read(reading->bytes.data(), reading->bytes.size()); });
        } catch (const std::system_error&) {
            m_reading->read(data, size);
            return true;
        }
        while (!m_reading->done) {
            if (m_stopper.terminate()) {
                DeferredRelease::instance().post([reader] { reader->join(); });
                return false;
            }
            std::this_thread::sleep_for(kReadingPoll);
        }
        reader->join();
        // The parsed model holds all the solve reads from here on; the bytes, as large as the
        // model's file (9 MB for GYR), would only wait for the end of the solve.
        std::vector<std::uint8_t>().swap(m_reading->bytes);
        return true;
    }

    void logModelSummary()
    {
        std::map<std::string, int> kinds;
        for (const auto& constraint : m_model.constraints())
            ++kinds[constraintKind(constraint)];
        std::string counts;
        for (const auto& [kind, count] : kinds)
            counts += format(" %s:%d", kind.c_str(), count);
        m_log.line(format("Model '%s': %d variables, %d constraints%s, %d objective terms", m_model.name().c_str(),
            m_model.variables_size(), m_model.constraints_size(), counts.c_str(), m_model.objective().vars_size()));
    }

    // A solution at the objective's trivial bound is optimal, and on a timetable with room to
    // spare a search that propagates the sets directly finds one in milliseconds, before the
    // encoding that would take most of the solve. Its solution becomes the answer. Waits for the
    // search to end; true when it ends the solve (a solution, or a stop).
    bool boundSearchEnds(BackgroundBoundSearch& bound)
    {
        BoundSearchResult& found = bound.result();
        using Outcome = BoundSearchResult::Outcome;
        const bool ends = found.outcome == Outcome::Found || found.outcome == Outcome::Stopped;
        if (std::exchange(m_boundSearchTaken, true))
            return ends;
        const double at = m_log.secondsAt(bound.endedAt());
        switch (found.outcome) {
        case Outcome::NotApplicable:
            m_log.line("Bound search: not tried, the model has " + found.reason);
            break;
        case Outcome::Found:
            m_log.line(format("Bound search: a solution at the objective's bound after %lld conflicts (%.3fs)",
                static_cast<long long>(found.conflicts), at));
            m_result.outcome = SearchResult::Outcome::Optimal;
            m_result.solution = std::move(found.values);
            m_result.cost = found.objectiveSum;
            m_result.lowerBound = found.objectiveSum;
            m_result.solutionsFound = 1;
            m_numBooleans = m_model.variables_size();
            break;
        case Outcome::Refuted:
            m_log.line(format("Bound search: no solution reaches the objective's bound (%.3fs)", at));
            break;
        case Outcome::OutOfBudget:
            m_log.line(format("Bound search: none found within its budget, %lld conflicts (%.3fs)",
                static_cast<long long>(found.conflicts), at));
            break;
        case Outcome::Stopped:
            m_log.line("Stopped while searching at the objective's bound");
            break;
        }
        return ends;
    }

    void search(ShelvableSolver& solver, BackgroundBoundSearch& bound)
    {
        // Over-full resources show up among the first, most contended seeds; the rest of the
        // seeds rarely pay for their time on a large model.
        BackgroundCounting counting(
            m_model, [this] { return m_stopper.terminate(); }, kCountingTime);
        // An encoding is of no use once the counting has proved the model infeasible, or the
        // search at the bound has found an optimal solution.
        const auto shouldStop = [this, &counting, &bound] {
            return m_stopper.terminate() || counting.provedInfeasible() || bound.found();
        };
        ClauseSink sink(solver, ClauseSink::Budget{}, ClauseSink::Delivery::Collected);
        sink.setStopCheck(shouldStop);
        m_encoder = std::make_unique<ModelEncoder>(m_model, sink);
        ModelEncoder& encoder = *m_encoder;
        PbSum objective;
        bool encoded = false;
        try {
            encoded = encodeWithObjective(solver, sink, bound, shouldStop, objective);
        } catch (const EncodingStopped&) {
            if (!counting.provedInfeasible() && !bound.found()) {
                boundSearchEnds(bound);  // where the stop found it, logged first
                throw;
            }
        } catch (const EncodingTooLarge&) {
            // What the encoding cannot hold, the search at the bound may still solve.
            if (!boundSearchEnds(bound))
                throw;
            return;
        }
        if (boundSearchEnds(bound))
            return;
        const CountingResult& countingResult = counting.result();
        if (countingResult.infeasible) {
            m_log.line("Counting: " + *countingResult.infeasible);
            m_result.outcome = SearchResult::Outcome::Infeasible;
            return;
        }
        if (!encoded) {
            m_log.line("Stopped while encoding");
            return;
        }
        for (const CountingRow& row : countingResult.rows)
            encoder.addAtLeast(row.literals, row.need);
        if (!countingResult.rows.empty())
            m_log.line(format("Counting: %zu implied rows for over-full resources (%.3fs)", countingResult.rows.size(),
                m_log.elapsedSeconds()));
        m_numBooleans = sink.numVariables();
        m_objectiveConstant = objective.constant;
        m_log.line(format("Encoding: %d Booleans, %d integers -> %lld SAT variables, %lld clauses, %lld literals; "
                          "%d at-most-one sets implied by larger ones (%.3fs)",
            encoder.numBooleans(), encoder.numIntegers(), static_cast<long long>(sink.numVariables()),
            static_cast<long long>(sink.numClauses()), static_cast<long long>(sink.numLiterals()),
            encoder.numImpliedSets(), m_log.elapsedSeconds()));
        m_log.line("Starting search");
        m_progress.set({.stage = 1, .solutionsFound = 0, .objectiveValue = 0, .objectiveBound = 0});
        MaxSatSearch search(
            solver, sink, encoder, objective, m_log, [this](__int128 cost) { return objectiveValue(cost); },
            [this] { return m_stopper.terminate(); }, [this] { return m_conflicts.conflicts(); });
        search.setProgressListener([this](const SearchResult& reached) { reportProgress(reached); });
        if (m_firstGoalWanted)
            search.askFirstGoalApart([this, &solver, &sink] { return startFirstGoal(solver, sink); },
                [this] { return m_firstGoalConflicts->conflicts(); }, m_firstGoal != nullptr);
        m_result = search.run();
        m_numBooleans = sink.numVariables();
    }

    // The second solver asks only whether a complete timetable exists, which no order of
    // interchangeable sessions changes: it takes them in one order, and no longer meets every dead
    // end once per order of a lecture's lessons. The main search keeps them free: the same order
    // in the model itself cost the search at the objective's bound its timetables (generated
    // schools with profiles out of its budget) and the neighbourhoods their moves. Tight
    // generated schools (every class's week full), three of 1,000 and three of 2,000 sessions:
    // none complete within 40 s before, three after (6.6, 12.2 and 40 s).
    void orderInterchangeableSessions(CaDiCaL::Solver& solver, ClauseSink& sink, const ModelEncoder& encoder,
        const std::vector<std::vector<std::size_t>>& classes)
    {
        std::size_t sessions = 0;
        for (const std::vector<std::size_t>& c : classes)
            sessions += c.size();
        orderInterchangeableGroups(solver, sink, encoder.exactlyOneGroups(), classes);
        m_log.line(format("Second solver: %zu sessions in %zu classes of interchangeable ones, taken in order (%.3fs)",
            sessions, classes.size(), m_log.elapsedSeconds()));
    }

    // The model and its objective into CaDiCaL; false when stopped first.
    bool encodeWithObjective(ShelvableSolver& solver, ClauseSink& sink, BackgroundBoundSearch& bound,
        const std::function<bool()>& shouldStop, PbSum& objective)
    {
        if (!m_encoder->encode(shouldStop))
            return false;
        objective = m_encoder->encodeObjective();
        std::vector<std::int64_t> weights;
        weights.reserve(objective.terms.size());
        for (const WeightedLit& term : objective.terms)
            weights.push_back(term.weight);
        if (dominantWeight(weights)) {
            // The first goal is then a near-complete assignment to be completed (the few sessions
            // a first solution left unplaced): a satisfiable question, which CaDiCaL's stable
            // mode (rare restarts, scored decisions) answers in a handful of conflicts where its
            // focused mode took a thousand, half a second at 1,000 sessions. Without such a
            // stratum the core-guided calls, mostly unsatisfiable, keep the usual alternation.
            solver.set("stabilizeonly", 1);
            m_firstGoalWanted = sink.numLiterals() <= kLargestFirstGoalFormula;
        }
        awaitBoundSearch(bound, shouldStop);
        chooseOptionsForSize(solver, sink.numClauses());
        if (secondSolverWanted(sink))
            handOverToBoth(sink, shouldStop);
        else
            sink.handOver();
        return true;
    }

    // The collected clauses go to CaDiCaL only once the search at the bound has ended without
    // the timetable: CaDiCaL's copy (clause headers, watch lists) takes several times the
    // collected clauses, and was thrown away whenever the search at the bound found the
    // timetable after the encoding was complete. Generated school of 6,000 sessions, shim alone:
    // peak 826-829 MB -> 413-417 MB, as fast; where the search at the bound gives up, it ends
    // about when the encoding does (GYR waits 38 ms of 3.6 s, the tight schools not at all).
    void awaitBoundSearch(BackgroundBoundSearch& bound, const std::function<bool()>& shouldStop)
    {
        const double from = m_log.elapsedSeconds();
        while (!bound.endsWithin(kBoundSearchPoll))
            if (shouldStop())
                break;
        if (shouldStop())
            throw EncodingStopped("stopped while waiting for the search at the objective's bound");
        if (const double waited = m_log.elapsedSeconds() - from; waited >= kLoggedBoundSearchWait)
            m_log.line(format("Encoding complete %.3fs before the search at the bound ended", waited));
    }

    // Whether the second solver is made while the main one takes the clauses, before a first
    // solution (the search at the bound has ended without the timetable by then). Where the
    // search at the bound has not found the timetable, the first solution has so far always left
    // sessions unplaced (nine such models of 250,000 to 8 million literals), and the second solver
    // was made anyway, from a shelved copy of the main solver's formula, while the other core
    // stood idle. Beyond kLargestFormulaMadeTwice holding the formula twice at once costs too much
    // memory.
    bool secondSolverWanted(const ClauseSink& sink) const
    {
        return m_firstGoalWanted && sink.numClauses() <= kLargestFormulaMadeTwice;
    }

    // Hands the clauses to the main solver and, on a thread of its own meanwhile, to the second
    // solver, which the first goal then takes as it is.
    void handOverToBoth(ClauseSink& sink, const std::function<bool()>& shouldStop)
    {
        // Read here: the sink is the hand-over's own meanwhile.
        const std::int64_t variables = sink.numVariables();
        const std::int64_t clauses = sink.numClauses();
        sink.handOver([&](const FlatFormula& formula) {
            m_firstGoal = makeSecondSolver(variables, clauses, [&formula, &shouldStop](CaDiCaL::Solver& target) {
                return addFlatFormula(formula, target, shouldStop);
            });
        });
    }

    // The second solver, on the thread that calls (one of its own, as its heap is then the one
    // its turns allocate from): its options, its tables reserved for the formula's variables and
    // the order's, and the formula fill adds; none when fill was stopped, since the solver would
    // miss clauses (it is then freed on the release thread, not on the stop's time). Also finds
    // the classes of interchangeable sessions it is to take in order.
    std::shared_ptr<CaDiCaL::Solver> makeSecondSolver(
        std::int64_t variables, std::int64_t clauses, const std::function<bool(CaDiCaL::Solver&)>& fill)
    {
        // Its searches propagate through this heap as much as the main search through its own.
        const ThreadHeapPreparation heap(m_modelBytes, m_log);
        // Found before the formula, so that the formula reuses the memory of the search's indexes.
        m_orderedClasses = interchangeableGroups(*m_encoder);
        std::shared_ptr<CaDiCaL::Solver> second = makeFirstGoalSolver(clauses);
        // CaDiCaL doubles its tables for variables whenever one beyond them comes, also when
        // asked to reserve: reserved once for the formula and the order, they no longer double
        // after the formula (the heap's peak at 3,000 sessions 6 MB lower).
        second->reserve(
            static_cast<int>(variables + orderingVariables(m_encoder->exactlyOneGroups(), m_orderedClasses)));
        if (fill(*second))
            return second;
        DeferredRelease::instance().post([incomplete = std::move(second)] {});
        return nullptr;
    }

    // The second solver, when a first solution has left the first goal open: the one made beside
    // the hand-over, or else the main solver's formula copied into it (the search's own clauses
    // with it, which only define literals of its own or rule out solutions costlier than the
    // best). Made beside the main solver for every solve with a first goal, it cost each its
    // hand-over, the search for interchangeable sessions and twice the memory, though most
    // schools' first solution is complete: now only where the search at the bound has not
    // found the timetable, and the formula is small.
    std::shared_ptr<CaDiCaL::Solver> startFirstGoal(ShelvableSolver& solver, ClauseSink& sink)
    {
        if (m_firstGoal) {
            // Made beside the main solver's hand-over; the order's variables come from the sink,
            // which only this thread may touch.
            orderInterchangeableSessions(*m_firstGoal, sink, *m_encoder, m_orderedClasses);
            m_log.line(
                format("Second solver: made beside the main solver's hand-over (%.3fs)", m_log.elapsedSeconds()));
            return m_firstGoal;
        }
        makeOnThreadOfItsOwn([&] {
            m_firstGoal =
                makeSecondSolver(sink.numVariables(), sink.numClauses(), [this, &solver](CaDiCaL::Solver& target) {
                    return solver.copyFormulaInto(target, [this] { return m_stopper.terminate(); });
                });
            if (m_firstGoal)
                orderInterchangeableSessions(*m_firstGoal, sink, *m_encoder, m_orderedClasses);
        });
        if (!m_firstGoal)
            return nullptr;
        m_log.line(format("Second solver: the formula copied (%.3fs)", m_log.elapsedSeconds()));
        return m_firstGoal;
    }

    // The second solver with its options, before the first of its clauses.
    std::shared_ptr<CaDiCaL::Solver> makeFirstGoalSolver(std::int64_t clauses)
    {
        std::shared_ptr<CaDiCaL::Solver> firstGoal = CountedSolver::make(m_firstGoalConflicts);
        chooseSearchOptions(*firstGoal);
        // It reduces its learned clauses and inprocesses at any size: it makes its
        // conflicts fast and by the hundred thousand on tight schools, where a database
        // never reduced slowed every propagation. Tight generated schools of 1,000 and
        // 2,000 sessions, three seeds each, shim alone on two cores: conflicts to a
        // complete timetable of 2,000 sessions with 15 % spare 697,000-770,000 ->
        // 265,000-267,000 (28-33 s -> 15 s); the hard real models, whose searches are
        // short, lose a little (DGS-Pro 0.9 -> 1.8 s, the German school 2.3 -> 3.0 s).
        // The passes that ask no terminator cost the stop nothing: a turn told to end is
        // left to do so (MaxSatSearch::dropFirstGoal).
        // Its reductions come every 2,000 conflicts, not CaDiCaL's 300: with all eight
        // cores loaded, the same models and the hard real ones, the tight schools
        // that complete 84 -> 70 s in sum (2,000 sessions with 15 % spare 13.7-15.8 s ->
        // 10.2-15.9 s), the German school 3.3 -> 2.1 s, Syria 0.66 -> 0.50 s, DGS-Pro
        // 2.0 s either way.
        firstGoal->set("reduceint", 2000);
        // Its question is satisfiable whenever a complete timetable exists, and the
        // assignment closest to one so far (CaDiCaL's target phases) is worth returning
        // to in both modes, not only in stable mode as by default. The solves' conflicts
        // to a complete timetable, both solvers together: DGS-Pro 423,396 -> 157,595,
        // Syria's high school 630,738 -> 52,484 (met apart after 26,016 of them, where
        // the main search had got there first), Vartholomio 8,619 -> 8,039.
        firstGoal->set("target", 2);
        // And, since it takes interchangeable sessions in one order, stable mode only, as
        // the main search: tight generated schools of 1,000 and 2,000 sessions (three of
        // each), complete within 40 s 3 -> 5; the hard real models' conflicts about the
        // same, DGS-Pro's 14,646 -> 55,845 (still 3 s, where fet-cl takes 5-6 s).
        firstGoal->set("stabilizeonly", 1);
        // It keeps its phases: rephasing (back to all true, inverted, the best or a
        // random walk's assignment every thousand conflicts or so) throws away the near
        // complete timetable the target phases hold. Tight generated schools, shim alone
        // on two cores, 40 s: complete 13 -> 16 of 18 (those of 2,000 sessions with 15 %
        // spare 0 -> 3 of 4); 500 sessions 1.3-4.3 s -> 1.0-1.1 s; the hard real models
        // as before (the German one 2.4 -> 3.2 s, its main search then first).
        firstGoal->set("rephase", 0);
        // See kLargestMovedFormula.
        if (clauses > kLargestMovedFormula)
            firstGoal->set("arena", 0);
        return firstGoal;
    }

    // The figures a response would carry, for a caller watching the search.
    void reportProgress(const SearchResult& reached)
    {
        KtsolverProgress progress{
            .stage = 1, .solutionsFound = reached.solutionsFound, .objectiveValue = 0, .objectiveBound = 0};
        if (reached.solution) {
            progress.stage = 2;
            progress.objectiveValue = objectiveValue(reached.cost);
            progress.objectiveBound = objectiveValue(reached.lowerBound);
        }
        m_progress.set(progress);
    }

    double objectiveValue(__int128 cost) const
    {
        const auto& objective = m_model.objective();
        const double scaling = objective.scaling_factor() == 0.0 ? 1.0 : objective.scaling_factor();
        return scaling * (static_cast<double>(cost + m_objectiveConstant) + objective.offset());
    }

    cpsat::CpSolverStatus status() const
    {
        switch (m_result.outcome) {
        case SearchResult::Outcome::Optimal:
            return cpsat::OPTIMAL;
        case SearchResult::Outcome::Feasible:
            return cpsat::FEASIBLE;
        case SearchResult::Outcome::Infeasible:
            return cpsat::INFEASIBLE;
        case SearchResult::Outcome::Unknown:
            break;
        }
        return cpsat::UNKNOWN;
    }

    std::string finish()
    {
        cpsat::CpSolverResponse response;
        response.set_status(status());
        if (m_result.solution) {
            for (const std::int64_t value : *m_result.solution)
                response.add_solution(value);
            if (m_model.has_objective()) {
                response.set_objective_value(objectiveValue(m_result.cost));
                response.set_best_objective_bound(objectiveValue(m_result.lowerBound));
            }
        }
        response.set_num_booleans(m_numBooleans);
        response.set_num_conflicts(m_conflicts.conflicts() + m_firstGoalConflicts->conflicts());
        response.set_solution_info(format("core-guided MaxSAT and neighbourhood search: %d solutions, %d cores, "
                                          "%d of %d neighbourhoods improved",
            m_result.solutionsFound, m_result.coresFound, m_result.neighbourhoodsImproved,
            m_result.neighbourhoodsTried));
        m_log.line(format("Done: %s after %.3fs, %lld conflicts (%lld of them asking the first goal apart)",
            cpsat::CpSolverStatus_Name(response.status()).c_str(), m_log.elapsedSeconds(),
            static_cast<long long>(response.num_conflicts()),
            static_cast<long long>(m_firstGoalConflicts->conflicts())));
        return serialise(response);
    }

    std::string invalid(const std::string& reason)
    {
        cpsat::CpSolverResponse response;
        response.set_status(cpsat::MODEL_INVALID);
        response.set_solution_info(reason);
        m_log.line("Invalid model: " + reason);
        return serialise(response);
    }

    std::string serialise(cpsat::CpSolverResponse& response)
    {
        response.set_wall_time(m_log.elapsedSeconds());
        response.set_user_time(threadCpuSeconds() - m_cpuStart);
        response.set_solve_log(m_log.text());
        return response.SerializeAsString();
    }

    SolveLog m_log;
    SolveProgress& m_progress;
    Stopper m_stopper;
    ConflictCounter m_conflicts;
    // Whether a first goal may be asked apart (see MaxSatSearch::askFirstGoalApart), and the
    // second solver that asks it, once made.
    bool m_firstGoalWanted = false;
    std::shared_ptr<CaDiCaL::Solver> m_firstGoal;
    // The classes of interchangeable sessions the second solver takes in order.
    std::vector<std::vector<std::size_t>> m_orderedClasses;
    // Shared with the second solver, whose last turn may still be learning.
    std::shared_ptr<ConflictCounter> m_firstGoalConflicts = std::make_shared<ConflictCounter>();
    double m_cpuStart;
    std::shared_ptr<ModelReading> m_reading = std::make_shared<ModelReading>();
    // Whether the search at the bound has been heard (its solution taken, its end logged).
    bool m_boundSearchTaken = false;
    cpsat::CpModelProto& m_model = m_reading->model;
    std::unique_ptr<ModelEncoder> m_encoder;
    SearchResult m_result;
    std::int64_t m_numBooleans = 0;
    __int128 m_objectiveConstant = 0;
    std::size_t m_modelBytes = 0;
};

}  // namespace

std::string solveSerializedModel(const std::uint8_t* data, std::size_t size, double timeLimitSeconds,
    const std::atomic<bool>& cancel, SolveProgress& progress)
{
    SolveSession session(timeLimitSeconds, cancel, progress);
    return session.run(data, size);
}

}  // namespace ktsolver
