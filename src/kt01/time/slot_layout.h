// Where the slots of a time collection lie in time, as plain values that outlive an edit of the
// collection: a wish grid reshaped after an edit reads from it where each of its old cells was.
#pragma once

#include <vector>

namespace kt {

// Where one slot lies in its day, in minutes since midnight (the end excluded).
struct SlotSpan {
    int start = 0;
    int end = 0;
    bool operator==(const SlotSpan&) const = default;
};

// The spans of every slot, day by day.
using SlotLayout = std::vector<std::vector<SlotSpan>>;

}  // namespace kt
