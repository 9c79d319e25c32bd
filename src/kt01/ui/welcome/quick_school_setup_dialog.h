// The quick school setup: a dialog around the school-system selector that closes with the years
// to build a demo school for (accepted) or with nothing (rejected); and the summary shown after
// the demo school was built, which only its button closes.
#pragma once

#include <vector>

#include <QDialog>

#include "kt01/environment/demo_school_builder.h"
#include "kt01/environment/school_system_data.h"
#include "kt01/ui/welcome/school_system_selector.h"

class QLabel;
class QPushButton;

namespace kt {

class QuickSchoolSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit QuickSchoolSetupDialog(SchoolSystemSelector::Loader loader = {}, QWidget* parent = nullptr);

    // The years ticked when "Create my school" was pressed; empty otherwise.
    const std::vector<SchoolYear>& selectedYears() const { return m_years; }

    SchoolSystemSelector* selector() const { return m_selector; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    SchoolSystemSelector* m_selector = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_cancel = nullptr;
    std::vector<SchoolYear> m_years;
};

class QuickSchoolSetupDoneDialog : public QDialog {
    Q_OBJECT
public:
    explicit QuickSchoolSetupDoneDialog(const DemoSchoolResult& result, QWidget* parent = nullptr);

    // The six summary lines, in order.
    QStringList itemTexts() const;
    QPushButton* openButton() const { return m_open; }

protected:
    // Escape does not close it: only "Open my school" does.
    void reject() override { }

private:
    std::vector<QLabel*> m_items;
    QPushButton* m_open = nullptr;
};

// A title row of the workflow dialogs: an icon in the primary colour, a gap of 12 and the title.
QWidget* makeDialogTitleRow(const QString& iconName, const QString& title, QWidget* parent);

}  // namespace kt
