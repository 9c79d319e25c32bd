// The geometry and stacking rules of the fix-sessions grid, free of widgets: how the panel splits
// its space, how wide a day column and how tall a minute is, how a session is cut into segments
// at break slots, and in which order overlapping boxes are stacked (with the user's choices made
// by double-clicking). The widgets call these; tests check them without a display.
#pragma once

#include <map>
#include <vector>

#include <QString>

namespace kt {

class Session;
class TimeCollection;

enum class GridDensity { comfortable, compact };

struct FixSessionsGridConstants {
    static constexpr double kMinDayWidth = 60;
    static constexpr double kFallbackDayWidth = 150;
    static constexpr double kHeaderHeight = 50;
    static constexpr double kRulerWidth = 72;
    static constexpr double kNarrowThreshold = 520;
    static constexpr double kMinPixelsPerMinute = 1.5;
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 4.0;
    static constexpr double kZoomStep = 0.25;
    static constexpr int kMaxSlotWalk = 20;
};

double densityFactor(GridDensity density);

// The split of the whole panel of width W and height H.
struct PanelSplit {
    double bandHeight = 0;  // the source list and unplaced box
    double sourceListWidth = 0;
    bool isNarrow = false;
    static PanelSplit forSize(double width, double height);
};

// The grid of a time collection laid out in Wg x Hg (a width of 0 or less counts as 800).
struct GridMetrics {
    int dayCount = 0;
    double columnWidth = 0;
    double pixelsPerMinute = 0;
    double gridStart = 0;  // minute at the top of the grid
    double span = 0;  // minutes
    double totalWidth = 0;
    double totalHeight = 0;
    static GridMetrics compute(int dayCount, double gridWidth, double gridHeight, double spanEnd, double spanStart,
        double zoom, GridDensity density);
};

// The zoom after one press of zoom out (-1) or zoom in (+1).
double steppedZoom(double zoom, int direction);
// "125%"
QString zoomText(double zoom);

// The runs of slots a session covers on the grid: Break and Lunch sessions in one piece, any
// other session split at the break slots of the collection (which it steps over uncounted).
struct SlotRun {
    int firstSlot = 0;
    int slotCount = 0;
    friend bool operator==(const SlotRun&, const SlotRun&) = default;
};
std::vector<SlotRun> sessionSegments(const Session& session, const TimeCollection* collection, bool isSpecial);

// The stacking order of overlapping boxes the user chose, by overlap key ("<day>_<first slot>").
class GridStacking {
public:
    static QString overlapKey(int day, const std::vector<Session*>& sessions);
    // The draw order: by default, fixed and locked sessions under the others; a group the user
    // cycled follows the stored order.
    std::vector<Session*> sorted(std::vector<Session*> sessions) const;
    // Sends the session to the bottom of its group; the next one comes to the top.
    void cycle(const Session& session, const std::vector<Session*>& group);
    // The sessions of the list on the session's day whose slot ranges overlap its own, itself
    // included, in list order.
    static std::vector<Session*> overlapGroup(const Session& session, const std::vector<Session*>& sessions);
    const std::map<QString, std::vector<qint64>>& orders() const { return m_zOrderByOverlap; }

private:
    std::map<QString, std::vector<qint64>> m_zOrderByOverlap;
};

}  // namespace kt
