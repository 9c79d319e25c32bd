/*
 * Shows a labelled combo box for a professor and passes each pick to the callback without changing
 * the professor. All the work happens in the constructor, which collapses the row for any other
 * object.
 */
#include "kt01/ui/wishes/profile_selection_row.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"

namespace kt {

ProfileSelectionRow::ProfileSelectionRow(
    KTObject& object, DataEnvironment& dataEnvironment, Handler onChanged, QWidget* parent)
    : QWidget(parent)
{
    auto* professor = dynamic_cast<Professor*>(&object);
    // This early return leaves the combo null, so comboBox() also tells a caller whether the row
    // is in use.
    if (!professor) {
        setFixedHeight(0);
        hide();
        return;
    }
    const auto strings = appStrings();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    auto* label = new QLabel(strings->profileSelectionRowProfileLabel(), this);
    QFont font = label->font();
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    row->addWidget(label);
    m_combo = new QComboBox(this);
    m_combo->setAccessibleName(label->text());
    // "None" carries an invalid QVariant as its mark. Being the first item it is also the starting
    // selection, and stays so when no listed profile is the current one.
    m_combo->addItem(strings->professorDialogNone(), QVariant());
    const ProfessorProfile* current = professor->getProfile();
    for (ProfessorProfile* profile : dataEnvironment.school().professorProfiles()) {
        m_combo->addItem(profile->name(), QVariant::fromValue(profile->id));
        if (profile == current)
            m_combo->setCurrentIndex(m_combo->count() - 1);
    }
    row->addWidget(m_combo, 1);
    School* school = &dataEnvironment.school();
    // The activated signal fires only for a user's pick, so filling the list never calls the
    // handler. The item holds an id, which is looked up in the school at that moment.
    connect(m_combo, &QComboBox::activated, this, [this, school, onChanged = std::move(onChanged)](int index) {
        const QVariant id = m_combo->itemData(index);
        if (onChanged)
            onChanged(id.isValid() ? school->findProfessorProfileById(id.toLongLong()) : nullptr);
    });
}

}  // namespace kt
