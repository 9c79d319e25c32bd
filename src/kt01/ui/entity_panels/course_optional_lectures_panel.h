// The "optionalLectures" tab of a course: a card per lecture (Lunch and Break left out) that
// makes it optional or mandatory and, for an optional one, a chip per ordinary group saying
// whether that group takes it. Each edit is reported to the document.
//
// Ownership: built by the panel factory for the selected object, which is not necessarily a
// course (it then says so); the course belongs to the school.
#pragma once

#include <vector>

#include "kt01/ui/panels/base_panel.h"

class QPushButton;
class QVBoxLayout;

namespace kt {

class Course;
class CourseLecture;
class GroupLecture;
class KTObject;
class PanelFactory;
class StudentGroup;

class CourseOptionalLecturesPanel : public BasePanel {
    Q_OBJECT
public:
    CourseOptionalLecturesPanel(DataEnvironment& dataEnvironment, KTObject* entity, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    Course* course() const { return m_course; }
    // The groups that may choose: the course's groups except its diversification groups.
    std::vector<StudentGroup*> selectableGroups() const;
    // The group's lecture of the course lecture, or none.
    static GroupLecture* groupLectureFor(CourseLecture& lecture, const StudentGroup& group);

    // The text shown when there is nothing to list, or empty when the cards are shown.
    QString placeholderText() const { return m_placeholder; }
    // Per card, in order: the subtitle, the button and the chips (empty for a mandatory lecture).
    struct CardView {
        QString title;
        QString subtitle;
        QPushButton* toggle;
        std::vector<QPushButton*> chips;
    };
    const std::vector<CardView>& cards() const { return m_cards; }

    void setOptional(CourseLecture& lecture, bool optional);
    void setGroupPerforms(CourseLecture& lecture, const StudentGroup& group, bool performs);

private:
    void redraw();
    QWidget* lectureCard(CourseLecture& lecture, QWidget* parent);
    QPushButton* groupChip(CourseLecture& lecture, const StudentGroup& group, QWidget* parent);

    Course* m_course;
    QVBoxLayout* m_holder = nullptr;
    QWidget* m_content = nullptr;
    QString m_placeholder;
    std::vector<CardView> m_cards;
};

}  // namespace kt
