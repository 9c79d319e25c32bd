// Keeps the width of the document windows' tree panel in the preference store between runs.
// Widths that are negative, infinite or not a number are never stored, and removed when found.
#pragma once

#include <optional>

#include <QString>

#include "kt01/services/storage/preference_store.h"

namespace kt {

class PanelSizePersistence {
public:
    static inline const QString kTreeWidthKey = QStringLiteral("panel_tree_width");

    explicit PanelSizePersistence(PreferenceStore& store)
        : m_store(store)
    {
    }

    static bool isValidWidth(double width);
    std::optional<double> loadTreePanelWidth();
    bool saveTreePanelWidth(double width);

private:
    PreferenceStore& m_store;
};

}  // namespace kt
