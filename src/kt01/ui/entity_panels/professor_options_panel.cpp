/*
 * Builds a two-section form for one professor and writes the choices made in it straight back to
 * the model. The constructor and both choose methods end in redraw(), which reads the professor
 * again and replaces the whole form, so the combo boxes never hold state of their own. A choice
 * travels from a box's signal to chooseSeminar() or chooseProfile(), then to the professor, the
 * data environment and the new form.
 */
#include "kt01/ui/entity_panels/professor_options_panel.h"

#include <QComboBox>
#include <QFrame>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/panels/panel_factory.h"

namespace kt {

// The cast gives null when the entity is null or not a professor. The sections then show disabled
// boxes and the choose methods return early, so each new use of m_professor needs the same check.
ProfessorOptionsPanel::ProfessorOptionsPanel(DataEnvironment& dataEnvironment, KTObject* entity, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
    , m_professor(dynamic_cast<Professor*>(entity))
{
    m_holder = new QVBoxLayout(this);
    m_holder->setContentsMargins(0, 0, 0, 0);
    redraw();
}

void ProfessorOptionsPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(
        QStringLiteral("ProfessorOptionsPanel"), [](const PanelBuildContext& context) -> BasePanel* {
            return new ProfessorOptionsPanel(context.dataEnvironment, context.object);
        });
}

void ProfessorOptionsPanel::redraw()
{
    // The old form goes once the signal that asked for the redraw has returned.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // Building the sections also sets m_seminarBox and m_profileBox, so after each redraw the
    // accessors return the new boxes; a pointer fetched earlier belongs to the old form.
    m_content = buildOptionsForm(
        appStrings()->optionsPanelsProfessorOptions(), {groupingSection(), constraintsSection()}, this);
    m_holder->addWidget(m_content);
    m_content->show();
}

QWidget* ProfessorOptionsPanel::groupingSection()
{
    const auto strings = appStrings();
    QFrame* section = buildOptionSection(strings->optionsPanelsGrouping(), this);
    sectionColumn(section)->addWidget(buildDropdownOption(
        strings->professorConfigLabelSeminar(), dataEnvironment().school().seminars,
        m_professor ? m_professor->seminar() : std::nullopt,
        [this](const std::optional<QString>& seminar) { chooseSeminar(seminar); }, section, &m_seminarBox));
    m_seminarBox->setEnabled(m_professor != nullptr);
    return section;
}

QWidget* ProfessorOptionsPanel::constraintsSection()
{
    const auto strings = appStrings();
    QFrame* section = buildOptionSection(strings->optionsPanelsConstraints(), this);
    auto* box = new QComboBox();
    box->setFixedWidth(240);
    // The invalid QVariant marks the entry for no profile; the activated handler recognises it by
    // isValid().
    box->addItem(strings->optionsPanelsNone(), QVariant());
    for (const ProfessorProfile* profile : dataEnvironment().school().professorProfiles())
        box->addItem(profile->name().isEmpty() ? strings->profileWizardUnnamedProfile() : profile->name(), profile->id);
    const ProfessorProfile* current = m_professor ? m_professor->getProfile() : nullptr;
    // With profiles 5 and 9 and 9 assigned, findData gives 2, because the "none" entry holds index
    // 0. An id that is not in the list gives -1, which leaves the box without a selection.
    box->setCurrentIndex(current ? box->findData(current->id) : 0);
    box->setEnabled(m_professor != nullptr);
    // QComboBox emits activated only for a choice by the user, so setting the index from code does
    // not write to the professor.
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        const QVariant id = box->itemData(index);
        chooseProfile(id.isValid() ? dataEnvironment().school().findProfessorProfileById(id.toLongLong()) : nullptr);
    });
    m_profileBox = box;
    sectionColumn(section)->addWidget(
        buildListRow(strings->profileScreenTitle(), strings->optionsPanelsProfileSubtitle(), box, section));
    return section;
}

void ProfessorOptionsPanel::chooseSeminar(const std::optional<QString>& seminar)
{
    if (!m_professor)
        return;
    m_professor->setSeminar(seminar);
    dataEnvironment().markAsChanged();
    redraw();
}

void ProfessorOptionsPanel::chooseProfile(const ProfessorProfile* profile)
{
    if (!m_professor)
        return;
    // The professor keeps the profile's id as decimal text, 9 as "9", and nullopt when no profile
    // applies.
    m_professor->setProfileID(profile ? std::optional<QString>(QString::number(profile->id)) : std::nullopt);
    dataEnvironment().broadcastChange(
        DataChange(ChangeType::updated, change_entity::professor, QString::number(m_professor->id), std::nullopt,
            QStringLiteral("Assigned profile to ") + m_professor->getName()));
    redraw();
}

}  // namespace kt
