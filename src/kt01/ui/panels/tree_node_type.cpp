/*
 * Converts node types to and from their names through one table indexed by the enum's numeric
 * value. The search by name walks the values in order and compares each one's table entry, so both
 * directions rest on the same strings.
 */
#include "kt01/ui/panels/tree_node_type.h"

#include <array>

namespace kt {

namespace {

// Entries stand in the enum's declaration order: courseLecture is value 4 and reads entry 4. One
// entry too few still compiles and leaves a null pointer at the end.
constexpr std::array<const char16_t*, kTreeNodeTypeCount> kNames = {u"school", u"course", u"professor", u"group",
    u"courseLecture", u"groupLecture", u"courseMultiLecture", u"groupMultiLecture", u"courseSubLecture",
    u"groupSubLecture", u"manyLectures", u"manyProfessors", u"manyGroups", u"manyRooms", u"manySubLectures", u"courses",
    u"groups", u"lectures", u"professors", u"rooms", u"meetings", u"standbys", u"meeting", u"room", u"standby"};

}  // namespace

const std::vector<TreeNodeType>& allTreeNodeTypes()
{
    static const std::vector<TreeNodeType> types = [] {
        std::vector<TreeNodeType> all;
        for (int i = 0; i < kTreeNodeTypeCount; ++i)
            all.push_back(static_cast<TreeNodeType>(i));
        return all;
    }();
    return types;
}

QString treeNodeTypeName(TreeNodeType type)
{
    // A value outside the table makes at() throw std::out_of_range.
    return QString::fromUtf16(kNames.at(static_cast<std::size_t>(type)));
}

QString treeNodeTypeText(TreeNodeType type)
{
    return QStringLiteral("TreeNodeType.") + treeNodeTypeName(type);
}

std::optional<TreeNodeType> treeNodeTypeFromName(const QString& name)
{
    for (TreeNodeType type : allTreeNodeTypes()) {
        if (treeNodeTypeName(type) == name)
            return type;
    }
    return std::nullopt;
}

}  // namespace kt
