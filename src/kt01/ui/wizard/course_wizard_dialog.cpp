/*
 * Stacks a school-system selector above a Cancel and a Create button. Each report of the selector
 * replaces the stored years and refreshes the Create button. Its click runs the course logic,
 * gathers the names of refused years, warns about them and closes the dialog.
 */
#include "kt01/ui/wizard/course_wizard_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "kt01/environment/course_wizard_logic.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/welcome/quick_school_setup_dialog.h"
#include "kt01/workspace/user_message.h"

namespace kt {

namespace {

constexpr int kContentWidth = 500;
constexpr int kContentHeight = 600;

}  // namespace

CourseWizardDialog::CourseWizardDialog(
    School& school, MessagesPanel* messages, SchoolSystemSelector::Loader loader, QWidget* parent)
    : QDialog(parent)
    , m_school(school)
    , m_messages(messages)
{
    const auto strings = appStrings();
    setWindowTitle(strings->courseWizardDialogTitle());
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(makeDialogTitleRow(QStringLiteral("auto_awesome"), strings->courseWizardDialogTitle(), this));
    column->addSpacing(12);

    m_selector = new SchoolSystemSelector(
        [this](const std::vector<SchoolYear>& years) {
            m_years = years;
            refresh();
        },
        std::move(loader), this);
    m_selector->setFixedSize(kContentWidth, kContentHeight);
    column->addWidget(m_selector);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancel = new QPushButton(strings->cancel(), this);
    m_cancel->setFlat(true);
    m_create = new QPushButton(this);
    styleFilledButton(m_create, AppTheme::of(parent));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &CourseWizardDialog::create);
    // Comes after m_create exists: this call gives the button its text and keeps it disabled while
    // no year is ticked.
    refresh();
}

void CourseWizardDialog::refresh()
{
    m_create->setText(appStrings()->courseWizardDialogCreate(static_cast<qint64>(m_years.size())));
    m_create->setEnabled(!m_years.empty());
}

void CourseWizardDialog::create()
{
    // The disabled button does not cover direct calls of this public method; with no years the
    // dialog stays open.
    if (m_years.empty())
        return;
    // One year at a time, so the years the school refused are known by name; the logic logs each.
    m_refused.clear();
    for (const SchoolYear& year : m_years) {
        // A result of 0 marks the year as refused. With A, B and C ticked and 0 returned for B,
        // m_refused holds only B.
        if (CourseWizardLogic::generateCoursesForSchool(m_school, {year}) == 0)
            m_refused << year.name;
    }
    // Without a messages panel the names can still be read through refusedYears(), and the dialog
    // closes either way.
    if (!m_refused.isEmpty() && m_messages) {
        const auto strings = appStrings();
        m_messages->showWarning(strings->courseWizardDialogNotCreatedTitle(),
            strings->courseWizardDialogNotCreatedNames(m_refused.join(QStringLiteral(", "))));
    }
    accept();
}

}  // namespace kt
