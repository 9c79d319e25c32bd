// Converts a lecture's session distribution between its list form ([1, 1, 2]: session lengths
// in slots) and the text the user sees and types ("1+1+2"), and lists every distribution of a
// weekly count for the drop-down that offers them. Static operations; no state.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kt {

class DistributionGenerator {
public:
    // The values joined with "+"; raises ArgumentError for an empty list or a value below 1.
    static QString formatDistribution(const QList<int>& distribution);
    // Splits at "+" and reads each trimmed part as a decimal integer, keeping the order; raises
    // FormatException for an empty text or a part that is not a number. Zero and negative parts
    // are accepted here: the lecture checks the distribution against its weekly load.
    static QList<int> parseDistribution(const QString& text);
    // The largest count whose distributions are listed: 627 texts, about what a drop-down can
    // show. The count comes from documents (the Break's is the week's slot total) and the
    // number of partitions grows exponentially with it.
    static constexpr int kMaxListedCount = 20;

    // Every partition of the count into non-decreasing positive parts, as texts: more parts
    // first, then part by part ascending (4: 1+1+1+1, 1+1+2, 1+3, 2+2, 4). Empty for count < 1
    // and for a count above kMaxListedCount. No recursion.
    static QStringList generateDistributions(int count);
};

}  // namespace kt
