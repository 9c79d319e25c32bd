/*
 * Runs the wrapping in a single routine, arrange, used both to place the items and to measure
 * them. setGeometry calls it to place, while heightForWidth calls it only to measure, so both
 * follow the same wrapping rule. The order of m_items is the reading order, and an item stays
 * owned by the list until takeAt hands it to the caller.
 */
#include "kt01/ui/entity_panels/flow_layout.h"

#include <QWidget>

namespace kt {

FlowLayout::FlowLayout(int spacing, int runSpacing, QWidget* parent)
    : QLayout(parent)
    , m_runSpacing(runSpacing)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int runHeight = 0;
    for (QLayoutItem* item : m_items) {
        const QSize hint = item->sizeHint();
        // The first item of a run never wraps, so one wider than the area is still placed.
        // QRect::right() is x + width - 1, hence the + 1: with area width 100 and spacing 8, two
        // 46-wide items end at 54 + 46 = 100 and share a run.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += runHeight + m_runSpacing;
            runHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + spacing();
        runHeight = std::max(runHeight, hint.height());
    }
    return y + runHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace kt
