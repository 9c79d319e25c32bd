/*
 * Ties each severity to its name and its index, from 0 for info to 2 for error, so a change to
 * either mapping fails here.
 */
#include <gtest/gtest.h>

#include "kt01/objects/problem_severity.h"

TEST(ProblemSeverity, NamesAndIndicesFollowTheOrder)
{
    using kt::ProblemSeverity;
    const struct {
        ProblemSeverity severity;
        const char* name;
        int index;
    } cases[] = {{ProblemSeverity::info, "info", 0}, {ProblemSeverity::warning, "warning", 1},
        {ProblemSeverity::error, "error", 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(kt::problemSeverityName(c.severity), c.name);
        EXPECT_EQ(kt::problemSeverityIndex(c.severity), c.index);
    }
}
