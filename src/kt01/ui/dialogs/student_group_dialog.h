// Adds a student group (class) to a course or edits one: its name and, when the course has
// diversification topics, whether it is a diversification group and which normal groups feed it.
// It builds or writes the group only; the caller stores a new group (Course::addGroup).
//
// Ownership: a heap dialog (see ObjectDialog); it holds a new group until the caller takes it.
#pragma once

#include <memory>
#include <vector>

#include "kt01/ui/dialogs/object_dialog.h"

class QCheckBox;
class QLineEdit;
class QWidget;

namespace kt {

class CheckTile;
class Course;
class StudentGroup;

class StudentGroupDialog : public ObjectDialog {
    Q_OBJECT
public:
    // Without a group the dialog adds one.
    StudentGroupDialog(Course& course, StudentGroup* group = nullptr, QWidget* parent = nullptr);
    ~StudentGroupDialog() override;

    std::unique_ptr<StudentGroup> takeNewGroup();
    StudentGroup* editedGroup() const { return m_group; }

    QLineEdit* nameField() const { return m_name; }
    // The diversification switch, or nullptr when the course has no topics.
    QCheckBox* diversificationSwitch() const { return m_diversification; }
    // One tile per normal group of the course, in its order (shown while the switch is on).
    const std::vector<CheckTile*>& feederTiles() const { return m_feederTiles; }
    bool feedersShown() const;

protected:
    QCoro::Task<bool> save() override;

private:
    void addFeederTiles();
    void setFeeder(qint64 groupId, bool feeds);
    // The diversification group other than the edited one that `group` already feeds, if any.
    StudentGroup* fedGroupOf(const StudentGroup& group) const;

    Course& m_course;
    StudentGroup* m_group;
    std::unique_ptr<StudentGroup> m_newGroup;
    bool m_isDiversification = false;
    // In the order they were ticked.
    std::vector<qint64> m_feederIds;

    QLineEdit* m_name = nullptr;
    QCheckBox* m_diversification = nullptr;
    QWidget* m_feeders = nullptr;
    std::vector<CheckTile*> m_feederTiles;
};

}  // namespace kt
