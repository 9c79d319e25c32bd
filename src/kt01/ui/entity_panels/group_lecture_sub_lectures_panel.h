// The "sublectures" tab of a group multi-lecture: one card per group sub-lecture with its
// teachers and rooms; a click opens the sub-lecture's own node. It listens to the multi-lecture
// and redraws when it changes.
//
// Ownership: built by the panel factory; the multi-lecture belongs to its group, the bus to the
// document window.
#pragma once

#include "kt01/ui/panels/base_panel.h"
#include "kt01/utils/notifier.h"

class QVBoxLayout;

namespace kt {

class GroupMultiLecture;
class GroupSubLecture;
class MessageBus;
class PanelFactory;

class GroupLectureSubLecturesPanel : public BasePanel {
    Q_OBJECT
public:
    GroupLectureSubLecturesPanel(DataEnvironment& dataEnvironment, MessageBus& messageBus,
        GroupMultiLecture& multiLecture, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    // Per card, in order: name, teachers line and rooms line.
    QStringList cardTexts() const { return m_texts; }
    bool showsEmptyState() const;
    // Selects the sub-lecture's node, as a click on its card does.
    void open(GroupSubLecture& subLecture);

private:
    void redraw();
    QWidget* makeCard(GroupSubLecture& subLecture, QWidget* parent);

    MessageBus& m_messageBus;
    GroupMultiLecture& m_multiLecture;
    Subscription m_subscription;
    QVBoxLayout* m_holder = nullptr;
    QWidget* m_content = nullptr;
    QStringList m_texts;
};

}  // namespace kt
