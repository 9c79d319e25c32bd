/*
 * Builds the options form of a course: its cycle, its time collection, and its diversification
 * topics with the groups that feed each diversification group. The form is rebuilt by redraw after
 * an edit, so the controls show what the course holds, not what was last clicked. Edits that need
 * a dialog run as detached coroutines: they ask, wait, check that the panel still exists, and only
 * then change the course, report the change and redraw. Cycle and feeder edits are made directly.
 * The diversification code assumes a course, as its section is drawn only when there is one.
 */
#include "kt01/ui/entity_panels/course_options_panel.h"

#include <algorithm>

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/course.h"
#include "kt01/objects/course_lecture.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/time/time_collection.h"
#include "kt01/ui/dialogs/text_input_dialog.h"
#include "kt01/ui/panels/flow_layout.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/pickers/choice_dialogs.h"
#include "kt01/ui/root/snack_bar_host.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/detached_task.h"

namespace kt {

namespace {

// Prefix of the label passed with each detached task, as in CourseOptionsPanel.addTopic.
const QString kContext = QStringLiteral("CourseOptionsPanel");
constexpr std::chrono::seconds kNoticeTime{4};

QString joinedNames(const std::vector<CourseLecture*>& lectures)
{
    QStringList names;
    for (const CourseLecture* lecture : lectures)
        names << lecture->name();
    return names.join(QStringLiteral(", "));
}

QToolButton* smallIconButton(const QString& icon, const QString& tooltip, const QColor& colour, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(Icons::icon(icon, 18, colour));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// A null entity or one of another type leaves m_course null; the form is still drawn, with its
// boxes disabled. The holder layout must be there before redraw adds the form to it.
CourseOptionsPanel::CourseOptionsPanel(DataEnvironment& dataEnvironment, KTObject* entity, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_course(dynamic_cast<Course*>(entity))
{
    m_holder = new QVBoxLayout(this);
    m_holder->setContentsMargins(0, 0, 0, 0);
    redraw();
}

void CourseOptionsPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("CourseOptionsPanel"), [](const PanelBuildContext& context) -> BasePanel* {
        return new CourseOptionsPanel(context.dataEnvironment, context.object);
    });
}

void CourseOptionsPanel::redraw()
{
    // The old form goes once the signal that asked for the redraw has returned.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // These point into the form that is about to be deleted. They are reset first because a
    // section may be left out this time, and its pointer would then stay behind.
    m_cycleBox = nullptr;
    m_timeCollectionBox = nullptr;
    m_addTopic = nullptr;
    m_topicRows.clear();
    m_feederBlocks.clear();
    std::vector<QWidget*> sections{groupingSection()};
    // With a single time collection there is nothing to choose, so this section appears from two
    // upwards.
    if (dataEnvironment().school().timeCollections().size() > 1)
        sections.push_back(timeStructureSection());
    if (m_course)
        sections.push_back(diversificationSection());
    m_content = buildOptionsForm(appStrings()->optionsPanelsCourseOptions(), sections, this);
    m_holder->addWidget(m_content);
    // The new form starts hidden if the panel is already on screen, so it is shown explicitly.
    m_content->show();
}

QWidget* CourseOptionsPanel::groupingSection()
{
    const auto strings = appStrings();
    QFrame* section = buildOptionSection(strings->optionsPanelsGrouping(), this);
    // The builder fills m_cycleBox through its last argument, so the box can be used only after
    // this call. Without a course the box gets no current value.
    sectionColumn(section)->addWidget(buildDropdownOption(
        strings->courseConfigLabelCycle(), dataEnvironment().school().cycles,
        m_course ? m_course->cycle() : std::nullopt,
        [this](const std::optional<QString>& cycle) { chooseCycle(cycle); }, section, &m_cycleBox));
    m_cycleBox->setEnabled(m_course != nullptr);
    return section;
}

QWidget* CourseOptionsPanel::timeStructureSection()
{
    const auto strings = appStrings();
    QFrame* section = buildOptionSection(strings->optionsPanelsTimeStructure(), this);
    auto* box = new QComboBox();
    box->setFixedWidth(240);
    for (const TimeCollection* collection : dataEnvironment().school().timeCollections())
        box->addItem(collection->getName(), collection->id);
    const TimeCollection* current = m_course ? m_course->getTimeCollection() : nullptr;
    // Index -1 leaves the box without a selection, both when the course has no time collection and
    // when findData does not find its id.
    box->setCurrentIndex(current ? box->findData(current->id) : -1);
    box->setEnabled(m_course != nullptr);
    // activated reports choices made by the user, not the index set above, so drawing the form
    // asks no question. It also fires when the present item is picked again, which
    // chooseTimeCollection handles.
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        const qint64 id = box->itemData(index).toLongLong();
        runDetached(chooseTimeCollection(id), kContext + QStringLiteral(".chooseTimeCollection"));
    });
    m_timeCollectionBox = box;
    sectionColumn(section)->addWidget(buildListRow(
        strings->optionsPanelsTimeCollection(), strings->optionsPanelsTimeCollectionSubtitle(), box, section));
    return section;
}

QWidget* CourseOptionsPanel::diversificationSection()
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    QFrame* section = buildOptionSection(strings->diverSectionTitle(), this);
    QVBoxLayout* column = sectionColumn(section);
    auto* subtitle = new QLabel(strings->diverTopicsSubtitle(), section);
    subtitle->setWordWrap(true);
    QPalette muted = subtitle->palette();
    muted.setColor(QPalette::WindowText, colors.textSecondary);
    subtitle->setPalette(muted);
    column->addWidget(subtitle);
    for (const DiversificationTopic& topic : m_course->diversificationTopics())
        column->addWidget(topicRow(topic, section));
    m_addTopic =
        new QPushButton(Icons::icon(QStringLiteral("add"), 18, colors.accent), strings->diverAddTopic(), section);
    connect(m_addTopic, &QPushButton::clicked, this,
        [this] { runDetached(addTopic(), kContext + QStringLiteral(".addTopic")); });
    column->addWidget(m_addTopic, 0, Qt::AlignLeft);
    // One block per diversification group; a course without any ends its section at the button for
    // adding a topic.
    for (StudentGroup* group : m_course->diversificationGroups())
        column->addWidget(feederBlock(*group, section));
    return section;
}

QWidget* CourseOptionsPanel::topicRow(const DiversificationTopic& topic, QWidget* parent)
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    const std::vector<CourseLecture*> mains = m_course->lecturesOfTopic(topic.id, DiverRole::main);
    const std::vector<CourseLecture*> substitutes = m_course->lecturesOfTopic(topic.id, DiverRole::substitute);
    // A topic needs lectures on both sides to have an effect to describe. With mains Maths and Art
    // and the substitute Music, the subtitle has two lines, listing "Maths, Art" and "Music" after
    // their labels; with either list empty it is the inert text.
    const QString subtitle = mains.empty() || substitutes.empty()
        ? strings->diverTopicInert()
        : strings->diverMainsLabel() + QStringLiteral(": ") + joinedNames(mains) + QLatin1Char('\n')
            + strings->diverSubstitutesLabel() + QStringLiteral(": ") + joinedNames(substitutes);
    auto* buttons = new QWidget();
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    QToolButton* rename = smallIconButton(QStringLiteral("edit"), strings->edit(), colors.textSecondary, buttons);
    QToolButton* remove = smallIconButton(QStringLiteral("delete"), strings->delete_(), colors.danger, buttons);
    line->addWidget(rename);
    line->addWidget(remove);
    // The handlers keep the id, not the reference: the topic is looked up again when the button is
    // clicked, and the list may have changed by then.
    const qint64 id = topic.id;
    connect(rename, &QToolButton::clicked, this,
        [this, id] { runDetached(renameTopic(id), kContext + QStringLiteral(".renameTopic")); });
    connect(remove, &QToolButton::clicked, this,
        [this, id] { runDetached(deleteTopic(id), kContext + QStringLiteral(".deleteTopic")); });
    m_topicRows.push_back({id, topic.name, subtitle, rename, remove});
    return buildListRow(topic.name, subtitle, buttons, parent);
}

// Draws a chip for each normal group of the course, ticked when that group feeds this
// diversification group. The block's view is kept in m_feederBlocks.
QWidget* CourseOptionsPanel::feederBlock(StudentGroup& diversificationGroup, QWidget* parent)
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(new IconLabel(QStringLiteral("call_merge"), 20, colors.accent, block));
    const QString title = diversificationGroup.name() + QStringLiteral(" — ") + strings->diverFeedersLabel();
    auto* label = new QLabel(title, block);
    label->setTextFormat(Qt::PlainText);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    header->addWidget(label, 1);
    column->addLayout(header);

    FeederBlock view{&diversificationGroup, title, {}};
    auto* chips = new QWidget(block);
    auto* flow = new FlowLayout(6, 4, chips);
    for (StudentGroup* normal : m_course->normalGroups()) {
        auto* chip = new QPushButton(normal->name(), chips);
        chip->setCheckable(true);
        const auto& feeders = diversificationGroup.feederGroupIds;
        // The state is set before toggled is connected. The other way round, a ticked chip would
        // call setFeeder while being drawn, reporting a change nobody made and starting a redraw
        // within the redraw.
        chip->setChecked(std::find(feeders.begin(), feeders.end(), normal->id) != feeders.end());
        // The form lets a normal group feed one diversification group at a time. If it already
        // feeds another, the chip is locked and its tooltip names that other group.
        if (const StudentGroup* other = fedGroup(*normal, diversificationGroup)) {
            chip->setEnabled(false);
            chip->setToolTip(strings->diverFeederAlreadyFeeds(other->name()));
        }
        chip->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 4px 12px; }"
                           "QPushButton:checked { background: %2; border-color: %3; }"
                           "QPushButton:disabled { color: %4; }")
                .arg(colors.border.name(), colors.accentSoft.name(QColor::HexArgb), colors.accent.name(),
                    colors.textSecondary.name()));
        connect(chip, &QPushButton::toggled, this,
            [this, &diversificationGroup, normal](bool on) { setFeeder(diversificationGroup, *normal, on); });
        flow->addWidget(chip);
        view.chips.push_back(chip);
    }
    column->addWidget(chips);
    // Stored as a copy, so the chips must be in the view by now.
    m_feederBlocks.push_back(view);
    return block;
}

// Finds a diversification group other than the excepted one that this normal group feeds, or null.
// If group 5 is among the feeders of D1, the block of D2 gets D1 and locks the chip, while the
// block of D1 gets null and the chip can still be unticked.
StudentGroup* CourseOptionsPanel::fedGroup(const StudentGroup& normalGroup, const StudentGroup& except) const
{
    for (StudentGroup* group : m_course->diversificationGroups()) {
        const auto& feeders = group->feederGroupIds;
        if (group != &except && std::find(feeders.begin(), feeders.end(), normalGroup.id) != feeders.end())
            return group;
    }
    return nullptr;
}

// Gives an empty string for an id the course does not have.
QString CourseOptionsPanel::topicName(qint64 topicId) const
{
    for (const DiversificationTopic& topic : m_course->diversificationTopics()) {
        if (topic.id == topicId)
            return topic.name;
    }
    return {};
}

// The box is disabled without a course, and the check covers other callers. This edit marks the
// document changed without broadcasting a described change, unlike the other edits here.
void CourseOptionsPanel::chooseCycle(const std::optional<QString>& cycle)
{
    if (!m_course)
        return;
    m_course->setCycle(cycle);
    dataEnvironment().markAsChanged();
    redraw();
}

// Asks before moving the course to another time collection. Refusing changes nothing, but the form
// is redrawn all the same, because the box already shows the refused choice.
QCoro::Task<> CourseOptionsPanel::chooseTimeCollection(qint64 collectionId)
{
    // The panel may be destroyed while the dialog is open. The pointer is then null, and it must
    // be tested after the wait before any member is touched.
    QPointer<CourseOptionsPanel> self(this);
    if (!m_course)
        co_return;
    const TimeCollection* current = m_course->getTimeCollection();
    TimeCollection* chosen = dataEnvironment().school().findTimeCollectionById(collectionId);
    // An unknown id or the collection already in use needs no question; the redraw sets the box
    // back to the course's real value.
    if (!chosen || (current && current->id == collectionId)) {
        redraw();
        co_return;
    }
    const auto strings = appStrings();
    QCoro::Task<bool> asking = askConfirmation(this, strings->optionsPanelsTimeCollectionChangeTitle(),
        strings->optionsPanelsTimeCollectionChangeMessage(), strings->cancel(),
        strings->optionsPanelsTimeCollectionChangeConfirm());
    const bool confirmed = co_await std::move(asking);
    if (!self)
        co_return;
    // The collection may have gone while the question was open.
    chosen = dataEnvironment().school().findTimeCollectionById(collectionId);
    if (confirmed && chosen) {
        // The change goes through the school, not through a setter of the course. It comes before
        // the report, whose text names the new collection.
        dataEnvironment().school().changeCourseTimeCollection(*m_course, chosen);
        reportCourseChange(change_entity::course, m_course->id,
            QStringLiteral("Changed time collection of %1 to %2").arg(m_course->name(), chosen->getName()));
    }
    redraw();
}

// Asks for a name, adds the topic and, if the course has no diversification group yet, tries to
// create one for it. The redraw comes after both, so the new topic row and the new feeder block
// appear together.
QCoro::Task<> CourseOptionsPanel::addTopic()
{
    QPointer<CourseOptionsPanel> self(this);
    if (!m_course)
        co_return;
    const auto strings = appStrings();
    QCoro::Task<std::optional<QString>> asking =
        askText(this, strings->diverAddTopic(), strings->diverTopicName(), QString(), strings->add());
    const std::optional<QString> name = co_await std::move(asking);
    // Cancelling gives no name and an empty entry counts the same; neither changes the course.
    if (!self || !name || name->isEmpty())
        co_return;
    const DiversificationTopic topic = m_course->addDiversificationTopic(*name);
    // Three outcomes: no value when the course already had a diversification group and none was
    // tried, true when one was created, false when that was refused. The notice is shown for the
    // last two, as information or as a warning.
    std::optional<bool> groupCreated;
    // For a course named 3A the group is called "DIVER 3A".
    const QString groupName = QStringLiteral("DIVER ") + m_course->name();
    if (m_course->diversificationGroups().empty())
        groupCreated = createDiversificationGroup(groupName);
    reportCourseChange(
        change_entity::course, m_course->id, QStringLiteral("Added diversification topic ") + topic.name);
    redraw();
    if (groupCreated)
        showNotice(*groupCreated ? strings->diverGroupAutoCreated(groupName) : strings->diverGroupNotCreated(groupName),
            !*groupCreated);
}

// Returns whether the course took the new group. A group of any kind that already has the name
// makes it false before anything is built.
bool CourseOptionsPanel::createDiversificationGroup(const QString& name)
{
    // The course keeps the group it already has under that name and drops the new one.
    for (const StudentGroup* group : m_course->studentGroups()) {
        if (group->name() == name)
            return false;
    }
    auto group = std::make_unique<StudentGroup>(name);
    group->kind = GroupKind::diversification;
    // The new group starts with all normal groups as feeders. This keeps to one fed group each, as
    // addTopic calls this only when the course has no diversification group.
    for (const StudentGroup* normal : m_course->normalGroups())
        group->feederGroupIds.push_back(normal->id);
    // Ownership passes to the course here; a null result means that it did not accept the group.
    return m_course->addGroup(std::move(group)) != nullptr;
}

QCoro::Task<> CourseOptionsPanel::renameTopic(qint64 topicId)
{
    QPointer<CourseOptionsPanel> self(this);
    if (!m_course)
        co_return;
    // Read before the dialog opens, to fill the field and to recognise an unchanged name
    // afterwards.
    const QString current = topicName(topicId);
    const auto strings = appStrings();
    QCoro::Task<std::optional<QString>> asking =
        askText(this, strings->diverAddTopic(), strings->diverTopicName(), current, strings->add());
    const std::optional<QString> name = co_await std::move(asking);
    // Entering the old name again is treated like cancelling, so no change is reported for it.
    if (!self || !name || name->isEmpty() || *name == current)
        co_return;
    // The rename can fail, for which nothing is reported; the redraw below still brings the rows
    // in line with the course.
    if (m_course->renameDiversificationTopic(topicId, *name))
        reportCourseChange(
            change_entity::course, m_course->id, QStringLiteral("Renamed diversification topic to ") + *name);
    redraw();
}

QCoro::Task<> CourseOptionsPanel::deleteTopic(qint64 topicId)
{
    QPointer<CourseOptionsPanel> self(this);
    if (!m_course)
        co_return;
    // The name is needed for the question and again for the report, when the topic can no longer
    // be looked up.
    const QString name = topicName(topicId);
    // The lectures of any role but common.
    const auto typed = static_cast<qint64>(m_course->lecturesOfTopic(topicId).size());
    const auto strings = appStrings();
    QCoro::Task<bool> asking = askConfirmation(this, strings->diverDeleteTopicTitle(),
        strings->diverDeleteTopicMessage(name, QString::number(typed)), strings->cancel(), strings->delete_());
    const bool confirmed = co_await std::move(asking);
    // The panel's existence is tested first, since a confirmed answer is of no use once the panel
    // is gone.
    if (!self || !confirmed)
        co_return;
    if (m_course->deleteDiversificationTopic(topicId))
        reportCourseChange(
            change_entity::schedule, m_course->id, QStringLiteral("Deleted diversification topic ") + name);
    redraw();
}

// Brings the feeder list in line with a chip. The id is added only if missing and erased only if
// found, so the call adds no duplicates: from {4, 7}, switching 7 off gives {4}, and switching 4
// on leaves the list as it is. The report and the redraw follow in either case.
void CourseOptionsPanel::setFeeder(StudentGroup& diversificationGroup, const StudentGroup& normalGroup, bool feeds)
{
    auto& feeders = diversificationGroup.feederGroupIds;
    const auto found = std::find(feeders.begin(), feeders.end(), normalGroup.id);
    if (feeds && found == feeders.end())
        feeders.push_back(normalGroup.id);
    else if (!feeds && found != feeders.end())
        feeders.erase(found);
    reportCourseChange(change_entity::group, diversificationGroup.id,
        QStringLiteral("Changed feeders of ") + diversificationGroup.name());
    // A redraw is needed for the other blocks too: the chip of this normal group is locked or
    // released there.
    redraw();
}

// Common path for the described edits of this panel. The change carries no data of its own, just
// the entity, its id as text and the description.
void CourseOptionsPanel::reportCourseChange(const QString& entityType, qint64 entityId, const QString& description)
{
    dataEnvironment().broadcastChange(
        DataChange(ChangeType::updated, entityType, QString::number(entityId), std::nullopt, description));
}

void CourseOptionsPanel::showNotice(const QString& text, bool refused)
{
    // Without a host to show it the notice is dropped; the edit it speaks of has already been made
    // and reported.
    if (SnackBarHost* host = rootScaffoldMessengerKey().currentState())
        host->showSnackBar(
            UserMessage(refused ? MessageType::warning : MessageType::info, text, std::nullopt, kNoticeTime));
}

}  // namespace kt
