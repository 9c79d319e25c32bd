#include "kt01/ui/tree/school_tree_view.h"

#include <functional>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "generated/messages.h"
#include "kt01/objects/school.h"
#include "kt01/ui/tree/school_tree_model.h"
#include "kt01/utils/console.h"

namespace kt {
namespace {

QToolButton* headerButton(const QString& text, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    return button;
}

bool isCollectionNode(const QString& nodeString)
{
    static const QStringList kSections{QStringLiteral("school"), QStringLiteral("courses"),
        QStringLiteral("professors"), QStringLiteral("rooms"), QStringLiteral("meetings"), QStringLiteral("standbys"),
        QStringLiteral("roomCategories")};
    return kSections.contains(nodeString);
}

KTObject* entityOf(const QModelIndex& index)
{
    return reinterpret_cast<KTObject*>(index.data(SchoolTreeModel::EntityRole).value<quintptr>());
}

}  // namespace

SchoolTreeView::SchoolTreeView(School& school, const S& strings, MessageBus* messageBus,
    SchoolTreeSelection::SelectionCallback onSelectionChanged, QWidget* parent)
    : QWidget(parent)
    , m_model(new SchoolTreeModel(school, strings, this))
    , m_tree(new QTreeView(this))
    , m_strings(&strings)
    , m_selection(school, messageBus, onSelectionChanged)
    , m_onSelectionChanged(std::move(onSelectionChanged))
{
    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    auto* title = new QLabel(school.name().isEmpty() ? strings.schoolTreeViewNewTimetable() : school.name(), this);
    header->addWidget(title, 1);
    m_optionalButton = headerButton(QStringLiteral("◉"), strings.schoolTreeViewHideOptionalLectures(), this);
    auto* expandButton = headerButton(QStringLiteral("⊞"), strings.schoolTreeViewExpandAll(), this);
    auto* collapseButton = headerButton(QStringLiteral("⊟"), strings.schoolTreeViewCollapseAll(), this);
    for (QToolButton* button : {m_optionalButton, expandButton, collapseButton})
        header->addWidget(button);
    connect(m_optionalButton, &QToolButton::clicked, this,
        [this] { setShowOptionalLectures(!m_model->showOptionalLectures()); });
    connect(expandButton, &QToolButton::clicked, this, &SchoolTreeView::expandAll);
    connect(collapseButton, &QToolButton::clicked, this, &SchoolTreeView::collapseAll);

    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setUniformRowHeights(true);
    m_tree->setIndentation(12);
    m_tree->setTextElideMode(Qt::ElideRight);
    connect(m_tree, &QTreeView::clicked, this, &SchoolTreeView::onClicked);
    const auto track = [this](const QModelIndex& index, bool expanded) {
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
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyExpansion();
        applyHighlight();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    layout->addWidget(m_tree);
    QTimer::singleShot(0, this, &SchoolTreeView::autoSelectSchool);
}

SchoolTreeView::~SchoolTreeView() = default;

void SchoolTreeView::autoSelectSchool()
{
    if (m_selectedType || !m_selectedIds.isEmpty()) {
        Console::print(QStringLiteral("SchoolTreeView: Skipping auto-selection, already have selection: ")
            + m_selectedType.value_or(QString()));
        return;
    }
    Console::print(QStringLiteral("SchoolTreeView: Auto-selecting school root"));
    if (m_onSelectionChanged)
        m_onSelectionChanged(QStringLiteral("school"), std::nullopt, 1, {});
}

void SchoolTreeView::onClicked(const QModelIndex& index)
{
    const QString nodeString = index.data(SchoolTreeModel::NodeStringRole).toString();
    if (nodeString.isEmpty()) {  // a topic row only expands
        m_tree->setExpanded(index, !m_tree->isExpanded(index));
        return;
    }
    const QString id = index.data(SchoolTreeModel::IdRole).toString();
    const bool multi = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    m_selection.handleSelection(
        nodeString, id.isEmpty() ? std::nullopt : std::optional<QString>(id), multi, entityOf(index));
}

void SchoolTreeView::setSelectionInputs(
    const std::optional<QString>& entityType, const QStringList& ids, const std::vector<KTObject*>& entities)
{
    const bool changed = entityType != m_selectedType || ids != m_selectedIds || entities != m_selectedEntities;
    m_selectedType = entityType;
    m_selectedIds = ids;
    m_selectedEntities = entities;
    if (!changed) {
        applyHighlight();
        return;
    }
    m_selection.adopt(entityType, entities);
    if (entityType) {
        for (int i = 0; i < ids.size(); ++i) {
            KTObject* entity = i < static_cast<int>(entities.size()) ? entities[static_cast<std::size_t>(i)] : nullptr;
            m_expandedNodes += m_selection.pathKeys(*entityType, ids[i], entity);
        }
    }
    const bool madeHere = m_selection.takeSelectionMadeHere();
    applyExpansion();
    applyHighlight();
    if (!entityType)
        return;
    m_selection.publishSelectionMessage(*entityType);
    if (!madeHere) {
        const QModelIndex row = ids.isEmpty() ? QModelIndex() : m_model->find(*entityType, ids.front());
        if (row.isValid())
            m_tree->scrollTo(row, QAbstractItemView::PositionAtCenter);
    }
}

void SchoolTreeView::expandAll()
{
    m_expandedNodes += SchoolTreeBuilder::allExpandableKeys(m_model->school());
    applyExpansion();
}

void SchoolTreeView::collapseAll()
{
    m_expandedNodes.clear();
    applyExpansion();
    if (m_selectedType && !isCollectionNode(*m_selectedType) && m_onSelectionChanged)
        m_onSelectionChanged(QStringLiteral("school"), std::nullopt, 1, m_selection.multiSelection());
}

void SchoolTreeView::setShowOptionalLectures(bool show)
{
    m_model->setShowOptionalLectures(show);
    m_optionalButton->setText(show ? QStringLiteral("◉") : QStringLiteral("○"));
    m_optionalButton->setToolTip(
        show ? m_strings->schoolTreeViewHideOptionalLectures() : m_strings->schoolTreeViewShowOptionalLectures());
}

void SchoolTreeView::applyExpansion()
{
    m_applying = true;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            const QString key = index.data(SchoolTreeModel::ExpansionKeyRole).toString();
            m_tree->setExpanded(index, !key.isEmpty() && m_expandedNodes.contains(key));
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
    if (id.isEmpty())
        return m_selectedIds.isEmpty();
    if (KTObject* entity = entityOf(index); entity && !m_selectedEntities.empty())
        return std::find(m_selectedEntities.begin(), m_selectedEntities.end(), entity) != m_selectedEntities.end();
    return m_selectedIds.contains(id);
}

void SchoolTreeView::applyHighlight()
{
    QItemSelection selected;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            if (isHighlighted(index))
                selected.select(index, index);
            walk(index);
        }
    };
    walk({});
    m_tree->selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect);
}

}  // namespace kt
