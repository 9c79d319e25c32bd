/*
 * Lets the user pick a group's tutor from the school's professors, shown as an available and an
 * assigned list. reload reads the tutor and the professors into m_tutor and m_professors, and
 * redraw splits them into the two lists, so the widget is fed from these members and not from the
 * group directly. The selector's callbacks update m_tutor and redraw first, then change the group,
 * and mark the document as changed only if the group accepted it.
 */
#include "kt01/ui/entity_panels/group_general_panel.h"

#include <algorithm>

#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/student_group.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/pickers/professor_selector_widget.h"
#include "kt01/utils/console.h"

namespace kt {

namespace {

// Sorting uses this label, so unnamed professors are placed by the placeholder text instead of
// gathering at the front as empty strings would.
QString displayName(const Professor& professor)
{
    return professor.name().isEmpty() ? appStrings()->schoolTreeViewUnnamed() : professor.name();
}

// Sets the group's tutor; a failure becomes the console line `failure` followed by the reason.
bool trySetTutor(StudentGroup& group, Professor* tutor, const QString& failure)
{
    try {
        group.setTutor(tutor);
        return true;
    } catch (const std::exception& error) {
        Console::print(failure + errorText(error));
        return false;
    }
}

}  // namespace

GroupGeneralPanel::GroupGeneralPanel(DataEnvironment& dataEnvironment, StudentGroup& group, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_group(&group)
{
    const auto strings = appStrings();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* header =
        makePanelHeader(QStringLiteral("settings"), strings->lectureMgmtPanelsGeneralSettings(), nullptr, this);
    m_refresh = addHeaderButton(header, QStringLiteral("refresh"), strings->refresh());
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    connect(m_refresh, &QToolButton::clicked, this, &GroupGeneralPanel::reload);
    layout->addWidget(header);

    QVBoxLayout* column = nullptr;
    layout->addWidget(makeCentredScrollPage(16, &column, this), 1);
    // Starts with empty lists; the reload at the end of the constructor fills them, and needs the
    // selector to exist by then.
    m_selector = new ProfessorSelectorWidget(
        {}, {}, [this](Professor& p) { assignTutor(p); }, [this](Professor& p) { unassignTutor(p); },
        {strings->lectureMgmtPanelsAvailableTutors(), strings->lectureMgmtPanelsAssignedTutors()},
        column->parentWidget());
    m_selector->setFixedHeight(400);
    column->addWidget(m_selector);
    column->addStretch(1);
    reload();
}

void GroupGeneralPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("GroupGeneralPanel"), [](const PanelBuildContext& context) -> BasePanel* {
        // The cast gives null for an object that is not a student group, and the builder then
        // returns no panel.
        auto* group = dynamic_cast<StudentGroup*>(context.object);
        return group ? new GroupGeneralPanel(context.dataEnvironment, *group) : nullptr;
    });
}

// Points the existing panel at another group. The reload is needed because m_tutor still belongs
// to the previous one; the same group again is ignored and reads nothing anew.
void GroupGeneralPanel::setGroup(StudentGroup& group)
{
    if (&group == m_group)
        return;
    m_group = &group;
    reload();
}

void GroupGeneralPanel::reload()
{
    m_tutor = m_group->getTutor();
    m_professors = dataEnvironment().school().professors();
    redraw();
}

void GroupGeneralPanel::assignTutor(Professor& professor)
{
    m_tutor = &professor;
    redraw();
    // Setting the tutor releases the previous one, so the group never has two.
    if (trySetTutor(*m_group, &professor, QStringLiteral("Error assigning tutor: ")))
        dataEnvironment().markAsChanged();
}

void GroupGeneralPanel::unassignTutor(Professor& professor)
{
    // Ignores a professor who is not the current tutor, compared by id: with tutor 7 assigned, a
    // request to remove 9 must not clear 7.
    if (!m_tutor || m_tutor->id != professor.id)
        return;
    m_tutor = nullptr;
    redraw();
    if (trySetTutor(*m_group, nullptr, QStringLiteral("Error removing tutor: ")))
        dataEnvironment().markAsChanged();
}

void GroupGeneralPanel::redraw()
{
    std::vector<Professor*> available;
    for (Professor* professor : m_professors) {
        // The tutor is left out of the available list by id, so nobody appears on both sides;
        // without a tutor every professor is available.
        if (!m_tutor || professor->id != m_tutor->id)
            available.push_back(professor);
    }
    // A stable sort keeps professors with equal labels, such as several unnamed ones, in their
    // m_professors order, so they don't swap places between redraws.
    std::ranges::stable_sort(
        available, [](const Professor* a, const Professor* b) { return displayName(*a) < displayName(*b); });
    std::vector<Professor*> assigned;
    if (m_tutor)
        assigned.push_back(m_tutor);
    m_selector->setProfessors(std::move(available), std::move(assigned));
}

}  // namespace kt
