// Fits a table's columns into the width it is given: the widest columns give up space first, each
// down to its own floor, so that a narrow window keeps every column, the row buttons included, in
// view with cut texts instead of hiding the buttons behind a horizontal scroll.
#pragma once

#include <vector>

#include <QProxyStyle>

namespace kt {

// The widths that fit `available` pixels, starting from each column's natural width: columns
// wider than a common cap are cut to it, never below their floor (a floor at or above the natural
// width keeps the column whole). Where everything fits, the natural widths come back unchanged;
// where even the floors do not fit, the floors come back.
std::vector<int> fitColumnWidths(const std::vector<int>& natural, const std::vector<int>& floors, int available);

// The style of a cut table's header: a title wider than its section ends in "…" (the platform
// style clips a centred title on both sides instead). Owned by the header it is set on.
class ElidingHeaderStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit ElidingHeaderStyle(QWidget* header);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
};

}  // namespace kt
