#pragma once

// A growable array whose elements never move: leaf k holds 16 << k elements, so element i is found
// with one bit scan and two loads, and a leaf is installed lock-free the first time an element of
// it is needed. Elements must be trivially destructible.

#include "lockfree/detail/LfMemory.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <new>
#include <type_traits>

namespace lockfree
{

template <class T> class LfSegmentedArray
{
    static_assert(std::is_trivially_destructible_v<T>);

public:
    static constexpr unsigned kLeafCount = 27;
    static constexpr std::uint32_t kFirstLeafSize = 16;
    static constexpr std::uint64_t kCapacity = (std::uint64_t{kFirstLeafSize} << kLeafCount) - kFirstLeafSize;

    // The element, or null when its leaf was never made.
    T* Find(std::uint32_t index) const
    {
        unsigned leaf = 0;
        std::uint64_t offset = 0;
        if (!Locate(index, leaf, offset))
        {
            return nullptr;
        }
        T* elements = m_leaves[leaf].load(std::memory_order_acquire);
        return elements != nullptr ? elements + offset : nullptr;
    }

    // The element, making its leaf when needed; null when the index is out of range or memory ran out.
    T* Ensure(std::uint32_t index, const LF_ALLOCATOR* allocator, LfByteCounter& counter)
    {
        unsigned leaf = 0;
        std::uint64_t offset = 0;
        if (!Locate(index, leaf, offset))
        {
            return nullptr;
        }
        T* elements = m_leaves[leaf].load(std::memory_order_acquire);
        if (elements == nullptr)
        {
            elements = InstallLeaf(leaf, allocator, counter);
        }
        return elements != nullptr ? elements + offset : nullptr;
    }

    void FreeAll(const LF_ALLOCATOR* allocator)
    {
        for (unsigned leaf = 0; leaf < kLeafCount; ++leaf)
        {
            LfFreeBytes(allocator, m_raw[leaf].exchange(nullptr, std::memory_order_relaxed));
            m_leaves[leaf].store(nullptr, std::memory_order_relaxed);
        }
    }

private:
    static bool Locate(std::uint32_t index, unsigned& leaf, std::uint64_t& offset)
    {
        const std::uint64_t shifted = std::uint64_t{index} + kFirstLeafSize;
        leaf = static_cast<unsigned>(std::bit_width(shifted)) - 5;
        if (leaf >= kLeafCount)
        {
            return false;
        }
        offset = shifted - (std::uint64_t{kFirstLeafSize} << leaf);
        return true;
    }

    T* InstallLeaf(unsigned leaf, const LF_ALLOCATOR* allocator, LfByteCounter& counter)
    {
        const std::uint64_t count = std::uint64_t{kFirstLeafSize} << leaf;
        void* raw = nullptr;
        void* memory = LfAllocAligned(allocator, count * sizeof(T), counter, &raw);
        if (memory == nullptr)
        {
            return nullptr;
        }
        T* elements = static_cast<T*>(memory);
        for (std::uint64_t i = 0; i < count; ++i)
        {
            new (elements + i) T();
        }
        T* expected = nullptr;
        if (m_leaves[leaf].compare_exchange_strong(expected, elements, std::memory_order_acq_rel))
        {
            m_raw[leaf].store(raw, std::memory_order_relaxed);
            return elements;
        }
        LfFreeBytes(allocator, raw);
        return expected;
    }

    std::atomic<T*> m_leaves[kLeafCount]{};
    std::atomic<void*> m_raw[kLeafCount]{};
};

} // namespace lockfree
