/*
 * Builds the two dialogs that stand before and after the making of a demo school. In the first,
 * the selector reports the ticked years after a change; the dialog keeps a copy and lets the
 * create button be pressed only while that copy is not empty. Accepting leaves the copy for the
 * caller to read, and rejecting empties it. The second dialog turns the counts of a finished build
 * into lines of text and keeps their labels, so that the texts can be read back.
 */
#include "kt01/ui/welcome/quick_school_setup_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"

namespace kt {

// The row belongs to `parent` until a layout places it. The title takes the stretch, so spare
// width goes to its right and the icon stays beside it.
QWidget* makeDialogTitleRow(const QString& iconName, const QString& title, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new IconLabel(iconName, 24, AppTheme::of(parent).roles.primary, row));
    auto* text = new QLabel(title, row);
    text->setFont(TextStyles::sized(22, 400));
    layout->addWidget(text, 1);
    return row;
}

QuickSchoolSetupDialog::QuickSchoolSetupDialog(SchoolSystemSelector::Loader loader, QWidget* parent)
    : QDialog(parent)
{
    const auto strings = appStrings();
    setWindowTitle(strings->quickSetupDialogTitle());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(makeDialogTitleRow(QStringLiteral("auto_awesome"), strings->quickSetupDialogTitle(), this));

    auto* content = new QWidget(this);
    // The fixed size keeps the dialog from jumping when the selector swaps its progress bar for
    // the list of years, however long that list is.
    content->setFixedSize(520, 640);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(16);
    auto* intro = new QLabel(strings->quickSetupDialogIntro(), content);
    intro->setWordWrap(true);
    intro->setFont(TextStyles::bodyMedium());
    // Starts from the label's own palette so that only the text colour changes.
    QPalette muted = intro->palette();
    muted.setColor(QPalette::WindowText, AppTheme::of(parent).colors.textSecondary);
    intro->setPalette(muted);
    contentColumn->addWidget(intro);
    // The callback uses m_create, which is still null here. That holds because the selector
    // reports only after a tick or a choice of country, not while it is being built or loaded.
    m_selector = new SchoolSystemSelector(
        [this](const std::vector<SchoolYear>& years) {
            m_years = years;
            m_create->setEnabled(!m_years.empty());
        },
        std::move(loader), content);
    contentColumn->addWidget(m_selector, 1);
    column->addWidget(content);

    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_cancel = new QPushButton(strings->cancel(), this);
    m_cancel->setFlat(true);
    // Empties the years before reject(), so whoever is told of the rejection finds none.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_years.clear();
        reject();
    });
    actions->addWidget(m_cancel);
    m_create = new QPushButton(Icons::icon(QStringLiteral("auto_awesome"), 18, AppTheme::of(parent).roles.onPrimary),
        strings->quickSetupCreateButton(), this);
    styleFilledButton(m_create, AppTheme::of(parent));
    // Nothing is ticked at the start; the selector's first report with a year in it enables the
    // button.
    m_create->setEnabled(false);
    m_create->setDefault(true);
    connect(m_create, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(m_create);
    column->addLayout(actions);
    // Escape and the window's close button reach reject() without the cancel button, so the years
    // are emptied here as well.
    connect(this, &QDialog::rejected, this, [this] { m_years.clear(); });
}

QuickSchoolSetupDoneDialog::QuickSchoolSetupDoneDialog(const DemoSchoolResult& result, QWidget* parent)
    : QDialog(parent)
{
    const auto strings = appStrings();
    const QColor primary = AppTheme::of(parent).roles.primary;
    setWindowTitle(strings->quickSetupDoneTitle());
    // Only the button closes it.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(makeDialogTitleRow(QStringLiteral("check_circle"), strings->quickSetupDoneTitle(), this));

    auto* content = new QWidget(this);
    content->setMinimumWidth(400);
    content->setMaximumWidth(480);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    auto* intro = new QLabel(strings->quickSetupDoneIntro(), content);
    intro->setWordWrap(true);
    contentColumn->addWidget(intro);
    contentColumn->addSpacing(16);
    // The order here is the order on screen and in itemTexts(). The meeting line has no count to
    // show.
    const std::pair<const char*, QString> items[] = {
        {"school", strings->quickSetupDoneCourses(result.coursesCreated)},
        {"person", strings->quickSetupDoneProfessors(result.professorsCreated)},
        {"meeting_room", strings->quickSetupDoneRooms(result.roomsCreated)},
        {"assignment_ind", strings->quickSetupDoneAssignments(result.lecturesAssigned)},
        {"groups", strings->quickSetupDoneMeeting()},
        {"event", strings->quickSetupDoneTimetable(result.sessionsPlaced)},
    };
    for (const auto& [icon, text] : items) {
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        row->addWidget(new IconLabel(QString::fromLatin1(icon), 20, primary, content), 0, Qt::AlignTop);
        // The texts vary in length with the language and wrap; the icon is aligned to the top so
        // that it stays beside the first line.
        auto* label = new QLabel(text, content);
        label->setWordWrap(true);
        row->addWidget(label, 1);
        contentColumn->addLayout(row);
        contentColumn->addSpacing(10);
        m_items.push_back(label);
    }
    column->addWidget(content);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_open = new QPushButton(Icons::icon(QStringLiteral("folder_open"), 18, AppTheme::of(parent).roles.onPrimary),
        strings->quickSetupDoneButton(), this);
    styleFilledButton(m_open, AppTheme::of(parent));
    m_open->setDefault(true);
    // accept() does not pass through reject(), so the overridden reject() leaves this way out
    // open.
    connect(m_open, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(m_open);
    column->addLayout(actions);
}

// Reads the labels themselves, so the answer is what is on screen.
QStringList QuickSchoolSetupDoneDialog::itemTexts() const
{
    QStringList texts;
    for (const QLabel* label : m_items)
        texts << label->text();
    return texts;
}

}  // namespace kt
