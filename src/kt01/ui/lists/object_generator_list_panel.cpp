/*
 * Puts an ObjectGeneratorList into two hosts: a panel the factory can build by name, and a bare
 * view for teachers. Both call one helper that lays the list out inside its host; they differ in
 * padding and in where the configuration comes from.
 */
#include "kt01/ui/lists/object_generator_list_panel.h"

#include <QVBoxLayout>

#include "kt01/ui/lists/entity_configurations.h"
#include "kt01/ui/lists/object_generator_list.h"
#include "kt01/ui/panels/panel_factory.h"

namespace kt {

namespace {

constexpr int kPadding = 16;

// Called from the constructors' member initializers: the QWidget base is complete by then, so
// `owner` can already take a layout and a child. It sets the owner's layout, so call it once per
// widget.
ObjectGeneratorList* addPaddedList(QWidget& owner, int padding, EntityConfiguration configuration,
    DataEnvironment& dataEnvironment, MessageBus& messageBus)
{
    auto* layout = new QVBoxLayout(&owner);
    layout->setContentsMargins(padding, padding, padding, padding);
    auto* list = new ObjectGeneratorList(std::move(configuration), dataEnvironment, messageBus, &owner);
    layout->addWidget(list);
    return list;
}

}  // namespace

ObjectGeneratorListPanel::ObjectGeneratorListPanel(
    DataEnvironment& dataEnvironment, EntityConfiguration configuration, MessageBus& messageBus, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_list(addPaddedList(*this, kPadding, std::move(configuration), dataEnvironment, messageBus))
{
}

void ObjectGeneratorListPanel::registerWithFactory(PanelFactory& factory)
{
    // The lambda captures nothing; document, bus and configuration name all arrive with the
    // context of each build.
    factory.registerBuilder(
        QStringLiteral("ObjectGeneratorListPanel"), [](const PanelBuildContext& context) -> BasePanel* {
            return new ObjectGeneratorListPanel(
                context.dataEnvironment, configurationNamed(context.listConfiguration), context.messageBus);
        });
}

ProfessorListView::ProfessorListView(DataEnvironment& dataEnvironment, MessageBus& messageBus, QWidget* parent)
    : QWidget(parent)
    ,  // The window content pads the view.
    m_list(addPaddedList(*this, 0, professorConfig(), dataEnvironment, messageBus))
{
}

}  // namespace kt
