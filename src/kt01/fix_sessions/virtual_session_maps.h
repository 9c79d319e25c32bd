// What the user did with the placeholder sessions of one document's fix-sessions panels: where
// each was dropped and whether it was fixed, by source key and session id. The placeholders are
// never sessions of the school, so these maps are their only memory. Ids repeat across files, so
// every open document has its own maps: the panels of one document share them, and they are
// dropped when the last panel of that document goes (which happens when the document closes).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <QString>

namespace kt {

class DataEnvironment;

class VirtualSessionMaps {
public:
    using Location = std::pair<int, int>;  // day, slot

    // The maps of the document, made when no panel of it holds them yet.
    static std::shared_ptr<VirtualSessionMaps> forDocument(const DataEnvironment& document);

    // source key -> session id -> [day, slot]
    std::map<QString, std::map<qint64, Location>> locations;
    // source key -> session id -> status index (0..5)
    std::map<QString, std::map<qint64, int>> statuses;

    std::optional<Location> locationOf(const QString& key, qint64 sessionId) const;
    std::optional<int> statusOf(const QString& key, qint64 sessionId) const;

    // The id leaves every source's location map / status map.
    void forgetLocation(qint64 sessionId);
    void forgetStatus(qint64 sessionId);
    void recordLocation(const QString& key, qint64 sessionId, int day, int slot);
    void recordStatus(const QString& key, qint64 sessionId, int statusIndex);
    // A status arriving in a change record: every map that holds the id drops it for free (4)
    // and stores it otherwise.
    void syncStatus(qint64 sessionId, int statusIndex);
    void clear();
};

}  // namespace kt
