// Writes the placements of a solver run into a document's sessions as a pending solution and
// sums the run up for the user: the final status line, the user's placements the result moved
// and the figures of the run. Works on session ids: every id is resolved through the school when
// it is written, so a session deleted while the run was searching is skipped, never touched.
#pragma once

#include <functional>
#include <optional>

#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "kt01/environment/solver_state.h"
#include "kt01/solver_v2/solver_types.h"

namespace kt {

class DataEnvironment;
class School;
class Session;
class TimeCollection;
struct CpSatOutcome;

// The model sessions a run had to place, by id in the order the run met them.
class SolverRunSessions {
public:
    // False when the id is already there.
    bool add(const QString& id);
    bool contains(const QString& id) const { return m_index.contains(id); }
    const QStringList& ids() const { return m_ids; }
    int size() const { return static_cast<int>(m_ids.size()); }

private:
    QStringList m_ids;
    QSet<QString> m_index;
};

class SolverResultWriter {
public:
    SolverResultWriter(DataEnvironment& document, SolverRunSessions runSessions);

    // Called after each turn the writing gives the event loop; raises to end the writing there
    // (the document closed or was reloaded meanwhile).
    using AfterTurn = std::function<void()>;

    // Places every session of the run that the schedule holds (status autolocated, its room when
    // the schedule names one), frees the snapshot's sessions the schedule left out, and makes the
    // placed ids the pending solution. Entries of other sessions, and starts that match no slot
    // of the session's time collection, are skipped. Reports a "schedule" change when anything
    // was placed or freed. Answers how many sessions were placed. Gives the event loop a turn
    // every 200 entries and one at the end, calling afterTurn (may be empty) after each; the
    // schedule and the writer must outlive the task.
    QCoro::Task<int> applyScheduleToV1Sessions(const solver::Schedule& schedule, AfterTurn afterTurn = {});
    // "Applying solver results…", the schedule written even when it places nothing, then the
    // report with the outcome's figures.
    QCoro::Task<> applyCpSatOutcome(const CpSatOutcome& outcome, AfterTurn afterTurn = {});
    // The final status line, the moved list and the figures; the status is shown at 1.0. Gives
    // the event loop its turns on a large school, calling afterTurn (may be empty) after each.
    QCoro::Task<> report(int placed, int total, AfterTurn afterTurn = {});

    // The final status line before the moved sessions are appended.
    static QString resultText(int placed, int total, const std::optional<QString>& blocked);

    // The index of the slot of that day starting at exactly that minute; -1 without a time
    // collection, without such a slot or for a day the collection does not have.
    static int findSlotIndex(const TimeCollection* timeCollection, int day, int startMinute);
    // The living session of a group lecture with that id, or none.
    static Session* findV1SessionById(const School& school, const QString& id);
    // The description (else the name) of the first unplaced session of the run that has no free
    // run of class slots anywhere in its week; none when every one could go somewhere.
    static std::optional<QString> firstTrulyStuckSession(School& school, const QStringList& sessionIds);
    // Pairs of placed lecture sessions that overlap and share a teacher or a room.
    static int countBoardCollisionPairs(const School& school);
    // The sessions no solver places (the meetings') that stand nowhere on the timetable.
    static int countUnplacedByHand(const School& school);
    // The status line's sentence on them; empty when there are none.
    static QString byHandText(int byHand);

private:
    // firstTrulyStuckSession over the run's sessions, with turns of the event loop between them.
    QCoro::Task<std::optional<QString>> firstStuckSession(const AfterTurn& afterTurn);
    // countBoardCollisionPairs over the document's school, with turns of the event loop.
    QCoro::Task<int> boardCollisionPairs(const AfterTurn& afterTurn);
    // Writes one placement of the schedule; false when the entry is skipped.
    bool placeOne(const solver::Schedule& schedule, const QString& id, const solver::TimeSlot& slot);
    void logPlacement(const Session& session, const QString& id, const solver::TimeSlot& slot, int hour) const;
    // The snapshot's sessions that the run did not place, freed; answers how many.
    int freeUnplacedSnapshotSessions(const QSet<QString>& placed);
    std::vector<SolverMovedSession> movedSessions() const;
    void showStatus(const QString& text, double fraction);

    DataEnvironment& m_document;
    School& m_school;
    SolverRunSessions m_runSessions;
};

// Takes the session off the grid, frees it and drops its room.
void unplaceSession(Session& session);
// Fixed or locked: no solver run moves it.
bool isSolverImmovable(const Session& session);

}  // namespace kt
