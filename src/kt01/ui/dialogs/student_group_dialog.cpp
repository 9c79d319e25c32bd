/*
 * Collects a group's name, kind and feeder groups in the form and writes them to the group only on
 * saving. The constructor copies the edited group's kind and feeder ids into members, the switch
 * and the tiles change those copies, and save transfers them. Cancelling therefore leaves the
 * edited group as it was. The kind and feeder rows exist only for a course with diversification
 * topics.
 */
#include "kt01/ui/dialogs/student_group_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/objects/course.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/dialogs/check_tile.h"
#include "kt01/ui/theme/app_colors.h"

namespace kt {

StudentGroupDialog::StudentGroupDialog(Course& course, StudentGroup* group, QWidget* parent)
    : ObjectDialog(group ? appStrings()->studentGroupDialogEditTitle() : appStrings()->studentGroupDialogAddTitle(),
        group ? appStrings()->roomDialogUpdate() : appStrings()->add(), 500, parent)
    , m_course(course)
    , m_group(group)
{
    const auto strings = appStrings();
    // The copies must be filled before the rows are built, because the switch, the ticks and the
    // visibility of the feeder list start from them.
    if (group) {
        m_isDiversification = group->isDiversification();
        m_feederIds = group->feederGroupIds;
    }
    addSecondaryLine(strings->studentGroupDialogCourse(course.name()));

    m_name = addTextField(strings->studentGroupDialogNameLabel(), strings->studentGroupDialogNameHint(),
        requiredText(strings->studentGroupDialogNameRequired()), true);
    if (group)
        m_name->setText(group->name());

    if (!course.diversificationTopics().empty()) {
        auto* tile = new CheckTile(strings->diverGroupKindLabel(), strings->diverGroupKindHint(), this);
        m_diversification = tile->checkBox();
        // Set before toggled is connected: the handler uses m_feeders, which addFeederTiles
        // creates only afterwards.
        m_diversification->setChecked(m_isDiversification);
        addRow(tile);
        addFeederTiles();
        // Switching off just hides the tiles. The ticked ids stay, so switching on again brings
        // back the same choice.
        connect(m_diversification, &QCheckBox::toggled, this, [this](bool on) {
            m_isDiversification = on;
            m_feeders->setVisible(on);
        });
    }
    // Once the dialog is drawn, so the focus is not taken back by its showing.
    QTimer::singleShot(0, m_name, [field = m_name] { field->setFocus(); });
}

void StudentGroupDialog::addFeederTiles()
{
    m_feeders = new QWidget(this);
    auto* column = new QVBoxLayout(m_feeders);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new QLabel(appStrings()->diverFeedersLabel(), m_feeders);
    heading->setTextFormat(Qt::PlainText);
    column->addWidget(heading);
    for (StudentGroup* normal : m_course.normalGroups()) {
        auto* tile = new CheckTile(normal->name(), {}, m_feeders);
        const qint64 id = normal->id;
        tile->checkBox()->setChecked(std::ranges::find(m_feederIds, id) != m_feederIds.end());
        // A normal group that already feeds another diversification group cannot be ticked here;
        // the subtitle names the group it feeds.
        if (const StudentGroup* fed = fedGroupOf(*normal)) {
            tile->setSubtitle(appStrings()->diverFeederAlreadyFeeds(fed->name()));
            tile->checkBox()->setEnabled(false);
        }
        // The id is captured by value, as the handler runs long after this loop. The initial tick
        // above precedes the connection and so does not call setFeeder.
        connect(tile->checkBox(), &QCheckBox::toggled, this, [this, id](bool on) { setFeeder(id, on); });
        column->addWidget(tile);
        m_feederTiles.push_back(tile);
    }
    m_feeders->setVisible(m_isDiversification);
    addRow(m_feeders);
}

bool StudentGroupDialog::feedersShown() const
{
    // isHidden reports the list's own flag, so the answer is right even before the dialog is on
    // screen, when isVisible would be false.
    return m_feeders && !m_feeders->isHidden();
}

StudentGroup* StudentGroupDialog::fedGroupOf(const StudentGroup& group) const
{
    for (StudentGroup* diversification : m_course.diversificationGroups()) {
        // The edited group is skipped, otherwise its own feeders would appear as taken and be
        // disabled.
        if (diversification == m_group)
            continue;
        if (std::ranges::find(diversification->feederGroupIds, group.id) != diversification->feederGroupIds.end())
            return diversification;
    }
    return nullptr;
}

void StudentGroupDialog::setFeeder(qint64 groupId, bool feeds)
{
    // Removing first keeps each id single and puts a newly ticked one last: from 3, 5, unticking
    // and ticking 3 gives 5, 3.
    std::erase(m_feederIds, groupId);
    if (feeds)
        m_feederIds.push_back(groupId);
}

std::unique_ptr<StudentGroup> StudentGroupDialog::takeNewGroup()
{
    return std::move(m_newGroup);
}

QCoro::Task<bool> StudentGroupDialog::save()
{
    StudentGroup* group = m_group;
    if (!group) {
        // A new group stays in m_newGroup until takeNewGroup moves it out; a second take yields
        // null.
        m_newGroup = std::make_unique<StudentGroup>();
        group = m_newGroup.get();
    }
    group->setName(trimmedText(m_name));
    // Without topics the switch is absent and an edited group keeps its kind and feeders.
    if (m_diversification || !m_group) {
        // A normal group is saved with an empty feeder list, even if tiles were ticked before the
        // switch went off.
        group->kind = m_isDiversification ? GroupKind::diversification : GroupKind::normal;
        group->feederGroupIds = m_isDiversification ? m_feederIds : std::vector<qint64>{};
    }
    // The kind and feeders are plain fields: the school's notification marks the document changed.
    if (m_group && m_course.getSchool())
        m_course.getSchool()->notifyListeners();
    co_return true;
}

// Defined here, where StudentGroup is a complete type, as the unique_ptr member needs in order to
// delete it.
StudentGroupDialog::~StudentGroupDialog() = default;

}  // namespace kt
