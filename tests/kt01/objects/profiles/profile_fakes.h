// Stand-ins for the profile tests: an owner with a chosen grid, sessions and session count, and
// builders for grids and occupancy arrays.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "kt01/objects/profiles/profile_item.h"
#include "kt01/objects/profiles/profile_owner.h"
#include "kt01/objects/sessions/lecture_session.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/time_test_support.h"

namespace kt::test {

class FakeProfileOwner : public ProfileOwner {
public:
    explicit FakeProfileOwner(TimeCollection* tc = nullptr, int numSessions = 0)
        : m_tc(tc)
        , m_numSessions(numSessions)
    {
    }
    TimeCollection* getTimeCollection() const override { return m_tc; }
    std::vector<Session*> getSessions() const override
    {
        std::vector<Session*> sessions;
        for (const auto& session : m_sessions)
            sessions.push_back(session.get());
        return sessions;
    }
    int getNumSessions() const override { return m_numSessions; }

    Session& addSession(int day, int hour, int length, SessionStatus status = SessionStatus::fixed)
    {
        auto session = std::make_unique<SimpleLectureSession>();
        session->setTimeCollection(m_tc);
        session->day = day;
        session->hour = hour;
        session->duration = length;
        session->status = status;
        return *m_sessions.emplace_back(std::move(session));
    }

private:
    TimeCollection* m_tc;
    int m_numSessions;
    std::vector<std::unique_ptr<Session>> m_sessions;
};

// `days` days of `slots` back-to-back class slots of `minutes` from 08:00.
inline std::unique_ptr<TimeCollection> uniformGrid(int days, int slotCount, int minutes = 60)
{
    std::vector<DaySpec> spec(days);
    for (DaySpec& day : spec) {
        for (int slot = 0; slot < slotCount; ++slot)
            day.emplace_back(480 + slot * minutes, minutes);
    }
    return makeCollection(spec);
}

// A zero matrix shaped after the grid.
inline ProfileMatrix zeroMatrix(const TimeCollection& tc)
{
    return tc.getWorkingMatrix<int>();
}

// Occupancy of one-slot sessions at (day, slot) positions in the grid (slots of 60 minutes
// from 08:00 unless the grid says otherwise).
inline ProfileOccupancy occupancyOf(const TimeCollection& tc, const std::vector<std::pair<int, int>>& placed)
{
    ProfileOccupancy occupancy;
    const int days = tc.getDays();
    const int slotCount = tc.getNumSlots(0);
    occupancy.dayStarts.assign(days, std::nullopt);
    occupancy.dayEnds.assign(days, std::nullopt);
    occupancy.sessionsPerDay.assign(days, 0);
    occupancy.usage.assign(days, std::vector<bool>(slotCount, false));
    for (const auto& [day, slot] : placed) {
        occupancy.usage[day][slot] = true;
        ++occupancy.sessionsPerDay[day];
        const KTInterval& interval = tc.getInterval(day, slot);
        const int start = interval.getStartMinutes();
        const int end = interval.getEndMinutes();
        occupancy.dayStarts[day] = std::min(occupancy.dayStarts[day].value_or(start), start);
        occupancy.dayEnds[day] = std::max(occupancy.dayEnds[day].value_or(end), end);
    }
    return occupancy;
}

// The cells of the matrix that hold the value, as (day, slot) pairs in order.
inline std::vector<std::pair<int, int>> cellsWith(const ProfileMatrix& matrix, int value)
{
    std::vector<std::pair<int, int>> cells;
    for (int day = 0; day < static_cast<int>(matrix.size()); ++day) {
        for (int slot = 0; slot < static_cast<int>(matrix[day].size()); ++slot) {
            if (matrix[day][slot] == value)
                cells.emplace_back(day, slot);
        }
    }
    return cells;
}

// Every slot of the listed days.
inline std::vector<std::pair<int, int>> wholeDays(const TimeCollection& tc, const std::vector<int>& days)
{
    std::vector<std::pair<int, int>> cells;
    for (int day : days) {
        for (int slot = 0; slot < tc.getNumSlots(day); ++slot)
            cells.emplace_back(day, slot);
    }
    return cells;
}

}  // namespace kt::test
