/*
 * Checks how wish grids, and between teachers the profile, are copied from one object to another.
 * Small grids built from number tables cover the cell rules on objects without a school, and the
 * fixture adds a school for the tests in which profiles are looked up by ID. Each copy returns how
 * many cells were copied or skipped and whether the profile went along; the target is then read
 * back.
 */
#include "kt01/services/copy/copy_wishes_service.h"

#include <gtest/gtest.h>

#include "kt01/objects/profiles/professor_profile.h"
#include "kt01/objects/school_fixture.h"
#include "kt01/time/wisher.h"

namespace kt::test {
namespace {

std::unique_ptr<Wisher> grid(const Wisher::Matrix& cells)
{
    // Starting from an explicit array keeps a table without days an empty array; a default Json
    // would stay null. Days may differ in length.
    Json rows = Json::array();
    for (const std::vector<int>& day : cells) {
        Json row = Json::array();
        for (int value : day)
            row.push_back(value);
        rows.push_back(row);
    }
    Json json = Json::object();
    json["wishes"] = rows;
    return Wisher::fromJson(json);
}

TEST(CopyWishes, CellsCopiedAndSkipped)
{
    // The result is the target's grid after the copy; the source has to stay as it was.
    struct Case {
        const char* what;
        Wisher::Matrix source;
        Wisher::Matrix target;
        int copied;
        int skipped;
        Wisher::Matrix result;
    };
    // Good cells (0) of the source are not counted. Any other cell is copied if the target's cell
    // exists and is good, and is skipped otherwise. Example: {1,1,0} onto {0,2,1} copies the first
    // cell, skips the second because 2 is already set, and ignores the third, giving {1,2,1}.
    const Case cases[] = {
        {"non-good cells onto good ones", {{0, 1, 2}, {2, 0, 0}}, {{0, 0, 0}, {0, 0, 1}}, 3, 0, {{0, 1, 2}, {2, 0, 1}}},
        {"cells set in the target are kept", {{1, 1, 0}}, {{0, 2, 1}}, 1, 1, {{1, 2, 1}}},
        {"a grid with fewer days", {{1, 0}, {0, 2}, {1, 1}}, {{0, 0}}, 1, 3, {{1, 0}}},
        {"a day with fewer slots", {{0, 0, 2}, {1}}, {{0, 0}, {0, 0}}, 1, 1, {{0, 0}, {1, 0}}},
        {"values above impossible are copied as they are", {{4}}, {{0}}, 1, 0, {{4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Professor source(QStringLiteral("Source"));
        StudentGroup target(QStringLiteral("Target"));
        source.setWisher(grid(c.source));
        target.setWisher(grid(c.target));

        const CopyWishesResult result = CopyWishesService::copy(source, target);

        EXPECT_EQ(result.copied, c.copied);
        EXPECT_EQ(result.skipped, c.skipped);
        EXPECT_FALSE(result.profileCopied);
        EXPECT_EQ(target.getWisher()->getWishes(), c.result);
        EXPECT_EQ(source.getWisher()->getWishes(), c.source);
    }
}

TEST(CopyWishes, NothingWithoutBothGridsOrOntoItself)
{
    RoomInstance room(QStringLiteral("Lab"));
    room.setWisher(grid({{1, 2}}));
    Course course(QStringLiteral("Year 1"));

    EXPECT_EQ(CopyWishesService::wisherOf(course), nullptr);
    const CopyWishesResult fromCourse = CopyWishesService::copy(course, room);
    EXPECT_EQ(fromCourse.copied + fromCourse.skipped, 0);

    // Now the target is the side without a grid; before, it was the source.
    room.setWisher(nullptr);
    Professor teacher(QStringLiteral("Ada"));
    teacher.setWisher(grid({{1, 2}}));
    const CopyWishesResult withoutGrid = CopyWishesService::copy(teacher, room);
    EXPECT_EQ(withoutGrid.copied + withoutGrid.skipped, 0);

    // Compared cell by cell, 1 and 2 would both be skipped as already set. A count of 0 shows that
    // copying onto itself is left out altogether.
    const CopyWishesResult ontoItself = CopyWishesService::copy(teacher, teacher);
    EXPECT_EQ(ontoItself.copied + ontoItself.skipped, 0);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(teacher.getWisher()->getWishes(), (Wisher::Matrix{{1, 2}}));
}

class CopyProfileTest : public SchoolTest {
protected:
    // The school takes ownership; the returned pointer can be null if the profile was not added,
    // so check it before use.
    ProfessorProfile* addProfile(const QString& name)
    {
        return school->addProfessorProfile(std::make_unique<ProfessorProfile>(name));
    }
};

TEST_F(CopyProfileTest, TeachersShareTheProfileEvenWithAnAllGoodGrid)
{
    Professor* source = addProfessor(QStringLiteral("Ada"));
    Professor* target = addProfessor(QStringLiteral("Bea"));
    ProfessorProfile* profile = addProfile(QStringLiteral("Part time"));
    ASSERT_NE(profile, nullptr);
    // The profile is referred to by its ID as text, and getProfile leads both teachers to the same
    // object.
    source->setProfileID(QString::number(profile->id));

    const CopyWishesResult result = CopyWishesService::copy(*source, *target);

    EXPECT_TRUE(result.profileCopied);
    // No wish was set, so no cell is copied, yet the profile still has to be.
    EXPECT_EQ(result.copied, 0);
    EXPECT_EQ(target->getProfile(), profile);
}

TEST_F(CopyProfileTest, NoProfileToOrFromOtherKinds)
{
    Professor* teacher = addProfessor(QStringLiteral("Ada"));
    Professor* plain = addProfessor(QStringLiteral("Bea"));
    ProfessorProfile* profile = addProfile(QStringLiteral("Part time"));
    teacher->setProfileID(QString::number(profile->id));
    Course* course = addCourse(QStringLiteral("Year 1"));
    StudentGroup* group = addGroup(*course, QStringLiteral("A"));
    teacher->getWisher()->setWish(0, 1, WishValue::impossible);

    const CopyWishesResult toGroup = CopyWishesService::copy(*teacher, *group);
    // A group gets no profile, but the one impossible wish at day 0, slot 1 is copied all the
    // same.
    EXPECT_FALSE(toGroup.profileCopied);
    EXPECT_EQ(toGroup.copied, 1);
    EXPECT_EQ(group->getWisher()->getWish(0, 1), WishValue::impossible);

    // A source teacher without a profile leaves the target's as it is.
    plain->setProfileID(QString::number(profile->id));
    Professor* third = addProfessor(QStringLiteral("Cy"));
    const CopyWishesResult fromPlain = CopyWishesService::copy(*third, *plain);
    EXPECT_FALSE(fromPlain.profileCopied);
    EXPECT_EQ(plain->getProfile(), profile);
}

}  // namespace
}  // namespace kt::test
