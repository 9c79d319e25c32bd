// The constraint-profile chooser shown above a teacher's wishes: "Profile:" and a list of "None"
// and the school's professor profiles, showing the teacher's current one. For any other object the
// row is empty and takes no space. It only reports the choice; its owner applies it.
//
// Ownership: the object and the document belong to the caller and outlive the row.
#pragma once

#include <functional>

#include <QWidget>

class QComboBox;

namespace kt {

class DataEnvironment;
class KTObject;
class ProfessorProfile;

class ProfileSelectionRow : public QWidget {
    Q_OBJECT
public:
    // Called with the chosen profile, or nullptr for "None".
    using Handler = std::function<void(ProfessorProfile*)>;

    ProfileSelectionRow(
        KTObject& object, DataEnvironment& dataEnvironment, Handler onChanged, QWidget* parent = nullptr);

    // The list, or nullptr when the object is no teacher.
    QComboBox* comboBox() const { return m_combo; }

private:
    QComboBox* m_combo = nullptr;
};

}  // namespace kt
