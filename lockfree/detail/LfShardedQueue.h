#pragma once

// The queue's storage: one list of rings (LfRingQueue.h) per thread shard (LfThreadShard.h). An add
// goes to the adding thread's own shard, so adders never claim positions of one ring against each
// other; a take starts at the shard its thread took from last and visits the others in turn, and when
// another taker claims the same entry first it moves on to the next shard instead of fighting for the
// next entry of the same ring, so takers spread over the shards. Each shard's ring list is safe for
// any number of threads, so threads that share a shard, or take from the same one, stay correct.
//
// Entries added by one thread leave in the order they were added; entries of different threads are
// taken in no particular order between them.

#include "lockfree/LfTypes.h"
#include "lockfree/detail/LfMemory.h"
#include "lockfree/detail/LfRingQueue.h"
#include "lockfree/detail/LfThreadShard.h"

#include <atomic>
#include <cstdint>

namespace lockfree
{

class LfShardedQueue
{
public:
    // Ring parameters of every shard (LfRingQueue::Init). The calling thread's shard is made at once.
    bool Init(const LF_ALLOCATOR* allocator, LfByteCounter* counter, std::uint32_t ringCapacity,
              bool singleRing);
    void FreeAll();

    // 0 placed; 258 when there is no room and none can be made.
    LfResult TryPlace(LfValue value);
    // 0 taken; 258 when every shard is empty.
    LfResult TryTake(LfValue* value);
    bool IsEmpty();
    // Walks the entries shard by shard, each shard's oldest first, without synchronisation.
    LfResult Enumerate(void* context, LfEnumCallback callback);

private:
    // The shard's ring list, made on first use; null when it cannot be made.
    LfRingQueue* Shard(std::uint32_t shard);
    LfRingQueue* MakeShard(void** raw);
    void FreeShard(LfRingQueue* queue, void* raw);

    // Where the takers of each thread shard look first: the shard they last took from.
    struct alignas(64) TakerCursor
    {
        std::atomic<std::uint32_t> shard{0};
    };

    std::atomic<LfRingQueue*> m_shards[kLfShardCount] = {};
    // The addresses to free, written before the shard is published.
    void* m_raw[kLfShardCount] = {};
    TakerCursor m_cursors[kLfShardCount];
    const LF_ALLOCATOR* m_allocator = nullptr;
    LfByteCounter* m_bytes = nullptr;
    std::uint32_t m_ringCapacity = 0;
    bool m_singleRing = false;
};

} // namespace lockfree
