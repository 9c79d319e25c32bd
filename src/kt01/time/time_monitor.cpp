/*
 * Registers time collections without owning them and works out, for every ordered pair and day,
 * which slots of one collide with which slots of the other. Adding or removing a collection
 * changes the list, marks the ids for renumbering and runs calculate(), which renumbers, compares
 * the day counts and builds the table. Ids follow list positions, so the table's indexes and the
 * ids agree after a renumbering. The table exists only for two or more collections with equal day
 * counts.
 */
#include "kt01/time/time_monitor.h"

#include <algorithm>

#include "kt01/time/time_collection.h"
#include "kt01/utils/logging_system.h"

namespace kt {

namespace {
QString describe(const TimeCollection& collection)
{
    return QStringLiteral("%1 (%2)").arg(collection.id).arg(collection.getName());
}
}  // namespace

// Clears the back pointers, so every collection still registered must be alive here; one destroyed
// earlier has to leave the list first.
TimeMonitor::~TimeMonitor()
{
    for (TimeCollection* collection : m_collections)
        collection->setTimeMonitor(nullptr);
}

bool TimeMonitor::addCollection(TimeCollection* collection)
{
    if (!collection)
        return false;
    const QStringList errors = collection->validate();
    if (!errors.isEmpty()) {
        LoggingSystem::logWarning(QStringLiteral("TimeMonitor: Rejecting invalid TimeCollection %1: %2")
                                      .arg(collection->id)
                                      .arg(errors.join(QStringLiteral(", "))));
        return false;
    }
    if (std::find(m_collections.begin(), m_collections.end(), collection) != m_collections.end()) {
        LoggingSystem::logWarning(
            QStringLiteral("TimeMonitor: Collection %1 already added").arg(describe(*collection)));
        return false;
    }
    m_collections.push_back(collection);
    collection->setTimeMonitor(this);
    m_renumberPending = true;
    LoggingSystem::logInfo(QStringLiteral("TimeMonitor: Added collection %1. Total collections: %2")
                               .arg(describe(*collection), QString::number(m_collections.size())));
    calculate();
    // calculate() returns without notifying while loading, below two collections or on a day count
    // mismatch; this call reaches the listeners in those cases too.
    notifyListeners();
    return true;
}

void TimeMonitor::removeCollection(TimeCollection* collection)
{
    const auto it = std::find(m_collections.begin(), m_collections.end(), collection);
    if (it == m_collections.end())
        return;
    m_collections.erase(it);
    collection->setTimeMonitor(nullptr);
    m_renumberPending = true;
    calculate();
    notifyListeners();
    // The removed collection is no longer in the snapshot, so the log shows the id it had before
    // the others were renumbered.
    LoggingSystem::logInfo(QStringLiteral("TimeMonitor: Removed collection %1").arg(describe(*collection)));
}

// Only compares the pointer and never dereferences it, unlike removeCollection(). Nothing is
// recalculated or notified here; renumbering waits for the next calculate().
void TimeMonitor::forgetCollection(TimeCollection* collection)
{
    if (std::erase(m_collections, collection) > 0)
        m_renumberPending = true;
}

void TimeMonitor::calculate()
{
    // Leaves the table and the pending renumbering untouched, so a calculate() after loading picks
    // both up.
    if (m_loading)
        return;
    if (m_collections.size() < 2) {
        m_table.reset();
        LoggingSystem::logInfo(QStringLiteral("TimeMonitor: Less than 2 collections, no collision matrix needed"));
        return;
    }
    LoggingSystem::logInfo(
        QStringLiteral("TimeMonitor: Calculating collision matrix for %1 collections").arg(m_collections.size()));
    // The snapshot fixes the positions for this calculation, whatever a callback does to the list.
    const Snapshot snapshot = m_collections;
    // Runs before the day count check, so ids match positions even when no table can be built.
    if (m_renumberPending)
        renumber(snapshot);

    const int days = snapshot.front()->getDays();
    if (const std::optional<std::size_t> mismatch = findDayCountMismatch(snapshot)) {
        LoggingSystem::logError(QStringLiteral("TimeMonitor: All collections must have same number of days. "
                                               "Collection 0 has %1 days, collection %2 has %3 days")
                                    .arg(days)
                                    .arg(*mismatch)
                                    .arg(snapshot[*mismatch]->getDays()));
        m_table.reset();
        return;
    }
    LoggingSystem::logInfo(QStringLiteral("TimeMonitor: All collections have %1 days").arg(days));
    const int collisions = buildTable(snapshot, days);
    LoggingSystem::logInfo(
        QStringLiteral("TimeMonitor: Collision matrix calculated. Total collisions: %1").arg(collisions));
    notifyListeners();
}

// Sets each id to its list position and reports old to new ids. Ids 1 and 2 left after removing 0
// become 0 and 1, giving {1: 0, 2: 1}; the map is one simultaneous step, since applying 2 to 1 and
// then 1 to 0 would merge both.
void TimeMonitor::renumber(const Snapshot& snapshot)
{
    IdMap changes;
    for (std::size_t position = 0; position < snapshot.size(); ++position) {
        TimeCollection* collection = snapshot[position];
        const auto newId = static_cast<qint64>(position);
        if (collection->id != newId)
            changes.emplace(collection->id, newId);  // of two equal old ids the first is kept
        collection->id = newId;
    }
    // Cleared before the callback, so a calculate() started from it does not renumber again.
    m_renumberPending = false;
    m_lastRenumbering = changes;
    if (!changes.empty() && m_onRenumber)
        m_onRenumber(m_lastRenumbering);
}

// Needs a non-empty snapshot, which calculate() ensures by returning early below two collections.
std::optional<std::size_t> TimeMonitor::findDayCountMismatch(const Snapshot& snapshot)
{
    const int days = snapshot.front()->getDays();
    for (std::size_t i = 1; i < snapshot.size(); ++i) {
        if (snapshot[i]->getDays() != days)
            return i;
    }
    return std::nullopt;
}

int TimeMonitor::buildTable(const Snapshot& snapshot, int days)
{
    const std::size_t count = snapshot.size();
    CollisionTable table(
        count, std::vector<std::vector<DayOverlaps>>(count, std::vector<DayOverlaps>(static_cast<std::size_t>(days))));
    int collisions = 0;
    for (int day = 0; day < days; ++day) {
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t j = 0; j < count; ++j) {
                // The diagonal keeps empty day entries, without even a list per slot.
                if (i == j)
                    continue;
                DayOverlaps overlaps = overlapsOfDay(*snapshot[i], *snapshot[j], day);
                // Both (i, j) and (j, i) are visited, so two slots that collide in either
                // direction add 2 to the total.
                for (const std::vector<int>& ofSlot : overlaps)
                    collisions += static_cast<int>(ofSlot.size());
                table[i][j][day] = std::move(overlaps);
            }
        }
    }
    m_table = std::move(table);
    return collisions;
}

TimeMonitor::DayOverlaps TimeMonitor::overlapsOfDay(const TimeCollection& a, const TimeCollection& b, int day)
{
    const std::vector<const KTInterval*> slotsOfB = b.getTimeSlotsForDay(day);
    DayOverlaps overlaps;
    for (const KTInterval* slot : a.getTimeSlotsForDay(day)) {
        // Added even when nothing collides, so the index in the result stays the slot index of a.
        // If both slots of a collide with slot 0 of b, the result is {{0}, {0}}.
        std::vector<int>& ofSlot = overlaps.emplace_back();
        for (std::size_t t = 0; t < slotsOfB.size(); ++t) {
            if (slot->isCollidingWith(*slotsOfB[t]))
                ofSlot.push_back(static_cast<int>(t));
        }
    }
    return overlaps;
}

}  // namespace kt
