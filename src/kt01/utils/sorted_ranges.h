// Questions about ranges kept in ascending order, answered in one pass over both.
#pragma once

namespace kt {

// Whether two ranges in ascending order hold a common element.
template <typename First, typename Second>
bool sortedRangesIntersect(const First& first, const Second& second)
{
    auto a = first.begin();
    auto b = second.begin();
    while (a != first.end() && b != second.end()) {
        if (*a == *b)
            return true;
        if (*a < *b)
            ++a;
        else
            ++b;
    }
    return false;
}

}  // namespace kt
