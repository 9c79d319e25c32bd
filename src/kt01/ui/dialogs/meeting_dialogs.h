// The dialogs that name a meeting or a stand-by duty: add a meeting, rename one, add a stand-by.
// Participants, rooms and sessions of a meeting are edited in its own panels. The add dialogs
// build the object and hand it to their list, which stores it; the rename writes into the
// meeting through the school, so that it notifies once.
//
// The stand-by dialog asks for a name and a type only: a stand-by has no field that would keep a
// description, so the dialog does not ask for one.
//
// Ownership: heap dialogs (see ObjectDialog); an add dialog holds its new object until the caller
// takes it.
#pragma once

#include <memory>
#include <optional>

#include "kt01/ui/dialogs/object_dialog.h"

class QLineEdit;

namespace kt {

class DataEnvironment;
class Meeting;
class StandBy;

// The name check of the three dialogs: blank gives `required`, a trimmed name of one character
// `tooShort`.
ObjectDialog::Validator shortNameValidator(const QString& required, const QString& tooShort);

class AddMeetingDialog : public ObjectDialog {
    Q_OBJECT
public:
    explicit AddMeetingDialog(QWidget* parent = nullptr);
    ~AddMeetingDialog() override;
    QLineEdit* nameField() const { return m_name; }
    // The new meeting once the dialog is confirmed; the caller adds it to the school.
    std::unique_ptr<Meeting> takeMeeting();

protected:
    QCoro::Task<bool> save() override;
    QString failureTitle() const override;

private:
    QLineEdit* m_name = nullptr;
    std::unique_ptr<Meeting> m_meeting;
};

class EditMeetingDialog : public ObjectDialog {
    Q_OBJECT
public:
    EditMeetingDialog(DataEnvironment& dataEnvironment, Meeting& meeting, QWidget* parent = nullptr);
    QLineEdit* nameField() const { return m_name; }
    Meeting& meeting() const { return m_meeting; }

protected:
    QCoro::Task<bool> save() override;

private:
    DataEnvironment& m_dataEnvironment;
    Meeting& m_meeting;
    QLineEdit* m_name = nullptr;
};

class AddStandByDialog : public ObjectDialog {
    Q_OBJECT
public:
    explicit AddStandByDialog(QWidget* parent = nullptr);
    ~AddStandByDialog() override;
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* typeField() const { return m_type; }
    // The new stand-by once the dialog is confirmed; the caller adds it to the school.
    std::unique_ptr<StandBy> takeStandBy();

protected:
    QCoro::Task<bool> save() override;

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_type = nullptr;
    std::unique_ptr<StandBy> m_standBy;
};

}  // namespace kt
