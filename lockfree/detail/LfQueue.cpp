/*
 * Puts the public queue calls on top of ring storage and a wait state that share one header. A
 * handle is resolved to its header, the wait state is given the storage attempt as a lambda, and
 * the internal result becomes a public code on the way out. The storage keeps pointers to the
 * header's allocator and byte counter, so it must be freed before the header is.
 */
#include "lockfree/LfQueue.h"

#include "lockfree/detail/LfContainer.h"
#include "lockfree/detail/LfHandleTable.h"
#include "lockfree/detail/LfHeader.h"
#include "lockfree/detail/LfLimits.h"
#include "lockfree/detail/LfProcessor.h"
#include "lockfree/detail/LfShardedQueue.h"
#include "lockfree/detail/LfWaitState.h"

#include <algorithm>

namespace lockfree
{

namespace
{

constexpr std::int32_t kQueueNodeSize = 16;

struct QueueHeader
{
    LfShardedQueue storage;
    LfWaitState wait;
    LF_ALLOCATOR allocator{};
    LfByteCounter cbMemory{0};
    void* rawHeader = nullptr;
};

QueueHeader* FindQueue(LF_HANDLE queue)
{
    return LfFind<QueueHeader>(queue, LF_TAG_QUEUE);
}

void DestroyHeader(QueueHeader* header)
{
    header->storage.FreeAll();
    header->wait.Destroy();
    LfDeleteHeader(header);
}

// A bounded queue of m nodes holds m - 1 values, counted as room (the entries are spread over the
// adding threads' ring lists). When that fits one block each ring list is one ring that is never
// closed; otherwise rings are linked as needed.
bool InitStorage(QueueHeader& header, const LF_ATTRIBUTES* attributes)
{
    const LfBlockLimits limits = LfComputeLimits(attributes, kQueueNodeSize);
    const std::int64_t entryLimit = limits.Bounded() ? limits.maxCount - 1 : 0;
    const bool singleRing = limits.Bounded() && entryLimit <= limits.blockSize;
    // One ring list may receive every value, when a single thread does all the adding, so its ring
    // is sized for the whole limit. With a block size of 256, a maxCount of 101 gives one ring of
    // 100 slots; a maxCount of 1 gives a limit of 0, raised to 1 so that the ring has a slot.
    const auto ringCapacity =
        static_cast<std::uint32_t>(singleRing ? std::max<std::int64_t>(entryLimit, 1) : limits.blockSize);
    LfWaitOptions options;
    options.bounded = limits.Bounded();
    options.roomLimit = entryLimit;
    options.forceRoomCount = limits.Bounded();
    return header.wait.Create(attributes, options) &&
           header.storage.Init(&header.allocator, &header.cbMemory, ringCapacity, singleRing);
}

} // namespace

LfResult LfQueueCreate(const LF_ATTRIBUTES* attributes, LF_HANDLE* queue)
{
    if (queue == nullptr)
    {
        return E_INVALIDARG;
    }
    *queue = nullptr;
    // The caller's handle is already null here, so rejected attributes leave no stale value in it.
    if (LfCheckAttributes(attributes) != S_OK)
    {
        return E_INVALIDARG;
    }
    return LfCreateContainer<QueueHeader>(
        attributes, LF_TAG_QUEUE, queue,
        [&](QueueHeader& header) { return InitStorage(header, attributes) ? S_OK : E_OUTOFMEMORY; },
        DestroyHeader);
}

// Returns 1 whatever the handle holds, so the result does not tell whether a queue was destroyed.
int LfQueueDestroy(LF_HANDLE queue)
{
    LfDestroyContainer<QueueHeader>(queue, LF_TAG_QUEUE, DestroyHeader);
    return 1;
}

LfResult LfQueueAdd(LF_HANDLE queue, LfValue value)
{
    QueueHeader* header = FindQueue(queue);
    if (header == nullptr)
    {
        return E_INVALIDARG;
    }
    const LfResult result = header->wait.Add([&] { return header->storage.TryPlace(value); });
    return LfPublicResult(result, LF_E_FULL);
}

LfResult LfQueueRemove(LF_HANDLE queue, LfValue* value)
{
    QueueHeader* header = FindQueue(queue);
    if (header == nullptr)
    {
        return E_INVALIDARG;
    }
    // Taken into a local first: *value is written only on success, and with a null value the entry
    // is still removed and dropped.
    LfValue taken = 0;
    const LfResult result = header->wait.Remove([&] { return header->storage.TryTake(&taken); });
    if (result == 0 && value != nullptr)
    {
        *value = taken;
    }
    return LfPublicResult(result, LF_E_EMPTY);
}

int LfQueueIsEmpty(LF_HANDLE queue)
{
    QueueHeader* header = FindQueue(queue);
    // A handle that resolves to no queue counts as empty.
    return header == nullptr || header->storage.IsEmpty() ? 1 : 0;
}

LfResult LfQueueGetMemorySize(LF_HANDLE queue, std::int64_t* bytes)
{
    return LfReportMemorySize(FindQueue(queue), bytes);
}

LfResult LfQueueGetCount(LF_HANDLE queue, std::int64_t* count)
{
    return LfReportNoCount(FindQueue(queue), count);
}

LfResult LfQueueEnumerate(LF_HANDLE queue, void* context, LfEnumCallback callback)
{
    QueueHeader* header = FindQueue(queue);
    if (header == nullptr || callback == nullptr)
    {
        return E_INVALIDARG;
    }
    // A nonzero callback result ends the walk and comes back converted: 5 becomes 0x80070005,
    // while 0 and negative codes pass unchanged.
    return LfHresultFromWin32(static_cast<std::uint32_t>(header->storage.Enumerate(context, callback)));
}

} // namespace lockfree
