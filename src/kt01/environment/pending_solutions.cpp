// Accepting and discarding the pending solution of a solver run.
#include "kt01/environment/data_environment.h"
#include "kt01/environment/solver_result_writer.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"

namespace kt {

void DataEnvironment::applyPendingSolution(
    const std::optional<QSet<QString>>& groupIds, const std::optional<QSet<QString>>& professorIds)
{
    // Without a pending solution nothing changes and no change is broadcast.
    if (!m_solverState.hasPendingSolution())
        return;
    // Only groupIds decides whether the acceptance is limited; professorIds is read just when
    // groupIds has a value, and an absent set then counts as empty.
    const bool scoped = groupIds.has_value();
    const QSet<QString> noIds;
    for (const QString& id : m_solverState.pendingSessionIds()) {
        Session* session = SolverResultWriter::findV1SessionById(*m_school, id);
        // A session the user fixed, locked or freed since the run is the user's again.
        if (!session || session->getStatus() != SessionStatus::autolocated)
            continue;
        // A limited acceptance still settles the whole solution: with 10 autolocated sessions and
        // 4 in the selection, 4 become fixed and 6 lose their place.
        if (!scoped || sessionInSelection(*session, *groupIds, professorIds.value_or(noIds)))
            session->status = SessionStatus::fixed;
        else
            unplaceSession(*session);
    }
    m_solverState.clearPendingSolution();
    broadcastChange(DataChange(ChangeType::updated, change_entity::schedule, std::nullopt, std::nullopt,
        QStringLiteral("Accepted solver solution — sessions fixed")));
}

void DataEnvironment::discardPendingSolution()
{
    // Even with nothing to undo, listeners are told, unlike in applyPendingSolution.
    if (!m_solverState.hasPendingSolution() && m_solverState.softSnapshot().isEmpty()) {
        notifyListeners();
        return;
    }
    // Sessions placed before the run go back to that place whatever their status is now: one moved
    // from day 1, hour 3 to day 2, hour 5 returns to day 1, hour 3, free and without a room.
    for (const auto& [id, position] : m_solverState.softSnapshot()) {
        if (Session* session = SolverResultWriter::findV1SessionById(*m_school, id)) {
            session->setLocation(position.day, position.hour);
            session->setStatus(SessionStatus::free);
            session->setAssignedRoom(nullptr);
        }
    }
    // The remaining pending sessions have no earlier place to return to, so those still
    // autolocated are unplaced.
    for (const QString& id : m_solverState.pendingSessionIds()) {
        if (m_solverState.softSnapshot().contains(id))
            continue;
        Session* session = SolverResultWriter::findV1SessionById(*m_school, id);
        if (session && session->getStatus() == SessionStatus::autolocated)
            unplaceSession(*session);
    }
    m_solverState.clearPendingSolution();
    broadcastChange(DataChange(ChangeType::updated, change_entity::schedule, std::nullopt, std::nullopt,
        QStringLiteral("Discarded solver solution — sessions freed")));
}

}  // namespace kt
