/*
 * Draws a multi-lecture's sub-lectures as a column of cards, or an empty-state placeholder when
 * there are none. The list is read anew on each redraw, which the constructor runs once and the
 * subscription repeats on notification. A redraw clears the recorded texts, retires the old
 * content and lets makeCard add widget and text together, so both follow the same order. A click
 * leaves the lecture data alone: it sends a tree selection over the message bus.
 */
#include "kt01/ui/entity_panels/group_lecture_sub_lectures_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/messaging/message_bus.h"
#include "kt01/objects/group_multi_lecture.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/room.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/panels/tree_selection_message.h"
#include "kt01/ui/theme/app_colors.h"

namespace kt {

namespace {

// Joins the names in the order given: "Ada" and "Ben" become "Ada, Ben". An empty list gives the
// fallback text instead of a blank.
template <typename T>
QString namesOr(const std::vector<T*>& objects, const QString& none)
{
    QStringList names;
    for (const T* object : objects)
        names << object->getName();
    return names.isEmpty() ? none : names.join(QStringLiteral(", "));
}

}  // namespace

GroupLectureSubLecturesPanel::GroupLectureSubLecturesPanel(
    DataEnvironment& dataEnvironment, MessageBus& messageBus, GroupMultiLecture& multiLecture, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_messageBus(messageBus)
    , m_multiLecture(multiLecture)
{
    // The holder must exist before redraw, which puts the content into it.
    m_holder = new QVBoxLayout(this);
    m_holder->setContentsMargins(0, 0, 0, 0);
    redraw();
    m_subscription = m_multiLecture.subscribe([this] { redraw(); });
}

void GroupLectureSubLecturesPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("GroupLectureSubLecturesPanel"), [](const PanelBuildContext& context) {
        // Unchecked cast: the context's object has to be a non-null GroupMultiLecture.
        return new GroupLectureSubLecturesPanel(
            context.dataEnvironment, context.messageBus, *static_cast<GroupMultiLecture*>(context.object));
    });
}

// Asks the multi-lecture and not the drawn page, so the answer can be ahead of the screen until
// the next redraw.
bool GroupLectureSubLecturesPanel::showsEmptyState() const
{
    return m_multiLecture.subLectures().empty();
}

void GroupLectureSubLecturesPanel::open(GroupSubLecture& subLecture)
{
    m_messageBus.send(
        kTreeSelectionTopic, TreeSelectionMessage::single(&subLecture, TreeNodeType::groupSubLecture).toMap());
}

void GroupLectureSubLecturesPanel::redraw()
{
    // The old cards go once the click that led here has returned.
    if (m_content) {
        // Hidden at once, because the old content stays in the holder beside the new one until the
        // event loop deletes it.
        m_content->hide();
        m_content->deleteLater();
    }
    m_texts.clear();
    const std::vector<GroupSubLecture*> subLectures = m_multiLecture.subLectures();
    if (subLectures.empty()) {
        m_content = makeEmptyState(QStringLiteral("call_split"), appStrings()->sublecturesTabEmptyTitle(), {}, this);
    } else {
        QVBoxLayout* column = nullptr;
        m_content = makeScrollColumn(&column, this);
        for (GroupSubLecture* subLecture : subLectures)
            column->addWidget(makeCard(*subLecture, column->parentWidget()));
        // Keeps a few cards at the top instead of spreading them over the height.
        column->addStretch(1);
    }
    m_holder->addWidget(m_content);
}

// Builds one card and appends its text to m_texts, so it has to be called once per card, in
// display order, after redraw has cleared the list.
QWidget* GroupLectureSubLecturesPanel::makeCard(GroupSubLecture& subLecture, QWidget* parent)
{
    const auto strings = appStrings();
    // The click handler keeps a reference to the sub-lecture and not a copy, so the card must not
    // be clicked once the sub-lecture is gone; a changed list therefore has to lead to a redraw.
    auto* card = new ClickableCard([this, &subLecture] { open(subLecture); }, parent);
    stylePanelCard(card, QStringLiteral("groupSubLectureCard"));
    card->setCursor(Qt::PointingHandCursor);
    card->setAccessibleName(subLecture.name());
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* title = new QLabel(subLecture.name(), card);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    const QString none = strings->specializedPanelsNotAssigned();
    const QString teachers = strings->professors() + QStringLiteral(": ") + namesOr(subLecture.professors(), none);
    const QString rooms = strings->rooms() + QStringLiteral(": ") + namesOr(subLecture.getRooms(), none);
    for (const QString& line : {teachers, rooms}) {
        auto* label = new QLabel(line, card);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(parent).textSecondary.name()));
        column->addWidget(label);
    }
    m_texts << subLecture.name() + QLatin1Char('\n') + teachers + QLatin1Char('\n') + rooms;
    return card;
}

}  // namespace kt
