// The student groups enrolled in a lecture: the groups of its course, with their count. The list
// is loaded when the panel is made and on its refresh button.
//
// Ownership: built by the panel factory for one lecture; the school owns the lecture and groups.
#pragma once

#include <vector>

#include "kt01/ui/panels/base_panel.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kt {

class KTObject;
class PanelFactory;
class StudentGroup;

class LectureGroupPanel : public BasePanel {
    Q_OBJECT
public:
    LectureGroupPanel(DataEnvironment& dataEnvironment, KTObject* lecture, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    const std::vector<StudentGroup*>& groups() const { return m_groups; }
    // "2 groups", ...
    QString countText() const;
    QToolButton* refreshButton() const { return m_refresh; }
    // The names the rows show, in order.
    QStringList rowNames() const;

    // Reads the groups of the lecture's course again; a lecture without a course keeps the list.
    void reload();

private:
    void redraw();

    KTObject* m_lecture;
    std::vector<StudentGroup*> m_groups;
    QLabel* m_count = nullptr;
    QToolButton* m_refresh = nullptr;
    QVBoxLayout* m_holder = nullptr;
    QWidget* m_content = nullptr;
};

}  // namespace kt
