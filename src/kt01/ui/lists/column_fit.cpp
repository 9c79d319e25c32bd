#include "kt01/ui/lists/column_fit.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

#include <QStyleOptionHeader>
#include <QWidget>

namespace kt {
namespace {

// Each column's width under a cap on the widest columns.
std::vector<int> cappedWidths(const std::vector<int>& natural, const std::vector<int>& floors, int cap)
{
    std::vector<int> widths(natural.size());
    for (std::size_t column = 0; column < natural.size(); ++column)
        widths[column] = std::min(natural[column], std::max(cap, floors[column]));
    return widths;
}

int sum(const std::vector<int>& widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0);
}

}  // namespace

std::vector<int> fitColumnWidths(const std::vector<int>& natural, const std::vector<int>& floors, int available)
{
    if (sum(natural) <= available)
        return natural;
    // The widest cap under which the columns still fit: the total grows with the cap.
    int low = 0;
    int high = *std::max_element(natural.begin(), natural.end());
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (sum(cappedWidths(natural, floors, middle)) <= available)
            low = middle;
        else
            high = middle - 1;
    }
    std::vector<int> widths = cappedWidths(natural, floors, low);
    // The pixels the whole-number cap leaves over go one each to the columns cut at the cap,
    // left first.
    int spare = available - sum(widths);
    for (std::size_t column = 0; column < widths.size() && spare > 0; ++column) {
        if (widths[column] == low && widths[column] < natural[column]) {
            ++widths[column];
            --spare;
        }
    }
    return widths;
}

ElidingHeaderStyle::ElidingHeaderStyle(QWidget* header)
{
    setParent(header);
}

void ElidingHeaderStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
    if (element != CE_HeaderLabel || !header) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionHeader cut(*header);
    cut.text = header->fontMetrics.elidedText(header->text, Qt::ElideRight, header->rect.width());
    QProxyStyle::drawControl(element, &cut, painter, widget);
}

}  // namespace kt
