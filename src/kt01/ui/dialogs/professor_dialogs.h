// The dialogs that create a teacher and edit one: name, seminar and constraint profile, checked
// by ProfessorValidator. The add dialog builds the teacher and hands it to the teacher list,
// which stores it (School::addProfessor); the edit dialog writes into the teacher through the
// school, so that it notifies once.
//
// Ownership: heap dialogs (see ObjectDialog); the add dialog holds the new teacher until the
// caller takes it.
#pragma once

#include <memory>
#include <optional>

#include "kt01/ui/dialogs/object_dialog.h"

class QComboBox;
class QLineEdit;

namespace kt {

class DataEnvironment;
class Professor;

class ProfessorDialogBase : public ObjectDialog {
    Q_OBJECT
public:
    QLineEdit* nameField() const { return m_name; }
    QComboBox* seminarBox() const { return m_seminar; }
    QComboBox* profileBox() const { return m_profile; }

protected:
    ProfessorDialogBase(DataEnvironment& dataEnvironment, const Professor* existing, const QString& title,
        const QString& confirmLabel, QWidget* parent);
    // Writes the trimmed name, the seminar and the profile into the teacher.
    void writeInto(Professor& professor) const;
    // With two or more failing fields one message lists them all; a single one shows only under
    // its field. A failing name also gives up the keyboard focus, so the message is seen.
    void validationFailed() override;

    DataEnvironment& m_dataEnvironment;

private:
    std::optional<QString> chosenSeminar() const;
    std::optional<QString> chosenProfile() const;

    QLineEdit* m_name = nullptr;
    QComboBox* m_seminar = nullptr;
    QComboBox* m_profile = nullptr;
};

class AddProfessorDialog : public ProfessorDialogBase {
    Q_OBJECT
public:
    explicit AddProfessorDialog(DataEnvironment& dataEnvironment, QWidget* parent = nullptr);
    ~AddProfessorDialog() override;
    // The new teacher once the dialog is confirmed; the caller adds it to the school.
    std::unique_ptr<Professor> takeProfessor();

protected:
    QCoro::Task<bool> save() override;
    QString failureTitle() const override;

private:
    std::unique_ptr<Professor> m_professor;
};

class EditProfessorDialog : public ProfessorDialogBase {
    Q_OBJECT
public:
    EditProfessorDialog(DataEnvironment& dataEnvironment, Professor& professor, QWidget* parent = nullptr);
    Professor& professor() const { return m_professor; }

protected:
    QCoro::Task<bool> save() override;

private:
    Professor& m_professor;
};

}  // namespace kt
