// The "multiView" tab of several selected professors, groups, rooms or sub-lectures: a card per
// entity with its session count, and the week slots in which two or more of them (or one of
// them twice) have a session starting, as cross-entity conflicts. A card opens a simple view of
// that one entity. Conflicts are found when built, when the tab is shown and on Refresh; the
// panel changes nothing.
//
// Ownership: built by the panel factory with entities the school owns.
#pragma once

#include <optional>
#include <vector>

#include <QStringList>

#include "kt01/ui/panels/base_panel.h"
#include "kt01/ui/panels/tree_selection_message.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kt {

class PanelFactory;

class ManySchedulablePanel : public BasePanel {
    Q_OBJECT
public:
    // A slot key ("2_5": day 2, slot 5) with the names of the entities that start a session
    // there, one name per such session, in the order they were met.
    struct Conflict {
        QString timeSlot;
        QStringList entities;
        int count = 0;
    };

    ManySchedulablePanel(DataEnvironment& dataEnvironment, EntityList entities, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    // Finds the conflicts afresh and redraws. Sessions off the grid take no part.
    void detectConflicts();
    // Shows the single-entity view of the entity at the index; none returns to the overview.
    void setSelectedIndex(std::optional<int> index);

    const std::vector<Conflict>& conflicts() const { return m_conflicts; }
    std::optional<int> selectedIndex() const { return m_selectedIndex; }
    QString headerSubtitle() const;
    // The number of sessions of the entity; 0 when they cannot be read.
    static int sessionCount(const KTObject* entity);
    // "Professor", "Group", "Room" or "Entity" by the entity's class, in the current language.
    static QString entityKind(const KTObject* entity);

private:
    void redraw();
    QWidget* buildOverview();
    QWidget* buildSingleView(int index);
    QWidget* buildConflictCard(const Conflict& conflict, QWidget* parent) const;
    QWidget* buildEntityCard(int index, QWidget* parent);

    EntityList m_entities;
    std::vector<Conflict> m_conflicts;
    std::optional<int> m_selectedIndex;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_subtitle = nullptr;
    QToolButton* m_toggle = nullptr;
    QWidget* m_content = nullptr;
};

}  // namespace kt
