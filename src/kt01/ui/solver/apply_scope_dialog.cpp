/*
 * Asks whether a result applies to the entire school or only to ticked student groups and
 * professors. One check box switches the scope and shows or hides the list; each list box adds its
 * id to a set or removes it. Every toggle ends in refresh(), which derives the list's visibility
 * and the confirm button's state from the flag and the two sets. confirm() stores the choice
 * before accepting, and the coroutine at the end hands it to the caller.
 */
#include "kt01/ui/solver/apply_scope_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "kt01/objects/professor.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/dialogs/dialog_answer.h"
#include "kt01/ui/theme/app_theme.h"

namespace kt {

namespace {

constexpr int kContentWidth = 420;
constexpr int kListMaxHeight = 320;

}  // namespace

ApplyScopeItem applyScopeItem(const StudentGroup& group)
{
    const QString description = group.getDescription();
    // The description is preferred as the label; a group without one is listed by its name.
    return {QString::number(group.id), description.isEmpty() ? group.getName() : description};
}

ApplyScopeItem applyScopeItem(const Professor& professor)
{
    return {QString::number(professor.id), professor.getName()};
}

ApplyScopeDialog::ApplyScopeDialog(
    std::vector<ApplyScopeItem> groups, std::vector<ApplyScopeItem> professors, QWidget* parent)
    : QDialog(parent)
{
    const auto strings = appStrings();
    setWindowTitle(strings->applyScopeTitle());
    setModal(true);
    auto* column = new QVBoxLayout(this);

    auto* title = new QLabel(strings->applyScopeTitle(), this);
    title->setFont(TextStyles::headline());
    column->addWidget(title);
    column->addSpacing(12);

    auto* all = new QLabel(strings->applyScopeAll(), this);
    all->setFont(TextStyles::bodyMedium());
    all->setFixedWidth(kContentWidth);
    column->addWidget(all);
    column->addSpacing(4);

    m_selectedOnly = new QCheckBox(strings->applyScopeSelected(), this);
    column->addWidget(m_selectedOnly);
    auto* hint = new QLabel(strings->applyScopeHint(), this);
    hint->setFont(TextStyles::bodySmall());
    hint->setWordWrap(true);
    hint->setContentsMargins(24, 0, 0, 0);
    column->addWidget(hint);
    // The box states the narrower choice, so the flag is its opposite: ticking it turns the
    // entire-school scope off.
    connect(m_selectedOnly, &QCheckBox::toggled, this, [this](bool checked) {
        m_entireSchool = !checked;
        refresh();
    });

    m_listArea = new QScrollArea(this);
    m_listArea->setWidgetResizable(true);
    m_listArea->setFrameShape(QFrame::NoFrame);
    m_listArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listArea->setMaximumHeight(kListMaxHeight);
    // The list is built without a parent because the scroll area takes ownership of it here.
    m_listArea->setWidget(buildList(groups, professors));
    column->addWidget(m_listArea);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancel = new QPushButton(strings->applyScopeCancel(), this);
    m_cancel->setFlat(true);
    m_confirm = new QPushButton(strings->applyScopeConfirm(), this);
    styleFilledButton(m_confirm, AppTheme::of(parent));
    m_confirm->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &ApplyScopeDialog::confirm);

    // Sets the first state by hand, as no box has been toggled yet. It must come after the list
    // area and the confirm button exist, since refresh() uses both.
    refresh();
}

QWidget* ApplyScopeDialog::buildList(
    const std::vector<ApplyScopeItem>& groups, const std::vector<ApplyScopeItem>& professors)
{
    auto* host = new QWidget();
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto strings = appStrings();
    // An empty kind gets neither header nor boxes. Groups and professors fill separate sets
    // because their ids may coincide: group 7 and professor 7 are both "7".
    if (!groups.empty())
        m_groupsHeader = addSection(host, strings->applyScopeGroupsHeader(), groups, m_selectedGroups, m_groupBoxes);
    if (!professors.empty())
        m_professorsHeader =
            addSection(host, strings->applyScopeProfessorsHeader(), professors, m_selectedProfessors, m_professorBoxes);
    column->addStretch(1);
    return host;
}

QLabel* ApplyScopeDialog::addSection(QWidget* host, const QString& title, const std::vector<ApplyScopeItem>& items,
    QSet<QString>& selected, std::vector<QCheckBox*>& boxes)
{
    // The cast is unchecked and relies on buildList() having given the host a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(host->layout());
    column->addSpacing(8);
    auto* header = new QLabel(title, host);
    header->setFont(TextStyles::titleSmall());
    column->addWidget(header);
    column->addSpacing(2);
    for (const ApplyScopeItem& item : items) {
        auto* box = new QCheckBox(item.label, host);
        column->addWidget(box);
        boxes.push_back(box);
        // The set is captured by reference, so it must live as long as the boxes; buildList()
        // passes members of the dialog. The id is copied, because the items belong to the
        // constructor's arguments and are gone when a box is toggled.
        connect(box, &QCheckBox::toggled, this, [this, &selected, id = item.id](bool checked) {
            if (checked)
                selected.insert(id);
            else
                selected.remove(id);
            refresh();
        });
    }
    return header;
}

void ApplyScopeDialog::refresh()
{
    m_listArea->setVisible(!m_entireSchool);
    // The entire school needs no ticks. With the narrower scope, zero ticks disable the button and
    // a single group or professor enables it.
    m_confirm->setEnabled(m_entireSchool || !m_selectedGroups.isEmpty() || !m_selectedProfessors.isEmpty());
}

void ApplyScopeDialog::confirm()
{
    if (!m_confirm->isEnabled())
        return;
    // Switching back to the entire school hides the list but keeps its ticks, so after ticking
    // group 7 the result can be true with the set {"7"}. Readers must look at the flag before the
    // sets. The result is stored before accept(), which announces the end of the dialog.
    m_result = ApplyScopeResult{m_entireSchool, m_selectedGroups, m_selectedProfessors};
    accept();
}

QCoro::Task<std::optional<ApplyScopeResult>> showApplyScopeDialog(
    QWidget* parent, std::vector<StudentGroup*> groups, std::vector<Professor*> professors)
{
    std::vector<ApplyScopeItem> groupItems;
    // The pointers must not be null. They are read here, before the first wait, and only the
    // copied ids and labels are used afterwards.
    for (const StudentGroup* group : groups)
        groupItems.push_back(applyScopeItem(*group));
    std::vector<ApplyScopeItem> professorItems;
    for (const Professor* professor : professors)
        professorItems.push_back(applyScopeItem(*professor));
    auto* dialog = new ApplyScopeDialog(std::move(groupItems), std::move(professorItems), parent);
    // The dialog may be destroyed together with its parent during the wait; the guard then turns
    // null and the caller gets no choice, as when no answer came.
    QPointer<ApplyScopeDialog> guard(dialog);
    QCoro::Task<std::optional<int>> answering = answerOf(dialog);
    const std::optional<int> answered = co_await std::move(answering);
    if (!answered || !guard)
        co_return std::nullopt;
    co_return guard->result();
}

}  // namespace kt
