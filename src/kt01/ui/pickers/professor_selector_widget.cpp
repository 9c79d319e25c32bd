/*
 * Moves teachers between two lists by reporting what the user wants to the owner's callbacks. Each
 * list turns presses into taps: a single tap toggles its selection, a double tap runs the list's
 * callback on that teacher, and the arrow buttons run the same callbacks on the current selection.
 * A list emits selectionChanged whenever its selection may have changed, and the widget answers by
 * enabling or disabling the arrows. Callbacks may replace the lists or destroy the widgets, so the
 * code checks a QPointer before it touches a list again.
 */
#include "kt01/ui/pickers/professor_selector_widget.h"

#include <algorithm>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/objects/professor.h"
#include "kt01/services/localization/app_strings.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/icons.h"

namespace kt {

namespace {

// Item data the delegate reads: showSelection writes the first role, setProfessors the second.
// Writing through the item also makes the view repaint the row.
constexpr int kSelectedRole = Qt::UserRole + 1;
constexpr int kSeminarRole = Qt::UserRole + 2;
constexpr int kRowPadding = 8;

// Paints a teacher's row: the name, the seminar under it in the secondary colour, and the selected
// row on the soft accent. The list's own selection is off: taps decide what is selected.
class ProfessorRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the whole row without the base class, so no style highlight appears. The painter is
    // shared with the other rows, hence the save and restore. The padding and line height must
    // match sizeHint, or the second line would be cut off.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const AppColors colors = AppColors::of(option.widget);
        painter->save();
        if (index.data(kSelectedRole).toBool())
            painter->fillRect(option.rect, colors.accentSoft);
        const QRect text = option.rect.adjusted(12, kRowPadding, -12, -kRowPadding);
        const int line = option.fontMetrics.height();
        painter->setPen(colors.textPrimary);
        // Names too wide for the row end in an ellipsis instead of running past the edge.
        painter->drawText(QRect(text.left(), text.top(), text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        const QString seminar = index.data(kSeminarRole).toString();
        if (!seminar.isEmpty()) {
            painter->setPen(colors.textSecondary);
            painter->drawText(QRect(text.left(), text.top() + line, text.width(), line),
                Qt::AlignLeft | Qt::AlignVCenter, option.fontMetrics.elidedText(seminar, Qt::ElideRight, text.width()));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int lines = index.data(kSeminarRole).toString().isEmpty() ? 1 : 2;
        // With a 16 px line, a teacher without a seminar gets 16 + 2 * 8 = 32 px and one with a
        // seminar 2 * 16 + 2 * 8 = 48 px.
        return {option.rect.width(), lines * option.fontMetrics.height() + 2 * kRowPadding};
    }
};

QPushButton* makeArrowButton(const QString& iconName, const QString& accessibleName, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setIcon(Icons::icon(iconName, 24, AppColors::of(parent).accent));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(48, 40);
    // The button shows an icon and no text, so screen readers depend on this name.
    button->setAccessibleName(accessibleName);
    return button;
}

}  // namespace

ProfessorSelectorTitles ProfessorSelectorTitles::standard()
{
    // Looked up at each call instead of being kept in a static, so the titles come from the
    // strings in force at that moment.
    const auto strings = appStrings();
    return {strings->professorSelectorAvailableProfessors(), strings->professorSelectorAssignedProfessors()};
}

ProfessorSelectorList::ProfessorSelectorList(const QString& title, Action onDoubleTap, QWidget* parent)
    : QWidget(parent)
    , m_onDoubleTap(std::move(onDoubleTap))
{
    const AppColors colors = AppColors::of(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("professorSelectorCard"));
    // The object name in the selector confines the border to this frame; a bare rule would pass on
    // to the widgets inside it.
    card->setStyleSheet(
        QStringLiteral("#professorSelectorCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(colors.surface.name(), colors.border.name()));
    outer->addWidget(card);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QLabel(title, card);
    // Keeps a title that contains markup characters from being read as rich text.
    header->setTextFormat(Qt::PlainText);
    header->setContentsMargins(12, 10, 12, 10);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    column->addWidget(header);
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(colors.border.name()));
    column->addWidget(divider);

    m_stack = new QStackedWidget(card);
    m_list = new QListWidget(m_stack);
    m_list->setAccessibleName(title);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    // The card draws the background, rounded corners included.
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    m_list->setItemDelegate(new ProfessorRowDelegate(m_list));
    // Mouse events of an item view arrive at its viewport, not at the list itself, so the filter
    // sits there.
    m_list->viewport()->installEventFilter(this);
    m_empty = new QLabel(appStrings()->professorSelectorEmptyList(title.toLower()), m_stack);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    QPalette muted = m_empty->palette();
    muted.setColor(QPalette::WindowText, colors.textSecondary);
    m_empty->setPalette(muted);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);
    column->addWidget(m_stack, 1);
    // Puts the empty text in front from the start. It needs the list, the label and the stack, so
    // it comes last.
    setProfessors({});
}

// Rebuilds the rows and keeps the selection if the same teacher is still present, matched by
// pointer. Entries must not be null, as each one is read here. The signal goes out even when the
// selection stays the same.
void ProfessorSelectorList::setProfessors(std::vector<Professor*> professors)
{
    m_professors = std::move(professors);
    m_list->clear();
    for (const Professor* professor : m_professors) {
        // Passing the list as parent appends the item, so row n always shows m_professors[n];
        // tapRow and showSelection rely on that.
        auto* item = new QListWidgetItem(professor->name(), m_list);
        item->setData(kSeminarRole, professor->seminar().value_or(QString()));
    }
    if (std::ranges::find(m_professors, m_selection) == m_professors.end())
        m_selection = nullptr;
    m_stack->setCurrentWidget(m_professors.empty() ? static_cast<QWidget*>(m_empty) : m_list);
    showSelection();
    Q_EMIT selectionChanged();
}

void ProfessorSelectorList::clearSelection()
{
    m_selection = nullptr;
    showSelection();
    Q_EMIT selectionChanged();
}

void ProfessorSelectorList::tapRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_professors.size()))
        return;
    Professor* professor = m_professors[static_cast<std::size_t>(row)];
    // The detector compares teachers, not row numbers, so a list replaced between two taps cannot
    // pair two different people. A tap at 0 ms selects, one at 300 ms on the same teacher runs the
    // callback, and one at 500 ms counts as a first tap again, since a completed double tap is
    // forgotten.
    if (m_taps.tap(professor)) {
        // The callback may make the owner replace the lists, or the whole panel, at once.
        QPointer<ProfessorSelectorList> self(this);
        // Acts on the tapped teacher rather than on m_selection: if that teacher was already
        // selected, the first tap of the pair has just deselected them.
        m_onDoubleTap(*professor);
        if (self)
            clearSelection();
        return;
    }
    // A second, slower tap on the selected teacher clears the selection.
    m_selection = m_selection == professor ? nullptr : professor;
    showSelection();
    Q_EMIT selectionChanged();
}

bool ProfessorSelectorList::eventFilter(QObject* watched, QEvent* event)
{
    // A double click reaches the list as a press and a double-click event; both count as taps, so
    // the tap timing alone tells a double tap, whatever the desktop's double-click interval.
    const bool isTap = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched == m_list->viewport() && isTap) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The position is relative to the viewport, as indexAt expects. A press below the last
            // row gives row -1, which tapRow ignores.
            tapRow(m_list->indexAt(mouse->position().toPoint()).row());
            // The press is consumed, so the list's own mouse handling does not run as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ProfessorSelectorList::showSelection()
{
    // Needs one list item for each entry of m_professors, so setProfessors calls it after the rows
    // are rebuilt.
    for (int row = 0; row < m_list->count(); ++row)
        m_list->item(row)->setData(kSelectedRole, m_professors[static_cast<std::size_t>(row)] == m_selection);
}

ProfessorSelectorWidget::ProfessorSelectorWidget(std::vector<Professor*> available, std::vector<Professor*> assigned,
    Action onAssign, Action onRemove, QWidget* parent)
    : ProfessorSelectorWidget(std::move(available), std::move(assigned), std::move(onAssign), std::move(onRemove),
        ProfessorSelectorTitles::standard(), parent)
{
}

ProfessorSelectorWidget::ProfessorSelectorWidget(std::vector<Professor*> available, std::vector<Professor*> assigned,
    Action onAssign, Action onRemove, const ProfessorSelectorTitles& titles, QWidget* parent)
    : QWidget(parent)
    , m_onAssign(std::move(onAssign))
    , m_onRemove(std::move(onRemove))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(0);
    // Goes through the member because the constructor's parameter has been moved from. Both
    // callbacks must be set: they are called without a check here and in moveSelection.
    m_available = new ProfessorSelectorList(
        titles.available, [this](Professor& professor) { m_onAssign(professor); }, this);
    m_assigned = new ProfessorSelectorList(
        titles.assigned, [this](Professor& professor) { m_onRemove(professor); }, this);

    auto* arrows = new QWidget(this);
    arrows->setFixedWidth(80);
    auto* column = new QVBoxLayout(arrows);
    column->setSpacing(16);
    column->addStretch(1);
    const auto strings = appStrings();
    m_assignButton =
        makeArrowButton(QStringLiteral("arrow_forward"), strings->professorSelectorAssignSelected(), arrows);
    m_removeButton = makeArrowButton(QStringLiteral("arrow_back"), strings->professorSelectorRemoveSelected(), arrows);
    column->addWidget(m_assignButton, 0, Qt::AlignHCenter);
    column->addWidget(m_removeButton, 0, Qt::AlignHCenter);
    column->addStretch(1);

    row->addWidget(m_available, 1);
    row->addWidget(arrows);
    row->addWidget(m_assigned, 1);

    // Connected once both lists and both buttons exist, because updateButtons reads all four, and
    // before the setProfessors call below, whose signals give the arrows their first state,
    // disabled.
    connect(m_available, &ProfessorSelectorList::selectionChanged, this, &ProfessorSelectorWidget::updateButtons);
    connect(m_assigned, &ProfessorSelectorList::selectionChanged, this, &ProfessorSelectorWidget::updateButtons);
    connect(m_assignButton, &QPushButton::clicked, this, [this] { moveSelection(*m_available, m_onAssign); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { moveSelection(*m_assigned, m_onRemove); });
    setProfessors(std::move(available), std::move(assigned));
}

void ProfessorSelectorWidget::setProfessors(std::vector<Professor*> available, std::vector<Professor*> assigned)
{
    m_available->setProfessors(std::move(available));
    m_assigned->setProfessors(std::move(assigned));
}

void ProfessorSelectorWidget::updateButtons()
{
    // Runs for a change in either list and refreshes both buttons.
    m_assignButton->setEnabled(m_available->selection() != nullptr);
    m_removeButton->setEnabled(m_assigned->selection() != nullptr);
}

void ProfessorSelectorWidget::moveSelection(ProfessorSelectorList& list, const Action& action)
{
    // Read before the action, which may replace the list and drop the selection.
    Professor* professor = list.selection();
    if (!professor)
        return;
    QPointer<ProfessorSelectorList> guarded(&list);
    action(*professor);
    // If the owner did not replace the list, the selection would otherwise remain and a second
    // click would repeat the action.
    if (guarded)
        guarded->clearSelection();
}

}  // namespace kt
