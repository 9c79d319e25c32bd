// The dialogs that create a course and edit one: name, course code, cycle and description. Both
// hand the course back to the course list, which stores it (School::addCourse for a new course,
// School::updateCourse for an edited one); neither reports a change itself.
#pragma once

#include <memory>
#include <optional>

#include "kt01/ui/dialogs/object_dialog.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace kt {

class Course;
class DataEnvironment;
class S;

// The name validator of every form that names a course: blank gives "Course name is required",
// a name another course has (case and runs of inner blanks ignored) "A course with this name
// already exists"; `existingCourse` is the course being renamed, which may keep its name.
std::optional<QString> validateCourseName(const DataEnvironment& dataEnvironment, const S& strings,
    const std::optional<QString>& value, const Course* existingCourse = nullptr);

// The fields both course dialogs share.
class CourseDialogBase : public ObjectDialog {
    Q_OBJECT
public:
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* codeField() const { return m_code; }
    QComboBox* cycleBox() const { return m_cycle; }
    QPlainTextEdit* descriptionField() const { return m_description; }

protected:
    CourseDialogBase(DataEnvironment& dataEnvironment, const Course* existingCourse, const QString& title,
        const QString& confirmLabel, QWidget* parent);
    // Writes the trimmed form values into the course.
    void writeInto(Course& course) const;

    DataEnvironment& m_dataEnvironment;

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_code = nullptr;
    QComboBox* m_cycle = nullptr;
    QPlainTextEdit* m_description = nullptr;
};

class AddCourseDialog : public CourseDialogBase {
    Q_OBJECT
public:
    explicit AddCourseDialog(DataEnvironment& dataEnvironment, QWidget* parent = nullptr);
    ~AddCourseDialog() override;
    // The new, active course once the dialog is confirmed; the caller adds it to the school.
    std::unique_ptr<Course> takeCourse();

protected:
    QCoro::Task<bool> save() override;

private:
    std::unique_ptr<Course> m_course;
};

class EditCourseDialog : public CourseDialogBase {
    Q_OBJECT
public:
    EditCourseDialog(DataEnvironment& dataEnvironment, Course& course, QWidget* parent = nullptr);
    Course& course() const { return m_course; }

protected:
    QCoro::Task<bool> save() override;

private:
    Course& m_course;
};

}  // namespace kt
