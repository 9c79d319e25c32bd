/*
 * Tests the relations that tie two lectures together, from their JSON form to equality, printed
 * text and change notices. A table with one row for each of six kinds drives the tests that must
 * hold for every kind, and goldenOf turns a row into the exact JSON text expected. A relation
 * stores its lectures as text ids and can name them only after it has been given a school. The
 * remaining tests pin defaults, errors and the difference between setters and plain fields.
 */
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/relations/lecture_relation.h"
#include "kt01/objects/sessions/session_fakes.h"

namespace kt::test {
namespace {

struct KindCase {
    RelationKind kind;
    // The exact spelling used in "relationType". It is matched with regard to case, so
    // "alwaysbefore" names no kind.
    const char* typeText;
    const char* className;
    const char* description;
    const char* separator;
    const char* incompatibleJson;  // nullptr: the key is not written
};

// The names in the incompatible lists must stay in this order, because they become part of a text
// that is compared character by character.
const KindCase kKinds[] = {
    {RelationKind::alwaysBefore, "AlwaysBefore", "AlwaysBeforeRelation", "Always Before", "→",
        R"(["NeverBefore","NeverSameDay"])"},
    {RelationKind::alwaysAfter, "AlwaysAfter", "AlwaysAfterRelation", "Always After", "→",
        R"(["NeverAfter","NeverSameDay"])"},
    {RelationKind::alwaysSameDay, "AlwaysSameDay", "AlwaysSameDayRelation", "Always Same Day", "↔", nullptr},
    {RelationKind::neverBefore, "NeverBefore", "NeverBeforeRelation", "Never Before", "≠←",
        R"(["AlwaysBefore","AlwaysSameDay"])"},
    {RelationKind::neverAfter, "NeverAfter", "NeverAfterRelation", "Never After", "≠→",
        R"(["AlwaysAfter","AlwaysSameDay"])"},
    {RelationKind::neverSameDay, "NeverSameDay", "NeverSameDayRelation", "Never Same Day", "≠",
        R"(["AlwaysSameDay","AlwaysAfter","AlwaysBefore"])"},
};

// Builds the record with the writer's key order and no spaces, since the test compares it with
// dump(). Enabled, priority and severity differ from their defaults, so a value lost in reading
// would show. "imported" is false and "additional" empty because neither is read back.
std::string goldenOf(const KindCase& c)
{
    std::string text =
        R"({"id":3,"name":"R","lecture1ID":"10","lecture2ID":"11","enabled":false,"priority":2,)"
        R"("severity":3,"createdAt":"2026-03-01T08:15:30.123456","updatedAt":"2026-03-02T09:00:00.000001",)"
        R"("comment":"note","imported":false,"additional":"","importParameters":{"source":"x"},)"
        R"("relationType":")"
        + std::string(c.typeText) + "\"";
    if (c.incompatibleJson)
        text += R"(,"incompatibleRelations":)" + std::string(c.incompatibleJson);
    return text + "}";
}

TEST(LectureRelation, EveryKindRoundTripsThroughItsJson)
{
    for (const KindCase& c : kKinds) {
        const std::string golden = goldenOf(c);
        const std::unique_ptr<LectureRelation> relation = LectureRelation::createFromJson(Json::parse(golden));
        // Stops before the pointer is used; an unknown type gives null and not an exception.
        ASSERT_NE(relation, nullptr) << c.typeText;
        EXPECT_EQ(relation->kind(), c.kind);
        EXPECT_EQ(relation->className(), QLatin1String(c.className));
        EXPECT_EQ(relation->getRelationType(), QLatin1String(c.typeText));
        EXPECT_EQ(relation->getDescription(), QString::fromUtf8(c.description));
        EXPECT_EQ(relation->toJson().dump(), golden) << c.typeText;
        EXPECT_EQ(LectureRelation::kindOf(QLatin1String(c.typeText)), c.kind);
    }
}

TEST(LectureRelation, ReadingFillsTheDefaults)
{
    // Taken before reading, so the creation time filled in for the missing key can be bracketed
    // between two clock readings.
    const Timestamp before = Timestamp::now();
    const std::unique_ptr<LectureRelation> relation =
        LectureRelation::createFromJson(Json::parse(R"({"relationType": "NeverAfter", "lecture1ID": 10})"));
    ASSERT_NE(relation, nullptr);
    EXPECT_TRUE(relation->enabled);
    EXPECT_EQ(relation->priority, 1);
    EXPECT_EQ(relation->severity, 1);
    // The id was written as a number and is kept as text, while an id that is missing stays unset
    // instead of becoming empty text.
    EXPECT_EQ(relation->lecture1ID, QStringLiteral("10"));
    EXPECT_FALSE(relation->lecture2ID.has_value());
    EXPECT_TRUE(relation->comment.isEmpty());
    EXPECT_GE(relation->createdAt, before);
    EXPECT_LE(relation->createdAt, Timestamp::now());
    EXPECT_EQ(relation->toJson()["lecture2ID"], nullptr);
}

TEST(LectureRelation, UnknownOrMissingTypeGivesNoRelation)
{
    // A missing or unknown type is no error: the caller gets null and can skip the record.
    EXPECT_EQ(LectureRelation::createFromJson(Json::parse(R"({"lecture1ID": "1"})")), nullptr);
    EXPECT_EQ(LectureRelation::createFromJson(Json::parse(R"({"relationType": "SometimesBefore"})")), nullptr);
    EXPECT_FALSE(LectureRelation::kindOf(QStringLiteral("alwaysbefore")).has_value());
}

TEST(LectureRelation, MalformedValuesAreErrors)
{
    // Once the type is known, a bad value throws. A date that cannot be parsed is a format error,
    // and a 1 in place of true is a type error.
    EXPECT_THROW(
        LectureRelation::createFromJson(Json::parse(R"({"relationType": "AlwaysBefore", "createdAt": "yesterday"})")),
        FormatException);
    EXPECT_THROW(
        LectureRelation::createFromJson(Json::parse(R"({"relationType": "AlwaysBefore", "enabled": 1})")), TypeError);
}

TEST(LectureRelation, ImportedFlagIsWrittenButNotReadBack)
{
    AlwaysBeforeRelation relation;
    relation.setImported(true);
    relation.setAdditional(QStringLiteral("extra"));
    const Json written = relation.toJson();
    EXPECT_EQ(written["imported"], true);
    // Flag and additional text appear in the output but are dropped here, so a relation that is
    // saved and loaded counts as not imported.
    const std::unique_ptr<LectureRelation> read = LectureRelation::createFromJson(written);
    EXPECT_FALSE(read->isImported());
    EXPECT_TRUE(read->additional().isEmpty());
}

TEST(LectureRelation, EqualityIsKindAndLectureIds)
{
    AlwaysBeforeRelation a, b;
    NeverSameDayRelation other;
    // The element type is spelled out because the addresses have different derived types, from
    // which no common list type could be deduced.
    for (LectureRelation* relation : std::initializer_list<LectureRelation*>{&a, &b, &other}) {
        relation->lecture1ID = QStringLiteral("1");
        relation->lecture2ID = QStringLiteral("2");
    }
    // The relations' own ids differ on purpose: equality leaves them out, and equal relations must
    // have equal hashes.
    a.id = 1;
    b.id = 2;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_FALSE(a == other);
    // Hashes may collide in general; this expects the kind to take part in the hash for these two
    // relations.
    EXPECT_NE(qHash(a), qHash(other));
    b.lecture2ID = QStringLiteral("3");
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == a);
}

TEST(LectureRelation, PrintsWithTheLectureNamesThroughTheSchool)
{
    FakeGroupLecture maths(10, QStringLiteral("Maths"));
    FakeGroupLecture physics(11, QStringLiteral("Physics"));
    FakeSchool school;
    school.lectures = {&maths, &physics};
    for (const KindCase& c : kKinds) {
        const std::unique_ptr<LectureRelation> relation = LectureRelation::create(c.kind);
        relation->setLecture1ID(QStringLiteral("10"));
        relation->setLecture2ID(QStringLiteral("11"));
        // Both ids are set, but without a school they cannot be turned into lectures, so the text
        // falls back to the invalid form.
        EXPECT_EQ(relation->toString(), QString::fromUtf8(c.description) + QStringLiteral(": Invalid relation"));
        relation->setSchool(&school);
        EXPECT_EQ(relation->getLecture1(), &maths);
        // The separator holds arrows and other signs outside ASCII, so it has to be decoded as
        // UTF-8.
        EXPECT_EQ(relation->toString(),
            QStringLiteral("%1: \"Maths\" %2 \"Physics\"")
                .arg(QString::fromUtf8(c.description), QString::fromUtf8(c.separator)));
        // One id that the school does not know is enough to make the relation invalid again, which
        // shows that the lectures are looked up afresh.
        relation->setLecture2ID(QStringLiteral("99"));
        EXPECT_EQ(relation->getLecture2(), nullptr);
        EXPECT_EQ(relation->toString(), QString::fromUtf8(c.description) + QStringLiteral(": Invalid relation"));
    }
}

TEST(LectureRelation, IdSettersStampAndNotifyOtherFieldsDoNot)
{
    NeverBeforeRelation relation;
    // An old, known stamp makes any later one compare greater, without waiting for the clock to
    // advance.
    relation.updatedAt = Timestamp::fromMicroseconds(0);
    int notifications = 0;
    relation.addListener([&] { ++notifications; });
    // A plain field: assigning it neither stamps nor notifies, so code that changes it has to see
    // to both itself.
    relation.comment = QStringLiteral("changed");
    EXPECT_EQ(relation.updatedAt, Timestamp::fromMicroseconds(0));
    relation.setLecture1ID(QStringLiteral("4"));
    EXPECT_GT(relation.updatedAt, Timestamp::fromMicroseconds(0));
    relation.setLecture2ID(std::nullopt);
    // Two calls of id setters give two notices, and clearing an id counts like setting one.
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(relation.lecture1ID, QStringLiteral("4"));
}

TEST(LectureRelation, NewRelationHasTheDefaults)
{
    const AlwaysSameDayRelation relation;
    EXPECT_EQ(relation.id, 0);
    EXPECT_TRUE(relation.enabled);
    EXPECT_EQ(relation.priority, 1);
    EXPECT_EQ(relation.severity, 1);
    // Both stamps must come from one clock reading; two readings could differ by a microsecond and
    // make this fail now and then.
    EXPECT_EQ(relation.createdAt, relation.updatedAt);
    EXPECT_EQ(relation.getSchool(), nullptr);
    EXPECT_FALSE(relation.toJson().contains("incompatibleRelations"));
}

}  // namespace
}  // namespace kt::test
