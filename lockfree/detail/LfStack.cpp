/*
 * Implements a last-in, first-out container of values behind a checked handle, as a chain of pool
 * nodes whose head is one tagged 64-bit word. A push takes a free node, fills it and swings the
 * head to it; a pop swings the head to the node below and gives the old one back to the pool. Both
 * run as callbacks of the header's LfWaitState, which counts room, sleeps and wakes, and may call
 * them several times for one operation.
 */
#include "lockfree/LfStack.h"

#include "lockfree/detail/LfContainer.h"
#include "lockfree/detail/LfHandleTable.h"
#include "lockfree/detail/LfHeader.h"
#include "lockfree/detail/LfNodePool.h"
#include "lockfree/detail/LfProcessor.h"
#include "lockfree/detail/LfTagged.h"
#include "lockfree/detail/LfWaitState.h"

namespace lockfree
{

namespace
{

constexpr std::int32_t kStackNodeSize = 8;

// A node is never on the stack and the free list at once, so one link serves both. The fields are
// atomic because a late popper may still read the link of a node that another thread is refilling.
struct StackNode
{
    std::atomic<std::uint32_t> link{0}; // next node down the stack, or the next free node
    std::atomic<LfValue> value{0};
};

// The head and the pool start on separate cache lines, so contention on one does not slow access
// to the other.
struct StackHeader
{
    alignas(64) std::atomic<std::uint64_t> top{0}; // tagged {top node, pop count}
    alignas(64) LfNodePool<StackNode> pool;
    LfWaitState wait;
    LF_ALLOCATOR allocator{};
    LfByteCounter cbMemory{0};
    void* rawHeader = nullptr;
};

StackHeader* FindStack(LF_HANDLE stack)
{
    return LfFind<StackHeader>(stack, LF_TAG_STACK);
}

void DestroyHeader(StackHeader* header)
{
    header->pool.FreeAll();
    header->wait.Destroy();
    // The pool and the wait state live inside the header, so the header must go last.
    LfDeleteHeader(header);
}

bool InitStack(StackHeader& header, const LF_ATTRIBUTES* attributes)
{
    const LfBlockLimits limits = LfComputeLimits(attributes, kStackNodeSize);
    LfWaitOptions options;
    options.bounded = limits.Bounded();
    options.roomLimit = limits.maxCount;
    if (!header.wait.Create(attributes, options))
    {
        return false;
    }
    header.pool.Init(limits, &header.allocator, &header.cbMemory);
    // Every node of the first block starts free.
    const std::uint32_t first = header.pool.Grow(0);
    // Index 0 means "none", so Grow can use it to report failure.
    if (first == 0)
    {
        return false;
    }
    header.pool.Push(first);
    return true;
}

LfResult TryPush(StackHeader& header, LfValue value)
{
    const std::uint32_t index = header.pool.Get();
    if (index == 0)
    {
        // To LfWaitState::Add a missing node looks like missing room: it may wait and then call
        // again.
        return LF_WAIT_TIMEOUT;
    }
    StackNode& node = header.pool.At(index);
    node.value.store(value, std::memory_order_relaxed);
    std::uint64_t top = header.top.load(std::memory_order_relaxed);
    std::uint32_t mask = 0;
    for (;;)
    {
        // A failed exchange reloads top, so the link has to be set again on each round.
        node.link.store(LfIndexOf(top), std::memory_order_relaxed);
        // Release makes the link and value visible to the popper that acquires this head. The
        // count stays as it is: a node can only come back after a pop, and each pop advances it.
        if (header.top.compare_exchange_weak(top, LfPack(index, LfCountOf(top)), std::memory_order_release,
                                             std::memory_order_relaxed))
        {
            return 0;
        }
        mask = LfBackoff(mask);
    }
}

LfResult TryPop(StackHeader& header, LfValue* value)
{
    std::uint64_t top = header.top.load(std::memory_order_acquire);
    for (std::uint32_t mask = 0;; mask = LfBackoff(mask))
    {
        const std::uint32_t index = LfIndexOf(top);
        if (index == 0)
        {
            return LF_WAIT_TIMEOUT;
        }
        // The node may be popped and reused meanwhile: the count then fails the exchange.
        const std::uint32_t below = header.pool.At(index).link.load(std::memory_order_relaxed);
        // Say top is {5, 9} and node 5 links to 3. If others pop 5 and 3 and push 5 again, top
        // becomes {5, 11}, so the exchange expecting {5, 9} fails instead of putting the removed
        // node 3 back on the stack.
        if (header.top.compare_exchange_weak(top, LfPack(below, LfCountOf(top) + 1),
                                             std::memory_order_acquire, std::memory_order_acquire))
        {
            *value = header.pool.At(index).value.load(std::memory_order_relaxed);
            // The value has to be read before this, because a freed node can be taken and
            // overwritten at once.
            header.pool.Push(index);
            return 0;
        }
    }
}

} // namespace

LfResult LfStackCreate(const LF_ATTRIBUTES* attributes, LF_HANDLE* stack)
{
    if (stack == nullptr)
    {
        return E_INVALIDARG;
    }
    *stack = nullptr;
    if (LfCheckAttributes(attributes) != S_OK)
    {
        return E_INVALIDARG;
    }
    return LfCreateContainer<StackHeader>(
        attributes, LF_TAG_STACK, stack,
        [&](StackHeader& header) { return InitStack(header, attributes) ? S_OK : E_OUTOFMEMORY; },
        DestroyHeader);
}

int LfStackDestroy(LF_HANDLE stack)
{
    LfDestroyContainer<StackHeader>(stack, LF_TAG_STACK, DestroyHeader);
    return 1;
}

LfResult LfStackPush(LF_HANDLE stack, LfValue value)
{
    StackHeader* header = FindStack(stack);
    if (header == nullptr)
    {
        return E_INVALIDARG;
    }
    return LfPublicResult(header->wait.Add([&] { return TryPush(*header, value); }), LF_E_FULL);
}

LfResult LfStackPop(LF_HANDLE stack, LfValue* value)
{
    StackHeader* header = FindStack(stack);
    if (header == nullptr)
    {
        return E_INVALIDARG;
    }
    // Taking into a local lets the caller pass null to discard the entry, and leaves *value
    // untouched when nothing was taken.
    LfValue taken = 0;
    const LfResult result = header->wait.Remove([&] { return TryPop(*header, &taken); });
    if (result == 0 && value != nullptr)
    {
        *value = taken;
    }
    return LfPublicResult(result, LF_E_EMPTY);
}

int LfStackIsEmpty(LF_HANDLE stack)
{
    StackHeader* header = FindStack(stack);
    // A handle that is not found counts as empty.
    return header == nullptr || LfIndexOf(header->top.load(std::memory_order_acquire)) == 0 ? 1 : 0;
}

LfResult LfStackGetMemorySize(LF_HANDLE stack, std::int64_t* bytes)
{
    return LfReportMemorySize(FindStack(stack), bytes);
}

LfResult LfStackGetCount(LF_HANDLE stack, std::int64_t* count)
{
    return LfReportNoCount(FindStack(stack), count);
}

LfResult LfStackEnumerate(LF_HANDLE stack, void* context, LfEnumCallback callback)
{
    StackHeader* header = FindStack(stack);
    if (header == nullptr || callback == nullptr)
    {
        return E_INVALIDARG;
    }
    // Walks from newest to oldest without removing or holding nodes, so the stack must not change
    // meanwhile.
    for (std::uint32_t index = LfIndexOf(header->top.load(std::memory_order_acquire)); index != 0;)
    {
        StackNode& node = header->pool.At(index);
        const LfResult result = callback(context, node.value.load(std::memory_order_relaxed), &node);
        if (result != 0)
        {
            return LfHresultFromWin32(static_cast<std::uint32_t>(result));
        }
        index = node.link.load(std::memory_order_relaxed);
    }
    return S_OK;
}

} // namespace lockfree
