/*
 * Lets the user assign professors to a meeting or a group lecture, and shows a notice for an
 * object of another type. The selector's two lists are computed from the object and the school and
 * are not stored here. Its callbacks lead to changeProfessors, which picks the variant for the
 * object's type, runs it, marks the document as changed and loads both lists again. The type tests
 * in the constructor, assignedProfessors and changeProfessors have to cover the same types, or the
 * page would offer edits that fail.
 */
#include "kt01/ui/entity_panels/lecture_general_panel.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/group_lecture.h"
#include "kt01/objects/meeting.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/entity_panels/showing_state.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/pickers/professor_selector_widget.h"
#include "kt01/utils/console.h"
#include "kt01/utils/natural_order.h"

namespace kt {

namespace {

// Used for both lists, so a professor who moves from one to the other lands where the name
// belongs.
void sortByName(std::vector<Professor*>& professors)
{
    sortNaturally(professors, [](const Professor* professor) { return professor->name(); });
}

}  // namespace

LectureGeneralPanel::LectureGeneralPanel(DataEnvironment& dataEnvironment, KTObject& object, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_object(object)
{
    const auto strings = appStrings();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        makePanelHeader(QStringLiteral("person"), strings->lectureMgmtPanelsProfessorAssignments(), nullptr, this));
    auto* centred = new QWidget(this);
    centred->setMaximumWidth(800);
    auto* column = new QVBoxLayout(centred);
    column->setContentsMargins(0, 0, 0, 0);
    // A selector is made in this branch alone, which is why redraw tests the pointer before using
    // it.
    if (dynamic_cast<Meeting*>(&object) || dynamic_cast<GroupLecture*>(&object)) {
        m_selector = new ProfessorSelectorWidget(
            availableProfessors(), assignedProfessors(), [this](Professor& p) { assignProfessor(p); },
            [this](Professor& p) { unassignProfessor(p); }, centred);
        column->addWidget(m_selector);
    } else {
        auto* notice = new QLabel(strings->lectureMgmtPanelsSubLectureProfessorsHint(), centred);
        notice->setObjectName(QStringLiteral("professorsNotice"));
        // Keeps markup characters in the translated text from being read as rich text.
        notice->setTextFormat(Qt::PlainText);
        notice->setWordWrap(true);
        notice->setAlignment(Qt::AlignCenter);
        notice->setContentsMargins(16, 32, 16, 32);
        column->addWidget(notice);
        column->addStretch(1);
    }
    // The selector takes the width up to 800; the rest is shared by both sides.
    auto* row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(centred, 1);
    row->addStretch();
    layout->addLayout(row, 1);
    // Comes last, because the callback is redraw, which works on the selector made above.
    setPanelState(std::make_unique<ShowingCallbackState>(*this, [this] { redraw(); }));
}

void LectureGeneralPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("LectureGeneralPanel"), [](const PanelBuildContext& context) -> BasePanel* {
        // Without an object there is no panel, since the constructor needs a reference to one.
        return context.object ? new LectureGeneralPanel(context.dataEnvironment, *context.object) : nullptr;
    });
}

// Sorts a copy, so the object keeps its own order. An object that is neither a meeting nor a group
// lecture gives an empty list.
std::vector<Professor*> LectureGeneralPanel::assignedProfessors() const
{
    std::vector<Professor*> assigned;
    if (const auto* meeting = dynamic_cast<const Meeting*>(&m_object))
        assigned = meeting->getProfessors();
    else if (const auto* lecture = dynamic_cast<const GroupLecture*>(&m_object))
        assigned = lecture->getProfessors();
    sortByName(assigned);
    return assigned;
}

// Takes the school's professors minus the assigned ones: with A, B and C in the school and B
// assigned, A and C remain.
std::vector<Professor*> LectureGeneralPanel::availableProfessors() const
{
    const std::vector<Professor*> assigned = assignedProfessors();
    std::vector<Professor*> available;
    for (Professor* professor : dataEnvironment().school().professors()) {
        // Professors are matched by id and not by address, so two objects with the same id count
        // as one professor.
        const bool taken = std::ranges::any_of(assigned, [&](const Professor* p) { return p->id == professor->id; });
        if (!taken)
            available.push_back(professor);
    }
    sortByName(available);
    return available;
}

// Passes the change in two variants, one per type. The lambdas can capture by reference because
// changeProfessors calls them before this method returns.
void LectureGeneralPanel::assignProfessor(Professor& professor)
{
    changeProfessors(
        QStringLiteral("Failed to assign professor: "), [&](Meeting& meeting) { meeting.addProfessor(professor); },
        [&](GroupLecture& lecture) { lecture.addProfessor(professor); });
}

void LectureGeneralPanel::unassignProfessor(Professor& professor)
{
    changeProfessors(
        QStringLiteral("Failed to unassign professor: "), [&](Meeting& meeting) { meeting.removeProfessor(professor); },
        [&](GroupLecture& lecture) { lecture.removeProfessor(professor); });
}

// The shared path of assigning and unassigning: at most one of the two functions runs, depending
// on the object's type. failure is the start of the line printed when something throws.
void LectureGeneralPanel::changeProfessors(const QString& failure, const std::function<void(Meeting&)>& onMeeting,
    const std::function<void(GroupLecture&)>& onLecture)
{
    try {
        if (auto* meeting = dynamic_cast<Meeting*>(&m_object))
            onMeeting(*meeting);
        else if (auto* lecture = dynamic_cast<GroupLecture*>(&m_object))
            onLecture(*lecture);
        else
            throw StateError(m_object.className() + QStringLiteral(" has no professors of its own"));
        // The object notifies only its own listeners: the document must still learn that it changed.
        dataEnvironment().markAsChanged();
    } catch (const std::exception& error) {
        // The error goes no further than the console. When the change itself threw, markAsChanged
        // was skipped, so a failed edit does not mark the document.
        Console::print(failure + errorText(error));
    }
    // Runs after a failure as well, so the selector shows what the object really holds and not
    // what was clicked.
    redraw();
}

// Computes both lists again instead of moving one entry, so assignments made elsewhere show up
// too.
void LectureGeneralPanel::redraw()
{
    if (m_selector)
        m_selector->setProfessors(availableProfessors(), assignedProfessors());
}

}  // namespace kt
