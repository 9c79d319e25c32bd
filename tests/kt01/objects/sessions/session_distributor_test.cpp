/*
 * Pins down how a distributor built from a list of integers compares, refuses an empty list and
 * writes itself as JSON and text. Each test builds its own objects, so the tests can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/objects/sessions/session_distributor.h"
#include "support/error_message.h"

namespace kt::test {
namespace {

TEST(SessionDistributor, ComparesListsInOrder)
{
    struct Case {
        std::vector<int> a;
        std::vector<int> b;
        bool equal;
    };
    // Position and length both count: the second pair holds the same values in another order, and
    // in the third a trailing 0 is enough to make the lists differ.
    const Case cases[] = {
        {{1, 1, 2}, {1, 1, 2}, true},
        {{1, 2, 1}, {1, 1, 2}, false},
        {{2}, {2, 0}, false},
        {{3}, {3}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionDistributor(c.a) == SessionDistributor(c.b), c.equal)
            << SessionDistributor(c.a).toString().toStdString();
}

TEST(SessionDistributor, EmptyListIsRefusedUnlessTheLectureHasNoSessions)
{
    EXPECT_EQ(errorMessageOf<ArgumentError>([] { SessionDistributor distributor{std::vector<int>{}}; }),
        QStringLiteral("Distribution array cannot be empty"));
    // The named factory gives the empty list that the constructor rejects, and its JSON keeps the
    // key with an empty array.
    const SessionDistributor none = SessionDistributor::forNoWeeklySessions();
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.toJson().dump(), R"({"distribution":[]})");
    EXPECT_FALSE(none == SessionDistributor({1}));
}

TEST(SessionDistributor, WritesItsListAndText)
{
    const SessionDistributor distributor({1, 1, 2});
    EXPECT_EQ(distributor.toJson().dump(), R"({"distribution":[1,1,2]})");
    EXPECT_EQ(distributor.toString(), QStringLiteral("SessionDistributor(distribution: [1, 1, 2])"));
    EXPECT_EQ(SessionDistributor({0, -1}).distribution(), (std::vector<int>{0, -1}));  // values are not checked
}

}  // namespace
}  // namespace kt::test
