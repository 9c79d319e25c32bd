/*
 * Shows the school tree with its header buttons, badges and problem popover. Selection makes a
 * round trip: a click goes through SchoolTreeSelection to the window's callback, and the highlight
 * changes when setSelectionInputs brings the selection back. Expansion is kept as a set of keys in
 * m_expandedNodes, which outlives the model's rows and is applied again after each reset. The tree
 * widget and the row delegate keep no row state of their own; they ask the view for highlight,
 * counts and problems as they paint or handle the mouse. Badge painting and hit testing share one
 * geometry, so a change to the pill layout must keep both in step.
 */
#include "kt01/ui/tree/school_tree_view.h"

#include <algorithm>
#include <chrono>
#include <functional>

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/objects/course.h"
#include "kt01/objects/professor.h"
#include "kt01/objects/school.h"
#include "kt01/objects/school_display_name.h"
#include "kt01/objects/student_group.h"
#include "kt01/ui/theme/app_colors.h"
#include "kt01/ui/theme/app_theme.h"
#include "kt01/ui/theme/icons.h"
#include "kt01/ui/tree/school_tree_model.h"
#include "kt01/utils/clock.h"
#include "kt01/utils/console.h"
#include "kt01/workspace/gui_environment.h"

namespace kt {
namespace {

constexpr int kHeaderIconSize = 18;
constexpr int kRowIconSize = 16;
constexpr int kSelectionBarWidth = 3;

// The parent owns the button, so the caller need not delete it.
QToolButton* headerButton(const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kHeaderIconSize, kHeaderIconSize));
    button->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
    return button;
}

// The tree's rows: a selected row gets the accent tint across the whole row and the accent bar
// on its left edge; the rows are drawn by the delegate below. A touch on an error badge opens its
// problem list instead of selecting the row.
class SchoolTreeWidget : public QTreeView {
public:
    // Runs while the view is still being constructed, so it may store the reference but not call
    // the owner.
    SchoolTreeWidget(SchoolTreeView& owner, QWidget* parent)
        : QTreeView(parent)
        , m_owner(owner)
    {
    }

protected:
    // Painted here rather than in the delegate because the delegate's rectangle starts after the
    // indentation, while this one spans the whole row. The fill comes before the base call, which
    // draws the branch arrow and the item over it.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (m_owner.isHighlighted(index)) {
            const AppColors colors = AppColors::of(this);
            painter->fillRect(option.rect, colors.accentSoft);
            painter->fillRect(
                QRect(option.rect.left(), option.rect.top(), kSelectionBarWidth, option.rect.height()), colors.accent);
        }
        QTreeView::drawRow(painter, option, index);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // A press on a badge is kept from QTreeView, which would otherwise take it as the start of
        // a click and select the row or toggle its branch.
        if (!onBadge(event->position().toPoint()).isValid())
            QTreeView::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QModelIndex badged = onBadge(event->position().toPoint());
        if (!badged.isValid()) {
            QTreeView::mouseReleaseEvent(event);
            return;
        }
        // A release of another button on the badge is swallowed too, but opens nothing.
        if (event->button() == Qt::LeftButton)
            m_owner.openProblemPopover(badged);
    }

private:
    // The row whose error badge is under the point; invalid when none is.
    QModelIndex onBadge(const QPoint& at) const
    {
        const QModelIndex index = indexAt(at);
        // A row without errors has an empty badge rectangle, which contains no point, so it needs
        // no test of its own.
        return index.isValid() && m_owner.errorBadgeRect(index).contains(at) ? index : QModelIndex();
    }

    SchoolTreeView& m_owner;
};

constexpr int kBadgeGap = 4;
constexpr int kBadgeEndMargin = 6;
constexpr int kPopoverEntryWidth = 320;
constexpr auto kPopoverLifetime = std::chrono::seconds(3);

// Shared by pillSize and drawPill; measuring with one font and painting with another would make
// the count miss its pill.
QFont badgeFont()
{
    return TextStyles::sized(11, 600);
}

// A pill just wide enough for the count, with 6 pixels on either side and one above and below.
QSize pillSize(int count)
{
    const QFontMetrics metrics(badgeFont());
    const int height = metrics.height() + 2;
    // The width never falls below the height, so a narrow digit does not give an upright pill.
    // With a height of 15, a 7 pixel digit gives max(15, 19) = 19 and two digits give 26.
    return {std::max(height, metrics.horizontalAdvance(QString::number(count)) + 12), height};
}

// The error badge sits at the row's end; a professor's pending badge just before it.
QRect errorPill(const QRect& row, int count)
{
    const QSize size = pillSize(count);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. With the row ending at
    // 299 and a pill 20 wide, left is 299 - 6 - 20 + 1 = 274; the pill covers 274 to 293 and
    // leaves 6 pixels free.
    return {QPoint(row.right() - kBadgeEndMargin - size.width() + 1, row.center().y() - size.height() / 2), size};
}

void drawPill(QPainter& painter, const QRect& rect, int count, const QColor& fill, const QColor& text)
{
    // The same painter goes on to draw other rows, so its font, pen and render hint must be put
    // back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), 9, 9);
    painter.fillPath(path, fill);
    painter.setFont(badgeFont());
    painter.setPen(text);
    painter.drawText(rect, Qt::AlignCenter, QString::number(count));
    painter.restore();
}

// Where a row's badges go, the counts they show, and how much of the row its title may take.
struct RowBadges {
    // An empty rectangle means the row has no such badge; paint and helpEvent rely on that.
    QRect error;
    QRect pending;
    // The row's rectangle with its right edge pulled in to end before the badges.
    QRect text;
    int errorCount = 0;
    int pendingCount = 0;
};

// One row's icon, title and badges: bold while selected, the school header semi-bold, a
// struck-through optional lecture in the secondary text colour. The selection is the window's,
// never Qt's.
class SchoolTreeRowDelegate : public QStyledItemDelegate {
public:
    SchoolTreeRowDelegate(SchoolTreeView& owner, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_owner(owner)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem row = rowOption(option, index);
        const RowBadges badges = layoutBadges(row, index);
        // Narrowing the row makes the style elide a long title before the badges instead of
        // drawing beneath them.
        row.rect.setRight(badges.text.right());
        // The base class fills a copy of the option from the model again. The weight, colour and
        // icon set by rowOption survive because the model answers neither the decoration nor the
        // foreground role, and its font leaves the weight unset. Adding one of those to the model
        // would override what is set here.
        QStyledItemDelegate::paint(painter, row, index);
        const AppTheme& theme = AppTheme::of(m_owner.treeView());
        if (!badges.pending.isEmpty())
            drawPill(*painter, badges.pending, badges.pendingCount, theme.roles.primaryContainer,
                theme.roles.onPrimaryContainer);
        if (!badges.error.isEmpty())
            drawPill(*painter, badges.error, badges.errorCount, theme.colors.danger, Qt::white);
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        // Repeats the layout used for painting, so the tooltip belongs to exactly the pixels of
        // the pending pill.
        if (layoutBadges(rowOption(option, index), index).pending.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), m_owner.pendingTooltip(index), view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    QStyleOptionViewItem rowOption(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem row(option);
        // Must come first: it brings in the model's font and text, and the strike-out read below
        // comes from that font.
        initStyleOption(&row, index);
        // Takes off Qt's own selected and focus look, leaving the highlight to isHighlighted.
        row.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        const AppColors colors = AppColors::of(m_owner.treeView());
        const bool selected = m_owner.isHighlighted(index);
        const bool header = index.data(SchoolTreeModel::NodeStringRole).toString() == QLatin1String("school");
        row.font.setWeight(selected ? QFont::Bold : header ? QFont::DemiBold : QFont::Normal);
        // Refreshed after the weight changes, because layoutBadges measures the name with it and
        // bold text is wider.
        row.fontMetrics = QFontMetrics(row.font);
        row.palette.setColor(QPalette::Text, row.font.strikeOut() ? colors.textSecondary : colors.textPrimary);
        if (const QString icon = index.data(SchoolTreeModel::IconNameRole).toString(); !icon.isEmpty()) {
            row.icon = Icons::icon(icon, kRowIconSize, selected ? colors.accent : colors.textSecondary);
            row.decorationSize = QSize(kRowIconSize, kRowIconSize);
            row.features |= QStyleOptionViewItem::HasDecoration;
        }
        return row;
    }

    // A group's pending badge follows its name; a professor's sits before the error badge.
    RowBadges layoutBadges(const QStyleOptionViewItem& row, const QModelIndex& index) const
    {
        RowBadges badges;
        badges.text = row.rect;
        // Counting walks the row's sessions: once a paint, not once a pill.
        badges.errorCount = static_cast<int>(m_owner.errorBadgeProblems(index).size());
        badges.pendingCount = m_owner.pendingCount(index);
        // From here on, end is the last pixel still free for what stands further left; each badge
        // moves it.
        int end = row.rect.right() - kBadgeEndMargin;
        if (badges.errorCount > 0) {
            badges.error = errorPill(row.rect, badges.errorCount);
            end = badges.error.left() - kBadgeGap;
        }
        if (badges.pendingCount > 0) {
            const QSize size = pillSize(badges.pendingCount);
            const bool afterName = index.data(SchoolTreeModel::NodeStringRole).toString() == QLatin1String("group");
            // Continuing with an error pill at 274, end is 270; a pending pill 20 wide gets left
            // 251 and covers 251 to 270, and the title then ends at 247.
            int left = end - size.width() + 1;
            if (afterName) {
                const QStyle* style = row.widget ? row.widget->style() : QApplication::style();
                // Asks the style where the title starts after the icon, since that offset differs
                // between styles.
                const QRect title = style->subElementRect(QStyle::SE_ItemViewItemText, &row, row.widget);
                // The style draws the title inside a margin on either side.
                const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, row.widget) + 1;
                const int nameEnd = title.left() + row.fontMetrics.horizontalAdvance(row.text) + 2 * margin + kBadgeGap;
                // A short name has the pill right behind it. A long name would push it past the
                // end, so the smaller value holds it at the place a professor's badge takes, and
                // the title is elided.
                left = std::min(left, nameEnd);
            }
            badges.pending = QRect(QPoint(left, row.rect.center().y() - size.height() / 2), size);
            end = left - kBadgeGap;
        }
        badges.text.setRight(end);
        return badges;
    }

    SchoolTreeView& m_owner;
};

bool isCollectionNode(const QString& nodeString)
{
    static const QStringList kSections{QStringLiteral("school"), QStringLiteral("courses"),
        QStringLiteral("professors"), QStringLiteral("rooms"), QStringLiteral("meetings"), QStringLiteral("standbys"),
        QStringLiteral("roomCategories")};
    return kSections.contains(nodeString);
}

// Reverses the cast of EntityRole. An invalid index or a row without an object gives null.
KTObject* entityOf(const QModelIndex& index)
{
    return reinterpret_cast<KTObject*>(index.data(SchoolTreeModel::EntityRole).value<quintptr>());
}

}  // namespace

SchoolTreeView::SchoolTreeView(School& school, const S& strings, MessageBus* messageBus,
    SchoolTreeSelection::SelectionCallback onSelectionChanged, QWidget* parent)
    : QWidget(parent)
    , m_model(new SchoolTreeModel(school, strings, this))
    , m_tree(new SchoolTreeWidget(*this, this))
    , m_strings(&strings)
    , m_selection(school, messageBus, onSelectionChanged)
    , m_onSelectionChanged(std::move(onSelectionChanged))
    , m_badges(school)
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 2, 4, 2);
    header->setSpacing(4);
    auto* title = new QLabel(schoolDisplayName(school, strings.schoolTreeViewNewTimetable()), this);
    // A long name wraps beside the buttons instead of being cut by them.
    title->setWordWrap(true);
    title->setObjectName(QStringLiteral("schoolTreeTitle"));
    header->addWidget(title, 1);
    m_optionalButton = headerButton(strings.schoolTreeViewHideOptionalLectures(), this);
    m_pendingButton = headerButton(strings.schoolTreeViewShowPendingGroups(), this);
    m_expandButton = headerButton(strings.schoolTreeViewExpandAll(), this);
    m_collapseButton = headerButton(strings.schoolTreeViewCollapseAll(), this);
    for (QToolButton* button : {m_optionalButton, m_pendingButton, m_expandButton, m_collapseButton})
        header->addWidget(button);
    connect(m_optionalButton, &QToolButton::clicked, this,
        [this] { setShowOptionalLectures(!m_model->showOptionalLectures()); });
    connect(m_pendingButton, &QToolButton::clicked, this, &SchoolTreeView::revealPendingGroups);
    connect(m_expandButton, &QToolButton::clicked, this, &SchoolTreeView::expandAll);
    connect(m_collapseButton, &QToolButton::clicked, this, &SchoolTreeView::collapseAll);
    updateHeaderIcons();

    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    // Qt must not keep a selection beside the window's; clicks still arrive through the clicked
    // signal.
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    // Lets Qt measure one row instead of all of them, which matters because the rows are laid out
    // anew after each rebuild.
    m_tree->setUniformRowHeights(true);
    m_tree->setIndentation(12);
    m_tree->setTextElideMode(Qt::ElideRight);
    m_tree->setIconSize(QSize(kRowIconSize, kRowIconSize));
    // The tree does not take ownership of a delegate, so the parent argument is what gets it
    // deleted.
    m_tree->setItemDelegate(new SchoolTreeRowDelegate(*this, m_tree));
    connect(m_tree, &QTreeView::clicked, this, &SchoolTreeView::onClicked);
    const auto track = [this](const QModelIndex& index, bool expanded) {
        // applyExpansion opens and closes rows itself and raises these same signals. Recording
        // them would change m_expandedNodes while the walk is reading it.
        if (m_applying)
            return;
        const QString key = index.data(SchoolTreeModel::ExpansionKeyRole).toString();
        if (expanded)
            m_expandedNodes.insert(key);
        else
            m_expandedNodes.remove(key);
    };
    connect(m_tree, &QTreeView::expanded, this, [track](const QModelIndex& index) { track(index, true); });
    connect(m_tree, &QTreeView::collapsed, this, [track](const QModelIndex& index) { track(index, false); });
    // The rows are rebuilt whenever the school changes; a renamed school renames the title too.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this, title] {
        title->setText(schoolDisplayName(m_model->school(), m_strings->schoolTreeViewNewTimetable()));
        // The reset has made the tree forget its open branches. Its own reset handler was
        // connected by setModel above and so runs before this one; connecting this handler earlier
        // would let the tree discard the expansion again.
        applyExpansion();
        applyHighlight();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    layout->addWidget(m_tree);
    // Waits for the event loop, so the creator can first pass a selection in, which
    // autoSelectSchool then respects. The timer is bound to this and does not fire once the view
    // is gone.
    QTimer::singleShot(0, this, &SchoolTreeView::autoSelectSchool);
}

SchoolTreeView::~SchoolTreeView()
{
    // The popover's aboutToHide handler uses m_popoverTimer, so the menu has to go while the
    // members still exist. Left to QWidget's destructor, it would outlive them. Deleting null is
    // harmless when no menu is open.
    m_popoverTimer.reset();
    delete m_popover.data();
}

void SchoolTreeView::autoSelectSchool()
{
    if (m_selectedType || !m_selectedIds.isEmpty()) {
        Console::print(QStringLiteral("SchoolTreeView: Skipping auto-selection, already have selection: ")
            + m_selectedType.value_or(QString()));
        return;
    }
    Console::print(QStringLiteral("SchoolTreeView: Auto-selecting school root"));
    // Asks the window through the callback alone. The highlight and the message follow when the
    // window hands the selection back through setSelectionInputs.
    if (m_onSelectionChanged)
        m_onSelectionChanged(QStringLiteral("school"), std::nullopt, 1, {});
}

void SchoolTreeView::onClicked(const QModelIndex& index)
{
    const QString nodeString = index.data(SchoolTreeModel::NodeStringRole).toString();
    if (nodeString.isEmpty()) {  // a topic row only expands
        // Expands through the tree, so the tracking above records the new state under the row's
        // key.
        m_tree->setExpanded(index, !m_tree->isExpanded(index));
        return;
    }
    const QString id = index.data(SchoolTreeModel::IdRole).toString();
    const bool multi = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    // Sections have no id, which the callback receives as none rather than as an empty text. The
    // highlight is not touched here.
    m_selection.handleSelection(
        nodeString, id.isEmpty() ? std::nullopt : std::optional<QString>(id), multi, entityOf(index));
}

// Takes in the window's selection, whether it began in this tree or elsewhere. The order matters:
// the rows must be current, the multi-selection adopted and the branches opened before the message
// is published and the row scrolled to.
void SchoolTreeView::setSelectionInputs(
    const std::optional<QString>& entityType, const QStringList& ids, const std::vector<KTObject*>& entities)
{
    // An object selected right after it was added must have its row: a rebuild that waits for
    // the next turn of the event loop runs now.
    if (m_model->isRebuildPending())
        m_model->rebuild();
    // Has to be worked out before the members are overwritten.
    const bool changed = entityType != m_selectedType || ids != m_selectedIds || entities != m_selectedEntities;
    m_selectedType = entityType;
    m_selectedIds = ids;
    m_selectedEntities = entities;
    if (!changed) {
        // The same selection again just repaints. Opening its branches once more would undo a
        // collapse made by the user, and publishing would repeat the message.
        applyHighlight();
        return;
    }
    // publishSelectionMessage below sends the adopted list, so adopting comes first.
    m_selection.adopt(entityType, entities);
    if (entityType) {
        for (int i = 0; i < ids.size(); ++i) {
            // The entity list may be shorter than the ids; with null, pathKeys looks the object up
            // by its id.
            KTObject* entity = i < static_cast<int>(entities.size()) ? entities[static_cast<std::size_t>(i)] : nullptr;
            // Keys are added and none removed, so branches that are already open stay open.
            m_expandedNodes += m_selection.pathKeys(*entityType, ids[i], entity);
        }
    }
    // Taken before the early return below, so a cleared selection does not leave the flag set for
    // the next one.
    const bool madeHere = m_selection.takeSelectionMadeHere();
    applyExpansion();
    applyHighlight();
    if (!entityType)
        return;
    m_selection.publishSelectionMessage(*entityType);
    // A row the user has just clicked is already in view, and centring it would move it from under
    // the pointer. For a selection from elsewhere the first id decides where to scroll.
    if (!madeHere) {
        const QModelIndex row = ids.isEmpty() ? QModelIndex() : m_model->find(*entityType, ids.front());
        if (row.isValid())
            m_tree->scrollTo(row, QAbstractItemView::PositionAtCenter);
    }
}

void SchoolTreeView::expandAll()
{
    // Adds to the set instead of replacing it, so topic rows the user opened stay open although
    // their keys are not in the list.
    m_expandedNodes += SchoolTreeBuilder::allExpandableKeys(m_model->school());
    applyExpansion();
}

void SchoolTreeView::collapseAll()
{
    m_expandedNodes.clear();
    applyExpansion();
    // A selected course, lecture or similar row would now be hidden in a closed branch, so the
    // window is asked to select the school. The types in isCollectionNode keep their selection.
    if (m_selectedType && !isCollectionNode(*m_selectedType) && m_onSelectionChanged)
        m_onSelectionChanged(QStringLiteral("school"), std::nullopt, 1, m_selection.multiSelection());
}

void SchoolTreeView::setShowOptionalLectures(bool show)
{
    m_model->setShowOptionalLectures(show);
    updateHeaderIcons();
    // The tooltip names what the next click does, while the icon shows the present state: with
    // optional lectures shown, the tooltip offers to hide them.
    m_optionalButton->setToolTip(
        show ? m_strings->schoolTreeViewHideOptionalLectures() : m_strings->schoolTreeViewShowOptionalLectures());
}

// Makes the tree match m_expandedNodes, closing rows as well as opening them. Rows with an empty
// key are kept closed.
void SchoolTreeView::applyExpansion()
{
    m_applying = true;
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            const QString key = index.data(SchoolTreeModel::ExpansionKeyRole).toString();
            m_tree->setExpanded(index, !key.isEmpty() && m_expandedNodes.contains(key));
            // Descends into closed branches too. With "group_7" in the set but not "courses", the
            // group is opened out of sight and appears open once its course branches are.
            walk(index);
        }
    };
    walk({});
    m_applying = false;
}

bool SchoolTreeView::isHighlighted(const QModelIndex& index) const
{
    const QString nodeString = index.data(SchoolTreeModel::NodeStringRole).toString();
    if (!m_selectedType || nodeString != *m_selectedType)
        return false;
    const QString id = index.data(SchoolTreeModel::IdRole).toString();
    // A row without id, such as a section, is highlighted just when the selection of its type has
    // no ids either.
    if (id.isEmpty())
        return m_selectedIds.isEmpty();
    // Objects are compared by address when both the row and the selection have them; the ids
    // decide in the remaining cases.
    if (KTObject* entity = entityOf(index); entity && !m_selectedEntities.empty())
        return std::find(m_selectedEntities.begin(), m_selectedEntities.end(), entity) != m_selectedEntities.end();
    return m_selectedIds.contains(id);
}

void SchoolTreeView::applyHighlight()
{
    // A repaint is enough, because drawRow and the delegate ask isHighlighted afresh for each row.
    m_tree->viewport()->update();
}

void SchoolTreeView::revealPendingGroups()
{
    m_expandedNodes.insert(QStringLiteral("courses"));
    for (const Course* course : m_model->school().courses()) {
        const QString id = QString::number(course->id);
        const auto groups = course->studentGroups();
        const bool pending = std::any_of(groups.begin(), groups.end(),
            [](const StudentGroup* group) { return SchoolTreeBadges::pendingSessionsForGroup(*group) > 0; });
        // Courses with nothing pending are closed, so the ones that need work stand out. If course
        // 3 has pending sessions and course 4 has none, "course_3" and "groups_3" are added while
        // "course_4" and "groups_4" are removed. Other keys, such as "lectures_3", are left alone.
        for (const QString& key : {QStringLiteral("course_") + id, QStringLiteral("groups_") + id}) {
            if (pending)
                m_expandedNodes.insert(key);
            else
                m_expandedNodes.remove(key);
        }
    }
    applyExpansion();
}

void SchoolTreeView::updateHeaderIcons()
{
    // The colour is baked into the icons, so they must be made again when the theme becomes known
    // or a button changes its state.
    const QColor colour = AppColors::of(this).textSecondary;
    m_optionalButton->setIcon(
        Icons::icon(m_model->showOptionalLectures() ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
            kHeaderIconSize, colour));
    m_pendingButton->setIcon(Icons::icon(QStringLiteral("pending_actions"), kHeaderIconSize, colour));
    m_expandButton->setIcon(Icons::icon(QStringLiteral("unfold_more"), kHeaderIconSize, colour));
    m_collapseButton->setIcon(Icons::icon(QStringLiteral("unfold_less"), kHeaderIconSize, colour));
}

void SchoolTreeView::showEvent(QShowEvent* event)
{
    // The theme is known once the view sits in its window.
    updateHeaderIcons();
    QWidget::showEvent(event);
}

void SchoolTreeView::setProblems(const std::vector<TimetableProblem>& problems)
{
    m_badges.setProblems(problems);
    // The badges are worked out during painting, so new problems need a repaint but no rebuild of
    // the rows.
    m_tree->viewport()->update();
}

std::vector<const TimetableProblem*> SchoolTreeView::errorBadgeProblems(const QModelIndex& index) const
{
    const QString key = SchoolTreeBadges::badgeKey(
        index.data(SchoolTreeModel::NodeStringRole).toString(), index.data(SchoolTreeModel::IdRole).toString());
    // An empty key marks a row that carries no error badge.
    if (key.isEmpty())
        return {};
    const bool branch = !index.data(SchoolTreeModel::ExpansionKeyRole).toString().isEmpty();
    // The second argument is true just for a branch that is closed at this moment; a leaf has no
    // expansion key and passes false. The result therefore has to be asked for again after a row
    // opens or closes.
    return m_badges.errorsFor(key, branch && !m_tree->isExpanded(index));
}

int SchoolTreeView::pendingCount(const QModelIndex& index) const
{
    KTObject* entity = entityOf(index);
    // dynamic_cast accepts the null entity of a section row, which then falls through to 0 like
    // rows of other kinds.
    if (const auto* professor = dynamic_cast<const Professor*>(entity))
        return SchoolTreeBadges::pendingSessionsForProfessor(*professor);
    if (const auto* group = dynamic_cast<const StudentGroup*>(entity))
        return SchoolTreeBadges::pendingSessionsForGroup(*group);
    return 0;
}

QString SchoolTreeView::pendingTooltip(const QModelIndex& index) const
{
    const int pending = pendingCount(index);
    return pending > 0 ? m_strings->fixSessionsPanelToPlaceBadgeTooltip(pending) : QString();
}

QRect SchoolTreeView::errorBadgeRect(const QModelIndex& index) const
{
    const auto errors = errorBadgeProblems(index);
    // Uses the same errorPill as the delegate on the same item rectangle, so the clickable area
    // matches the painted pill. The result is in viewport coordinates.
    return errors.empty() ? QRect() : errorPill(m_tree->visualRect(index), static_cast<int>(errors.size()));
}

void SchoolTreeView::openProblemPopover(const QModelIndex& index)
{
    const auto errors = errorBadgeProblems(index);
    if (errors.empty())
        return;
    // One popover at a time; the pointer may be null when none is open.
    delete m_popover.data();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("problemPopover"));
    const QColor colour = AppColors::of(this).danger;
    QFont entryFont = menu->font();
    entryFont.setPixelSize(12);
    menu->setFont(entryFont);
    const QFontMetrics metrics(entryFont);
    // Each entry's handler keeps its own copy of the problem, because it runs after the menu has
    // closed and the list may have been replaced by then.
    for (const TimetableProblem* problem : errors) {
        // Of the entry's 320 pixels, 40 are held back from the text, so titles wider than 280 are
        // elided.
        const QString title = metrics.elidedText(problem->title(), Qt::ElideRight, kPopoverEntryWidth - 40);
        QAction* entry = menu->addAction(Icons::icon(QStringLiteral("error"), 16, colour), title);
        entry->setToolTip(problem->title());
        // Selected once the menu has closed: the selection may rebuild what owns the menu.
        connect(
            entry, &QAction::triggered, this, [this, chosen = *problem] { selectProblemEntity(chosen); },
            Qt::QueuedConnection);
    }
    // However the menu closes, its timer goes with it and cannot fire for a later popover.
    connect(menu, &QMenu::aboutToHide, this, [this] { m_popoverTimer.reset(); });
    m_popover = menu;
    // The QPointer becomes null when the menu deletes itself on closing, so a late call does
    // nothing.
    m_popoverTimer = Clock::current().singleShot(kPopoverLifetime, [menu = QPointer<QMenu>(menu)] {
        if (menu)
            menu->close();
    });
    const QRect badge = errorBadgeRect(index);
    // bottom() is the badge's last pixel row, so + 1 puts the menu directly beneath it. popup()
    // returns at once, and the entries report through their signals.
    menu->popup(m_tree->viewport()->mapToGlobal(QPoint(badge.left(), badge.bottom() + 1)));
}

void SchoolTreeView::selectProblemEntity(const TimetableProblem& problem)
{
    // A choice in the list is always a plain selection, whatever keys are held.
    const QString nodeString = GUIEnvironment::normalizeEntityType(problem.entityType().value_or(QString()));
    const std::optional<QString> id = problem.entityId();
    // Takes the same route as a click, so the window is told and the message published. No entity
    // is passed, which makes handleSelection look it up by the id.
    m_selection.handleSelection(nodeString, id, false);
}

}  // namespace kt
