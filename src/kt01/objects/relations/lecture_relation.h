// A user-defined constraint between two course lectures about the days and order of their
// sessions (always before, never on the same day, ...). The School owns its relations
// (std::unique_ptr in its list); a relation stores the two lecture ids as text and reaches the
// lectures through its non-owning school link. Validation and the solvers give the kinds their
// meaning; the relation only stores them.
#pragma once

#include <memory>
#include <optional>

#include <QStringList>

#include "kt01/objects/kt_object.h"
#include "kt01/utils/timestamp.h"

namespace kt {

class SchoolLink;

enum class RelationKind { alwaysBefore, alwaysAfter, alwaysSameDay, neverBefore, neverAfter, neverSameDay };

class LectureRelation : public KTObject {
public:
    ~LectureRelation() override = default;

    virtual RelationKind kind() const = 0;

    std::optional<QString> lecture1ID;
    std::optional<QString> lecture2ID;
    bool enabled = true;  // a disabled relation is ignored by validation and the solvers
    int priority = 1;
    int severity = 1;
    Timestamp createdAt = Timestamp::now();
    Timestamp updatedAt = createdAt;
    QString comment;

    // A relation of the kind with the defaults.
    static std::unique_ptr<LectureRelation> create(RelationKind kind);
    // The kind of a type text ("AlwaysBefore", ...), or none.
    static std::optional<RelationKind> kindOf(const QString& typeText);
    // A relation of the kind "relationType" names, filled by fromJson; none when the key is
    // missing or names no kind. Errors in the map's contents pass to the caller.
    static std::unique_ptr<LectureRelation> createFromJson(const Json& json);

    QString className() const override;
    // "AlwaysBefore", "NeverSameDay", ...
    QString getRelationType() const;
    // "Always Before", "Never Same Day", ...
    QString getDescription() const override;
    // The kinds this one contradicts, as type texts.
    QStringList incompatibleRelations() const;
    // Always Before: "Maths" → "Physics"; Description: Invalid relation when a lecture is missing.
    QString toString() const;
    size_t hashCode() const;

    // Each sets updatedAt to now and notifies.
    void setLecture1ID(const std::optional<QString>& id);
    void setLecture2ID(const std::optional<QString>& id);
    // The lectures found through the school; none without id, school or match.
    KTObject* getLecture1() const;
    KTObject* getLecture2() const;

    SchoolLink* getSchool() const { return m_school; }
    void setSchool(SchoolLink* school) { m_school = school; }

    // "id", "name", "lecture1ID", "lecture2ID", "enabled", "priority", "severity", "createdAt",
    // "updatedAt", "comment", "imported", "additional", "importParameters", "relationType" and,
    // for every kind but AlwaysSameDay, "incompatibleRelations".
    Json toJson() const override;
    // The KTObject keys, then the relation's keys with their defaults ("imported" and
    // "additional" are not read back). A date that is not ISO-8601 raises FormatException.
    void fromJson(const Json& json);

private:
    KTObject* findLecture(const std::optional<QString>& id) const;

    SchoolLink* m_school = nullptr;
};

// Same object, or the same kind with equal lecture ids.
bool operator==(const LectureRelation& a, const LectureRelation& b);
inline size_t qHash(const LectureRelation& relation, size_t seed = 0)
{
    return relation.hashCode() ^ seed;
}

// One relation kind; the kinds differ only by their table entry.
template <RelationKind Kind>
class LectureRelationOf final : public LectureRelation {
public:
    RelationKind kind() const override { return Kind; }
};

using AlwaysBeforeRelation = LectureRelationOf<RelationKind::alwaysBefore>;
using AlwaysAfterRelation = LectureRelationOf<RelationKind::alwaysAfter>;
using AlwaysSameDayRelation = LectureRelationOf<RelationKind::alwaysSameDay>;
using NeverBeforeRelation = LectureRelationOf<RelationKind::neverBefore>;
using NeverAfterRelation = LectureRelationOf<RelationKind::neverAfter>;
using NeverSameDayRelation = LectureRelationOf<RelationKind::neverSameDay>;

}  // namespace kt
