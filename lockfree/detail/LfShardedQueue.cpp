#include "lockfree/detail/LfShardedQueue.h"

#include <new>

namespace lockfree
{

bool LfShardedQueue::Init(const LF_ALLOCATOR* allocator, LfByteCounter* counter, std::uint32_t ringCapacity,
                          bool singleRing)
{
    m_allocator = allocator;
    m_bytes = counter;
    m_ringCapacity = ringCapacity;
    m_singleRing = singleRing;
    for (std::uint32_t i = 0; i < kLfShardCount; ++i)
    {
        m_cursors[i].shard.store(i, std::memory_order_relaxed);
    }
    // The creating thread's shard is there from the start: a queue filled by the thread that made it
    // owns its first ring at once, as a queue of one ring list would.
    return Shard(LfThreadShard()) != nullptr;
}

LfRingQueue* LfShardedQueue::MakeShard(void** raw)
{
    void* memory = LfAllocAligned(m_allocator, sizeof(LfRingQueue), *m_bytes, raw);
    if (memory == nullptr)
    {
        return nullptr;
    }
    auto* queue = new (memory) LfRingQueue();
    if (!queue->Init(m_allocator, m_bytes, m_ringCapacity, m_singleRing))
    {
        FreeShard(queue, *raw);
        return nullptr;
    }
    return queue;
}

void LfShardedQueue::FreeShard(LfRingQueue* queue, void* raw)
{
    queue->FreeAll();
    queue->~LfRingQueue();
    LfFreeBytes(m_allocator, raw);
}

LfRingQueue* LfShardedQueue::Shard(std::uint32_t shard)
{
    LfRingQueue* queue = m_shards[shard].load(std::memory_order_acquire);
    if (queue != nullptr)
    {
        return queue;
    }
    void* raw = nullptr;
    LfRingQueue* made = MakeShard(&raw);
    if (made == nullptr)
    {
        return nullptr;
    }
    // Only the thread whose exchange succeeds writes the address to free, before anyone else can
    // find the shard through a later exchange failing.
    if (m_shards[shard].compare_exchange_strong(queue, made, std::memory_order_acq_rel))
    {
        m_raw[shard] = raw;
        return made;
    }
    // Another thread of the shard made it first.
    FreeShard(made, raw);
    return queue;
}

void LfShardedQueue::FreeAll()
{
    for (std::uint32_t i = 0; i < kLfShardCount; ++i)
    {
        if (LfRingQueue* queue = m_shards[i].exchange(nullptr, std::memory_order_acq_rel))
        {
            FreeShard(queue, m_raw[i]);
            m_raw[i] = nullptr;
        }
    }
}

LfResult LfShardedQueue::TryPlace(LfValue value)
{
    LfRingQueue* queue = Shard(LfThreadShard());
    return queue != nullptr ? queue->TryPlace(value) : LF_WAIT_TIMEOUT;
}

LfResult LfShardedQueue::TryTake(LfValue* value)
{
    std::atomic<std::uint32_t>& cursor = m_cursors[LfThreadShard()].shard;
    const std::uint32_t first = cursor.load(std::memory_order_relaxed);
    // First round: give way where another taker claims an entry first. Second round, only when
    // somebody was given way to: take wherever anything is left.
    for (int round = 0; round < 2; ++round)
    {
        const bool giveWay = round == 0;
        bool gaveWay = false;
        for (std::uint32_t i = 0; i < kLfShardCount; ++i)
        {
            const std::uint32_t shard = (first + i) % kLfShardCount;
            LfRingQueue* queue = m_shards[shard].load(std::memory_order_acquire);
            if (queue == nullptr)
            {
                continue;
            }
            const LfResult result = queue->TryTake(value, giveWay);
            if (result == 0)
            {
                if (shard != first)
                {
                    cursor.store(shard, std::memory_order_relaxed);
                }
                return 0;
            }
            gaveWay = gaveWay || result == LfRingQueue::kGaveWay;
        }
        if (!gaveWay)
        {
            break;
        }
    }
    return LF_WAIT_TIMEOUT;
}

bool LfShardedQueue::IsEmpty()
{
    for (std::atomic<LfRingQueue*>& shard : m_shards)
    {
        LfRingQueue* queue = shard.load(std::memory_order_acquire);
        if (queue != nullptr && !queue->IsEmpty())
        {
            return false;
        }
    }
    return true;
}

LfResult LfShardedQueue::Enumerate(void* context, LfEnumCallback callback)
{
    for (std::atomic<LfRingQueue*>& shard : m_shards)
    {
        LfRingQueue* queue = shard.load(std::memory_order_acquire);
        const LfResult result = queue != nullptr ? queue->Enumerate(context, callback) : 0;
        if (result != 0)
        {
            return result;
        }
    }
    return 0;
}

} // namespace lockfree
