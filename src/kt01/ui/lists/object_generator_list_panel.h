// The detail panel of the school tree's list nodes (teachers, rooms, courses, meetings,
// stand-bys, a course's groups and lectures): an ObjectGeneratorList of the configuration the
// panel factory chose, and ProfessorListView, the same list of teachers shown alone when a
// window is in the professor-management view.
//
// Ownership: ordinary widgets; the panel belongs to its container (see BasePanel).
#pragma once

#include <QWidget>

#include "kt01/ui/lists/entity_configuration.h"
#include "kt01/ui/panels/base_panel.h"

namespace kt {

class MessageBus;
class ObjectGeneratorList;
class PanelFactory;

class ObjectGeneratorListPanel : public BasePanel {
    Q_OBJECT
public:
    ObjectGeneratorListPanel(DataEnvironment& dataEnvironment, EntityConfiguration configuration,
        MessageBus& messageBus, QWidget* parent = nullptr);

    // Builds the panel for the factory's list rows, from the configuration they name.
    static void registerWithFactory(PanelFactory& factory);

    ObjectGeneratorList* list() const { return m_list; }

private:
    ObjectGeneratorList* m_list = nullptr;
};

class ProfessorListView : public QWidget {
    Q_OBJECT
public:
    ProfessorListView(DataEnvironment& dataEnvironment, MessageBus& messageBus, QWidget* parent = nullptr);
    ObjectGeneratorList* list() const { return m_list; }

private:
    ObjectGeneratorList* m_list = nullptr;
};

}  // namespace kt
