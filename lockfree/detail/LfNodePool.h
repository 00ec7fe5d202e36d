#pragma once

// The node pool of the node-based containers: nodes are made a block at a time, named by 32-bit
// indices (0 is "none") and recycled through a tagged LIFO free list; no node is given back to the
// allocator before the container is destroyed.
//
// The free list is split over the thread shards: a thread pushes and pops its own shard and takes
// over another shard's whole list when its own is empty, so threads that only free and threads that
// only take nodes meet once per list rather than once per node.
//
// Node index i lives in table entry (i - 1) / 256 at slot (i - 1) % 256. A block of more than 256
// nodes takes consecutive entries. Node types provide `std::atomic<std::uint32_t> link`, which
// chains them while they are free.

#include "lockfree/detail/LfIndexFreeList.h"
#include "lockfree/detail/LfLimits.h"
#include "lockfree/detail/LfMemory.h"
#include "lockfree/detail/LfProcessor.h"
#include "lockfree/detail/LfSegmentedArray.h"
#include "lockfree/detail/LfThreadShard.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

namespace lockfree
{

template <class Node> class LfNodePool
{
public:
    static constexpr std::uint32_t kNodesPerEntry = 256;

    void Init(const LfBlockLimits& limits, const LF_ALLOCATOR* allocator, LfByteCounter* counter)
    {
        m_blockSize = limits.blockSize;
        m_remaining.store(limits.maxCount, std::memory_order_relaxed);
        m_allocator = allocator;
        m_bytes = counter;
    }

    void FreeAll()
    {
        const std::uint32_t entries = m_entryCount.load(std::memory_order_acquire);
        for (std::uint32_t entry = 0; entry < entries; ++entry)
        {
            std::atomic<void*>* raw = m_raws.Find(entry);
            if (raw != nullptr)
            {
                LfFreeBytes(m_allocator, raw->load(std::memory_order_relaxed));
            }
        }
        m_blocks.FreeAll(m_allocator);
        m_raws.FreeAll(m_allocator);
    }

    Node& At(std::uint32_t index) const
    {
        const std::uint32_t offset = index - 1;
        return m_blocks.Find(offset / kNodesPerEntry)
            ->load(std::memory_order_acquire)[offset % kNodesPerEntry];
    }

    // True when `address` is where node `index` of this pool lives; reads no node.
    bool IsNodeAddress(std::uint32_t index, const void* address) const
    {
        if (index == 0)
        {
            return false;
        }
        const std::uint32_t offset = index - 1;
        if (offset / kNodesPerEntry >= m_entryCount.load(std::memory_order_acquire))
        {
            return false;
        }
        std::atomic<Node*>* entry = m_blocks.Find(offset / kNodesPerEntry);
        Node* base = entry != nullptr ? entry->load(std::memory_order_acquire) : nullptr;
        return base != nullptr &&
               reinterpret_cast<std::uintptr_t>(base) + (offset % kNodesPerEntry) * sizeof(Node) ==
                   reinterpret_cast<std::uintptr_t>(address);
    }

    // A free node, or a new block's first node; 0 when none can be had.
    std::uint32_t Get()
    {
        const std::uint32_t index = Pop();
        return index != 0 ? index : Grow(0);
    }
    // A free node from this thread's shard; an empty shard takes over another shard's whole list.
    std::uint32_t Pop()
    {
        const std::uint32_t own = LfThreadShard();
        for (;;)
        {
            const std::uint32_t index = m_shards[own].list.Pop(LinkOf());
            if (index != 0)
            {
                return index;
            }
            if (!RefillFromOtherShard(own))
            {
                if (m_inTransit.load(std::memory_order_acquire) == 0)
                {
                    return 0;
                }
                LfPause();
            }
        }
    }
    void Push(std::uint32_t index) { m_shards[LfThreadShard()].list.Push(index, LinkOf()); }

    // Makes a block of the block size (or `wanted` nodes when that is larger), pushes all nodes but
    // the first onto the free list and returns the first; 0 when the limit is reached or memory ran out.
    std::uint32_t Grow(std::uint32_t wanted)
    {
        const std::uint32_t count =
            Claim(std::max<std::uint32_t>(wanted, static_cast<std::uint32_t>(m_blockSize)));
        if (count == 0)
        {
            return 0;
        }
        const std::uint32_t entries = (count + kNodesPerEntry - 1) / kNodesPerEntry;
        void* raw = nullptr;
        auto* nodes = static_cast<Node*>(LfAllocAligned(m_allocator, count * sizeof(Node), *m_bytes, &raw));
        if (nodes != nullptr)
        {
            for (std::uint32_t i = 0; i < count; ++i)
            {
                new (nodes + i) Node();
            }
        }
        const std::uint32_t firstEntry = nodes != nullptr ? m_entryCount.fetch_add(entries) : 0;
        if (nodes == nullptr || !Register(firstEntry, entries, nodes, raw))
        {
            LfFreeBytes(m_allocator, raw);
            m_remaining.store(0, std::memory_order_relaxed);
            return 0;
        }
        m_totalNodes.fetch_add(count, std::memory_order_relaxed);
        const std::uint32_t first = firstEntry * kNodesPerEntry + 1;
        for (std::uint32_t i = count - 1; i >= 1; --i)
        {
            Push(first + i);
        }
        return first;
    }

    std::int64_t TotalNodes() const { return m_totalNodes.load(std::memory_order_relaxed); }

private:
    struct alignas(64) Shard
    {
        LfIndexFreeList list;
    };

    auto LinkOf() const
    {
        return [this](std::uint32_t i) -> std::atomic<std::uint32_t>& { return At(i).link; };
    }

    // Moves the whole list of the first other shard that has one onto this shard. While a list is
    // on its way its nodes are in no shard: `m_inTransit` tells a finder to look again.
    bool RefillFromOtherShard(std::uint32_t own)
    {
        for (std::uint32_t step = 1; step < kLfShardCount; ++step)
        {
            LfIndexFreeList& other = m_shards[(own + step) % kLfShardCount].list;
            if (other.IsEmpty())
            {
                continue;
            }
            m_inTransit.fetch_add(1, std::memory_order_acq_rel);
            const std::uint32_t first = other.TakeAll();
            if (first != 0)
            {
                std::uint32_t last = first;
                for (std::uint32_t next = At(last).link.load(std::memory_order_relaxed); next != 0;
                     next = At(last).link.load(std::memory_order_relaxed))
                {
                    last = next;
                }
                m_shards[own].list.PushChain(first, last, LinkOf());
            }
            m_inTransit.fetch_sub(1, std::memory_order_acq_rel);
            if (first != 0)
            {
                return true;
            }
        }
        return false;
    }

    // Takes up to `wanted` nodes from the remaining count (no limit when it is negative).
    std::uint32_t Claim(std::uint32_t wanted)
    {
        std::int32_t remaining = m_remaining.load(std::memory_order_relaxed);
        for (;;)
        {
            if (remaining < 0)
            {
                return wanted;
            }
            const auto count = std::min<std::uint32_t>(wanted, static_cast<std::uint32_t>(remaining));
            if (count == 0)
            {
                return 0;
            }
            if (m_remaining.compare_exchange_weak(remaining, remaining - static_cast<std::int32_t>(count),
                                                  std::memory_order_relaxed))
            {
                return count;
            }
        }
    }

    bool Register(std::uint32_t firstEntry, std::uint32_t entries, Node* nodes, void* raw)
    {
        std::atomic<void*>* owner = m_raws.Ensure(firstEntry, m_allocator, *m_bytes);
        if (owner == nullptr)
        {
            return false;
        }
        for (std::uint32_t e = 0; e < entries; ++e)
        {
            std::atomic<Node*>* entry = m_blocks.Ensure(firstEntry + e, m_allocator, *m_bytes);
            if (entry == nullptr)
            {
                return false;
            }
            entry->store(nodes + e * kNodesPerEntry, std::memory_order_release);
        }
        owner->store(raw, std::memory_order_relaxed);
        return true;
    }

    Shard m_shards[kLfShardCount];
    std::atomic<std::int32_t> m_inTransit{0};
    std::int32_t m_blockSize = kDefaultBlockSize;
    std::atomic<std::int32_t> m_remaining{-1};
    std::atomic<std::int64_t> m_totalNodes{0};
    std::atomic<std::uint32_t> m_entryCount{0};
    const LF_ALLOCATOR* m_allocator = nullptr;
    LfByteCounter* m_bytes = nullptr;
    LfSegmentedArray<std::atomic<Node*>> m_blocks;
    LfSegmentedArray<std::atomic<void*>> m_raws;
};

} // namespace lockfree
