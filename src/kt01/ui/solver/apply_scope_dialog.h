// The question asked before a solver proposal is accepted: fix it for the whole school, or only
// for chosen student groups and professors. The dialog only collects the choice; the caller hands
// it to DataEnvironment::applyPendingSolution.
#pragma once

#include <optional>
#include <vector>

#include <QDialog>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace kt {

class Professor;
class StudentGroup;

struct ApplyScopeResult {
    // True: fix the proposal for the entire school.
    bool all = true;
    // Ids as decimal text.
    QSet<QString> groupIds;
    QSet<QString> professorIds;
};

// One choosable entry: the object's id as decimal text and the label shown for it.
struct ApplyScopeItem {
    QString id;
    QString label;
};

// A group is listed by its description, or its name when that is empty; a professor by its name;
// "?" when the label cannot be read.
ApplyScopeItem applyScopeItem(const StudentGroup& group);
ApplyScopeItem applyScopeItem(const Professor& professor);

class ApplyScopeDialog : public QDialog {
    Q_OBJECT
public:
    ApplyScopeDialog(
        std::vector<ApplyScopeItem> groups, std::vector<ApplyScopeItem> professors, QWidget* parent = nullptr);

    // The choice when the dialog was confirmed; none when it was cancelled or dismissed.
    const std::optional<ApplyScopeResult>& result() const { return m_result; }
    bool entireSchool() const { return m_entireSchool; }

    // Parts the tests drive.
    QCheckBox* selectedOnlyBox() const { return m_selectedOnly; }
    QScrollArea* listArea() const { return m_listArea; }
    const std::vector<QCheckBox*>& groupBoxes() const { return m_groupBoxes; }
    const std::vector<QCheckBox*>& professorBoxes() const { return m_professorBoxes; }
    QLabel* groupsHeader() const { return m_groupsHeader; }
    QLabel* professorsHeader() const { return m_professorsHeader; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QWidget* buildList(const std::vector<ApplyScopeItem>& groups, const std::vector<ApplyScopeItem>& professors);
    QLabel* addSection(QWidget* host, const QString& title, const std::vector<ApplyScopeItem>& items,
        QSet<QString>& selected, std::vector<QCheckBox*>& boxes);
    void refresh();
    void confirm();

    bool m_entireSchool = true;
    QSet<QString> m_selectedGroups;
    QSet<QString> m_selectedProfessors;
    std::optional<ApplyScopeResult> m_result;

    QCheckBox* m_selectedOnly = nullptr;
    QScrollArea* m_listArea = nullptr;
    std::vector<QCheckBox*> m_groupBoxes;
    std::vector<QCheckBox*> m_professorBoxes;
    QLabel* m_groupsHeader = nullptr;
    QLabel* m_professorsHeader = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Shows the dialog window-modal over `parent` with the school's groups and professors in the given
// order; completes with none when it is cancelled, dismissed or its parent goes away.
QCoro::Task<std::optional<ApplyScopeResult>> showApplyScopeDialog(
    QWidget* parent, std::vector<StudentGroup*> groups, std::vector<Professor*> professors);

}  // namespace kt
