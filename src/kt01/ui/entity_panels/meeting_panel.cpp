/*
 * Builds a one-column page for a single entity: a header, then a properties card, an attendees
 * section and a scheduling card. The constructor does all the building, and each card takes its
 * values from m_entity, which may be null. Both the properties and the scheduling card make their
 * lines through row(), which also records the text in m_rows, so the order of building is the
 * order rowTexts() reports. The static durationOf() and isScheduled() hold the type tests that
 * decide what is shown for a meeting, a session or anything else.
 */
#include "kt01/ui/entity_panels/meeting_panel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/sessions/session.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"

namespace kt {

// The entity is kept as a plain pointer and is not owned. Null is accepted: the name falls back to
// the unnamed-meeting text, the duration to 60 and the scheduled state to false.
MeetingPanel::MeetingPanel(DataEnvironment& dataEnvironment, KTObject* entity, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_entity(entity)
{
    const auto strings = appStrings();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QString name =
        entity && !entity->getName().isEmpty() ? entity->getName() : strings->schoolTreeViewUnnamedMeeting();
    QWidget* header = makePanelHeader(QStringLiteral("event"), name, nullptr, this);
    // Nothing edits a meeting from here yet: the button shows where that will be, disabled.
    QToolButton* edit = addHeaderButton(header, QStringLiteral("edit"), strings->edit());
    edit->setObjectName(QStringLiteral("editButton"));
    edit->setEnabled(false);
    layout->addWidget(header);
    QVBoxLayout* column = nullptr;
    layout->addWidget(makeScrollColumn(&column, this), 1);
    column->setSpacing(8);
    // The cards need the scrolled widget as their parent, and makeScrollColumn() hands back only
    // its layout. parentWidget() gives the widget that layout is installed on.
    QWidget* inner = column->parentWidget();
    column->addWidget(makeSectionTitle(strings->specializedPanelsProperties(), inner));
    // This must be built before the scheduling card, because both append to m_rows and the
    // Properties rows come first there.
    column->addWidget(propertiesCard(inner));
    column->addSpacing(16);
    column->addWidget(attendeesSection(inner));
    column->addSpacing(16);
    column->addWidget(makeSectionTitle(strings->specializedPanelsScheduling(), inner));
    column->addWidget(schedulingCard(inner));
}

// The string is the key under which the factory finds this builder. The panel is created without a
// parent, so whoever asks the factory for it has to place it or delete it.
void MeetingPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("MeetingPanel"),
        [](const PanelBuildContext& context) { return new MeetingPanel(context.dataEnvironment, context.object); });
}

// The entity's real type is found by dynamic_cast, which gives null for a null pointer, so null
// falls through both tests to the default of 60.
qint64 MeetingPanel::durationOf(const KTObject* entity)
{
    if (const auto* meeting = dynamic_cast<const Meeting*>(entity))
        return meeting->duration;
    // A session's duration is asked for at a position, so its own current day and hour are passed.
    if (const auto* session = dynamic_cast<const Session*>(entity))
        return session->getDuration(session->day, session->hour);
    return 60;
}

// Anything that is not a Session, null included, counts as not scheduled.
bool MeetingPanel::isScheduled(const KTObject* entity)
{
    const auto* session = dynamic_cast<const Session*>(entity);
    return session && session->isScheduled();
}

// Besides building the widget, this appends to m_rows, so each call adds an entry even if the
// returned widget is never placed. A duration row, for example, adds its label, a colon and a
// space, then the minutes text.
QWidget* MeetingPanel::row(const QString& label, const QString& value, QWidget* parent)
{
    m_rows << label + QStringLiteral(": ") + value;
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* name = new QLabel(label, line);
    // Plain text keeps a name containing markup characters from being rendered as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(parent).textSecondary.name()));
    layout->addWidget(name);
    layout->addStretch();
    auto* shown = new QLabel(value, line);
    shown->setTextFormat(Qt::PlainText);
    QFont bold = shown->font();
    bold.setBold(true);
    shown->setFont(bold);
    layout->addWidget(shown);
    return line;
}

QWidget* MeetingPanel::propertiesCard(QWidget* parent)
{
    const auto strings = appStrings();
    QFrame* card = makePanelCard(QStringLiteral("propertiesCard"), parent);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 8, 16, 8);
    // The same fallback as in the constructor, so header and Name row agree for a null or unnamed
    // entity.
    const QString name =
        m_entity && !m_entity->getName().isEmpty() ? m_entity->getName() : strings->schoolTreeViewUnnamedMeeting();
    layout->addWidget(row(strings->name(), name, card));
    layout->addWidget(row(strings->standByDialogTypeLabel(), strings->professors(), card));
    layout->addWidget(
        row(strings->specializedPanelsDuration(), strings->specializedPanelsMinutes(durationOf(m_entity)), card));
    layout->addWidget(row(strings->specializedPanelsLocation(), strings->specializedPanelsNotSpecified(), card));
    return card;
}

// Does not look at m_entity: the title is always made with a count of 0 and the card holds just
// the no-attendees text. It bypasses row(), so nothing from here enters m_rows.
QWidget* MeetingPanel::attendeesSection(QWidget* parent)
{
    const auto strings = appStrings();
    auto* section = new QWidget(parent);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QHBoxLayout;
    auto* title = makeSectionTitle(strings->specializedPanelsAttendees(0), section);
    title->setObjectName(QStringLiteral("attendeesTitle"));
    heading->addWidget(title, 1);
    // No model object lists attendees yet: Add is shown, disabled.
    auto* add =
        new QPushButton(Icons::icon(QStringLiteral("add"), 18, AppColors::of(parent).accent), strings->add(), section);
    add->setObjectName(QStringLiteral("addAttendeeButton"));
    add->setFlat(true);
    add->setEnabled(false);
    heading->addWidget(add);
    layout->addLayout(heading);
    QFrame* card = makePanelCard(QStringLiteral("attendeesCard"), section);
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(16, 16, 16, 16);
    auto* none = new QLabel(strings->specializedPanelsNoAttendees(), card);
    none->setObjectName(QStringLiteral("noAttendees"));
    none->setAlignment(Qt::AlignCenter);
    inside->addWidget(none);
    layout->addWidget(card);
    return section;
}

QWidget* MeetingPanel::schedulingCard(QWidget* parent)
{
    const auto strings = appStrings();
    QFrame* card = makePanelCard(QStringLiteral("schedulingCard"), parent);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 8, 16, 8);
    const bool scheduled = isScheduled(m_entity);
    layout->addWidget(row(strings->specializedPanelsScheduled(),
        scheduled ? strings->specializedPanelsYes() : strings->specializedPanelsNo(), card));
    // An unscheduled entity gets the single Scheduled row, so the length of m_rows depends on this
    // test.
    if (scheduled) {
        layout->addWidget(row(strings->specializedPanelsDay(), strings->specializedPanelsNotScheduled(), card));
        layout->addWidget(row(strings->excelTimeColumnHeader(), strings->specializedPanelsNotScheduled(), card));
        layout->addWidget(row(strings->room(), strings->specializedPanelsNotAssigned(), card));
    }
    return card;
}

}  // namespace kt
