// Two lists side by side, the teachers one may assign and the teachers assigned, with arrows
// between them: a lecture's or a group's detail panel assigns teachers with it. The selector never
// changes the lists itself: it hands the teacher to the owner's callbacks, and the owner gives it
// the new lists (setProfessors) once the model has changed.
//
// Ownership: an ordinary child widget; it holds non-owning pointers to the school's teachers,
// which stay valid while the document is open (removed objects are retired, not freed).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "kt01/ui/pickers/double_tap_detector.h"

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace kt {

class Professor;

// One titled card of the selector: a list of teachers with one selected at most.
class ProfessorSelectorList : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(Professor&)>;

    ProfessorSelectorList(const QString& title, Action onDoubleTap, QWidget* parent = nullptr);

    void setProfessors(std::vector<Professor*> professors);
    const std::vector<Professor*>& professors() const { return m_professors; }
    Professor* selection() const { return m_selection; }
    void clearSelection();
    // A tap (press) on a row, as the mouse gives it.
    void tapRow(int row);

    QListWidget* listWidget() const { return m_list; }
    QLabel* emptyLabel() const { return m_empty; }

Q_SIGNALS:
    void selectionChanged();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showSelection();

    Action m_onDoubleTap;
    std::vector<Professor*> m_professors;
    Professor* m_selection = nullptr;
    DoubleTapDetector<const Professor*> m_taps;
    QListWidget* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QStackedWidget* m_stack = nullptr;
};

// The titles of the selector's two lists.
struct ProfessorSelectorTitles {
    QString available;
    QString assigned;

    // "Available Professors" and "Assigned Professors".
    static ProfessorSelectorTitles standard();
};

class ProfessorSelectorWidget : public QWidget {
    Q_OBJECT
public:
    using Action = ProfessorSelectorList::Action;

    ProfessorSelectorWidget(std::vector<Professor*> available, std::vector<Professor*> assigned, Action onAssign,
        Action onRemove, QWidget* parent = nullptr);
    // The same with other titles (a group's tutor, say).
    ProfessorSelectorWidget(std::vector<Professor*> available, std::vector<Professor*> assigned, Action onAssign,
        Action onRemove, const ProfessorSelectorTitles& titles, QWidget* parent = nullptr);

    // The lists after the owner's model changed; both selections are kept only while their
    // teacher is still in the list.
    void setProfessors(std::vector<Professor*> available, std::vector<Professor*> assigned);

    ProfessorSelectorList* availableList() const { return m_available; }
    ProfessorSelectorList* assignedList() const { return m_assigned; }
    QPushButton* assignButton() const { return m_assignButton; }
    QPushButton* removeButton() const { return m_removeButton; }

private:
    void updateButtons();
    // Runs the action with the list's selection and clears that selection.
    void moveSelection(ProfessorSelectorList& list, const Action& action);

    Action m_onAssign;
    Action m_onRemove;
    ProfessorSelectorList* m_available = nullptr;
    ProfessorSelectorList* m_assigned = nullptr;
    QPushButton* m_assignButton = nullptr;
    QPushButton* m_removeButton = nullptr;
};

}  // namespace kt
