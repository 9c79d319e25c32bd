// The school's rooms as cards from which one can be chosen for a session. The choice lives only
// in the panel: nothing is written to the session or reported. Redrawn from the model at every
// choice.
//
// Ownership: built by the panel factory; the rooms belong to the school.
#pragma once

#include <optional>

#include <QString>

#include "kt01/ui/panels/base_panel.h"

class QVBoxLayout;

namespace kt {

class KTObject;
class PanelFactory;

class RoomSessionSelector : public BasePanel {
    Q_OBJECT
public:
    RoomSessionSelector(DataEnvironment& dataEnvironment, KTObject* session, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    // Makes the room with the id (decimal text) the chosen one and redraws.
    void selectRoom(const QString& roomId);
    const std::optional<QString>& selectedRoomId() const { return m_selectedRoomId; }

private:
    void redraw();

    std::optional<QString> m_selectedRoomId;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
};

}  // namespace kt
