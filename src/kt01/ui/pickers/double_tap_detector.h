// Tells a double tap from two single taps for the choosers that act on a double tap (the teacher
// and room selectors): a tap on the same row as the tap before, less than 400 ms after it. The
// time comes from the current clock (Clock::current), so tests move it by hand.
#pragma once

#include <optional>

#include "kt01/utils/clock.h"
#include "kt01/utils/timestamp.h"

namespace kt {

// `Key` names a row (a teacher, a row key text); it is compared with ==.
template <typename Key>
class DoubleTapDetector {
public:
    static constexpr qint64 kIntervalMs = 400;

    // True when this tap completes a double tap (which is then forgotten). Otherwise, and always
    // when the row offers no double tap (`canDouble` false), the tap is remembered and false
    // returned.
    bool tap(const Key& key, bool canDouble = true)
    {
        const Timestamp now = Clock::current().now();
        const bool isDouble = canDouble && m_lastAt && m_lastKey == key
            && now.microsecondsSinceEpoch() - m_lastAt->microsecondsSinceEpoch() < kIntervalMs * 1000;
        if (isDouble) {
            m_lastKey.reset();
            m_lastAt.reset();
        } else {
            m_lastKey = key;
            m_lastAt = now;
        }
        return isDouble;
    }

private:
    std::optional<Key> m_lastKey;
    std::optional<Timestamp> m_lastAt;
};

}  // namespace kt
