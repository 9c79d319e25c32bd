// A set of unordered pairs of SAT literals, kept in one open-addressed table: asked about a pair
// again and again (the pairs of the constant literal with the others, at every set stated
// pairwise), it allocates nothing, where a node-based set allocated a node per pair.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "clause_sink.h"

namespace ktsolver {

class LiteralPairSet {
public:
    // Adds the pair (in either order); true when it was not held yet.
    bool insert(Lit a, Lit b)
    {
        if (2 * (m_size + 1) > m_slots.size())
            grow();
        const auto first = static_cast<std::uint32_t>(a);
        const auto second = static_cast<std::uint32_t>(b);
        // Never 0, the empty slot's mark: a SAT literal is never 0.
        const std::uint64_t key = std::uint64_t{std::min(first, second)} << 32 | std::max(first, second);
        if (!place(key))
            return false;
        ++m_size;
        return true;
    }

    // Empties the set and gives its memory back.
    void release()
    {
        std::vector<std::uint64_t>().swap(m_slots);
        m_size = 0;
    }

private:
    static constexpr std::size_t kFirstSlots = 1024;

    // Puts the key in its slot, or finds it there: false when it was held already.
    bool place(std::uint64_t key)
    {
        const std::size_t mask = m_slots.size() - 1;
        // Fibonacci hashing spreads the pairs of neighbouring literals over the table.
        for (std::size_t slot = (key * 0x9E3779B97F4A7C15ULL) >> m_shift;; slot = (slot + 1) & mask) {
            if (m_slots[slot] == key)
                return false;
            if (m_slots[slot] == 0) {
                m_slots[slot] = key;
                return true;
            }
        }
    }

    void grow()
    {
        std::vector<std::uint64_t> old(std::max(kFirstSlots, 2 * m_slots.size()), 0);
        old.swap(m_slots);
        m_shift = 64 - static_cast<int>(std::countr_zero(m_slots.size()));
        for (const std::uint64_t key : old)
            if (key != 0)
                place(key);
    }

    std::vector<std::uint64_t> m_slots;
    std::size_t m_size = 0;
    int m_shift = 64;
};

}  // namespace ktsolver
