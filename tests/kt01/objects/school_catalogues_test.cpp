// The school's seminar and cycle names and its lecture relations.
#include "kt01/objects/relations/lecture_relation.h"
#include "school_fixture.h"

namespace kt::test {
namespace {

using SchoolCataloguesTest = SchoolTest;

// Covers two kinds of catalogue on the school: plain lists of seminar and cycle names, and the
// lecture relations it owns. A name is trimmed and compared without letter case when it enters a
// list, but teachers, courses and course lectures hold their own copy of the text, so a change or
// deletion has to be carried over to them. Relations are built by relation() and handed over to
// addLectureRelation(), which returns the held object, or null for one that equals a relation
// already there.
TEST_F(SchoolCataloguesTest, NamesAreStoredTrimmedAndRefusedInOtherLetterCase)
{
    EXPECT_TRUE(school->addSeminar(QStringLiteral("  Maths ")));
    EXPECT_FALSE(school->addSeminar(QStringLiteral("MATHS")));
    EXPECT_TRUE(school->addSeminar(QStringLiteral("biology")));
    EXPECT_TRUE(school->addSeminar(QStringLiteral("Art")));
    // Sorted by lower-cased text: letter case does not decide the order.
    EXPECT_EQ(
        school->seminars, (QStringList{QStringLiteral("Art"), QStringLiteral("biology"), QStringLiteral("Maths")}));
    EXPECT_TRUE(school->addCycle(QStringLiteral("Upper")));
    // Trimming comes before the comparison: the text becomes "upper", which equals the stored
    // "Upper" apart from letter case.
    EXPECT_FALSE(school->addCycle(QStringLiteral(" upper")));
    EXPECT_EQ(school->cycles, QStringList{QStringLiteral("Upper")});
}

TEST_F(SchoolCataloguesTest, ChangingASeminarFollowsTeachersAndCourseLectures)
{
    school->addSeminar(QStringLiteral("Maths"));
    school->addSeminar(QStringLiteral("Art"));
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    ada->setSeminar(QStringLiteral("Maths"));
    Professor* bo = addProfessor(QStringLiteral("Bo"));
    bo->setSeminar(QStringLiteral("maths"));  // matched exactly: not this one
    Course* course = addCourse(QStringLiteral("1A"));
    CourseLecture* algebra = addLecture(*course, QStringLiteral("Algebra"));
    algebra->seminar = QStringLiteral("Maths");

    // The new name is checked against the whole list, the old name included, so a change of letter
    // case alone is refused and the teacher keeps the old text.
    EXPECT_FALSE(school->changeSeminar(QStringLiteral("Maths"), QStringLiteral("maths")));
    EXPECT_EQ(ada->seminar(), QStringLiteral("Maths"));
    // The new name is trimmed like an added one, and the trimmed text is what the teacher and the
    // course lecture receive.
    EXPECT_TRUE(school->changeSeminar(QStringLiteral("Maths"), QStringLiteral(" Physics ")));
    EXPECT_EQ(ada->seminar(), QStringLiteral("Physics"));
    EXPECT_EQ(bo->seminar(), QStringLiteral("maths"));
    EXPECT_EQ(algebra->seminar, QStringLiteral("Physics"));
    EXPECT_EQ(school->seminars, (QStringList{QStringLiteral("Art"), QStringLiteral("Physics")}));
}

TEST_F(SchoolCataloguesTest, DeletingASeminarLeavesNoneAndACycleTheEmptyText)
{
    school->addSeminar(QStringLiteral("Maths"));
    school->addCycle(QStringLiteral("Upper"));
    Professor* ada = addProfessor(QStringLiteral("Ada"));
    ada->setSeminar(QStringLiteral("Maths"));
    Course* course = addCourse(QStringLiteral("1A"));
    course->setCycle(QStringLiteral("Upper"));
    CourseLecture* algebra = addLecture(*course, QStringLiteral("Algebra"));
    algebra->seminar = QStringLiteral("Maths");

    school->deleteSeminar(QStringLiteral("Maths"));
    school->deleteCycle(QStringLiteral("Upper"));
    EXPECT_TRUE(school->seminars.isEmpty());
    EXPECT_TRUE(school->cycles.isEmpty());
    // A seminar is optional, so a deleted one leaves no value at all; a course's cycle is plain
    // text and falls back to empty.
    EXPECT_EQ(ada->seminar(), std::nullopt);
    EXPECT_EQ(algebra->seminar, std::nullopt);
    EXPECT_EQ(course->cycle(), QString());
}

TEST_F(SchoolCataloguesTest, ChangingACycleRenamesTheCoursesOfIt)
{
    school->addCycle(QStringLiteral("Upper"));
    Course* course = addCourse(QStringLiteral("1A"));
    course->setCycle(QStringLiteral("Upper"));
    EXPECT_TRUE(school->changeCycle(QStringLiteral("Upper"), QStringLiteral("Senior")));
    EXPECT_EQ(course->cycle(), QStringLiteral("Senior"));
    EXPECT_EQ(school->cycles, QStringList{QStringLiteral("Senior")});
}

// Builds a relation that belongs to the caller until it is moved into the school. An id of 0 asks
// the school to assign one when the relation is added.
std::unique_ptr<LectureRelation> relation(RelationKind kind, const QString& first, const QString& second, qint64 id)
{
    auto made = LectureRelation::create(kind);
    made->id = id;
    made->lecture1ID = first;
    made->lecture2ID = second;
    return made;
}

// Equality looks at the kind and the two lectures in order, not at the id. So 12 is dropped as
// equal to 11, while 13 with the lectures swapped and 14 with another kind are kept, which leaves
// three.
TEST_F(SchoolCataloguesTest, ARelationIsStoredOnceAndTheOtherOrderIsAnotherRelation)
{
    school->addLectureRelation(relation(RelationKind::alwaysBefore, "1", "2", 11));
    school->addLectureRelation(relation(RelationKind::alwaysBefore, "1", "2", 12));
    school->addLectureRelation(relation(RelationKind::alwaysBefore, "2", "1", 13));
    school->addLectureRelation(relation(RelationKind::neverSameDay, "1", "2", 14));
    ASSERT_EQ(school->lectureRelations().size(), 3u);
    EXPECT_EQ(school->lectureRelations()[0]->id, 11);
    EXPECT_EQ(school->lectureRelations()[0]->getSchool(), school.get());
    EXPECT_EQ(school->lectureRelations()[1]->id, 13);

    LectureRelation* first = school->lectureRelations()[0];
    EXPECT_TRUE(school->removeLectureRelation(*first));
    // The relation is no longer listed and no other has id 11, so neither the object nor its id
    // finds a match.
    EXPECT_FALSE(school->removeLectureRelation(*first));
    EXPECT_EQ(school->lectureRelations().size(), 2u);
}

TEST_F(SchoolCataloguesTest, RemovingARelationTakesThatOneAmongRelationsOfOneId)
{
    // As documents written before relations had ids of their own hold them.
    LectureRelation* first = school->addLectureRelation(relation(RelationKind::alwaysBefore, "1", "2", 5));
    LectureRelation* second = school->addLectureRelation(relation(RelationKind::alwaysAfter, "2", "1", 5));
    // The object itself is matched before the id: a search by id 5 alone would reach the first
    // relation and remove the wrong one.
    EXPECT_TRUE(school->removeLectureRelation(*second));
    EXPECT_EQ(school->lectureRelations(), std::vector<LectureRelation*>{first});
    // A copy that is not listed still finds a relation of its id.
    const std::unique_ptr<LectureRelation> copy = relation(RelationKind::alwaysBefore, "1", "2", 5);
    EXPECT_TRUE(school->removeLectureRelation(*copy));
    EXPECT_TRUE(school->lectureRelations().empty());
}

TEST_F(SchoolCataloguesTest, ARelationIsFoundByItsIdTextOrNumber)
{
    LectureRelation* first = school->addLectureRelation(relation(RelationKind::alwaysBefore, "1", "2", 7));
    LectureRelation* second = school->addLectureRelation(relation(RelationKind::alwaysAfter, "2", "1", 12));
    // The text is compared as a number, so "012" finds id 12; "3" is a number that no relation
    // has, and "x" is not a number.
    const struct {
        const char* id;
        LectureRelation* found;
    } cases[] = {{"7", first}, {"12", second}, {"012", second}, {"3", nullptr}, {"x", nullptr}, {"", nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(school->findRelationById(QString::fromUtf8(c.id)), c.found) << c.id;
}

// Lists the ids in the order the school holds the relations, so a comparison checks both numbering
// and order.
std::vector<qint64> relationIds(const School& school)
{
    std::vector<qint64> ids;
    for (const LectureRelation* held : school.lectureRelations())
        ids.push_back(held->id);
    return ids;
}

TEST_F(SchoolCataloguesTest, ARelationWithoutIdGetsTheLargestIdPlusOneAndKeepsItThroughADocument)
{
    school->addLectureRelation(relation(RelationKind::alwaysBefore, "1", "2", 0));
    school->addLectureRelation(relation(RelationKind::alwaysAfter, "2", "1", 0));
    school->addLectureRelation(relation(RelationKind::neverSameDay, "1", "3", 10));
    school->addLectureRelation(relation(RelationKind::neverSameDay, "3", "1", 0));
    // An equal relation is dropped before it draws an id.
    EXPECT_EQ(school->addLectureRelation(relation(RelationKind::alwaysBefore, "1", "2", 0)), nullptr);
    school->addLectureRelation(relation(RelationKind::alwaysSameDay, "2", "3", 0));
    // The first two draw 1 and 2, and the given 10 is kept. The next draws 10 + 1 = 11, and the
    // one after the dropped duplicate draws 12, so no number is lost to the duplicate.
    EXPECT_EQ(relationIds(*school), (std::vector<qint64>{1, 2, 10, 11, 12}));

    const std::unique_ptr<School> read = School::fromJson(school->toJson());
    EXPECT_EQ(relationIds(*read), relationIds(*school));
    // The school that was read goes on from the largest id in the document, 12, and does not start
    // again at 1.
    read->addLectureRelation(relation(RelationKind::neverBefore, "3", "2", 0));
    EXPECT_EQ(relationIds(*read).back(), 13);
}

}  // namespace
}  // namespace kt::test
