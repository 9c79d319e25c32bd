/*
 * Four stand-by panels share one frame: a header with a subtitle, an optional note and an
 * exchangeable content area. The frame's redraw() asks the concrete panel for its subtitle and
 * content, so a panel changes its state first and calls redraw() afterwards. The candidate and
 * professor panels keep their choices in members, as ids in text form, and write nothing to the
 * school. The time slot and timetable panels show an empty state.
 */
#include "kt01/ui/entity_panels/stand_by_panels.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"

namespace kt {
namespace {

// The id as decimal text, 42 as "42". The selection, the assignment and the cards all compare this
// form, so ids from elsewhere must be written the same way.
QString idOf(const Professor& professor)
{
    return QString::number(professor.id);
}

QString nameOr(const Professor& professor, const QString& fallback)
{
    return professor.getName().isEmpty() ? fallback : professor.getName();
}

QString departmentOr(const Professor& professor, const QString& fallback)
{
    return professor.department.isEmpty() ? fallback : professor.department;
}

// A candidate's card: a check box, the name in bold over the department, a person icon.
QWidget* candidateCard(const Professor& professor, bool checked, std::function<void(bool)> onToggle, QWidget* parent)
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(parent);
    QFrame* card = makePanelCard(QStringLiteral("candidateCard"), parent);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 16, 8);
    row->setSpacing(12);
    auto* box = new QCheckBox(card);
    box->setObjectName(QStringLiteral("candidateCheck"));
    // Set before the signal is connected, so restoring a tick does not count as a toggle.
    // Connected first, each rebuilt ticked card would report a toggle and cause another redraw.
    box->setChecked(checked);
    box->setProperty("professorId", idOf(professor));
    // Queued, because the callback rebuilds the list and retires this very box; it runs once the
    // box has finished handling the click. With the card as context, the call is dropped if the
    // card is deleted before then.
    QObject::connect(box, &QCheckBox::toggled, card, std::move(onToggle), Qt::QueuedConnection);
    row->addWidget(box);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(nameOr(professor, strings->specializedPanelsUnnamedCandidate()), card);
    // Names come from the user's data and are shown literally, with no markup read from them.
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("background: transparent; border: none; font-weight: bold;"));
    texts->addWidget(name);
    auto* department = new QLabel(departmentOr(professor, strings->specializedPanelsCandidate()), card);
    department->setTextFormat(Qt::PlainText);
    department->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(colors.textSecondary.name()));
    texts->addWidget(department);
    row->addLayout(texts, 1);
    row->addWidget(new IconLabel(QStringLiteral("person"), 24, colors.accent, card));
    return card;
}

}  // namespace

// ---- Frame ----

StandByPanelBase::StandByPanelBase(
    DataEnvironment& dataEnvironment, const QString& title, bool notStoredNote, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
{
    // Builds only the fixed parts and does not call redraw(). During a base constructor the
    // derived class does not exist yet, so its subtitle() and buildContent() cannot be reached;
    // each concrete panel calls redraw() at the end of its own constructor.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_header = makePanelHeader(QStringLiteral("event_busy"), title, &m_subtitle, this);
    m_layout->addWidget(m_header);
    if (notStoredNote) {
        // Nothing chosen here reaches the duty yet; the panel must not look as if it did.
        auto* note = new QLabel(appStrings()->specializedPanelsChoicesNotStored(), this);
        note->setObjectName(QStringLiteral("notStoredNote"));
        note->setWordWrap(true);
        note->setContentsMargins(16, 8, 16, 8);
        // HexArgb writes the opacity into the colour text. The plain name() would leave it out and
        // turn the light tint into a solid warning colour.
        note->setStyleSheet(QStringLiteral("background: %1; color: %2;")
                                .arg(withOpacity(AppColors::of(this).warning, 0.15).name(QColor::HexArgb),
                                    AppColors::of(this).textPrimary.name()));
        m_layout->addWidget(note);
    }
}

QString StandByPanelBase::subtitleText() const
{
    return m_subtitle->text();
}

void StandByPanelBase::redraw()
{
    m_subtitle->setText(subtitle());
    // An empty subtitle is hidden so that it takes no room in the header.
    m_subtitle->setVisible(!m_subtitle->text().isEmpty());
    // The old content goes once the click that changed the state has returned.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = buildContent();
    // The content is added after the header and the note and gets all the remaining height; the
    // old content is already hidden and no longer takes space.
    m_layout->addWidget(m_content, 1);
}

// ---- Candidates ----

StandByCandidateSelectPanel::StandByCandidateSelectPanel(DataEnvironment& dataEnvironment, QWidget* parent)
    : StandByPanelBase(dataEnvironment, appStrings()->specializedPanelsStandbyCandidates(), true, parent)
{
    redraw();
}

void StandByCandidateSelectPanel::registerWithFactory(PanelFactory& factory)
{
    // Only the data environment is taken from the context, not the selected object: the panel
    // lists all professors of the school.
    factory.registerBuilder(QStringLiteral("StandByCandidateSelectPanel"),
        [](const PanelBuildContext& context) { return new StandByCandidateSelectPanel(context.dataEnvironment); });
}

// Starting from nothing, ticking "7" makes the subtitle count 1 and clearing it brings the count
// back to 0. The redraw updates both the count and the cards.
void StandByCandidateSelectPanel::setCandidate(const QString& professorId, bool selected)
{
    if (selected)
        m_selected.insert(professorId);
    else
        m_selected.remove(professorId);
    redraw();
}

QString StandByCandidateSelectPanel::subtitle() const
{
    return appStrings()->specializedPanelsSelectedCount(m_selected.size());
}

QWidget* StandByCandidateSelectPanel::buildContent()
{
    const auto strings = appStrings();
    const std::vector<Professor*> professors = dataEnvironment().school().professors();
    if (professors.empty())
        return makeEmptyState(QStringLiteral("person"), strings->specializedPanelsNoCandidatesAvailable(), {}, this);
    QVBoxLayout* column = nullptr;
    QWidget* list = makeScrollColumn(&column, this);
    // Each new card gets its tick from m_selected, which is why the choices survive the
    // replacement of the list.
    for (const Professor* professor : professors) {
        const QString id = idOf(*professor);
        column->addWidget(candidateCard(
            *professor, m_selected.contains(id), [this, id](bool checked) { setCandidate(id, checked); },
            column->parentWidget()));
    }
    return list;
}

// ---- Time slots ----

StandByTimeSlotAssignPanel::StandByTimeSlotAssignPanel(DataEnvironment& dataEnvironment, QWidget* parent)
    : StandByPanelBase(dataEnvironment, appStrings()->specializedPanelsStandbyTimeSlots(), false, parent)
{
    // No time slot can be stored on a duty yet: both Add controls are shown disabled.
    addHeaderButton(header(), QStringLiteral("add"), appStrings()->specializedPanelsAddTimeSlot())->setEnabled(false);
    redraw();
}

void StandByTimeSlotAssignPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("StandByTimeSlotAssignPanel"),
        [](const PanelBuildContext& context) { return new StandByTimeSlotAssignPanel(context.dataEnvironment); });
}

QString StandByTimeSlotAssignPanel::subtitle() const
{
    return appStrings()->specializedPanelsTimeSlotsAssigned(0);
}

QWidget* StandByTimeSlotAssignPanel::buildContent()
{
    const auto strings = appStrings();
    QWidget* state =
        makeEmptyState(QStringLiteral("schedule"), strings->specializedPanelsNoTimeSlotsAssigned(), {}, this);
    auto* add = new QPushButton(Icons::icon(QStringLiteral("add"), 18, AppColors::of(this).textSecondary),
        strings->specializedPanelsAddTimeSlot(), state);
    add->setObjectName(QStringLiteral("addTimeSlotButton"));
    add->setEnabled(false);
    // The cast is unchecked and relies on makeEmptyState() using a QVBoxLayout; another layout
    // type there would break this code.
    auto* column = static_cast<QVBoxLayout*>(state->layout());
    // Inserts the button before the layout's last item: with four items it goes to index 3 and the
    // former last one moves to index 4.
    column->insertWidget(column->count() - 1, add, 0, Qt::AlignHCenter);
    return state;
}

// ---- Professor ----

StandByProfessorAssignPanel::StandByProfessorAssignPanel(DataEnvironment& dataEnvironment, QWidget* parent)
    : StandByPanelBase(dataEnvironment, appStrings()->specializedPanelsStandbyProfessor(), true, parent)
{
    redraw();
}

void StandByProfessorAssignPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("StandByProfessorAssignPanel"),
        [](const PanelBuildContext& context) { return new StandByProfessorAssignPanel(context.dataEnvironment); });
}

// The new id replaces the former one, so at most one professor is assigned.
void StandByProfessorAssignPanel::assign(const QString& professorId)
{
    m_assignedId = professorId;
    redraw();
}

// Looks the professor up by id at each call and keeps no pointer. If the professor has left the
// school, the result is null and the subtitle reads as if nobody were assigned.
Professor* StandByProfessorAssignPanel::assignedProfessor() const
{
    if (!m_assignedId)
        return nullptr;
    for (Professor* professor : dataEnvironment().school().professors()) {
        if (idOf(*professor) == *m_assignedId)
            return professor;
    }
    return nullptr;
}

QString StandByProfessorAssignPanel::subtitle() const
{
    const auto strings = appStrings();
    const Professor* assigned = assignedProfessor();
    return assigned ? strings->specializedPanelsAssignedTo(assigned->getName())
                    : strings->specializedPanelsNoProfessorAssigned();
}

QWidget* StandByProfessorAssignPanel::buildContent()
{
    const auto strings = appStrings();
    const std::vector<Professor*> professors = dataEnvironment().school().professors();
    if (professors.empty())
        return makeEmptyState(QStringLiteral("person"), strings->specializedPanelsNoProfessorsAvailable(), {}, this);
    QVBoxLayout* column = nullptr;
    QWidget* list = makeScrollColumn(&column, this);
    for (const Professor* professor : professors) {
        const QString id = idOf(*professor);
        // An empty m_assignedId equals no id, so no card is marked before the first choice. Each
        // callback holds its own copy of the id.
        column->addWidget(makeChoiceCard(
            QStringLiteral("person"), nameOr(*professor, strings->schoolTreeViewUnnamedProfessor()),
            departmentOr(*professor, strings->professor()), m_assignedId == id, [this, id] { assign(id); },
            column->parentWidget()));
    }
    return list;
}

// ---- Timetable ----

StandByTimeTablePanel::StandByTimeTablePanel(DataEnvironment& dataEnvironment, QWidget* parent)
    : StandByPanelBase(dataEnvironment, appStrings()->specializedPanelsStandbyTimetable(), false, parent)
{
    QToolButton* refresh = addHeaderButton(header(), QStringLiteral("refresh"), appStrings()->refresh());
    refresh->setObjectName(QStringLiteral("refreshButton"));
    // The button sits in the header, outside the content that redraw() replaces, so it survives
    // its own click. Qt drops the signal's bool argument, which redraw() does not take.
    connect(refresh, &QToolButton::clicked, this, &StandByTimeTablePanel::redraw);
    redraw();
}

void StandByTimeTablePanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("StandByTimeTablePanel"),
        [](const PanelBuildContext& context) { return new StandByTimeTablePanel(context.dataEnvironment); });
}

QWidget* StandByTimeTablePanel::buildContent()
{
    return makeEmptyState(
        QStringLiteral("event_busy"), appStrings()->specializedPanelsNoStandbySessionsScheduled(), {}, this);
}

}  // namespace kt
