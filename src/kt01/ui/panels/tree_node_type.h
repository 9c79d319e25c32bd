// The kinds of school-tree node: one selected object, a collection node of the tree, or a
// multiple selection of objects of one kind. The declaration order is the order in which a
// node type is searched by name when a selection message is decoded.
#pragma once

#include <optional>
#include <vector>

#include <QString>

namespace kt {

enum class TreeNodeType {
    school,
    course,
    professor,
    group,
    courseLecture,
    groupLecture,
    courseMultiLecture,
    groupMultiLecture,
    courseSubLecture,
    groupSubLecture,
    manyLectures,
    manyProfessors,
    manyGroups,
    manyRooms,
    manySubLectures,
    courses,
    groups,
    lectures,
    professors,
    rooms,
    meetings,
    standbys,
    meeting,
    room,
    standby,
};

inline constexpr int kTreeNodeTypeCount = 25;

// Every node type in declaration order.
const std::vector<TreeNodeType>& allTreeNodeTypes();
// The value's name ("courseLecture").
QString treeNodeTypeName(TreeNodeType type);
// "TreeNodeType." followed by the name, as log lines write it.
QString treeNodeTypeText(TreeNodeType type);
// The first node type, in declaration order, whose name equals the text exactly.
std::optional<TreeNodeType> treeNodeTypeFromName(const QString& name);

}  // namespace kt
