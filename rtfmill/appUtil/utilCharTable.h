// A value for each character below a bound, kept in blocks of 256 that are
// made when a character of the block first comes: text in one script touches
// a block or two, not the whole table (each page of memory a run touches
// costs it time).
#pragma once

#include <algorithm>
#include <memory>

template <typename T, unsigned Bound> class UtilCharTable
{
public:
    explicit UtilCharTable(T unset) : m_unset(unset) {}

    // The value of c (below Bound): the unset value until one is stored.
    T& at(unsigned c)
    {
        std::unique_ptr<T[]>& block = m_blocks[c >> 8];
        if (!block)
        {
            block.reset(new T[256]);
            std::fill(block.get(), block.get() + 256, m_unset);
        }
        return block[c & 0xFF];
    }
    // The value of c (below Bound) when its block is made, else nullptr.
    const T* find(unsigned c) const
    {
        const std::unique_ptr<T[]>& block = m_blocks[c >> 8];
        return block ? &block[c & 0xFF] : nullptr;
    }

private:
    static_assert(Bound % 256 == 0, "whole blocks");
    T m_unset;
    std::unique_ptr<T[]> m_blocks[Bound / 256];
};
