#include "kt01/ui/entity_panels/time_collection_panel.h"

#include <QVBoxLayout>

#include "kt01/environment/data_environment.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/time_collections/time_collection_editor.h"
#include "kt01/workspace/gui_environment.h"

namespace kt {

TimeCollectionPanel::TimeCollectionPanel(DataEnvironment& dataEnvironment, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
{
    auto* holder = new QVBoxLayout(this);
    holder->setContentsMargins(0, 0, 0, 0);
    m_editor = new TimeCollectionEditor(
        dataEnvironment.school(),
        [this] {
            // Time edits report no change record; the document still has to ask to be saved,
            // and every window shows times taken from the collections.
            this->dataEnvironment().markAsChanged();
            if (GUIEnvironment* workspace = GUIEnvironment::current())
                workspace->refreshAllWindows();
        },
        this);
    holder->addWidget(m_editor);
}

void TimeCollectionPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("TimeCollectionPanel"), [](const PanelBuildContext& context) -> BasePanel* {
        return new TimeCollectionPanel(context.dataEnvironment);
    });
}

}  // namespace kt
