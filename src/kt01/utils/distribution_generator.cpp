/*
 * Turns session distributions into "+" text and back, and lists every way to split a count.
 * Formatting and parsing each check their input and throw on the first problem. Listing runs in
 * three steps: an iterative walk produces the partitions, a sort puts them in display order, and
 * each is joined into text.
 */
#include "kt01/utils/distribution_generator.h"

#include <algorithm>
#include <vector>

#include "kt01/exceptions/kt_exceptions.h"

namespace kt {

namespace {
using Partition = QList<int>;

QString joinNumbers(const QList<int>& values, const QString& separator)
{
    QStringList parts;
    for (int value : values)
        parts << QString::number(value);
    return parts.join(separator);
}

QString joinWithPlus(const QList<int>& values)
{
    return joinNumbers(values, QStringLiteral("+"));
}

// "[1, 0]"
QString listText(const QList<int>& values)
{
    return QLatin1Char('[') + joinNumbers(values, QStringLiteral(", ")) + QLatin1Char(']');
}

// Every partition of n into non-decreasing parts, in lexicographic order, by the iterative
// ascending-composition walk: each step turns the last two parts into the next partition.
QList<Partition> ascendingPartitions(int n)
{
    // For n = 4 the walk yields 1+1+1+1, 1+1+2, 1+3, 2+2 and 4, then stops because k is back at 0.
    QList<Partition> out;
    std::vector<int> a(static_cast<std::size_t>(n) + 1, 0);
    int k = 1;
    int y = n - 1;
    while (k != 0) {
        // x is the second-to-last part raised by one and y is the last part less one, so their sum
        // is unchanged: after 1+1+2, x = 2 and y = 1.
        int x = a[static_cast<std::size_t>(k - 1)] + 1;
        --k;
        // Repeats x as long as the rest can still be split into two parts no smaller than x, which
        // keeps the parts non-decreasing.
        while (2 * x <= y) {
            a[static_cast<std::size_t>(k)] = x;
            y -= x;
            ++k;
        }
        const int l = k + 1;
        while (x <= y) {
            a[static_cast<std::size_t>(k)] = x;
            a[static_cast<std::size_t>(l)] = y;
            out.append(Partition(a.begin(), a.begin() + l + 1));
            ++x;
            --y;
        }
        // Merges the two last parts into one, so 1+1+1+1 is followed by 1+1+2.
        a[static_cast<std::size_t>(k)] = x + y;
        y = x + y - 1;
        out.append(Partition(a.begin(), a.begin() + k + 1));
    }
    return out;
}

// The walk's own order differs from this one from 6 upwards: it yields 1+5 before 2+2+2, while
// here the three parts come first.
bool displayOrder(const Partition& a, const Partition& b)
{
    if (a.size() != b.size())
        return a.size() > b.size();
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}
}  // namespace

QString DistributionGenerator::formatDistribution(const QList<int>& distribution)
{
    if (distribution.isEmpty())
        throw ArgumentError(QStringLiteral("Distribution array cannot be empty"));
    if (std::any_of(distribution.begin(), distribution.end(), [](int value) { return value <= 0; }))
        throw ArgumentError(QStringLiteral("Distribution values must be positive, got: ") + listText(distribution));
    return joinWithPlus(distribution);
}

QList<int> DistributionGenerator::parseDistribution(const QString& text)
{
    if (text.isEmpty())
        throw FormatException(QStringLiteral("Distribution string cannot be empty"));
    QList<int> distribution;
    for (const QString& part : text.split(QLatin1Char('+'))) {
        bool ok = false;
        // The split keeps empty parts, so "1++2" or a trailing "+" fails here as not a number.
        const int value = part.trimmed().toInt(&ok, 10);
        if (!ok)
            throw FormatException(
                QStringLiteral("Invalid distribution format: \"%1\". Expected format: \"1+1+2\"").arg(text));
        distribution.append(value);
    }
    return distribution;
}

QStringList DistributionGenerator::generateDistributions(int count)
{
    if (count <= 0 || count > kMaxListedCount)
        return {};
    QList<Partition> partitions = ascendingPartitions(count);
    std::sort(partitions.begin(), partitions.end(), displayOrder);
    QStringList texts;
    texts.reserve(partitions.size());
    for (const Partition& partition : partitions)
        texts << joinWithPlus(partition);
    return texts;
}

}  // namespace kt
