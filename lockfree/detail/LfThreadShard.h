#pragma once

// Threads are spread over a few shards (round robin by first use), so that per-shard free lists
// and counters are mostly touched by one thread each.

#include <atomic>
#include <cstdint>

namespace lockfree
{

inline constexpr std::uint32_t kLfShardCount = 8;

std::uint32_t LfThreadShard();

// A counter split over the shards; the sum may briefly lag the changes.
class LfShardedCounter
{
public:
    void Add(std::int64_t delta)
    {
        m_slots[LfThreadShard()].value.fetch_add(delta, std::memory_order_relaxed);
    }
    std::int64_t Sum() const
    {
        std::int64_t sum = 0;
        for (const Slot& slot : m_slots)
        {
            sum += slot.value.load(std::memory_order_relaxed);
        }
        return sum;
    }

private:
    struct alignas(64) Slot
    {
        std::atomic<std::int64_t> value{0};
    };
    Slot m_slots[kLfShardCount];
};

} // namespace lockfree
