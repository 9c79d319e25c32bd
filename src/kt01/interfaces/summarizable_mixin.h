// The summary table of a course, a teacher or a student group, shown by the summary views.
// Each of those classes mixes this in and supplies its headers, rows and (courses) figures.
#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace kt {

struct SummarizableTableData {
    QStringList headers;
    QList<QVariantList> rows;  // cells: texts, numbers, booleans, colours or none
    std::optional<QVariantMap> summary;  // extra figures; courses only
};

class SummarizableMixin {
public:
    virtual ~SummarizableMixin() = default;

    // The headers, getSummaryContent() and getSummaryData() together.
    SummarizableTableData getTableData();

    // Column titles ("Tutor", "Main Room", "Sessions", "Slots" for a student group).
    virtual QStringList summaryHeaders() const = 0;
    // The table body; a teacher refreshes its summary before answering.
    virtual QList<QVariantList> getSummaryContent() = 0;
    // Extra summary figures; none unless the class has them.
    virtual std::optional<QVariantMap> getSummaryData() const { return std::nullopt; }

    // Hours without a leading zero, ":", minutes with two digits (90 -> "1:30", 5 -> "0:05").
    static QString formatMinutes(int minutes);
};

}  // namespace kt
