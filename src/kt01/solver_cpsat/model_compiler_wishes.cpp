// The wish layer of the model: impossible wish cells remove candidates, possible cells of the
// lecture's own grid cost 1, and each session's current place is handed to the solver as a hint.
#include <algorithm>
#include <exception>

#include "kt01/objects/group_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/objects/room_category.h"
#include "kt01/objects/school.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/objects/student_group.h"
#include "kt01/solver_cpsat/model_compiler.h"
#include "kt01/time/time_collection.h"
#include "kt01/time/wisher.h"

namespace kt {

// Overlap in minutes links candidates to wish cells, so a candidate need not line up with the
// slots of the grid it is judged on. The slot bounds of each grid are computed once and kept in
// m_slotBounds under the grid's address; a later change to that grid would not be picked up here.
// The collected wish grids point into that cache, so its entries must stay in place while they are
// used. The impossibility test asks every collected grid, while the objective terms read the
// lecture's grid alone.
const ModelCompiler::SlotBounds& ModelCompiler::_slotBoundsOf(const TimeCollection& tc)
{
    const auto known = m_slotBounds.find(&tc);
    if (known != m_slotBounds.end())
        return known->second;
    SlotBounds bounds(static_cast<std::size_t>(tc.getDays()));
    for (int day = 0; day < tc.getDays(); ++day) {
        const int slots = tc.getNumSlots(day);
        bounds[day].reserve(static_cast<std::size_t>(slots));
        for (int s = 0; s < slots; ++s) {
            const KTInterval& interval = tc.getInterval(day, s);
            bounds[day].emplace_back(interval.getStartMinutes(), interval.getEndMinutes());
        }
    }
    return m_slotBounds.emplace(&tc, std::move(bounds)).first->second;
}

// Starts from good, so a slot that touches no cell, or whose day lies outside the grid, counts as
// good.
int ModelCompiler::_worstWish(const Wisher& wisher, const SlotBounds& bounds, const CandidateSlot& slot)
{
    int worst = WishValue::good;
    // A day outside the grid has no slots.
    if (slot.day < 0 || slot.day >= static_cast<int>(bounds.size()))
        return worst;
    const std::vector<std::pair<int, int>>& day = bounds[slot.day];
    for (int s = 0; s < static_cast<int>(day.size()); ++s) {
        const auto [start, end] = day[s];
        // Touching ends do not overlap: a candidate from 480 to 570 meets slots 480-525 and
        // 525-570, but not 570-615, since 570 < 570 is false.
        if (!(start < slot.endMinute && slot.startMinute < end))
            continue;
        const int wish = wisher.getWish(slot.day, s);
        // Values above impossible are ignored, which lets callers test for impossible with a plain
        // equality.
        if (wish > worst && wish <= WishValue::impossible)
            worst = wish;
    }
    return worst;
}

// The lecture and its student groups are read on the session's grid, professors and the room on
// the school's; without a school grid the latter two are left out.
std::vector<ModelCompiler::WishGrid> ModelCompiler::_wishGrids(const solver::V1SessionAdapter& adapter,
    const GroupLecture* lecture, const School& school, const TimeCollection& tc)
{
    std::vector<WishGrid> grids;
    const auto add = [this, &grids](const Wisher* wisher, const TimeCollection& grid) {
        if (wisher)
            grids.push_back({wisher, &_slotBoundsOf(grid)});
    };
    if (lecture)
        add(lecture->getWisher(), tc);
    for (const StudentGroup* group : adapter.studentGroups()) {
        if (group)
            add(group->getWisher(), tc);
    }
    const TimeCollection* master = school.getTimeCollection();
    if (!master)
        return grids;
    if (const Session* session = adapter.modelSession()) {
        for (const Professor* professor : session->getResources()->professors()) {
            if (professor)
                add(professor->getWisher(), *master);
        }
    }
    // A room category keeps no wish grid of its own in this model: the room's grid decides.
    if (const Room* room = adapter.assignedRoom(); room && room->id >= 0)
        add(room->getWisher(), *master);
    return grids;
}

// One impossible cell in one grid is enough; with no grids nothing is impossible.
bool ModelCompiler::_isWishImpossible(const std::vector<WishGrid>& grids, const CandidateSlot& slot)
{
    return std::any_of(grids.begin(), grids.end(), [&slot](const WishGrid& grid) {
        return _worstWish(*grid.wisher, *grid.bounds, slot) == WishValue::impossible;
    });
}

// Runs in steps, yielding after each session that has a grid; the hint is written only once the
// last session is done, so the steps must be run to the end.
ModelCompiler::Steps ModelCompiler::_addWishTermsAndHints(const Sessions& sessions, const School& school)
{
    std::vector<int> hintVars;
    for (const CompiledSession& session : sessions) {
        const Session* model = session.adapter->modelSession();
        const TimeCollection* tc =
            model && model->getTimeCollection() ? model->getTimeCollection() : school.getTimeCollection();
        if (!tc)
            continue;
        // Without a wisher the cost loop is skipped, but the session can still get its hint.
        const Wisher* wisher = session.lecture ? session.lecture->getWisher() : nullptr;
        const SlotBounds& bounds = _slotBoundsOf(*tc);
        for (std::size_t j = 0; j < session.candidates.size() && wisher; ++j) {
            if (_worstWish(*wisher, bounds, session.candidates[j]) == WishValue::possible)
                addObjectiveTerm(session.vars[j], kPossibleWishWeight);
        }
        m_work += static_cast<long long>(session.candidates.size());
        if (const std::optional<solver::TimeSlot>& preferred = session.adapter->preferredSlot()) {
            for (std::size_t j = 0; j < session.candidates.size(); ++j) {
                const CandidateSlot& candidate = session.candidates[j];
                // The end is not compared, and the first match ends the search, so a session hints
                // at most one literal.
                if (candidate.day == preferred->dayOfWeek() && candidate.startMinute == preferred->startMinute()) {
                    hintVars.push_back(session.vars[j]);
                    break;
                }
            }
        }
        co_yield takeWork();
    }
    if (hintVars.empty())
        co_return;
    cpsat::PartialVariableAssignment* hint = m_model.proto().mutable_solution_hint();
    for (const int var : hintVars) {
        // Variables and values pair up by position, so both are added together; a hint guides the
        // search without binding it.
        hint->add_vars(var);
        hint->add_values(1);
    }
}

}  // namespace kt
