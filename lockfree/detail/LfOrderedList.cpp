/*
 * Maintains sorted, singly linked lists of pool nodes that threads change by compare-exchange
 * instead of locks. Insert and Remove ask Search for a position, which holds the predecessor, the
 * link word read from it and the node after it, then exchange against those words and search again
 * if a change got in first. Search also finishes removals that others left half done. Nodes that
 * leave a list go back to the pool and their room to the wait state, so Init must supply both
 * first.
 */
#include "lockfree/detail/LfOrderedList.h"

namespace lockfree
{

namespace
{

constexpr std::uint64_t kDeleted = std::uint64_t{1} << 63;
constexpr std::uint32_t kCountMask = 0x7FFFFFFF;
constexpr LfKey kUnlinkedKey = 0xFFFFFFFF;

std::uint32_t SuccessorOf(std::uint64_t word)
{
    return static_cast<std::uint32_t>(word);
}
std::uint32_t CountOf(std::uint64_t word)
{
    return static_cast<std::uint32_t>(word >> 32) & kCountMask;
}
bool IsDeleted(std::uint64_t word)
{
    return (word & kDeleted) != 0;
}

// Bits 0 to 31 hold the successor, 32 to 62 the count and 63 the flag: MakeLink(5, 2, true) gives
// 0x8000000200000005. The mask lets the count wrap from 0x7FFFFFFF to 0 without reaching the flag.
std::uint64_t MakeLink(std::uint32_t successor, std::uint32_t count, bool deleted)
{
    return (static_cast<std::uint64_t>(count & kCountMask) << 32) | successor | (deleted ? kDeleted : 0);
}

} // namespace

int LfCompareKeys(LfKey a, LfKey b)
{
    if (a < b)
    {
        return -1;
    }
    return a > b ? 1 : 0;
}

void LfOrderedList::Init(LfNodePool<LfListNode>* pool, LfWaitState* wait, LfCompareCallback compare)
{
    m_pool = pool;
    m_wait = wait;
    m_compare = compare != nullptr ? compare : &LfCompareKeys;
}

// Pushes the node before returning room, so it is already in the free list when the room is given
// back.
void LfOrderedList::Free(std::uint32_t index)
{
    m_pool->Push(index);
    m_wait->ReturnRoom();
}

// Returns true where the walk must stop. With keys 3, 5, 5, 8, inserting 5 stops at 8, behind its
// equals, while an exact search for 6 stops at 8 with found false.
bool LfOrderedList::Decide(Mode mode, LfKey key, LfKey nodeKey, Position& position) const
{
    if (mode == Mode::First)
    {
        position.found = true;
        return true;
    }
    const int order = m_compare(key, nodeKey);
    if (mode == Mode::InsertPosition)
    {
        return order < 0;
    }
    position.found = order == 0;
    return order <= 0;
}

void LfOrderedList::Search(std::uint32_t sentinel, Mode mode, LfKey key, Position& position)
{
restart:
    position = Position{};
    std::uint32_t previous = sentinel;
    std::uint64_t previousNext = At(previous).next.load(std::memory_order_acquire);
    for (;;)
    {
        const std::uint32_t current = SuccessorOf(previousNext);
        position.previous = previous;
        position.previousNext = previousNext;
        position.current = current;
        if (current == 0)
        {
            return;
        }
        const std::uint64_t currentNext = At(current).next.load(std::memory_order_acquire);
        const LfKey currentKey = At(current).key.load(std::memory_order_relaxed);
        // Still linked after the reads: what was read belongs to this use of the node.
        if (IsDeleted(previousNext) || At(previous).next.load(std::memory_order_acquire) != previousNext)
        {
            goto restart;
        }
        if (IsDeleted(currentNext))
        {
            const std::uint64_t unlinked =
                MakeLink(SuccessorOf(currentNext), CountOf(previousNext) + 1, false);
            std::uint64_t expected = previousNext;
            if (!At(previous).next.compare_exchange_strong(expected, unlinked, std::memory_order_acq_rel))
            {
                goto restart;
            }
            // Only the thread whose exchange unlinked the node frees it, so it enters the free
            // list once.
            Free(current);
            previousNext = unlinked;
            continue;
        }
        position.sawNodes = true;
        position.currentNext = currentNext;
        if (Decide(mode, key, currentKey, position))
        {
            return;
        }
        previous = current;
        previousNext = currentNext;
    }
}

LfResult LfOrderedList::Insert(std::uint32_t sentinel, std::uint32_t node, LfKey key, LfValue value,
                               bool unique)
{
    LfListNode& fresh = At(node);
    fresh.value.store(value, std::memory_order_relaxed);
    fresh.key.store(key, std::memory_order_relaxed);
    // Continues the count from the node's last use, so a word still held from that use no longer
    // matches.
    const std::uint32_t count = CountOf(fresh.next.load(std::memory_order_relaxed)) + 1;
    Position position;
    for (;;)
    {
        Search(sentinel, unique ? Mode::Exact : Mode::InsertPosition, key, position);
        if (unique && position.found)
        {
            return LF_E_FULL;
        }
        // Set before the node is reachable; the releasing exchange below publishes it with the key
        // and value.
        fresh.next.store(MakeLink(position.current, count, false), std::memory_order_relaxed);
        const std::uint64_t linked = MakeLink(node, CountOf(position.previousNext) + 1, false);
        if (At(position.previous)
                .next.compare_exchange_strong(position.previousNext, linked, std::memory_order_acq_rel))
        {
            return 0;
        }
    }
}

LfOrderedList::Taken LfOrderedList::Remove(std::uint32_t sentinel, Mode mode, LfKey key, LfValue* value)
{
    Position position;
    for (;;)
    {
        Search(sentinel, mode, key, position);
        if (!position.found)
        {
            return position.sawNodes ? Taken::NoMatch : Taken::Nothing;
        }
        LfListNode& node = At(position.current);
        // Read before flagging, because a search may then free the flagged node for reuse.
        const LfValue taken = node.value.load(std::memory_order_relaxed);
        const LfKey takenKey = node.key.load(std::memory_order_relaxed);
        std::uint64_t expected = position.currentNext;
        const std::uint64_t flagged = MakeLink(SuccessorOf(expected), CountOf(expected) + 1, true);
        // This exchange decides which remover owns the pair; it also fails if an insert linked
        // behind the node, and the search starts over.
        if (!node.next.compare_exchange_strong(expected, flagged, std::memory_order_acq_rel))
        {
            continue;
        }
        const std::uint64_t unlinked =
            MakeLink(SuccessorOf(position.currentNext), CountOf(position.previousNext) + 1, false);
        if (At(position.previous)
                .next.compare_exchange_strong(position.previousNext, unlinked, std::memory_order_acq_rel))
        {
            // Must precede Free, after which another thread may already have given the node a new
            // key.
            node.key.store(kUnlinkedKey, std::memory_order_relaxed);
            Free(position.current);
        }
        else
        {
            // A search for the key passes every smaller key, so it reaches the node and unlinks it.
            Search(sentinel, Mode::Exact, takenKey, position);
        }
        *value = taken;
        return Taken::One;
    }
}

// May change the list, since the search unlinks flagged nodes on its way.
bool LfOrderedList::HasEntries(std::uint32_t sentinel)
{
    Position position;
    Search(sentinel, Mode::First, 0, position);
    return position.found;
}

// A non-zero callback result ends the walk and is returned as is.
LfResult LfOrderedList::Enumerate(std::uint32_t sentinel, void* context, LfEnumCallback callback)
{
    for (std::uint32_t index = SuccessorOf(At(sentinel).next.load(std::memory_order_acquire)); index != 0;)
    {
        LfListNode& node = At(index);
        const LfResult result = callback(context, node.value.load(std::memory_order_relaxed), &node);
        if (result != 0)
        {
            return result;
        }
        index = SuccessorOf(node.next.load(std::memory_order_acquire));
    }
    return 0;
}

} // namespace lockfree
