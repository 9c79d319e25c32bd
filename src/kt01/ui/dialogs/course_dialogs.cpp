/*
 * Builds the course form once in a shared base class and lets two dialogs differ in how they save
 * it. The base prefills the fields from an existing course, checks the name and copies the form
 * into a course through writeInto. Adding fills a fresh course that the dialog owns until
 * takeCourse hands it over. Editing writes into the course through the school.
 */
#include "kt01/ui/dialogs/course_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/course.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"

namespace kt {

namespace {

// A caption above a control, as the text fields have.
// Course codes are written in capitals whatever the keyboard gives.
void capitaliseAsTyped(QLineEdit* field)
{
    // textEdited fires for user edits only, not for setText. The handler therefore doesn't call
    // itself, and a stored code loaded into the field keeps its case until someone types.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
        const int cursor = field->cursorPosition();
        field->setText(text.toUpper());
        // setText moves the cursor to the end, which would disturb typing in the middle of a code.
        field->setCursorPosition(cursor);
    });
}

}  // namespace

std::optional<QString> validateCourseName(const DataEnvironment& dataEnvironment, const S& strings,
    const std::optional<QString>& value, const Course* existingCourse)
{
    // A missing value counts as blank, and the name is compared without its outer blanks, just as
    // writeInto stores it.
    const QString name = value.value_or(QString()).trimmed();
    if (name.isEmpty())
        return strings.courseDialogNameRequired();
    if (dataEnvironment.school().hasCourseNamed(name, existingCourse))
        return strings.courseDialogNameExists();
    return std::nullopt;
}

CourseDialogBase::CourseDialogBase(DataEnvironment& dataEnvironment, const Course* existingCourse, const QString& title,
    const QString& confirmLabel, QWidget* parent)
    : ObjectDialog(title, confirmLabel, 500, parent)
    , m_dataEnvironment(dataEnvironment)
{
    const auto strings = appStrings();
    m_name = addTextField(strings->standByDialogNameLabel(), strings->courseDialogNameHint(),
        [this, existingCourse](const QString& value) {
            return validateCourseName(m_dataEnvironment, *appStrings(), value, existingCourse);
        });
    m_code = addTextField(strings->courseDialogCodeLabel(), strings->courseDialogCodeHint());
    capitaliseAsTyped(m_code);

    m_cycle = new QComboBox();
    // The invalid QVariant stands for "no cycle"; writeInto recognises it with isValid and clears
    // the course's cycle.
    m_cycle->addItem(strings->professorDialogNone(), QVariant());
    for (const QString& cycle : dataEnvironment.school().cycles)
        m_cycle->addItem(cycle, cycle);
    addRow(makeCaptioned(strings->courseConfigLabelCycle(), m_cycle, this));

    m_description = new QPlainTextEdit();
    m_description->setPlaceholderText(strings->courseDialogDescriptionHint());
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 3 + 16);
    addRow(makeCaptioned(strings->standByDialogDescriptionLabel(), m_description, this));

    if (existingCourse) {
        m_name->setText(existingCourse->name());
        m_code->setText(existingCourse->courseCode);
        m_description->setPlainText(existingCourse->description);
        // findData gives -1 for a cycle the school doesn't list. The max below turns that into 0,
        // the entry for no cycle.
        const int index = existingCourse->cycle() ? m_cycle->findData(*existingCourse->cycle()) : 0;
        m_cycle->setCurrentIndex(std::max(index, 0));
    }
    m_name->setFocus();
}

void CourseDialogBase::writeInto(Course& course) const
{
    course.setName(trimmedText(m_name));
    course.courseCode = trimmedText(m_code);
    const QVariant cycle = m_cycle->currentData();
    course.setCycle(cycle.isValid() ? std::optional<QString>(cycle.toString()) : std::nullopt);
    course.description = m_description->toPlainText().trimmed();
}

AddCourseDialog::AddCourseDialog(DataEnvironment& dataEnvironment, QWidget* parent)
    : CourseDialogBase(dataEnvironment, nullptr, appStrings()->courseDialogAddTitle(), appStrings()->add(), parent)
{
}

// Gives the course away: null before a save, and null again on a second call.
std::unique_ptr<Course> AddCourseDialog::takeCourse()
{
    return std::move(m_course);
}

QCoro::Task<bool> AddCourseDialog::save()
{
    auto course = std::make_unique<Course>();
    writeInto(*course);
    course->active = true;
    m_course = std::move(course);
    co_return true;
}

// The course is also passed as the existing one, which prefills the form and lets it keep its own
// name. It is held by reference and must outlive the dialog.
EditCourseDialog::EditCourseDialog(DataEnvironment& dataEnvironment, Course& course, QWidget* parent)
    : CourseDialogBase(
        dataEnvironment, &course, appStrings()->courseDialogEditTitle(), appStrings()->roomDialogUpdate(), parent)
    , m_course(course)
{
}

QCoro::Task<bool> EditCourseDialog::save()
{
    // Through the school, so that it notifies once and the document counts as changed.
    m_dataEnvironment.school().updateCourse(m_course.id, [this](Course& course) { writeInto(course); });
    co_return true;
}

// Defined here, where Course is complete; the header only declares it, and the unique_ptr needs
// the full type to delete it.
AddCourseDialog::~AddCourseDialog() = default;

}  // namespace kt
