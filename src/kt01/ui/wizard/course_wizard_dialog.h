// Adds ready-made courses to an open school: the user picks a country's school system and ticks
// school years; Create makes one course per ticked year (in the order ticked) through
// CourseWizardLogic and closes. Years whose name is already a course of the school are not
// created; the user is told which, through the messages panel when one is given.
#pragma once

#include <vector>

#include <QDialog>
#include <QStringList>

#include "kt01/environment/school_system_data.h"
#include "kt01/ui/welcome/school_system_selector.h"

class QPushButton;

namespace kt {

class MessagesPanel;
class School;

class CourseWizardDialog : public QDialog {
    Q_OBJECT
public:
    // `messages` may be null; neither is owned and both must outlive the dialog.
    CourseWizardDialog(
        School& school, MessagesPanel* messages, SchoolSystemSelector::Loader loader = {}, QWidget* parent = nullptr);

    const std::vector<SchoolYear>& selectedYears() const { return m_years; }
    // The names of the years Create could not turn into courses.
    const QStringList& refusedYears() const { return m_refused; }

    SchoolSystemSelector* selector() const { return m_selector; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }

    void create();

private:
    void refresh();

    School& m_school;
    MessagesPanel* m_messages;
    std::vector<SchoolYear> m_years;
    QStringList m_refused;
    SchoolSystemSelector* m_selector = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace kt
