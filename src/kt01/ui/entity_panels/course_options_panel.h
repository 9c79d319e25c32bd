// The "options" tab of a course: its cycle, the time collection it follows (changed only after
// confirmation, since the change frees every session of the course) and its diversification
// programme, the topics and which normal groups feed each diversification group.
//
// Ownership: built by the panel factory for the selected object, which is not necessarily a
// course (the course-only controls are then disabled or left out); the course belongs to the
// school.
#pragma once

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "kt01/objects/diversification_kinds.h"
#include "kt01/ui/entity_panels/options_panel_helpers.h"
#include "kt01/ui/panels/base_panel.h"

class QComboBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kt {

class Course;
class KTObject;
class PanelFactory;
class StudentGroup;
class TimeCollection;

class CourseOptionsPanel : public BasePanel, private OptionsPanelHelpers {
    Q_OBJECT
public:
    CourseOptionsPanel(DataEnvironment& dataEnvironment, KTObject* entity, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    Course* course() const { return m_course; }

    // What the form shows, rebuilt at each redraw.
    struct TopicRow {
        qint64 topicId;
        QString title;
        QString subtitle;
        QToolButton* rename;
        QToolButton* remove;
    };
    struct FeederBlock {
        StudentGroup* group;
        QString title;
        std::vector<QPushButton*> chips;  // one per normal group, in course order
    };
    QComboBox* cycleBox() const { return m_cycleBox; }
    // None when the school has a single collection (no "Time structure" section).
    QComboBox* timeCollectionBox() const { return m_timeCollectionBox; }
    QPushButton* addTopicButton() const { return m_addTopic; }
    const std::vector<TopicRow>& topicRows() const { return m_topicRows; }
    const std::vector<FeederBlock>& feederBlocks() const { return m_feederBlocks; }

    void chooseCycle(const std::optional<QString>& cycle);
    // Confirms, then moves the course to the collection; an unknown id or the current one does
    // nothing.
    QCoro::Task<> chooseTimeCollection(qint64 collectionId);
    QCoro::Task<> addTopic();
    QCoro::Task<> renameTopic(qint64 topicId);
    QCoro::Task<> deleteTopic(qint64 topicId);
    void setFeeder(StudentGroup& diversificationGroup, const StudentGroup& normalGroup, bool feeds);

    // The diversification group that `normalGroup` already feeds, other than `except`, or none.
    StudentGroup* fedGroup(const StudentGroup& normalGroup, const StudentGroup& except) const;

private:
    void redraw();
    // The name of the course's topic, empty when the course has none of that id.
    QString topicName(qint64 topicId) const;
    QWidget* groupingSection();
    QWidget* timeStructureSection();
    QWidget* diversificationSection();
    QWidget* topicRow(const DiversificationTopic& topic, QWidget* parent);
    QWidget* feederBlock(StudentGroup& diversificationGroup, QWidget* parent);
    // Makes "DIVER <course>" fed by every normal group; false when the course refused it.
    bool createDiversificationGroup(const QString& name);
    void reportCourseChange(const QString& entityType, qint64 entityId, const QString& description);
    void showNotice(const QString& text, bool refused);

    Course* m_course;
    QVBoxLayout* m_holder = nullptr;
    QWidget* m_content = nullptr;
    QComboBox* m_cycleBox = nullptr;
    QComboBox* m_timeCollectionBox = nullptr;
    QPushButton* m_addTopic = nullptr;
    std::vector<TopicRow> m_topicRows;
    std::vector<FeederBlock> m_feederBlocks;
};

}  // namespace kt
