// The "general" tab of a student group: chooses its tutor (one teacher at most) with the
// two-list teacher selector. The tutor and the teacher list are loaded when the panel is made,
// when it is given another group and on its refresh button, so a tutor chosen elsewhere shows
// only then.
//
// Ownership: built by the panel factory for one group; the school owns the group and teachers.
#pragma once

#include <vector>

#include "kt01/ui/panels/base_panel.h"

class QToolButton;

namespace kt {

class PanelFactory;
class Professor;
class ProfessorSelectorWidget;
class StudentGroup;

class GroupGeneralPanel : public BasePanel {
    Q_OBJECT
public:
    GroupGeneralPanel(DataEnvironment& dataEnvironment, StudentGroup& group, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    ProfessorSelectorWidget* selector() const { return m_selector; }
    QToolButton* refreshButton() const { return m_refresh; }
    // The tutor as the panel last loaded or chose it.
    Professor* tutor() const { return m_tutor; }

    // Shows another group (a different one reloads).
    void setGroup(StudentGroup& group);
    // Reads the tutor and the school's teachers again.
    void reload();
    // The teacher becomes the group's only tutor, replacing the previous one.
    void assignTutor(Professor& professor);
    // Drops the tutor when it is that teacher; any other teacher changes nothing.
    void unassignTutor(Professor& professor);

private:
    void redraw();

    StudentGroup* m_group;
    Professor* m_tutor = nullptr;
    std::vector<Professor*> m_professors;
    ProfessorSelectorWidget* m_selector = nullptr;
    QToolButton* m_refresh = nullptr;
};

}  // namespace kt
