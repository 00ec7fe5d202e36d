/*
 * Implements a hash table with a bucket count fixed at creation. Each bucket is a chain that
 * starts at a sentinel node, and sentinels and entries come from one node pool. Inserts and
 * removals are passed as small attempts to the wait state, which reports their outcome. An attempt
 * gives 0 for success and LF_WAIT_TIMEOUT when there is no node or no match, and the public
 * functions translate these into their own codes.
 */
#include "lockfree/LfHashTable.h"

#include "lockfree/detail/LfContainer.h"
#include "lockfree/detail/LfHandleTable.h"
#include "lockfree/detail/LfHeader.h"
#include "lockfree/detail/LfKeyedCreate.h"
#include "lockfree/detail/LfOrderedList.h"
#include "lockfree/detail/LfProcessor.h"
#include "lockfree/detail/LfThreadShard.h"

#include <bit>

namespace lockfree
{

namespace
{

using Mode = LfOrderedList::Mode;
using Taken = LfOrderedList::Taken;

// Rounded up to a power of two this becomes 0x10000000, which still fits in 32 bits.
constexpr std::int32_t kMaxBuckets = 0xFFFFFFF;

struct HashHeader
{
    LfNodePool<LfListNode> pool;
    LfOrderedList list;
    LfWaitState wait;
    LfShardedCounter count;
    std::uint32_t* buckets = nullptr; // the sentinel node of each bucket
    void* rawBuckets = nullptr;
    std::uint32_t bucketCount = 0;
    LfHashCallback hash = &LfHashKey;
    bool uniqueKeys = false;
    LF_ALLOCATOR allocator{};
    LfByteCounter cbMemory{0};
    void* rawHeader = nullptr;
};

HashHeader* FindTable(LF_HANDLE table)
{
    return LfFind<HashHeader>(table, LF_TAG_HASH);
}

// The allocator is stored in the header, so the header must go last.
void DestroyHeader(HashHeader* header)
{
    header->pool.FreeAll();
    LfFreeBytes(&header->allocator, header->rawBuckets);
    header->wait.Destroy();
    LfDeleteHeader(header);
}

std::uint32_t BucketOf(const HashHeader& header, LfKey key)
{
    // The remainder keeps a caller's hash within the table whatever it returns. For the default
    // hash it changes nothing, as that result is already below the bucket count.
    return header.hash(key, header.bucketCount) % header.bucketCount;
}

// The first block holds at least one sentinel per bucket: the smallest multiple of the block size
// that is not below the bucket count.
LfResult MakeSentinels(HashHeader& header, const LfBlockLimits& limits)
{
    const std::uint32_t buckets = header.bucketCount;
    // Sentinels use nodes of the same pool, so a bounded table must allow at least one node per
    // bucket.
    if (limits.Bounded() && static_cast<std::uint32_t>(limits.maxCount) < buckets)
    {
        return E_OUTOFMEMORY;
    }
    const auto blockSize = static_cast<std::uint32_t>(limits.blockSize);
    // With 128 buckets and blocks of 50, this gives (128 + 49) / 50 * 50 = 150 nodes.
    const std::uint32_t firstBlock = (buckets + blockSize - 1) / blockSize * blockSize;
    void* memory = LfAllocAligned(&header.allocator, buckets * sizeof(std::uint32_t), header.cbMemory,
                                  &header.rawBuckets);
    header.buckets = static_cast<std::uint32_t*>(memory);
    if (memory == nullptr)
    {
        return E_OUTOFMEMORY;
    }
    // Grow hands back one node of the new block, which serves bucket 0, and 0 when it fails.
    header.buckets[0] = header.pool.Grow(firstBlock);
    if (header.buckets[0] == 0)
    {
        return E_OUTOFMEMORY;
    }
    for (std::uint32_t bucket = 1; bucket < buckets; ++bucket)
    {
        // The result needs no test: the block has a node for each bucket and no other thread can
        // reach the table yet.
        header.buckets[bucket] = header.pool.Pop();
    }
    return S_OK;
}

LfResult InitTable(HashHeader& header, const LF_ATTRIBUTES* attributes, const LF_KEY_CALLBACKS* keys,
                   std::uint32_t buckets)
{
    const LfBlockLimits limits = LfComputeLimits(attributes, kListNodeSize);
    header.bucketCount = buckets;
    if (keys != nullptr && keys->pfnHash != nullptr)
    {
        header.hash = keys->pfnHash;
    }
    header.uniqueKeys = LfUniqueKeys(attributes);
    if (!header.wait.Create(attributes, LfListWaitOptions(limits, buckets)))
    {
        return E_OUTOFMEMORY;
    }
    // Pool and list keep pointers to members of this header, so it must stay at its address from
    // here on.
    header.pool.Init(limits, &header.allocator, &header.cbMemory);
    header.list.Init(&header.pool, &header.wait, keys != nullptr ? keys->pfnCompare : nullptr);
    return MakeSentinels(header, limits);
}

LfResult TryInsert(HashHeader& header, LfKey key, LfValue value)
{
    // The node is taken before the list is touched, so a lack of room shows up before anything has
    // changed.
    const std::uint32_t node = header.pool.Get();
    if (node == 0)
    {
        return LF_WAIT_TIMEOUT;
    }
    const LfResult result =
        header.list.Insert(header.buckets[BucketOf(header, key)], node, key, value, header.uniqueKeys);
    // The list did not link the node, so it goes straight back to the pool and the count stays as
    // it was.
    if (result != 0)
    {
        header.pool.Push(node);
        return result;
    }
    // Counted after the pair is linked. A remover may take the pair and subtract first, so the sum
    // can be too low for a moment.
    header.count.Add(1);
    return 0;
}

Taken TakeFromBucket(HashHeader& header, std::uint32_t bucket, Mode mode, LfKey key, LfValue* value)
{
    const Taken taken = header.list.Remove(header.buckets[bucket], mode, key, value);
    // The count drops just when a pair was really removed.
    if (taken == Taken::One)
    {
        header.count.Add(-1);
    }
    return taken;
}

LfResult TakeAny(HashHeader& header, LfValue* value)
{
    // The scan starts at bucket 0 on each attempt, so lower buckets are drained first. A pair
    // added to a bucket already passed is missed, so under concurrent inserts an empty result is
    // no snapshot of the whole table.
    for (std::uint32_t bucket = 0; bucket < header.bucketCount; ++bucket)
    {
        if (TakeFromBucket(header, bucket, Mode::First, 0, value) == Taken::One)
        {
            return 0;
        }
    }
    return LF_WAIT_TIMEOUT;
}

LfResult Finish(LfResult result, LfValue taken, LfValue* value)
{
    // The caller's variable is written on success alone, and null discards the value.
    if (result == 0 && value != nullptr)
    {
        *value = taken;
    }
    return LfPublicResult(result, LF_E_EMPTY);
}

} // namespace

std::uint32_t LfHashKey(LfKey key, std::uint32_t bucketCount)
{
    const std::uint64_t mixed = std::uint64_t{key} * 0xFAF57CEE85433E40u + 0xFC2D7230D92F2EACu;
    // Takes the low bits of the upper half, which needs a power of two: 16 buckets give 0 to 15,
    // but with 12 the mask 1011 would leave buckets 4 to 7 unused.
    return static_cast<std::uint32_t>(mixed >> 32) & (bucketCount - 1);
}

LfResult LfHashTableCreate(const LF_ATTRIBUTES* attributes, const LF_KEY_CALLBACKS* keys,
                           std::int32_t bucketCount, LF_HANDLE* table)
{
    if (table == nullptr)
    {
        return E_INVALIDARG;
    }
    *table = nullptr;
    if (bucketCount < 1 || bucketCount > kMaxBuckets || LfCheckKeyedAttributes(attributes, keys) != S_OK)
    {
        return E_INVALIDARG;
    }
    // The default hash masks, so its bucket count is rounded up: 100 becomes 128. With a caller's
    // hash the count stays at 100.
    const bool defaultHash = keys == nullptr || keys->pfnHash == nullptr;
    const auto buckets = static_cast<std::uint32_t>(bucketCount);
    return LfCreateContainer<HashHeader>(
        attributes, LF_TAG_HASH, table,
        [&](HashHeader& header)
        { return InitTable(header, attributes, keys, defaultHash ? std::bit_ceil(buckets) : buckets); },
        DestroyHeader);
}

int LfHashTableDestroy(LF_HANDLE table)
{
    LfDestroyContainer<HashHeader>(table, LF_TAG_HASH, DestroyHeader);
    return 1;
}

LfResult LfHashTableInsert(LF_HANDLE table, LfKey key, LfValue value)
{
    HashHeader* header = FindTable(table);
    if (header == nullptr)
    {
        return E_INVALIDARG;
    }
    return LfPublicResult(header->wait.Add([&] { return TryInsert(*header, key, value); }), LF_E_FULL);
}

LfResult LfHashTableRemoveAny(LF_HANDLE table, LfValue* value)
{
    HashHeader* header = FindTable(table);
    if (header == nullptr)
    {
        return E_INVALIDARG;
    }
    LfValue taken = 0;
    const LfResult result = header->wait.Remove([&] { return TakeAny(*header, &taken); });
    return Finish(result, taken, value);
}

LfResult LfHashTableRemoveKey(LF_HANDLE table, LfKey key, LfValue* value)
{
    HashHeader* header = FindTable(table);
    if (header == nullptr)
    {
        return E_INVALIDARG;
    }
    LfValue taken = 0;
    // Computed once outside the attempt, so the caller's hash is not called again if the attempt
    // is repeated.
    const std::uint32_t bucket = BucketOf(*header, key);
    const auto tryTake = [&]
    { return TakeFromBucket(*header, bucket, Mode::Exact, key, &taken) == Taken::One ? 0 : LF_WAIT_TIMEOUT; };
    // A woken remover whose key is absent passes the wake-up on while the table holds pairs.
    const auto afterEmptyWake = [&]
    {
        // If removers wait for keys A and B and inserting B wakes the one for A, that one releases
        // the entry again so that the other can find its pair. With a count of zero there is
        // nothing to pass on.
        if (header->count.Sum() > 0)
        {
            header->wait.ReleaseEntryOnce();
        }
    };
    const LfResult result = header->wait.Remove(tryTake, afterEmptyWake);
    return Finish(result, taken, value);
}

int LfHashTableIsEmpty(LF_HANDLE table)
{
    HashHeader* header = FindTable(table);
    if (header == nullptr)
    {
        // An unknown handle is reported as empty, since this function has no way to return an
        // error.
        return 1;
    }
    // Looks at the chains and not at the counter, which can lag behind them. Other threads may
    // change the answer before the caller uses it.
    for (std::uint32_t bucket = 0; bucket < header->bucketCount; ++bucket)
    {
        if (header->list.HasEntries(header->buckets[bucket]))
        {
            return 0;
        }
    }
    return 1;
}

LfResult LfHashTableGetCount(LF_HANDLE table, std::int64_t* count)
{
    // Adds up the counter's shards, so the figure is exact when no insert or removal is under way.
    return LfReport(FindTable(table), count, [](HashHeader& h) { return h.count.Sum(); });
}

LfResult LfHashTableGetMemorySize(LF_HANDLE table, std::int64_t* bytes)
{
    return LfReportMemorySize(FindTable(table), bytes);
}

LfResult LfHashTableGetBucketCount(LF_HANDLE table, std::int64_t* buckets)
{
    // Reports the count in use, so a table created with 100 buckets and the default hash gives
    // 128.
    return LfReport(FindTable(table), buckets, [](HashHeader& h) { return h.bucketCount; });
}

LfResult LfHashTableEnumerate(LF_HANDLE table, void* context, LfEnumCallback callback)
{
    HashHeader* header = FindTable(table);
    if (header == nullptr || callback == nullptr)
    {
        return E_INVALIDARG;
    }
    for (std::uint32_t bucket = 0; bucket < header->bucketCount; ++bucket)
    {
        const LfResult result = header->list.Enumerate(header->buckets[bucket], context, callback);
        // A non-zero result ends the walk at once, leaving later buckets unvisited, and is
        // returned as an HRESULT. Pairs come bucket by bucket, not in one key order over the
        // table.
        if (result != 0)
        {
            return LfHresultFromWin32(static_cast<std::uint32_t>(result));
        }
    }
    return S_OK;
}

} // namespace lockfree
