// Keeps a school's time collections in registration order, compares them slot by slot (which
// slots of one collection overlap which of another) and numbers their ids by position. One per
// school: the School owns it and registers every collection it holds; the monitor keeps
// non-owning pointers and sets each collection's back reference.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QtGlobal>

#include "kt01/utils/notifier.h"

namespace kt {

class TimeCollection;

class TimeMonitor : public Notifier {
public:
    // Per slot s of one collection on one day: the ascending slot indices of the other collection
    // on that day whose intervals overlap slot s.
    using DayOverlaps = std::vector<std::vector<int>>;
    // table[i][j][d] for collections i and j (positions in the monitor) and day d;
    // table[i][i][d] is empty.
    using CollisionTable = std::vector<std::vector<std::vector<DayOverlaps>>>;
    // Old id -> new id of the collections whose id a renumbering changed.
    using IdMap = std::map<qint64, qint64>;
    using RenumberCallback = std::function<void(const IdMap& oldToNew)>;

    TimeMonitor() = default;
    // Clears the back reference of every collection still registered.
    ~TimeMonitor() override;

    // Registers a valid collection not yet registered (warnings otherwise, false), sets its
    // monitor reference, calculates and notifies.
    bool addCollection(TimeCollection* collection);
    // Drops a registered collection, clears its monitor reference, calculates, notifies and logs;
    // an unknown collection is ignored silently.
    void removeCollection(TimeCollection* collection);
    // Drops a collection that is being destroyed: no calculation, notification or log line.
    void forgetCollection(TimeCollection* collection);
    // The registered collections in order (a copy of the list).
    std::vector<TimeCollection*> collections() const { return m_collections; }

    // Rebuilds the collision table; renumbers the ids to positions after a membership change.
    // Does nothing at all while loading; with fewer than two collections drops the table; with
    // collections of different day counts drops the table and logs an error. Notifies only after
    // a complete calculation.
    void calculate();

    // Set and cleared by the owning school together with its own loading flag.
    void setLoading(bool loading) { m_loading = loading; }
    bool isLoading() const { return m_loading; }

    // The table of the last complete calculation; absent before one and after one stopped early.
    const std::optional<CollisionTable>& getCollisionTable() const { return m_table; }

    // Called with the id changes of every renumbering that changes at least one id, before the
    // table is built. Holders of collection ids (courses, lectures, groups) rewrite their
    // references with it, looking each old id up once (the map may chain 5 -> 0, 0 -> 1).
    // References to a collection being removed are the remover's to clear beforehand.
    void setRenumberCallback(RenumberCallback callback) { m_onRenumber = std::move(callback); }
    // The id changes of the last renumbering (empty when it changed nothing or none happened).
    const IdMap& getLastRenumbering() const { return m_lastRenumbering; }

private:
    using Snapshot = std::vector<TimeCollection*>;

    void renumber(const Snapshot& snapshot);
    // The position of the first collection whose day count differs from the first's, if any.
    static std::optional<std::size_t> findDayCountMismatch(const Snapshot& snapshot);
    // Fills the table and returns the number of colliding slot pairs, each counted from both sides.
    int buildTable(const Snapshot& snapshot, int days);
    static DayOverlaps overlapsOfDay(const TimeCollection& a, const TimeCollection& b, int day);

    std::vector<TimeCollection*> m_collections;
    std::optional<CollisionTable> m_table;
    bool m_renumberPending = true;
    bool m_loading = false;
    RenumberCallback m_onRenumber;
    IdMap m_lastRenumbering;
};

}  // namespace kt
