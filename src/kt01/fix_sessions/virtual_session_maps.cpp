/*
 * Keeps dropped positions and statuses in two independent two-level maps, shared by everyone who
 * obtains them for the same document. Lookups try the source key and then the id, while forgetting
 * and syncing go through every source key.
 */
#include "kt01/fix_sessions/virtual_session_maps.h"

#include <vector>

namespace kt {

// The caller must keep the returned pointer: the registry does not own the maps, so they vanish
// with the last holder.
std::shared_ptr<VirtualSessionMaps> VirtualSessionMaps::forDocument(const DataEnvironment& document)
{
    // Weak entries: the maps live exactly as long as some panel of the document holds them, so a
    // later document that happens to get the same address starts with empty maps.
    static std::map<const DataEnvironment*, std::weak_ptr<VirtualSessionMaps>> registry;
    // Expired entries go first, so the registry does not grow with every document ever opened.
    std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
    // For an unknown document the subscript adds an empty weak entry, whose lock() yields null;
    // the entry is filled below.
    if (auto existing = registry[&document].lock())
        return existing;
    auto created = std::make_shared<VirtualSessionMaps>();
    registry[&document] = created;
    return created;
}

std::optional<VirtualSessionMaps::Location> VirtualSessionMaps::locationOf(const QString& key, qint64 sessionId) const
{
    // An unknown source key and an unknown id both give no value, and looking up adds no entry.
    const auto perKey = locations.find(key);
    if (perKey == locations.end())
        return std::nullopt;
    const auto found = perKey->second.find(sessionId);
    return found == perKey->second.end() ? std::nullopt : std::optional(found->second);
}

std::optional<int> VirtualSessionMaps::statusOf(const QString& key, qint64 sessionId) const
{
    const auto perKey = statuses.find(key);
    if (perKey == statuses.end())
        return std::nullopt;
    const auto found = perKey->second.find(sessionId);
    return found == perKey->second.end() ? std::nullopt : std::optional(found->second);
}

void VirtualSessionMaps::forgetLocation(qint64 sessionId)
{
    // The source key stays even when its inner map becomes empty; lookups still find nothing
    // there.
    for (auto& [key, perKey] : locations)
        perKey.erase(sessionId);
}

void VirtualSessionMaps::forgetStatus(qint64 sessionId)
{
    for (auto& [key, perKey] : statuses)
        perKey.erase(sessionId);
}

void VirtualSessionMaps::recordLocation(const QString& key, qint64 sessionId, int day, int slot)
{
    locations[key][sessionId] = {day, slot};
}

void VirtualSessionMaps::recordStatus(const QString& key, qint64 sessionId, int statusIndex)
{
    statuses[key][sessionId] = statusIndex;
}

// Unlike recordStatus, this adds no new id. If only source A holds id 7, syncing status 3 changes
// A alone, and syncing 4 removes the id from A.
void VirtualSessionMaps::syncStatus(qint64 sessionId, int statusIndex)
{
    constexpr int kFree = 4;
    for (auto& [key, perKey] : statuses) {
        if (!perKey.contains(sessionId))
            continue;
        // Erasing touches the inner map only, so the loop over the outer one stays valid.
        if (statusIndex == kFree)
            perKey.erase(sessionId);
        else
            perKey[sessionId] = statusIndex;
    }
}

void VirtualSessionMaps::clear()
{
    locations.clear();
    statuses.clear();
}

}  // namespace kt
