// What the school tree shows: the rows of a school (courses with their groups and lectures,
// professors, rooms with their categories, meetings), in the tree's order and with its labels.
// Built afresh from the model on every redraw; rows hold non-owning pointers to model objects,
// which the School owns.
#pragma once

#include <vector>

#include <QSet>
#include <QString>

namespace kt {

class KTObject;
class S;
class School;

struct SchoolTreeNode {
    // What the row reports when selected ("course", "group_lecture", ...); empty for a topic row,
    // which cannot be selected.
    QString nodeString;
    // Decimal id text; empty for rows without id (sections, the Room Categories branch).
    QString id;
    QString label;
    KTObject* entity = nullptr;
    // The key that expands the row; empty for leaves.
    QString expansionKey;
    int indent = 0;
    bool struckThrough = false;  // an optional lecture the group does not take
    bool diversification = false;  // a diversification group (its own icon)
    bool multi = false;  // a group multi-lecture (its own icon)
    std::vector<SchoolTreeNode> children;
};

class SchoolTreeBuilder {
public:
    // The school header row, then the Courses, Professors, Rooms and Meetings sections.
    static std::vector<SchoolTreeNode> build(const School& school, const S& strings, bool showOptionalLectures);
    // Every key Expand All opens (topic keys are never among them).
    static QSet<QString> allExpandableKeys(const School& school);
    // Lunch and Break (ids -10 and -11, or a group lecture of theirs) in the current language,
    // else the name, else the fallback.
    static QString displayName(const KTObject& object, const S& strings, const QString& fallback);
};

}  // namespace kt
