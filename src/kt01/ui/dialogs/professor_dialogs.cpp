/*
 * Provides the form for a professor's name, seminar and profile, shared by the add and the edit
 * dialog. The base class builds the fields, fills them from an existing professor if there is one,
 * and copies the choices back through writeInto(). Adding writes into a new object held for the
 * caller, while editing writes into the stored one through the school. If confirming finds invalid
 * fields, validationFailed() adds a summary when there are several errors.
 */
#include "kt01/ui/dialogs/professor_dialogs.h"

#include <algorithm>

#include <QComboBox>
#include <QLineEdit>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/utils/console.h"
#include "kt01/validation/professor_validator.h"
#include "kt01/workspace/user_message.h"

namespace kt {

namespace {

// The "none" items carry an invalid QVariant, which becomes nullopt here; a box with nothing
// selected gives the same.
std::optional<QString> valueOf(const QComboBox* box)
{
    const QVariant value = box->currentData();
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Selects the item of the value; a value the list lacks is added, so the dialog shows what is
// stored (a seminar deleted meanwhile) and the check refuses it until another is chosen.
void selectValue(QComboBox* box, const std::optional<QString>& value, bool addMissing)
{
    // No stored value leaves the box on its first item, the "none" entry.
    if (!value)
        return;
    int index = box->findData(*value);
    if (index < 0 && addMissing) {
        box->addItem(*value, *value);
        index = box->count() - 1;
    }
    // findData() gives -1 for a value that is neither listed nor added, and the maximum turns that
    // into index 0, the "none" entry. Confirming then stores no value.
    box->setCurrentIndex(std::max(index, 0));
}

}  // namespace

ProfessorDialogBase::ProfessorDialogBase(DataEnvironment& dataEnvironment, const Professor* existing,
    const QString& title, const QString& confirmLabel, QWidget* parent)
    : ObjectDialog(title, confirmLabel, 500, parent)
    , m_dataEnvironment(dataEnvironment)
{
    const auto strings = appStrings();
    const School& school = dataEnvironment.school();
    // Enter confirms only when adding; with an existing professor the last argument is false.
    m_name = addTextField(
        strings->standByDialogNameLabel(), strings->professorDialogNameHint(),
        [](const QString& value) { return ProfessorValidator::validateName(value); }, existing == nullptr);

    m_seminar = new QComboBox();
    m_seminar->addItem(strings->professorDialogNone(), QVariant());
    // Sorted as a copy, so the school keeps its own order.
    QStringList seminars = school.seminars;
    seminars.sort();
    for (const QString& seminar : seminars)
        m_seminar->addItem(seminar, seminar);
    addCheckedControl(strings->professorConfigLabelSeminar(), m_seminar,
        [this] { return ProfessorValidator::validateSeminar(chosenSeminar(), m_dataEnvironment); });

    m_profile = new QComboBox();
    m_profile->addItem(strings->professorDialogNone(), QVariant());
    std::vector<ProfessorProfile*> profiles = school.professorProfiles();
    // Only the pointers are sorted, and profiles with equal names keep the order the school gave
    // them.
    std::ranges::stable_sort(profiles, {}, [](const ProfessorProfile* profile) { return profile->name(); });
    // The id is stored as text because profileID() is compared as a string: a profile with id 7 is
    // found under "7".
    for (const ProfessorProfile* profile : profiles)
        m_profile->addItem(profile->name(), QString::number(profile->id));
    // No check, so this field never blocks confirming.
    addCheckedControl(strings->profileScreenTitle(), m_profile, {});

    // Has to follow the filling of both boxes, since the stored values are looked up among their
    // items. An unlisted seminar is added to its box, an unlisted profile is not.
    if (existing) {
        m_name->setText(existing->name());
        selectValue(m_seminar, existing->seminar(), true);
        selectValue(m_profile, existing->profileID(), false);
    }
    m_name->setFocus();
}

std::optional<QString> ProfessorDialogBase::chosenSeminar() const
{
    return valueOf(m_seminar);
}

std::optional<QString> ProfessorDialogBase::chosenProfile() const
{
    return valueOf(m_profile);
}

// Overwrites all three values, so choosing "none" removes a seminar or profile the professor had.
void ProfessorDialogBase::writeInto(Professor& professor) const
{
    professor.setName(trimmedText(m_name));
    professor.setSeminar(chosenSeminar());
    professor.setProfileID(chosenProfile());
}

// Validates the whole form again to get the errors by field name. A bad name takes the focus away
// from the focused widget. A single error is left to the message under its field; from two on,
// they are joined as "field: message" lines and go to the messages panel, or to the console when
// there is none.
void ProfessorDialogBase::validationFailed()
{
    const OrderedMap<QString> errors =
        ProfessorValidator::validateAll(m_dataEnvironment, m_name->text(), chosenProfile(), chosenSeminar());
    if (errors.contains(QStringLiteral("name")) && focusWidget())
        focusWidget()->clearFocus();
    if (errors.size() < 2)
        return;
    QStringList lines;
    for (const auto& [field, message] : errors)
        lines << field + QStringLiteral(": ") + message;
    if (MessagesPanel* messages = workspaceMessages())
        messages->showError(appStrings()->professorDialogFixErrors(), lines.join(QLatin1Char('\n')));
    else
        Console::print(QStringLiteral("Validation errors: ") + lines.join(QLatin1Char('\n')));
}

AddProfessorDialog::AddProfessorDialog(DataEnvironment& dataEnvironment, QWidget* parent)
    : ProfessorDialogBase(
        dataEnvironment, nullptr, appStrings()->professorDialogAddTitle(), appStrings()->add(), parent)
{
}

AddProfessorDialog::~AddProfessorDialog() = default;

// Hands over ownership: null before a confirmed save, and null again once taken.
std::unique_ptr<Professor> AddProfessorDialog::takeProfessor()
{
    return std::move(m_professor);
}

QCoro::Task<bool> AddProfessorDialog::save()
{
    auto professor = std::make_unique<Professor>();
    writeInto(*professor);
    m_professor = std::move(professor);
    co_return true;
}

QString AddProfessorDialog::failureTitle() const
{
    return appStrings()->professorDialogErrorCreating();
}

EditProfessorDialog::EditProfessorDialog(DataEnvironment& dataEnvironment, Professor& professor, QWidget* parent)
    : ProfessorDialogBase(
        dataEnvironment, &professor, appStrings()->professorDialogEditTitle(), appStrings()->roomDialogUpdate(), parent)
    , m_professor(professor)
{
}

QCoro::Task<bool> EditProfessorDialog::save()
{
    // The school finds the professor by id and applies the form to it. A false result means that
    // did not happen, and the form is written directly into the professor the dialog was opened
    // with.
    const bool held = m_dataEnvironment.school().updateProfessor(
        m_professor.id, [this](Professor& professor) { writeInto(professor); });
    if (!held)
        writeInto(m_professor);
    co_return true;
}

}  // namespace kt
