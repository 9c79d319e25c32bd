// The captured view state of one panel (scroll position, input values, expanded sections), and
// the bounded store of such states that one tabbed panel container keeps. Memory only.
#pragma once

#include <optional>
#include <vector>

#include <QSet>
#include <QString>
#include <QVariantMap>

#include "kt01/utils/json.h"
#include "kt01/utils/timestamp.h"

namespace kt {

struct PanelState {
    double scrollPosition = 0.0;
    QVariantMap formValues;
    QSet<QString> expandedSections;
    Timestamp savedAt = Timestamp::now();

    // "scrollPosition", "formValues", "expandedSections" (sorted) and "savedAt" (ISO-8601).
    Json toJson() const;
    // "PanelState(scrollPosition: 0.0, formValues: n fields, expandedSections: m)"
    QString toString() const;
};

class PanelStateCache {
public:
    static constexpr int kCapacity = 50;

    std::optional<PanelState> getState(const QString& panelType, const std::optional<QString>& entityId) const;
    // Replaces a state under the same key in place; past the capacity the state saved
    // earliest is dropped (of equal times, the one inserted later).
    void saveState(const QString& panelType, const std::optional<QString>& entityId, const PanelState& state);
    int size() const { return static_cast<int>(m_entries.size()); }

    // The panel type, "_" and the entity id, or "null" without one.
    static QString generateKey(const QString& panelType, const std::optional<QString>& entityId);

private:
    // Insertion order matters for eviction ties, so a vector rather than a hash map.
    std::vector<std::pair<QString, PanelState>> m_entries;
};

}  // namespace kt
