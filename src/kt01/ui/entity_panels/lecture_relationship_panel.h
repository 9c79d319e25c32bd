// The "relationships" tab of a course lecture: its timing relations with other course lectures
// (always or never before, after or on the same day), listed by kind, added and deleted. Every
// relation is kept as a pair, the relation seen from each of its two lectures, so both panels
// show it; the pair is added and deleted together. On a group lecture the panel works on the
// course lecture it teaches, where the relations live.
//
// Ownership: built by the panel factory (or a group-lecture view); the school owns the lectures
// and the relations. Deleted relations are retired by the school, so the rows' pointers stay valid.
#pragma once

#include <vector>

#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/ui/panels/base_panel.h"

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace kt {

class CourseLecture;
class PanelFactory;

// The kind a relation has seen from its second lecture (Always Before gives Always After).
RelationKind inverseRelationKind(RelationKind kind);

class LectureRelationshipPanel : public BasePanel {
    Q_OBJECT
public:
    LectureRelationshipPanel(DataEnvironment& dataEnvironment, KTObject* object, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    // The course lecture the panel works on (a group lecture's course lecture), or none.
    CourseLecture* lecture() const { return m_lecture; }
    // Every course lecture of the school, course by course, but the panel's own and Lunch and
    // Break; related ones too. Empty without a lecture.
    std::vector<CourseLecture*> availableTargets() const;
    // The school's relations seen from the panel's lecture, in the order of the kinds.
    std::vector<LectureRelation*> listedRelations() const;

    RelationKind selectedKind() const { return m_kind; }
    CourseLecture* selectedTarget() const { return m_target; }
    void selectKind(RelationKind kind);
    void selectTarget(CourseLecture* target);
    // Adds the selected kind towards the selected target and its inverse back; clears the target.
    void addRelation();
    // Deletes the relation and, when there is one, its mirror.
    void deleteRelation(LectureRelation& relation);

    QComboBox* kindBox() const { return m_kindBox; }
    QComboBox* targetBox() const { return m_targetBox; }
    QPushButton* addButton() const { return m_addButton; }

private:
    QWidget* makeAddSection();
    void redraw();
    void fillTargets();
    QWidget* makeRelationList(const std::vector<LectureRelation*>& relations);
    QWidget* makeRelationRow(LectureRelation& relation, QWidget* parent);

    CourseLecture* m_lecture = nullptr;
    RelationKind m_kind = RelationKind::alwaysBefore;
    CourseLecture* m_target = nullptr;
    QComboBox* m_kindBox = nullptr;
    QComboBox* m_targetBox = nullptr;
    QPushButton* m_addButton = nullptr;
    QVBoxLayout* m_holder = nullptr;
    QWidget* m_content = nullptr;
};

// A placeholder for relations between single sessions: a title and a line saying what will show.
class SessionRelationsPanel : public BasePanel {
    Q_OBJECT
public:
    explicit SessionRelationsPanel(DataEnvironment& dataEnvironment, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);
};

}  // namespace kt
