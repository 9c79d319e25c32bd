// The CP-SAT model of one solve run and the sessions it places: each compiled session lists its
// legal placements (candidate slots) and the model variable of each. Built by ModelCompiler,
// read by CpSatEngine and dropped once the run's outcome is built: the compiled sessions point
// into the open document (adapters, group lectures), so a model never outlives its run.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <QHash>
#include <QString>

#include <google/protobuf/arena.h>

#include "kt01/solver_cpsat/proto/cp_model.pb.h"
#include "kt01/solver_v2/solver_session.h"

namespace kt {

class GroupLecture;

// One placement of a session (or, in the occupancy maps, one occupied span): the day, the first
// slot and the minutes [startMinute, endMinute) the span covers on that day.
struct CandidateSlot {
    int day = 0;
    int slotIndex = 0;
    int startMinute = 0;
    int endMinute = 0;

    // Same day and intersecting minutes; spans that only touch do not overlap.
    bool overlaps(const CandidateSlot& other) const
    {
        return day == other.day && startMinute < other.endMinute && other.startMinute < endMinute;
    }
    // "d2@540(idx 1)"
    QString toString() const;

    friend bool operator==(const CandidateSlot&, const CandidateSlot&) = default;
};

// A session the model places: its candidates in order (days ascending, slots ascending within a
// day), the variable of each, and the resources that decide its conflicts.
struct CompiledSession {
    std::shared_ptr<const solver::V1SessionAdapter> adapter;
    QString id;  // the session id as decimal text
    GroupLecture* lecture = nullptr;  // the adapter's group lecture (non-owning)
    // Every group lecture that lists the session, the adapter's first (non-owning): a session
    // several lectures share is one of each lecture's sessions in every rule about the lecture.
    std::vector<GroupLecture*> lectures;
    QString courseLectureId;  // "" when it cannot be read
    std::vector<CandidateSlot> candidates;
    std::vector<int> vars;  // same order and length as candidates
    std::set<qint64> groupIds;
    std::set<qint64> professorIds;
    std::set<qint64> roomIds;
    bool isDiverMain = false;
};

// The model's messages lie in an arena of their own, whose few large blocks go back to the system
// as soon as it is dropped, before the solve. Allocated one by one, the millions of messages of a
// large school left the memory they had held as free pieces scattered through the heap, which
// stayed part of the process beside the solver's own copy of the model (generated schools with
// teacher profiles, the application's peak: 6,000 sessions 400 -> 315 MB, 12,000 sessions
// 742 -> 592 MB; 3,000 sessions of ordinary slack 120 -> 103 MB).
struct CompiledModel {
    // An empty model in an arena of its own.
    CompiledModel();
    // A model moved from has no proto left.
    CompiledModel(CompiledModel&& other) noexcept;
    CompiledModel& operator=(CompiledModel&& other) noexcept;
    CompiledModel(const CompiledModel&) = delete;
    CompiledModel& operator=(const CompiledModel&) = delete;
    ~CompiledModel();

    cpsat::CpModelProto& proto() { return *m_proto; }
    const cpsat::CpModelProto& proto() const { return *m_proto; }
    // The arena the proto lies in, given up: whoever drops it frees the proto, which this model no
    // longer has from then on.
    std::unique_ptr<google::protobuf::Arena> takeArena();

    std::vector<CompiledSession> sessions;

    // The chosen candidate of every session that has a candidate at 1 among the values; variable
    // indexes past the end of the values are skipped. Unplaced sessions are absent.
    QHash<QString, CandidateSlot> decode(const std::vector<std::int64_t>& values) const;

private:
    std::unique_ptr<google::protobuf::Arena> m_arena;
    cpsat::CpModelProto* m_proto = nullptr;
};

// Clears the variables' names, which only tests and diagnostics read, before the model goes to a
// solver: at 3,000 sessions they were a quarter of the model's bytes, and the solver's parsed copy
// held a string for each of 70,000 variables through the whole solve.
void dropVariableNames(cpsat::CpModelProto& proto);

}  // namespace kt
