/*
 * Shows a header and, below it, one choice card per room of the school, or an empty state when
 * there are none. A click on a card goes to selectRoom(), which stores the id and calls redraw();
 * that rebuilds the cards from the school and marks the one whose id matches. The header is built
 * once in the constructor and stays; only m_content is replaced.
 */
#include "kt01/ui/entity_panels/room_session_selector.h"

#include <QLabel>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/room.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/panel_factory.h"

namespace kt {

RoomSessionSelector::RoomSessionSelector(DataEnvironment& dataEnvironment, KTObject*, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
{
    const auto strings = appStrings();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    QLabel* subtitle = nullptr;
    m_layout->addWidget(
        makePanelHeader(QStringLiteral("meeting_room"), strings->specializedPanelsRoomSelection(), &subtitle, this));
    subtitle->setText(strings->specializedPanelsSession());
    redraw();
}

void RoomSessionSelector::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("RoomSessionSelector"), [](const PanelBuildContext& context) {
        return new RoomSessionSelector(context.dataEnvironment, context.object);
    });
}

// The id is not checked against the school: one that matches no room is stored all the same, and
// no card is then marked.
void RoomSessionSelector::selectRoom(const QString& roomId)
{
    m_selectedRoomId = roomId;
    redraw();
}

void RoomSessionSelector::redraw()
{
    const auto strings = appStrings();
    // The old cards go once the click that chose one has returned.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    const std::vector<Room*> rooms = dataEnvironment().school().rooms();
    if (rooms.empty()) {
        m_content =
            makeEmptyState(QStringLiteral("meeting_room"), strings->specializedPanelsNoRoomsAvailable(), {}, this);
    } else {
        QVBoxLayout* column = nullptr;
        m_content = makeScrollColumn(&column, this);
        for (const Room* room : rooms) {
            const QString id = QString::number(room->id);
            const QString name = room->getName().isEmpty() ? strings->schoolTreeViewUnnamedRoom() : room->getName();
            // While nothing has been chosen the optional is empty and equals no id, so no card is
            // marked. The callback keeps its own copy of the id, since it runs long after this
            // loop and its locals are gone.
            column->addWidget(makeChoiceCard(
                QStringLiteral("meeting_room"), name, strings->room(), m_selectedRoomId == id,
                [this, id] { selectRoom(id); }, column->parentWidget()));
        }
    }
    // The stretch of 1 gives the content the height left under the header.
    m_layout->addWidget(m_content, 1);
}

}  // namespace kt
