// A meeting's properties, attendees and scheduling state, read from the model at every redraw.
// No model object records attendees, a location or an editor yet, so the panel says so and its
// Edit and Add buttons are shown disabled; it never changes the model.
//
// Ownership: built by the panel factory for any selected entity (a meeting normally); the entity
// belongs to the school.
#pragma once

#include <QStringList>

#include "kt01/ui/panels/base_panel.h"

namespace kt {

class KTObject;
class PanelFactory;

class MeetingPanel : public BasePanel {
    Q_OBJECT
public:
    MeetingPanel(DataEnvironment& dataEnvironment, KTObject* entity, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    // The rows of the Properties and Scheduling cards as "label: value", in order.
    const QStringList& rowTexts() const { return m_rows; }
    // Minutes of a meeting or a session; 60 for anything else.
    static qint64 durationOf(const KTObject* entity);
    // Whether the entity is a session placed on the grid.
    static bool isScheduled(const KTObject* entity);

private:
    QWidget* propertiesCard(QWidget* parent);
    QWidget* attendeesSection(QWidget* parent);
    QWidget* schedulingCard(QWidget* parent);
    QWidget* row(const QString& label, const QString& value, QWidget* parent);

    KTObject* m_entity;
    QStringList m_rows;
};

}  // namespace kt
