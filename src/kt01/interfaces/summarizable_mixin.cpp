/*
 * Gathers a class's summary table from its virtual parts and writes minute counts as hours and
 * minutes.
 */
#include "kt01/interfaces/summarizable_mixin.h"

namespace kt {

SummarizableTableData SummarizableMixin::getTableData()
{
    QStringList headers = summaryHeaders();
    QList<QVariantList> rows = getSummaryContent();
    return {std::move(headers), std::move(rows), getSummaryData()};
}

QString SummarizableMixin::formatMinutes(int minutes)
{
    const int hours = minutes / 60;
    const int rest = ((minutes % 60) + 60) % 60;
    // Width 2 with a '0' fill pads the minutes: 125 gives 2 and 5, so "2:05".
    return QStringLiteral("%1:%2").arg(hours).arg(rest, 2, 10, QLatin1Char('0'));
}

}  // namespace kt
