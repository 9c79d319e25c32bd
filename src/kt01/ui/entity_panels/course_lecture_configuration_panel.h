// The "general" tab of a course lecture: its name, alias, colour and seminar, its weekly count
// and split, its optional flag, whether it is a simple or a multi lecture, and its
// diversification role. Every edit goes straight to the lecture and marks the document changed;
// a refused edit is reported and the panel shows the lecture's stored values again.
//
// Ownership: built by the panel factory for one course lecture (owned by its course); after a
// conversion between simple and multi the panel follows the lecture that replaced it.
#pragma once

#include <qcoro/qcorotask.h>

#include "kt01/ui/panels/base_panel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace kt {

class CourseLecture;
class DistributionDropdown;
class PanelFactory;
class SessionCountPicker;

class CourseLectureConfigurationPanel : public BasePanel {
    Q_OBJECT
public:
    // Offered when the lecture's week cannot be counted (no course, no collection, no slots).
    static constexpr int kDefaultMaxSessions = 5;

    CourseLectureConfigurationPanel(
        DataEnvironment& dataEnvironment, CourseLecture& lecture, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    CourseLecture& lecture() const { return *m_lecture; }
    int maxSessions() const;

    // The controls of the current drawing (they are made anew on every redraw).
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* aliasField() const { return m_alias; }
    QToolButton* colourSwatch() const { return m_swatch; }
    QComboBox* seminarBox() const { return m_seminar; }
    SessionCountPicker* sessionPicker() const { return m_sessionPicker; }
    DistributionDropdown* distributionDropdown() const { return m_distribution; }
    QCheckBox* optionalBox() const { return m_optional; }
    QCheckBox* multiLectureBox() const { return m_multi; }
    // nullptr when the lecture has no role to choose.
    QComboBox* roleBox() const { return m_role; }

    // The actions of the controls, also for tests.
    void changeSessionsPerWeek(int count);
    void changeDistribution(const QString& distribution);
    void changeOptional(bool optional);
    void changeSeminar(const std::optional<QString>& seminar);
    // Converts to a multi lecture or back; the panel then shows the new lecture.
    void changeMultiLecture(bool multi);
    QCoro::Task<> changeDiverRole(QString value);

private:
    void redraw();
    QWidget* basicSection(QWidget* parent);
    QWidget* sessionSection(QWidget* parent);
    QWidget* propertiesSection(QWidget* parent);
    void paintSwatch();
    void openColourPicker();
    bool roleShown() const;
    void convertToMultiLecture();
    void convertFromMultiLecture();
    // The lecture that replaced this one: the panel follows it and the window selects it.
    void follow(CourseLecture& replacement, const QString& nodeType);

    CourseLecture* m_lecture;
    QLabel* m_headerName = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_alias = nullptr;
    QToolButton* m_swatch = nullptr;
    QComboBox* m_seminar = nullptr;
    SessionCountPicker* m_sessionPicker = nullptr;
    DistributionDropdown* m_distribution = nullptr;
    QCheckBox* m_optional = nullptr;
    QCheckBox* m_multi = nullptr;
    QComboBox* m_role = nullptr;
};

}  // namespace kt
