// The options pages of a group lecture and of a group sub-lecture: the "Perform Optional" switch
// (only for a lecture of an optional course lecture; always for a sub-lecture), the lecture
// profile of a group lecture and a few facts about the lecture and its parent. Each listens to its
// lecture and redraws when it notifies; every edit is reported to the document.
//
// Ownership: built by the panel factory for the selected lecture, which belongs to its group.
#pragma once

#include "kt01/ui/panels/base_panel.h"
#include "kt01/utils/notifier.h"

class QCheckBox;
class QComboBox;
class QVBoxLayout;

namespace kt {

class GroupLecture;
class GroupSubLecture;
class PanelFactory;

class GroupLectureOptionsPanel : public BasePanel {
    Q_OBJECT
public:
    GroupLectureOptionsPanel(DataEnvironment& dataEnvironment, GroupLecture& lecture, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    // The switch, or nullptr when the course lecture is compulsory.
    QCheckBox* performSwitch() const { return m_perform; }
    // "(None)" first, then the school's lecture profiles.
    QComboBox* profileChooser() const { return m_profiles; }
    // The label and value of each information row, in order.
    QStringList informationRows() const { return m_rows; }

    void setPerforms(bool performs);
    // Index 0 is no profile, index i the school's (i-1)th lecture profile.
    void chooseProfile(int index);

private:
    void redraw();

    GroupLecture& m_lecture;
    Subscription m_subscription;
    QVBoxLayout* m_holder = nullptr;
    QWidget* m_content = nullptr;
    QCheckBox* m_perform = nullptr;
    QComboBox* m_profiles = nullptr;
    QStringList m_rows;
};

class GroupSubLecturePanel : public BasePanel {
    Q_OBJECT
public:
    GroupSubLecturePanel(DataEnvironment& dataEnvironment, GroupSubLecture& lecture, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    QCheckBox* performSwitch() const { return m_perform; }
    QStringList informationRows() const { return m_rows; }

    void setPerforms(bool performs);

private:
    void redraw();

    GroupSubLecture& m_lecture;
    Subscription m_subscription;
    QVBoxLayout* m_holder = nullptr;
    QWidget* m_content = nullptr;
    QCheckBox* m_perform = nullptr;
    QStringList m_rows;
};

}  // namespace kt
