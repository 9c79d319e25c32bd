/*
 * Turns the view state of a panel into JSON or a short text, and stores such states under a key
 * made of panel type and entity id. The store is a small vector searched from the front.
 */
#include "kt01/ui/panels/panel_state.h"

#include <algorithm>

namespace kt {

Json PanelState::toJson() const
{
    // A set has no fixed order; sorting makes equal states give equal JSON.
    QStringList sections(expandedSections.begin(), expandedSections.end());
    sections.sort();
    Json json = Json::object();
    json["scrollPosition"] = scrollPosition;
    json["formValues"] = json::fromVariant(formValues);
    json["expandedSections"] = json::textArray(sections);
    json["savedAt"] = toUtf8(savedAt.toIso());
    return json;
}

QString PanelState::toString() const
{
    return QStringLiteral("PanelState(scrollPosition: %1, formValues: %2 fields, expandedSections: %3)")
        .arg(QString::number(scrollPosition, 'f', 1))
        .arg(formValues.size())
        .arg(expandedSections.size());
}

QString PanelStateCache::generateKey(const QString& panelType, const std::optional<QString>& entityId)
{
    return panelType + QLatin1Char('_') + entityId.value_or(QStringLiteral("null"));
}

std::optional<PanelState> PanelStateCache::getState(
    const QString& panelType, const std::optional<QString>& entityId) const
{
    const QString key = generateKey(panelType, entityId);
    for (const auto& [entryKey, state] : m_entries) {
        if (entryKey == key)
            return state;
    }
    return std::nullopt;
}

void PanelStateCache::saveState(
    const QString& panelType, const std::optional<QString>& entityId, const PanelState& state)
{
    const QString key = generateKey(panelType, entityId);
    const auto existing =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& entry) { return entry.first == key; });
    if (existing != m_entries.end()) {
        // Keeps the entry's place and the size, so nothing is evicted here.
        existing->second = state;
        return;
    }
    m_entries.emplace_back(key, state);
    if (size() <= kCapacity)
        return;
    // The new entry is already in the vector and can itself be dropped if its time is the
    // earliest. The "<=" moves on to the later of equal times: of 10, 10 and 12 the second goes.
    auto oldest = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second.savedAt <= oldest->second.savedAt)
            oldest = it;
    }
    m_entries.erase(oldest);
}

}  // namespace kt
