// Adds a lecture to a course or edits one of its lectures: name, type, sessions per week and
// their split into blocks, the optional flag and, when the course has diversification topics,
// the lecture's role. An edit checks every value first and then applies them together, so a
// refused count, split or role leaves the lecture as it was and the dialog open.
//
// Ownership: a heap dialog (see ObjectDialog). A new lecture is held by the dialog until the
// caller takes it and adds it to the course (Course::addLecture); an edited lecture is changed in
// place and the document marked changed.
#pragma once

#include <memory>

#include "kt01/ui/dialogs/diver_role_choice.h"
#include "kt01/ui/dialogs/object_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace kt {

class Course;
class CourseLecture;
class DataEnvironment;
class DistributionDropdown;
class SessionCountPicker;

class CourseLectureDialog : public ObjectDialog {
    Q_OBJECT
public:
    // The stored values of the lecture types offered, in order.
    static const QStringList& lectureTypes();
    // A lecture type as the interface names it; a type the list does not offer (one read from
    // another program's file) as it is stored.
    static QString lectureTypeLabel(const QString& type);
    // Offered when the course's week has no slots or there is no time collection.
    static constexpr int kDefaultMaxSessions = 10;

    // Without a lecture the dialog adds one.
    CourseLectureDialog(
        DataEnvironment& dataEnvironment, Course& course, CourseLecture* lecture = nullptr, QWidget* parent = nullptr);
    ~CourseLectureDialog() override;

    // The new lecture once confirmed, for the caller to add to the course.
    std::unique_ptr<CourseLecture> takeNewLecture();
    // The edited lecture, or none when adding.
    CourseLecture* editedLecture() const { return m_lecture; }

    QLineEdit* nameField() const { return m_name; }
    QComboBox* typeBox() const { return m_type; }
    SessionCountPicker* sessionPicker() const { return m_sessionPicker; }
    DistributionDropdown* distributionDropdown() const { return m_distribution; }
    QCheckBox* optionalBox() const { return m_optional; }
    // The role drop-down, or nullptr when the course has no diversification topics.
    QComboBox* roleBox() const { return m_role; }

    int sessionsPerWeek() const { return m_sessionsPerWeek; }
    const QString& distributionText() const { return m_distributionText; }
    int maxSessions() const { return m_maxSessions; }

protected:
    QCoro::Task<bool> save() override;

private:
    void setSessionsPerWeek(int count);
    void rebuildDistribution();
    DiverRoleChoice chosenRole() const;
    // Raises with the model's words when the count or the split would be refused.
    std::vector<int> checkedLengths() const;
    // Raises when the course would refuse the role.
    void checkRole(const DiverRoleChoice& role) const;
    void writeForm(CourseLecture& lecture, const std::vector<int>& lengths);

    DataEnvironment& m_dataEnvironment;
    Course& m_course;
    CourseLecture* m_lecture;
    std::unique_ptr<CourseLecture> m_newLecture;

    int m_sessionsPerWeek = 3;
    QString m_distributionText = QStringLiteral("1+1+1");
    int m_maxSessions = kDefaultMaxSessions;
    bool m_active = true;

    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    SessionCountPicker* m_sessionPicker = nullptr;
    QVBoxLayout* m_distributionSlot = nullptr;
    DistributionDropdown* m_distribution = nullptr;
    QCheckBox* m_optional = nullptr;
    QComboBox* m_role = nullptr;
};

}  // namespace kt
