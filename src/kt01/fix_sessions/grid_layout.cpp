/*
 * Turns panel sizes, zoom and session slots into the numbers and orders a timetable grid is drawn
 * from. All of it is computed from the arguments except the stacking orders, which GridStacking
 * keeps between calls. For those, overlapGroup gathers the group, cycle stores a new order of its
 * ids under a key, and sorted consults the stored orders pair by pair.
 */
#include "kt01/fix_sessions/grid_layout.h"

#include <algorithm>
#include <cmath>

#include "kt01/objects/sessions/session.h"
#include "kt01/time/time_collection.h"

namespace kt {

namespace {

using C = FixSessionsGridConstants;

bool isPinned(const Session& session)
{
    return session.getStatus() == SessionStatus::fixed || session.getStatus() == SessionStatus::locked;
}

bool slotRangesOverlap(const Session& a, const Session& b)
{
    // Ranges are half-open, so boxes that only touch do not overlap: slots 2-3 (hour 2, length 2)
    // and a session starting at 4 fail on 4 < 4.
    return a.day == b.day && a.hour < b.hour + b.getLength() && b.hour < a.hour + a.getLength();
}

}  // namespace

double densityFactor(GridDensity density)
{
    return density == GridDensity::compact ? 0.78 : 1.0;
}

PanelSplit PanelSplit::forSize(double width, double height)
{
    PanelSplit split;
    split.bandHeight = std::clamp(0.4 * height, 150.0, 250.0);
    // The cap leaves 120 below the band: height 200 gives 150 after the clamp, then 80. At 120 or
    // less it is skipped, so the band stays at 150 instead of reaching zero or below.
    if (height - 120 > 0)
        split.bandHeight = std::min(split.bandHeight, height - 120);
    split.sourceListWidth = std::clamp(0.3 * width, 110.0, 300.0);
    split.isNarrow = width < C::kNarrowThreshold;
    return split;
}

GridMetrics GridMetrics::compute(int dayCount, double gridWidth, double gridHeight, double spanEnd, double spanStart,
    double zoom, GridDensity density)
{
    GridMetrics metrics;
    metrics.dayCount = dayCount;
    const double availableWidth = gridWidth > 0 ? gridWidth : 800;
    // Five days in a width of 800 get (800 - 72) / 5 = 145.6 each. Twenty would get 36.4, under
    // the minimum of 60, so each takes 150 and the total grows to 3000, wider than the space
    // given.
    metrics.columnWidth = (availableWidth - C::kRulerWidth) / std::max(dayCount, 1);
    if (metrics.columnWidth < C::kMinDayWidth)
        metrics.columnWidth = C::kFallbackDayWidth;
    const double availableHeight = gridHeight - C::kHeaderHeight - 20;
    metrics.gridStart = spanStart;
    metrics.span = spanEnd - spanStart;
    double perMinute = availableHeight > 0 && metrics.span > 0 ? availableHeight / metrics.span : 1.0;
    // The floor comes before zoom and density, so the final scale can be lower: 1.5 at zoom 0.5 in
    // compact density gives 0.585. The positive-span test above also keeps the division from
    // meeting zero.
    perMinute = std::max(perMinute, C::kMinPixelsPerMinute);
    metrics.pixelsPerMinute = perMinute * zoom * densityFactor(density);
    metrics.totalWidth = dayCount * metrics.columnWidth;
    metrics.totalHeight = metrics.span * metrics.pixelsPerMinute;
    return metrics;
}

double steppedZoom(double zoom, int direction)
{
    return std::clamp(zoom + direction * C::kZoomStep, C::kMinZoom, C::kMaxZoom);
}

QString zoomText(double zoom)
{
    return QString::number(std::lround(zoom * 100)) + QLatin1Char('%');
}

// Walks the slots from the session's start, closing a run at each break and opening the next one
// after it. Start 2, length 3 and a break at slot 3 give {2, 1} and {4, 2}. Without a collection
// no slot is a break.
std::vector<SlotRun> sessionSegments(const Session& session, const TimeCollection* collection, bool isSpecial)
{
    if (isSpecial)
        return {{session.hour, session.getLength()}};
    std::vector<SlotRun> runs;
    SlotRun current{session.hour, 0};
    int counted = 0;
    // Breaks use up steps but not length, so the step limit ends the walk even when break slots
    // never stop.
    for (int slot = session.hour, steps = 0; counted < session.getLength() && steps < C::kMaxSlotWalk;
         ++slot, ++steps) {
        if (collection && collection->isBreakSlotAt(session.day, slot)) {
            // A break at the start, or right after another break, would otherwise add an empty
            // run.
            if (current.slotCount > 0)
                runs.push_back(current);
            current = {slot + 1, 0};
            continue;
        }
        ++current.slotCount;
        ++counted;
    }
    if (current.slotCount > 0)
        runs.push_back(current);
    return runs;
}

// The smallest start is used, so the order of the list does not change the key: day 2 with starts
// 5 and 3 gives "2_3".
QString GridStacking::overlapKey(int day, const std::vector<Session*>& sessions)
{
    int first = sessions.empty() ? 0 : sessions.front()->hour;
    for (const Session* session : sessions)
        first = std::min(first, session->hour);
    return QString::number(day) + QLatin1Char('_') + QString::number(first);
}

std::vector<Session*> GridStacking::sorted(std::vector<Session*> sessions) const
{
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        for (std::size_t j = i + 1; j < sessions.size(); ++j) {
            // Read again on every pass, because an exchange may have put another session at
            // position i.
            Session* a = sessions[i];
            Session* b = sessions[j];
            if (!slotRangesOverlap(*a, *b))
                continue;
            const auto stored = m_zOrderByOverlap.find(overlapKey(a->day, {a, b}));
            bool exchange = false;
            if (stored != m_zOrderByOverlap.end()) {
                const auto& order = stored->second;
                const auto posA = std::find(order.begin(), order.end(), a->id);
                const auto posB = std::find(order.begin(), order.end(), b->id);
                // A stored order decides only when it names both sessions; otherwise the pair
                // falls through to the pinned rule. An id nearer the front is drawn earlier, hence
                // lower.
                if (posA != order.end() && posB != order.end()) {
                    exchange = posA > posB;
                    if (exchange)
                        std::swap(sessions[i], sessions[j]);
                    continue;
                }
            }
            exchange = !isPinned(*a) && isPinned(*b);
            if (exchange)
                std::swap(sessions[i], sessions[j]);
        }
    }
    return sessions;
}

// With nothing stored, cycling 3 in the group 1, 2, 3 stores 3, 1, 2 and leaves 2 on top; cycling
// 2 next stores 2, 3, 1.
void GridStacking::cycle(const Session& session, const std::vector<Session*>& group)
{
    if (group.size() < 2)
        return;
    const QString key = overlapKey(session.day, group);
    const auto inGroup = [&](qint64 id) {
        return std::any_of(group.begin(), group.end(), [&](const Session* member) { return member->id == id; });
    };
    std::vector<qint64> order;
    // Ids that have left the group drop out here, while the rest keep their earlier order; members
    // not yet stored are then appended, towards the top.
    for (qint64 id : m_zOrderByOverlap[key]) {
        if (inGroup(id))
            order.push_back(id);
    }
    for (const Session* member : group) {
        if (std::find(order.begin(), order.end(), member->id) == order.end())
            order.push_back(member->id);
    }
    std::erase(order, session.id);
    order.insert(order.begin(), session.id);
    m_zOrderByOverlap[key] = order;
}

std::vector<Session*> GridStacking::overlapGroup(const Session& session, const std::vector<Session*>& sessions)
{
    std::vector<Session*> group;
    for (Session* other : sessions) {
        // The id test keeps the session itself even at length 0, where the range test fails.
        if (other->id == session.id || slotRangesOverlap(session, *other))
            group.push_back(other);
    }
    return group;
}

}  // namespace kt
