/*
 * Checks how lists of id texts are matched to objects and cleaned of repeats. An id text counts
 * only if it is exactly the decimal form of a 64-bit number, and selecting objects by such texts
 * follows the order of the objects, not of the texts. Removing repeats works on plain texts and
 * keeps the order of first appearance. The cases sit in tables, and a failing one prints its
 * input.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "kt01/objects/id_lists.h"
#include "kt01/objects/model_json.h"
#include "kt01/objects/stand_by.h"

namespace {

using kt::StandBy;

// Owns the stand-bys and offers the plain pointers that selectListed takes. Each object is
// allocated separately, so its pointer stays valid while the owning vector grows.
struct Listed {
    std::vector<std::unique_ptr<StandBy>> owned;
    std::vector<StandBy*> objects;

    explicit Listed(const std::vector<qint64>& ids)
    {
        for (const qint64 id : ids) {
            owned.push_back(std::make_unique<StandBy>(QStringLiteral("Duty %1").arg(id)));
            owned.back()->id = id;
            objects.push_back(owned.back().get());
        }
    }
};

std::vector<qint64> idsOf(const std::vector<StandBy*>& objects)
{
    std::vector<qint64> ids;
    for (const StandBy* object : objects)
        ids.push_back(object->id);
    return ids;
}

TEST(IdLists, SelectListedKeepsTheObjectsOrderAndMatchesOnlyExactIdTexts)
{
    // The ids are deliberately unsorted: asking for "3" and "7" must give 7 before 3, which
    // neither the order of the texts nor numeric order would produce.
    const Listed listed({7, 12, -10, 3, 70});
    const struct {
        QStringList ids;
        std::vector<qint64> expected;
    } cases[] = {
        {{}, {}},
        {{QStringLiteral("3"), QStringLiteral("7")}, {7, 3}},
        {{QStringLiteral("7"), QStringLiteral("7")}, {7}},
        {{QStringLiteral("-10"), QStringLiteral("70")}, {-10, 70}},
        // Only an id's own decimal text names it.
        {{QStringLiteral("07"), QStringLiteral("+7"), QStringLiteral(" 7"), QStringLiteral("7.0")}, {}},
        {{QStringLiteral("x"), QStringLiteral(""), QStringLiteral("12")}, {12}},
        {{QStringLiteral("99")}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(kt::id_lists::selectListed(listed.objects, c.ids)), c.expected)
            << c.ids.join(u',').toStdString();
}

TEST(IdLists, AnIdIsNamedOnlyByItsOwnDecimalText)
{
    using kt::model_json::idNamedBy;
    EXPECT_EQ(idNamedBy(QStringLiteral("42")), 42);
    EXPECT_EQ(idNamedBy(QStringLiteral("-11")), -11);
    EXPECT_EQ(idNamedBy(QStringLiteral("0")), 0);
    EXPECT_EQ(idNamedBy(QStringLiteral("9223372036854775807")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(idNamedBy(QStringLiteral("-9223372036854775808")), std::numeric_limits<qint64>::min());
    // "-0" fails because zero is written "0". The long numbers lie outside the 64-bit range, two
    // of them by just one, and must be refused, not wrapped round.
    for (const char* text : {"042", "+42", "42 ", " 42", "4e1", "", "-", "-0", "-042", "--4", "4-2", "abc",
             "99999999999999999999", "9223372036854775808", "-9223372036854775809", "18446744073709551616"})
        EXPECT_EQ(idNamedBy(QString::fromLatin1(text)), std::nullopt) << text;
}

}  // namespace

TEST(IdLists, DistinctKeepsTheFirstPlaceOfEachText)
{
    const auto texts = [](std::initializer_list<const char*> items) {
        QStringList list;
        for (const char* item : items)
            list.append(QString::fromLatin1(item));
        return list;
    };
    // In the last case the second "3" and the second "1" go, leaving 3, 1, 2 unsorted.
    const std::vector<std::pair<QStringList, QStringList>> cases = {
        {{}, {}},
        {texts({"7"}), texts({"7"})},
        {texts({"7", "7"}), texts({"7"})},
        {texts({"3", "1", "3", "2", "1"}), texts({"3", "1", "2"})},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(kt::id_lists::distinct(input), expected) << input.join(u',').toStdString();
}
