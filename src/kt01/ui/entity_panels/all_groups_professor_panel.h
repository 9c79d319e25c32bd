// The "assignAllGroups" tab of a course lecture: gives one professor the lecture in every group at
// once, replacing the professors it had there, and lists who teaches it in each group.
//
// Ownership: built by the panel factory for one course lecture; the school owns everything it
// shows.
#pragma once

#include <optional>
#include <vector>

#include "kt01/ui/panels/base_panel.h"

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace kt {

class CourseLecture;
class GroupLecture;
class PanelFactory;
class Professor;
class School;

// The group-level lectures that receive a professor: per group lecture of the course lecture (in
// the school's order), its group sub-lectures when it has any, else the group lecture itself.
std::vector<GroupLecture*> courseLectureGroupTargets(const School& school, const CourseLecture& lecture);
// Makes the professor the only professor of every target; returns how many targets there are,
// whether or not they changed.
int assignProfessorToAllGroups(const School& school, const CourseLecture& lecture, const Professor& professor);

class AllGroupsProfessorPanel : public BasePanel {
    Q_OBJECT
public:
    AllGroupsProfessorPanel(DataEnvironment& dataEnvironment, CourseLecture& lecture, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    // The picker and its button, or nullptr when there is nothing to assign.
    QComboBox* professorBox() const { return m_professors; }
    QPushButton* assignButton() const { return m_assign; }
    // The text shown instead of the picker, or empty.
    const QString& notice() const { return m_notice; }
    // The rows of the current-assignment list: group name and professors text.
    const std::vector<std::pair<QString, QString>>& rows() const { return m_rows; }

    void selectProfessor(std::optional<qint64> professorId);
    void assignToAll();

private:
    void redraw();
    QWidget* pickerRow(const std::vector<Professor*>& professors, QWidget* parent);
    QWidget* assignmentList(const std::vector<GroupLecture*>& targets, QWidget* parent);
    Professor* selectedProfessor() const;

    CourseLecture& m_lecture;
    std::optional<qint64> m_selected;
    QVBoxLayout* m_holder = nullptr;
    QWidget* m_content = nullptr;
    QComboBox* m_professors = nullptr;
    QPushButton* m_assign = nullptr;
    QString m_notice;
    std::vector<std::pair<QString, QString>> m_rows;
};

}  // namespace kt
