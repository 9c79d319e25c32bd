/*
 * Stores, names and serializes constraints between two lectures. What sets the kinds apart here is
 * one table row each, with the type text, description, separator and incompatible kinds; the
 * shared code looks up the row by the kind an object reports. Reading goes from the type text in
 * the JSON to a kind, then to a new object of that kind, which fills its own fields. The lectures
 * are kept as ids and looked up through the school link at each call, so the link must be set
 * before their names can be printed.
 */
#include "kt01/objects/relations/lecture_relation.h"

#include <array>

#include <QHashFunctions>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/sessions/session_json.h"
#include "kt01/objects/sessions/session_links.h"

namespace kt {

namespace {

struct KindInfo {
    RelationKind kind;
    const char* typeText;
    const char* description;
    const char* separator;  // UTF-8
    std::vector<const char*> incompatible;
};

// AlwaysAfter prints with the same arrow as AlwaysBefore: the order of the two names, not the
// direction of the constraint, is what the arrow shows.
const std::array<KindInfo, 6>& kinds()
{
    static const std::array<KindInfo, 6> table = {{
        {RelationKind::alwaysBefore, "AlwaysBefore", "Always Before", "→", {"NeverBefore", "NeverSameDay"}},
        {RelationKind::alwaysAfter, "AlwaysAfter", "Always After", "→", {"NeverAfter", "NeverSameDay"}},
        {RelationKind::alwaysSameDay, "AlwaysSameDay", "Always Same Day", "↔", {}},
        {RelationKind::neverBefore, "NeverBefore", "Never Before", "≠←", {"AlwaysBefore", "AlwaysSameDay"}},
        {RelationKind::neverAfter, "NeverAfter", "Never After", "≠→", {"AlwaysAfter", "AlwaysSameDay"}},
        {RelationKind::neverSameDay, "NeverSameDay", "Never Same Day", "≠",
            {"AlwaysSameDay", "AlwaysAfter", "AlwaysBefore"}},
    }};
    return table;
}

// Indexes the table by the enum's number, so the rows must stay in the order of RelationKind and a
// new kind needs its row at the matching place.
const KindInfo& infoOf(RelationKind kind)
{
    return kinds()[static_cast<std::size_t>(kind)];
}

// A missing date reads as the current time; a text that does not parse raises instead of being
// replaced.
Timestamp readTimestamp(const Json& json, std::string_view key)
{
    const std::optional<QString> text = json::readOptionalString(json, key);
    if (!text)
        return Timestamp::now();
    const std::optional<Timestamp> parsed = Timestamp::parseIso(*text);
    if (!parsed)
        throw FormatException(QStringLiteral("Invalid date format: ") + *text);
    return *parsed;
}

}  // namespace

std::unique_ptr<LectureRelation> LectureRelation::create(RelationKind kind)
{
    switch (kind) {
    case RelationKind::alwaysBefore:
        return std::make_unique<AlwaysBeforeRelation>();
    case RelationKind::alwaysAfter:
        return std::make_unique<AlwaysAfterRelation>();
    case RelationKind::alwaysSameDay:
        return std::make_unique<AlwaysSameDayRelation>();
    case RelationKind::neverBefore:
        return std::make_unique<NeverBeforeRelation>();
    case RelationKind::neverAfter:
        return std::make_unique<NeverAfterRelation>();
    case RelationKind::neverSameDay:
        return std::make_unique<NeverSameDayRelation>();
    }
    return nullptr;
}

// The match is exact and case-sensitive: "AlwaysBefore" is found, "alwaysBefore" gives none.
std::optional<RelationKind> LectureRelation::kindOf(const QString& typeText)
{
    for (const KindInfo& info : kinds()) {
        if (typeText == QLatin1String(info.typeText))
            return info.kind;
    }
    return std::nullopt;
}

// The type must be read first, because an object's kind is fixed by its class and fromJson cannot
// change it. If fromJson throws, the unique_ptr frees the half-filled relation.
std::unique_ptr<LectureRelation> LectureRelation::createFromJson(const Json& json)
{
    const std::optional<QString> typeText = json::readOptionalString(json, "relationType");
    const std::optional<RelationKind> kind = typeText ? kindOf(*typeText) : std::nullopt;
    if (!kind)
        return nullptr;
    std::unique_ptr<LectureRelation> relation = create(*kind);
    relation->fromJson(json);
    return relation;
}

QString LectureRelation::className() const
{
    return getRelationType() + QStringLiteral("Relation");
}

QString LectureRelation::getRelationType() const
{
    return QString::fromLatin1(infoOf(kind()).typeText);
}

QString LectureRelation::getDescription() const
{
    return QString::fromLatin1(infoOf(kind()).description);
}

QStringList LectureRelation::incompatibleRelations() const
{
    QStringList texts;
    for (const char* text : infoOf(kind()).incompatible)
        texts.append(QString::fromLatin1(text));
    return texts;
}

QString LectureRelation::toString() const
{
    const KTObject* first = getLecture1();
    const KTObject* second = getLecture2();
    if (!first || !second)
        return getDescription() + QStringLiteral(": Invalid relation");
    // All four values go into one arg call, which replaces them in a single pass, so a lecture
    // name containing "%3" is printed as it is.
    return QStringLiteral("%1: \"%2\" %3 \"%4\"")
        .arg(getDescription(), first->getName(), QString::fromUtf8(infoOf(kind()).separator), second->getName());
}

// Built from the fields operator== compares, so equal relations hash alike. A missing id hashes
// like an empty one, though the two are not equal; that only costs a collision.
size_t LectureRelation::hashCode() const
{
    return qHashMulti(0, lecture1ID.value_or(QString()), lecture2ID.value_or(QString()), getRelationType());
}

// The time is stamped before the listeners are notified, so they can see the new updatedAt.
// Setting the same id again also stamps and notifies.
void LectureRelation::setLecture1ID(const std::optional<QString>& id)
{
    lecture1ID = id;
    updatedAt = Timestamp::now();
    notifyListeners();
}

void LectureRelation::setLecture2ID(const std::optional<QString>& id)
{
    lecture2ID = id;
    updatedAt = Timestamp::now();
    notifyListeners();
}

KTObject* LectureRelation::findLecture(const std::optional<QString>& id) const
{
    return id && m_school ? m_school->findLectureById(*id) : nullptr;
}

KTObject* LectureRelation::getLecture1() const
{
    return findLecture(lecture1ID);
}

KTObject* LectureRelation::getLecture2() const
{
    return findLecture(lecture2ID);
}

Json LectureRelation::toJson() const
{
    // The base form is built only for its importParameters; the other keys are written here one by
    // one.
    const Json base = KTObject::toJson();
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name();
    json["lecture1ID"] = json::optionalText(lecture1ID);
    json["lecture2ID"] = json::optionalText(lecture2ID);
    json["enabled"] = enabled;
    json["priority"] = priority;
    json["severity"] = severity;
    json["createdAt"] = createdAt.toIso();
    json["updatedAt"] = updatedAt.toIso();
    json["comment"] = comment;
    json["imported"] = isImported();
    json["additional"] = additional();
    json["importParameters"] = base["importParameters"];
    json["relationType"] = getRelationType();
    if (const QStringList incompatible = incompatibleRelations(); !incompatible.isEmpty())
        json["incompatibleRelations"] = json::textArray(incompatible);
    return json;
}

void LectureRelation::fromJson(const Json& json)
{
    populateFromJson(json);
    lecture1ID = session_json::readIdText(json, "lecture1ID");
    lecture2ID = session_json::readIdText(json, "lecture2ID");
    enabled = json::readBool(json, "enabled", true);
    priority = session_json::readSmallInt(json, "priority", 1);
    severity = session_json::readSmallInt(json, "severity", 1);
    createdAt = readTimestamp(json, "createdAt");
    updatedAt = readTimestamp(json, "updatedAt");
    comment = json::readString(json, "comment");
}

// The order of the ids counts: Maths, Physics differs from Physics, Maths even for the same-day
// kinds. Priority, severity and the enabled flag are ignored, and two relations of one kind
// without ids are equal.
bool operator==(const LectureRelation& a, const LectureRelation& b)
{
    return &a == &b || (a.kind() == b.kind() && a.lecture1ID == b.lecture1ID && a.lecture2ID == b.lecture2ID);
}

}  // namespace kt
