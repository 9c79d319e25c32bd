// The "options" tab of a professor: the seminar the professor belongs to and the constraint
// profile (free time, gaps, stay, ...) that applies to them.
//
// Ownership: built by the panel factory for the selected object, which is not necessarily a
// professor (the controls are then disabled); the professor belongs to the school.
#pragma once

#include <optional>

#include "kt01/ui/entity_panels/options_panel_helpers.h"
#include "kt01/ui/panels/base_panel.h"

class QComboBox;
class QVBoxLayout;

namespace kt {

class KTObject;
class PanelFactory;
class Professor;
class ProfessorProfile;

class ProfessorOptionsPanel : public BasePanel, private OptionsPanelHelpers {
    Q_OBJECT
public:
    ProfessorOptionsPanel(DataEnvironment& dataEnvironment, KTObject* entity, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    QComboBox* seminarBox() const { return m_seminarBox; }
    // "(None)", then the school's professor profiles.
    QComboBox* profileBox() const { return m_profileBox; }

    void chooseSeminar(const std::optional<QString>& seminar);
    void chooseProfile(const ProfessorProfile* profile);

private:
    void redraw();
    QWidget* groupingSection();
    QWidget* constraintsSection();

    Professor* m_professor;
    QVBoxLayout* m_holder = nullptr;
    QWidget* m_content = nullptr;
    QComboBox* m_seminarBox = nullptr;
    QComboBox* m_profileBox = nullptr;
};

}  // namespace kt
