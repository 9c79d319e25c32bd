// The "timeCollections" tab of the school: the bell-schedule editor of the document's school,
// filling the tab. An edit there marks the document changed and redraws every open window.
//
// Ownership: built by the panel factory for the document; the editor is its child.
#pragma once

#include "kt01/ui/panels/base_panel.h"

namespace kt {

class PanelFactory;
class TimeCollectionEditor;

class TimeCollectionPanel : public BasePanel {
    Q_OBJECT
public:
    explicit TimeCollectionPanel(DataEnvironment& dataEnvironment, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    TimeCollectionEditor* editor() const { return m_editor; }

private:
    TimeCollectionEditor* m_editor = nullptr;
};

}  // namespace kt
