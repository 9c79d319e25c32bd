// The width of a document window's tree panel while the user drags its splitter: kept between
// 200 and a maximum that the layout sets to half the content's width. Notifies its listeners on
// a change of size and at the start and end of a drag; the maximum changes silently because the
// layout sets it and reads the size right after. Owned by the window content.
#pragma once

#include <QString>

#include "kt01/utils/notifier.h"

namespace kt {

class ResizablePanelController : public Notifier {
public:
    static constexpr double kMinSize = 200;
    static constexpr double kInitialMaxSize = 500;

    // The initial size is clamped into 200..500.
    explicit ResizablePanelController(double initialSize);

    double size() const { return m_size; }
    double minSize() const { return kMinSize; }
    double maxSize() const { return m_maxSize; }
    bool isResizing() const { return m_resizing; }

    // A value that is not a number, infinite or below 200 is logged and ignored; otherwise it
    // becomes the maximum and a larger size is lowered to it. Never notifies.
    void updateMaxSize(double maxSize);
    // Moves the size by `delta`, kept between the minimum and the maximum; notifies when the
    // size changed. A delta that is not a finite number is logged and ignored.
    void updateSizeSafely(double delta);
    // At the minimum or at the maximum.
    bool isAtConstraint() const;
    void startResize();
    void endResize();

    // A number as the console lines show it: "175.0", "412.5", "NaN", "Infinity".
    static QString formatNumber(double value);

private:
    double m_size;
    double m_maxSize = kInitialMaxSize;
    bool m_resizing = false;
};

}  // namespace kt
