/*
 * Implements the handle-based priority queue by joining an ordered list, a node pool and a wait
 * state in one header. Operations on a queue resolve the handle to that header; inserts and
 * removals then hand the wait state a callable that makes a single attempt. Inside,
 * LF_WAIT_TIMEOUT means that an attempt got nothing, and LfPublicResult turns it into the full or
 * empty code on the way out.
 */
#include "lockfree/LfPriorityQueue.h"

#include "lockfree/detail/LfContainer.h"
#include "lockfree/detail/LfHandleTable.h"
#include "lockfree/detail/LfHeader.h"
#include "lockfree/detail/LfKeyedCreate.h"
#include "lockfree/detail/LfOrderedList.h"
#include "lockfree/detail/LfProcessor.h"

namespace lockfree
{

namespace
{

using Mode = LfOrderedList::Mode;
using Taken = LfOrderedList::Taken;

// The list points at pool and wait, and the pool at allocator and cbMemory, so the header must
// stay at one address once InitQueue has run.
struct PriorityQueueHeader
{
    LfNodePool<LfListNode> pool;
    LfOrderedList list;
    LfWaitState wait;
    std::uint32_t sentinel = 0;
    bool uniqueKeys = false;
    LfHashCallback hash = nullptr; // kept with the key callbacks; the priority queue does not hash
    LF_ALLOCATOR allocator{};
    LfByteCounter cbMemory{0};
    void* rawHeader = nullptr;
};

PriorityQueueHeader* FindQueue(LF_HANDLE queue)
{
    return LfFind<PriorityQueueHeader>(queue, LF_TAG_PQUEUE);
}

// The pool frees its blocks through the allocator stored in the header, so the header goes last.
void DestroyHeader(PriorityQueueHeader* header)
{
    header->pool.FreeAll();
    header->wait.Destroy();
    LfDeleteHeader(header);
}

bool InitQueue(PriorityQueueHeader& header, const LF_ATTRIBUTES* attributes, const LF_KEY_CALLBACKS* keys)
{
    const LfBlockLimits limits = LfComputeLimits(attributes, kListNodeSize);
    if (!header.wait.Create(attributes, LfListWaitOptions(limits, 1)))
    {
        return false;
    }
    header.pool.Init(limits, &header.allocator, &header.cbMemory);
    header.list.Init(&header.pool, &header.wait, keys != nullptr ? keys->pfnCompare : nullptr);
    header.hash = keys != nullptr ? keys->pfnHash : nullptr;
    header.uniqueKeys = LfUniqueKeys(attributes);
    // The first block's first node becomes the sentinel and the rest become free: with a block
    // size of 64 and no lower limit, node 1 is the sentinel and 2 to 64 are pushed. Zero means
    // that no node could be made.
    header.sentinel = header.pool.Grow(0);
    return header.sentinel != 0;
}

LfResult TryInsert(PriorityQueueHeader& header, LfKey key, LfValue value)
{
    const std::uint32_t node = header.pool.Get();
    if (node == 0)
    {
        return LF_WAIT_TIMEOUT;
    }
    const LfResult result = header.list.Insert(header.sentinel, node, key, value, header.uniqueKeys);
    if (result != 0)
    {
        // Insert linked nothing, so the node is still owned here and must go back to the pool.
        header.pool.Push(node);
    }
    return result;
}

LfResult RemoveWith(PriorityQueueHeader& header, Mode mode, LfKey key, LfValue* value)
{
    LfValue taken = 0;
    Taken last = Taken::Nothing;
    // Both misses become LF_WAIT_TIMEOUT; last keeps them apart for afterEmptyWake.
    const auto tryTake = [&]
    {
        last = header.list.Remove(header.sentinel, mode, key, &taken);
        return last == Taken::One ? 0 : LF_WAIT_TIMEOUT;
    };
    // A woken remover that finds pairs but none of its key passes the wake-up on.
    const auto afterEmptyWake = [&]
    {
        if (last == Taken::NoMatch)
        {
            header.wait.ReleaseEntryOnce();
        }
    };
    const LfResult result = header.wait.Remove(tryTake, afterEmptyWake);
    // A null value still removes the pair and drops what it held.
    if (result == 0 && value != nullptr)
    {
        *value = taken;
    }
    return LfPublicResult(result, LF_E_EMPTY);
}

} // namespace

LfResult LfPriorityQueueCreate(const LF_ATTRIBUTES* attributes, const LF_KEY_CALLBACKS* keys,
                               LF_HANDLE* queue)
{
    if (queue == nullptr)
    {
        return E_INVALIDARG;
    }
    *queue = nullptr;
    if (LfCheckKeyedAttributes(attributes, keys) != S_OK)
    {
        return E_INVALIDARG;
    }
    // Any failure in InitQueue, including that of the wait state, is reported as E_OUTOFMEMORY.
    return LfCreateContainer<PriorityQueueHeader>(
        attributes, LF_TAG_PQUEUE, queue,
        [&](PriorityQueueHeader& header)
        { return InitQueue(header, attributes, keys) ? S_OK : E_OUTOFMEMORY; },
        DestroyHeader);
}

int LfPriorityQueueDestroy(LF_HANDLE queue)
{
    LfDestroyContainer<PriorityQueueHeader>(queue, LF_TAG_PQUEUE, DestroyHeader);
    return 1;
}

// The timeout becomes LF_E_FULL, the code the list itself uses to refuse a duplicate key.
LfResult LfPriorityQueueInsert(LF_HANDLE queue, LfKey key, LfValue value)
{
    PriorityQueueHeader* header = FindQueue(queue);
    if (header == nullptr)
    {
        return E_INVALIDARG;
    }
    return LfPublicResult(header->wait.Add([&] { return TryInsert(*header, key, value); }), LF_E_FULL);
}

LfResult LfPriorityQueueRemoveFirst(LF_HANDLE queue, LfValue* value)
{
    PriorityQueueHeader* header = FindQueue(queue);
    if (header == nullptr)
    {
        return E_INVALIDARG;
    }
    return RemoveWith(*header, Mode::First, 0, value);
}

// Among equal keys the oldest goes first, since the exact search stops at the first match.
LfResult LfPriorityQueueRemoveKey(LF_HANDLE queue, LfKey key, LfValue* value)
{
    PriorityQueueHeader* header = FindQueue(queue);
    if (header == nullptr)
    {
        return E_INVALIDARG;
    }
    return RemoveWith(*header, Mode::Exact, key, value);
}

// A handle that resolves to no header reads as empty.
int LfPriorityQueueIsEmpty(LF_HANDLE queue)
{
    PriorityQueueHeader* header = FindQueue(queue);
    return header == nullptr || !header->list.HasEntries(header->sentinel) ? 1 : 0;
}

LfResult LfPriorityQueueGetMemorySize(LF_HANDLE queue, std::int64_t* bytes)
{
    return LfReportMemorySize(FindQueue(queue), bytes);
}

LfResult LfPriorityQueueGetCount(LF_HANDLE queue, std::int64_t* count)
{
    return LfReportNoCount(FindQueue(queue), count);
}

// A callback that stops with 5 yields 0x80070005, while zero and negative results pass through
// unchanged.
LfResult LfPriorityQueueEnumerate(LF_HANDLE queue, void* context, LfEnumCallback callback)
{
    PriorityQueueHeader* header = FindQueue(queue);
    if (header == nullptr || callback == nullptr)
    {
        return E_INVALIDARG;
    }
    const LfResult result = header->list.Enumerate(header->sentinel, context, callback);
    return LfHresultFromWin32(static_cast<std::uint32_t>(result));
}

} // namespace lockfree
