// The "statistics" tab of the school: one table of counts over the whole school (courses,
// groups, lectures, teachers, rooms, meetings and the lective sessions still to place),
// computed afresh at every drawing; it follows each change of the document while shown.
//
// Ownership: built by the panel factory; reads the document's school, which outlives it.
#pragma once

#include "kt01/ui/panels/base_panel.h"

class QTableWidget;
class QVBoxLayout;

namespace kt {

class PanelFactory;
class School;

class SchoolStatisticsPanel : public BasePanel {
    Q_OBJECT
public:
    explicit SchoolStatisticsPanel(DataEnvironment& dataEnvironment, QWidget* parent = nullptr);
    static void registerWithFactory(PanelFactory& factory);

    // Recomputes every figure.
    void redraw();
    QTableWidget* table() const { return m_table; }

    // The course lectures of every course.
    static int countLectures(const School& school);
    // Free sessions off the grid whose lecture is lective (Lunch and Break are not); logged.
    static int countUnplacedSessions(const School& school);

private:
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_content = nullptr;
    QTableWidget* m_table = nullptr;
};

}  // namespace kt
