// The teachers of a meeting, a group lecture or a group sub-lecture, chosen with the two-list
// teacher selector. A course sub-lecture has no teachers of its own (they are chosen on its group
// sub-lectures, one per student group), so its tab says so instead.
//
// Ownership: built by the panel factory (or a group-lecture view) for one object; the school
// owns the object and the teachers.
#pragma once

#include <functional>
#include <vector>

#include "kt01/ui/panels/base_panel.h"

namespace kt {

class GroupLecture;
class KTObject;
class Meeting;
class PanelFactory;
class Professor;
class ProfessorSelectorWidget;

class LectureGeneralPanel : public BasePanel {
    Q_OBJECT
public:
    LectureGeneralPanel(DataEnvironment& dataEnvironment, KTObject& object, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    // The selector, or nullptr where the object takes no teachers (the notice shows instead).
    ProfessorSelectorWidget* selector() const { return m_selector; }

    // The object's teachers by name; empty for an object without teachers.
    std::vector<Professor*> assignedProfessors() const;
    // The school's other teachers by name.
    std::vector<Professor*> availableProfessors() const;

    // Each changes the object, writes a console line when that fails, and redraws.
    void assignProfessor(Professor& professor);
    void unassignProfessor(Professor& professor);

private:
    // Runs the change that fits the object's kind and redraws; a failure (or an object without
    // teachers) becomes the console line `failure` followed by the reason.
    void changeProfessors(const QString& failure, const std::function<void(Meeting&)>& onMeeting,
        const std::function<void(GroupLecture&)>& onLecture);
    void redraw();

    KTObject& m_object;
    ProfessorSelectorWidget* m_selector = nullptr;
};

}  // namespace kt
