/*
 * Turns the nested rows of SchoolTreeBuilder into Qt model indexes. Each index carries a pointer
 * to its row in m_rows, and m_places records every row's parent and position, so upward lookups
 * need no search. A change notice from the school only requests a rebuild; rebuild() replaces rows
 * and places together inside a model reset. Nodes from before a reset are gone, so indexes and
 * node pointers must not be kept across one.
 */
#include "kt01/ui/tree/school_tree_model.h"

#include <QFont>

#include "kt01/objects/school.h"

namespace kt {

SchoolTreeModel::SchoolTreeModel(School& school, const S& strings, QObject* parent)
    : QAbstractItemModel(parent)
    , m_school(&school)
    , m_strings(&strings)
{
    // The callback captures this and uses m_rebuild. m_subscription is declared last in the class,
    // so it is destroyed before m_rebuild.
    m_subscription = school.subscribe([this] { m_rebuild.request(); });
    rebuild();
}

void SchoolTreeModel::setShowOptionalLectures(bool show)
{
    // A reset makes an attached view forget its open branches, so an unchanged value must not
    // cause one.
    if (show == m_showOptionalLectures)
        return;
    m_showOptionalLectures = show;
    rebuild();
}

void SchoolTreeModel::rebuild()
{
    // This rebuild already covers a waiting request; without the cancel the same change would list
    // the rows twice.
    m_rebuild.cancel();
    beginResetModel();
    m_rows = SchoolTreeBuilder::build(*m_school, *m_strings, m_showOptionalLectures);
    m_places.clear();
    // The map keys are addresses inside m_rows, so indexing has to follow the assignment, and the
    // vectors must not change until the next rebuild.
    indexPlaces(nullptr, m_rows);
    endResetModel();
}

void SchoolTreeModel::indexPlaces(const SchoolTreeNode* parent, const std::vector<SchoolTreeNode>& children)
{
    for (std::size_t row = 0; row < children.size(); ++row) {
        m_places[&children[row]] = {parent, static_cast<int>(row)};
        indexPlaces(&children[row], children[row].children);
    }
}

const std::vector<SchoolTreeNode>& SchoolTreeModel::childrenOf(const SchoolTreeNode* node) const
{
    return node ? node->children : m_rows;
}

const SchoolTreeNode* SchoolTreeModel::nodeAt(const QModelIndex& index) const
{
    // The internal pointer is the one createIndex stored, so the index must come from this model.
    return index.isValid() ? static_cast<const SchoolTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex SchoolTreeModel::indexOf(const SchoolTreeNode* node) const
{
    // A null node stands for the invisible root, the parent of the top rows, which Qt expects as
    // an invalid index.
    if (!node)
        return {};
    const auto found = m_places.find(node);
    if (found == m_places.end())
        return {};
    return createIndex(found->second.row, 0, const_cast<SchoolTreeNode*>(node));
}

QModelIndex SchoolTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const auto& children = childrenOf(nodeAt(parent));
    // The sign is tested before the cast to an unsigned size below; with 3 children, rows 0 to 2
    // pass and -1 or 3 gives an invalid index.
    if (column != 0 || row < 0 || row >= static_cast<int>(children.size()))
        return {};
    return createIndex(row, 0, const_cast<SchoolTreeNode*>(&children[static_cast<std::size_t>(row)]));
}

QModelIndex SchoolTreeModel::parent(const QModelIndex& child) const
{
    const SchoolTreeNode* node = nodeAt(child);
    if (!node)
        return {};
    const auto found = m_places.find(node);
    // For row 2 of a branch that is itself row 1, the place names the branch, and indexOf then
    // looks up the branch's own row, 1.
    return found == m_places.end() ? QModelIndex() : indexOf(found->second.parent);
}

int SchoolTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(childrenOf(nodeAt(parent)).size());
}

int SchoolTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant SchoolTreeModel::data(const QModelIndex& index, int role) const
{
    const SchoolTreeNode* node = nodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return node->label;
    case Qt::FontRole: {
        QFont font;
        font.setPixelSize(node->nodeString == QLatin1String("school") ? 14 : 13);
        font.setStrikeOut(node->struckThrough);
        return font;
    }
    case NodeStringRole:
        return node->nodeString;
    case IdRole:
        return node->id;
    case ExpansionKeyRole:
        return node->expansionKey;
    case EntityRole:
        // Travels as an integer that entityOf in the view casts back, so both sides must keep to
        // quintptr.
        return QVariant::fromValue(reinterpret_cast<quintptr>(node->entity));
    case IndentRole:
        return node->indent;
    case IconNameRole:
        return iconNameFor(*node);
    default:
        return {};
    }
}

QString SchoolTreeModel::iconNameFor(const SchoolTreeNode& node)
{
    // The flags are tested before the node string, so they override the icon of the row's kind.
    if (node.diversification)
        return QStringLiteral("call_split");
    if (node.multi)
        return QStringLiteral("library_books");
    static const std::pair<const char*, const char*> kIcons[] = {
        {"school", "account_balance"},
        {"courses", "school"},
        {"course", "class"},
        {"groups", "groups"},
        {"group", "group"},
        {"lectures", "menu_book"},
        {"group_lecture", "book"},
        {"group_sub_lecture", "book"},
        {"course_lecture", "book"},
        {"course_multi_lecture", "library_books"},
        {"professors", "people"},
        {"professor", "person"},
        {"rooms", "domain"},
        {"room", "meeting_room"},
        {"roomCategories", "category"},
        {"roomCategory", "style"},
        {"meetings", "event"},
        {"meeting", "event_note"},
    };
    // A diversification topic row reports nothing and shows a tag.
    if (node.nodeString.isEmpty())
        return QStringLiteral("label");
    for (const auto& [nodeString, icon] : kIcons) {
        if (node.nodeString == QLatin1String(nodeString))
            return QString::fromLatin1(icon);
    }
    return {};
}

Qt::ItemFlags SchoolTreeModel::flags(const QModelIndex& index) const
{
    const SchoolTreeNode* node = nodeAt(index);
    if (!node)
        return Qt::NoItemFlags;
    if (node->nodeString.isEmpty())
        return Qt::ItemIsEnabled;  // a topic row only expands
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

template <typename Match>
QModelIndex SchoolTreeModel::findFirst(const QModelIndex& parent, Match match) const
{
    // Tests a row before its descendants and finishes its subtree before the next sibling.
    for (int row = 0; row < rowCount(parent); ++row) {
        const QModelIndex child = index(row, 0, parent);
        if (match(*nodeAt(child)))
            return child;
        if (QModelIndex found = findFirst(child, match); found.isValid())
            return found;
    }
    return {};
}

QModelIndex SchoolTreeModel::find(const QString& nodeString, const QString& id) const
{
    // The id alone is ambiguous: the rows "course", "groups" and "lectures" of one course share
    // its id.
    return findFirst({}, [&](const SchoolTreeNode& node) { return node.nodeString == nodeString && node.id == id; });
}

QModelIndex SchoolTreeModel::findByExpansionKey(const QString& key) const
{
    // Leaves have an empty key, so an empty argument would match the first leaf.
    return findFirst({}, [&](const SchoolTreeNode& node) { return node.expansionKey == key; });
}

}  // namespace kt
