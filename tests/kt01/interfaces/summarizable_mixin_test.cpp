#include <gtest/gtest.h>

#include "kt01/interfaces/summarizable_mixin.h"

namespace {
// A summary with figures, like a course's, whose rows are rebuilt on each request.
class CountingSummary : public kt::SummarizableMixin {
public:
    QStringList summaryHeaders() const override { return {"Name", "Sessions"}; }
    QList<QVariantList> getSummaryContent() override
    {
        // Counted so that the test can show that one getTableData call asks for the rows just
        // once; a second request would rebuild them needlessly.
        ++refreshes;
        return {{"Maths", 4}, {"Art", 2}};
    }
    std::optional<QVariantMap> getSummaryData() const override { return QVariantMap{{"total", 6}}; }
    int refreshes = 0;
};

class PlainSummary : public kt::SummarizableMixin {
public:
    QStringList summaryHeaders() const override { return {"Tutor"}; }
    QList<QVariantList> getSummaryContent() override { return {}; }
};
}  // namespace

TEST(SummarizableMixin, TableDataGathersHeadersRowsAndFigures)
{
    CountingSummary course;
    const kt::SummarizableTableData data = course.getTableData();
    EXPECT_EQ(data.headers, QStringList({"Name", "Sessions"}));
    EXPECT_EQ(data.rows, (QList<QVariantList>{{"Maths", 4}, {"Art", 2}}));
    EXPECT_EQ(data.summary, (QVariantMap{{"total", 6}}));
    EXPECT_EQ(course.refreshes, 1);

    PlainSummary group;
    const kt::SummarizableTableData plain = group.getTableData();
    EXPECT_TRUE(plain.rows.isEmpty());
    // PlainSummary does not override getSummaryData, so the summary is absent, not an empty map.
    EXPECT_FALSE(plain.summary.has_value());
}

TEST(SummarizableMixin, FormatMinutesWritesHoursAndTwoDigitMinutes)
{
    const struct {
        int minutes;
        // Hours are not padded and do not wrap at 24: 1505 = 25 * 60 + 5 gives 25:05. Minutes
        // below ten get a leading zero.
        const char* text;
    } cases[] = {{90, "1:30"}, {5, "0:05"}, {600, "10:00"}, {59, "0:59"}, {0, "0:00"}, {1505, "25:05"}};
    for (const auto& c : cases)
        EXPECT_EQ(kt::SummarizableMixin::formatMinutes(c.minutes), c.text) << c.minutes;
}
