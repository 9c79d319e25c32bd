/*
 * Shows two sections, one for seminars and one for cycles, and edits the school's name lists
 * behind them. Both sections run through the same code; a Grouping value picks the texts, the list
 * and the School member functions. Adding and renaming are coroutines that wait for a text dialog,
 * while deleting acts at once. All three edits end in afterEdit(), which records success or
 * reports a refusal and then has redraw() build the page anew from the school.
 */
#include "kt01/ui/entity_panels/seminars_cycles_panel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/environment/data_environment.h"
#include "kt01/objects/school.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/dialogs/text_input_dialog.h"
#include "kt01/ui/entity_panels/panel_parts.h"
#include "kt01/ui/panels/panel_factory.h"
#include "kt01/ui/root/snack_bar_host.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/utils/detached_task.h"

namespace kt {

namespace {

const QString kContext = QStringLiteral("SeminarsCyclesPanel");
constexpr std::chrono::seconds kRefusalTime{4};

}  // namespace

// What the two sections differ in: the texts and the school's operations on the list.
struct SeminarsCyclesPanel::Texts {
    QString icon;
    QString title;
    QString add;
    QString empty;
    QString refused;
    // Adding and changing return false when the school refuses the name, and that result goes to
    // afterEdit(). Removing returns nothing, as it has no refusal to report.
    bool (School::*addOne)(const QString&);
    bool (School::*change)(const QString&, const QString&);
    void (School::*remove)(const QString&);

    // The order of the values in both braces must follow the order of the fields: the five strings
    // and the two-name and one-name functions would otherwise be mixed up, and swapped strings
    // would still compile.
    static Texts of(Grouping grouping)
    {
        const auto strings = appStrings();
        if (grouping == Grouping::seminars)
            return {QStringLiteral("groups"), strings->schoolLevelPanelsSeminars(),
                strings->schoolLevelPanelsAddSeminar(), strings->schoolLevelPanelsNoSeminarsDefined(),
                strings->schoolLevelPanelsSeminarNameExists(), &School::addSeminar, &School::changeSeminar,
                &School::deleteSeminar};
        return {QStringLiteral("category"), strings->schoolLevelPanelsCycles(), strings->schoolLevelPanelsAddCycle(),
            strings->schoolLevelPanelsNoCyclesDefined(), strings->schoolLevelPanelsCycleNameExists(), &School::addCycle,
            &School::changeCycle, &School::deleteCycle};
    }
};

SeminarsCyclesPanel::SeminarsCyclesPanel(DataEnvironment& dataEnvironment, QWidget* parent)
    : BasePanel(dataEnvironment, false, parent)
{
    m_holder = new QVBoxLayout(this);
    m_holder->setContentsMargins(0, 0, 0, 0);
    redraw();
}

void SeminarsCyclesPanel::registerWithFactory(PanelFactory& factory)
{
    factory.registerBuilder(QStringLiteral("SeminarsCyclesPanel"), [](const PanelBuildContext& context) -> BasePanel* {
        return new SeminarsCyclesPanel(context.dataEnvironment);
    });
}

// Reads the labels of the current page, so the texts are those on screen; with names in both lists
// the result is empty.
QStringList SeminarsCyclesPanel::emptyHints() const
{
    QStringList hints;
    for (const QLabel* hint : m_emptyHints)
        hints << hint->text();
    return hints;
}

// Returns a reference into the school, not a copy. It must not be held across an edit, which can
// change the list.
const QStringList& SeminarsCyclesPanel::namesOf(Grouping grouping) const
{
    const School& school = dataEnvironment().school();
    return grouping == Grouping::seminars ? school.seminars : school.cycles;
}

void SeminarsCyclesPanel::redraw()
{
    // The old page goes once the signal that asked for the redraw has returned.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // Both vectors point at widgets of the old page, which is about to be deleted. They are
    // emptied before section() and nameRow() fill them again; otherwise rows() would list old
    // buttons next to the new ones.
    m_rows.clear();
    m_emptyHints.clear();
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addWidget(section(Grouping::seminars, page));
    column->addSpacing(32);
    column->addWidget(section(Grouping::cycles, page));
    // Takes up the spare height so that short lists stay at the top of the page.
    column->addStretch(1);
    scroll->setWidget(page);
    m_content = scroll;
    m_holder->addWidget(m_content);
    m_content->show();
}

QWidget* SeminarsCyclesPanel::section(Grouping grouping, QWidget* parent)
{
    const Texts texts = Texts::of(grouping);
    const AppColors colors = AppColors::of(this);
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(new IconLabel(texts.icon, 22, colors.accent, section));
    auto* title = new QLabel(texts.title, section);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title);
    header->addStretch(1);
    auto* add = new QPushButton(Icons::icon(QStringLiteral("add"), 18, Qt::white), texts.add, section);
    add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px;"
                                      " padding: 6px 14px; }")
                           .arg(colors.accent.name()));
    // A click handler cannot wait for a coroutine, so the task runs detached, with a name made of
    // the context and the method.
    connect(add, &QPushButton::clicked, this,
        [this, grouping] { runDetached(addName(grouping), kContext + QStringLiteral(".addName")); });
    header->addWidget(add);
    column->addLayout(header);

    const QStringList& names = namesOf(grouping);
    if (names.isEmpty()) {
        auto* hint = new QLabel(texts.empty, section);
        hint->setContentsMargins(0, 12, 0, 12);
        QPalette muted = hint->palette();
        muted.setColor(QPalette::WindowText, colors.textSecondary);
        hint->setPalette(muted);
        m_emptyHints.push_back(hint);
        column->addWidget(hint);
        // An empty list ends the section with its hint, so no empty card is drawn.
        return section;
    }
    QFrame* card = makePanelCard(QStringLiteral("namesCard"), section);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    // A separator goes before every row but the first: three names give two lines, one name gives
    // none.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0) {
            auto* line = new QFrame(card);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(colors.border.name()));
            rows->addWidget(line);
        }
        rows->addWidget(nameRow(grouping, names.at(i), card));
    }
    column->addWidget(card);
    return section;
}

QWidget* SeminarsCyclesPanel::nameRow(Grouping grouping, const QString& name, QWidget* parent)
{
    const auto strings = appStrings();
    const AppColors colors = AppColors::of(this);
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 6, 8, 6);
    auto* label = new QLabel(name, row);
    // Names are free text typed by the user; as plain text, something like <b> in a name is shown
    // as typed and not read as markup.
    label->setTextFormat(Qt::PlainText);
    line->addWidget(label, 1);
    auto* rename = new QToolButton(row);
    rename->setIcon(Icons::icon(QStringLiteral("edit"), 20, colors.textSecondary));
    rename->setToolTip(strings->meetingDialogRename());
    rename->setAutoRaise(true);
    auto* remove = new QToolButton(row);
    remove->setIcon(Icons::icon(QStringLiteral("delete"), 20, colors.danger));
    remove->setToolTip(strings->delete_());
    remove->setAutoRaise(true);
    line->addWidget(rename);
    line->addWidget(remove);
    // The lambdas copy the name, because an edit changes the school's list and a reference into it
    // could dangle. The copy also tells the school which entry to change, so no row index has to
    // stay valid.
    connect(rename, &QToolButton::clicked, this,
        [this, grouping, name] { runDetached(renameName(grouping, name), kContext + QStringLiteral(".renameName")); });
    connect(remove, &QToolButton::clicked, this, [this, grouping, name] { deleteName(grouping, name); });
    m_rows.push_back({grouping, name, rename, remove});
    return row;
}

// Asks for a name and hands it to the school. A cancelled dialog or an empty answer ends it
// without a change, a message or a redraw.
QCoro::Task<> SeminarsCyclesPanel::addName(Grouping grouping)
{
    // The panel can be destroyed while the dialog is open. The guarded pointer turns null then,
    // and it has to be tested after the wait before any member is used.
    QPointer<SeminarsCyclesPanel> self(this);
    const Texts texts = Texts::of(grouping);
    const auto strings = appStrings();
    QCoro::Task<std::optional<QString>> asking = askText(this, texts.add, strings->name(), QString(), strings->add());
    const std::optional<QString> name = co_await std::move(asking);
    if (!self || !name || name->isEmpty())
        co_return;
    afterEdit(grouping, (dataEnvironment().school().*texts.addOne)(*name));
}

// The old name is taken by value so that it lives in the coroutine's own frame; a reference could
// outlive the caller's string during the wait.
QCoro::Task<> SeminarsCyclesPanel::renameName(Grouping grouping, QString oldName)
{
    QPointer<SeminarsCyclesPanel> self(this);
    const Texts texts = Texts::of(grouping);
    const auto strings = appStrings();
    QCoro::Task<std::optional<QString>> asking = askText(this, strings->meetingDialogRename(),
        strings->schoolLevelPanelsNewName(), oldName, strings->meetingDialogRename());
    const std::optional<QString> name = co_await std::move(asking);
    // An unchanged name is dropped here, so confirming the dialog without an edit does not mark
    // the document as changed.
    if (!self || !name || name->isEmpty() || *name == oldName)
        co_return;
    afterEdit(grouping, (dataEnvironment().school().*texts.change)(oldName, *name));
}

// Acts without asking first. The name is only read before afterEdit() rebuilds the rows, so a
// reference to the text in a row is good enough.
void SeminarsCyclesPanel::deleteName(Grouping grouping, const QString& name)
{
    (dataEnvironment().school().*Texts::of(grouping).remove)(name);
    afterEdit(grouping, true);
}

// Only a successful edit marks the document as changed. A refusal shows a warning for four
// seconds, provided a snack bar host exists; without one it passes silently.
void SeminarsCyclesPanel::afterEdit(Grouping grouping, bool done)
{
    if (done) {
        dataEnvironment().markAsChanged();
    } else if (SnackBarHost* host = rootScaffoldMessengerKey().currentState()) {
        host->showSnackBar(UserMessage(MessageType::warning, Texts::of(grouping).refused, std::nullopt, kRefusalTime));
    }
    // Runs after a refusal too, which rebuilds the page from the unchanged list.
    redraw();
}

}  // namespace kt
