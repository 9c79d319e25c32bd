/*
 * Checks the texts that describe how a count is split into parts, such as "1+1+2" for 4.
 * Formatting, parsing and listing are tested apart first, and then together: each listed text is
 * parsed back and its parts are checked for sum and order. Wrong values raise ArgumentError when
 * formatting and wrong text raises FormatException when parsing, while a count that cannot be
 * listed gives an empty list and no error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>

#include <QSet>

#include "kt01/exceptions/kt_exceptions.h"
#include "kt01/utils/distribution_generator.h"
#include "support/error_message.h"

using kt::DistributionGenerator;

using kt::test::errorMessageOf;

TEST(DistributionGenerator, FormatJoinsPositiveValues)
{
    EXPECT_EQ(DistributionGenerator::formatDistribution({3}), "3");
    EXPECT_EQ(DistributionGenerator::formatDistribution({1, 1, 2}), "1+1+2");
    EXPECT_EQ(errorMessageOf<kt::ArgumentError>([] { DistributionGenerator::formatDistribution({}); }),
        "Distribution array cannot be empty");
    // One bad value refuses the whole list, and the message shows every value, not just the bad
    // one.
    EXPECT_EQ(errorMessageOf<kt::ArgumentError>([] {
        DistributionGenerator::formatDistribution({1, 0});
    }),
        "Distribution values must be positive, got: [1, 0]");
    EXPECT_EQ(errorMessageOf<kt::ArgumentError>([] { DistributionGenerator::formatDistribution({-2}); }),
        "Distribution values must be positive, got: [-2]");
}

TEST(DistributionGenerator, ParseReadsTrimmedPartsInOrder)
{
    // Parsing checks only that the parts are integers: "2+0+-1" is read as it stands, although
    // formatDistribution would refuse its zero.
    const struct {
        QString text;
        QList<int> values;
    } cases[] = {{"2 + 2", {2, 2}}, {"1+1+2", {1, 1, 2}}, {" 3 ", {3}}, {"2+0+-1", {2, 0, -1}}};
    for (const auto& c : cases)
        EXPECT_EQ(DistributionGenerator::parseDistribution(c.text), c.values) << c.text.toStdString();
}

TEST(DistributionGenerator, ParseRejectsEmptyTextAndPartsThatAreNotNumbers)
{
    EXPECT_EQ(errorMessageOf<kt::FormatException>([] { DistributionGenerator::parseDistribution(""); }),
        "Distribution string cannot be empty");
    // "1++2" and "+" hold empty parts, and the two blanks get past the check for empty text but
    // hold no number. The message quotes the text untrimmed.
    for (const QString text : {"2+x", "1++2", "  ", "1+2.5", "+"}) {
        EXPECT_EQ(errorMessageOf<kt::FormatException>([&] { DistributionGenerator::parseDistribution(text); }),
            QStringLiteral("Invalid distribution format: \"%1\". Expected format: \"1+1+2\"").arg(text));
    }
}

TEST(DistributionGenerator, GenerateListsPartitionsMostPartsFirst)
{
    EXPECT_TRUE(DistributionGenerator::generateDistributions(0).isEmpty());
    EXPECT_TRUE(DistributionGenerator::generateDistributions(-3).isEmpty());
    EXPECT_EQ(DistributionGenerator::generateDistributions(1), QStringList({"1"}));
    EXPECT_EQ(DistributionGenerator::generateDistributions(2), QStringList({"1+1", "2"}));
    // More parts come first, and texts with equally many parts go by their first differing part,
    // so 1+3 stands before 2+2.
    EXPECT_EQ(DistributionGenerator::generateDistributions(4), QStringList({"1+1+1+1", "1+1+2", "1+3", "2+2", "4"}));
    EXPECT_EQ(DistributionGenerator::generateDistributions(5),
        QStringList({"1+1+1+1+1", "1+1+1+2", "1+1+3", "1+2+2", "1+4", "2+3", "5"}));
    // 42 and 627 are the numbers of partitions of 10 and 20, so nothing is left out or listed
    // twice.
    EXPECT_EQ(DistributionGenerator::generateDistributions(10).size(), 42);
    EXPECT_EQ(DistributionGenerator::generateDistributions(20).size(), 627);
}

TEST(DistributionGenerator, GeneratedTextsAreDistinctSortedPartitionsThatParseBack)
{
    const int count = 9;
    const QStringList texts = DistributionGenerator::generateDistributions(count);
    // A set drops duplicates, so equal sizes mean that all texts differ.
    EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size());
    QList<int> previous;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QList<int> parts = DistributionGenerator::parseDistribution(text);
        EXPECT_EQ(std::accumulate(parts.begin(), parts.end(), 0), count);
        EXPECT_TRUE(std::is_sorted(parts.begin(), parts.end()));
        if (!previous.isEmpty()) {
            // Each text is compared with the one before: it has fewer parts, or equally many and a
            // larger list by element order. For 9, the step from 1+8 to 2+7 passes by the second
            // rule.
            const bool ordered =
                previous.size() > parts.size() || (previous.size() == parts.size() && previous < parts);
            EXPECT_TRUE(ordered);
        }
        previous = parts;
    }
}

TEST(DistributionGenerator, CountsAboveWhatADropDownShowsAnswerNothing)
{
    // Counts come from documents: a weekly load of 60 once took seconds and a gigabyte, and
    // 200,000 overflowed the stack. The largest listed count still gives every partition.
    const struct {
        int count;
        // The last listed count gives 627 texts, as many as 20 does above, and one more gives
        // none.
        qsizetype size;
    } cases[] = {
        {DistributionGenerator::kMaxListedCount, 627},
        {DistributionGenerator::kMaxListedCount + 1, 0},
        {60, 0},
        {200'000, 0},
        {std::numeric_limits<int>::max(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DistributionGenerator::generateDistributions(c.count).size(), c.size) << c.count;
}
