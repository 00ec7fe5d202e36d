#pragma once

// The lock-free sorted list of the priority queue and of each hash-table bucket: (key, value) pairs
// in ascending key order after a sentinel node; equal keys stay in insertion order.
//
// A node's `next` word holds {successor index, 31-bit change count, deletion flag of this node}. A
// remove first flags the node on its own link (so no insert can link after it any more) and then
// unlinks it; a search that passes a flagged node unlinks and frees it. Every exchange bumps the
// count, so a node reused between a read and an exchange makes the exchange fail.

#include "lockfree/LfTypes.h"
#include "lockfree/detail/LfNodePool.h"
#include "lockfree/detail/LfWaitState.h"

#include <atomic>
#include <cstdint>

namespace lockfree
{

struct LfListNode
{
    std::atomic<std::uint64_t> next{0};
    std::atomic<LfValue> value{0};
    std::atomic<LfKey> key{0};
    std::atomic<std::uint32_t> link{0}; // next free node while the node is free
};

// Unsigned order: -1 when a < b, 1 when a > b, else 0.
int LfCompareKeys(LfKey a, LfKey b);

class LfOrderedList
{
public:
    enum class Mode
    {
        InsertPosition = 0, // stops before the first greater key
        First = 1,          // stops at the first node
        Exact = 2,          // stops at the first key not below; found when equal
    };

    // What a remove found.
    enum class Taken
    {
        Nothing = -1, // the list holds no node
        NoMatch = 0,  // it holds nodes, none that matches
        One = 1,
    };

    void Init(LfNodePool<LfListNode>* pool, LfWaitState* wait, LfCompareCallback compare);

    // Links a node taken from the pool; LF_E_FULL (nothing linked) when unique and the key exists.
    LfResult Insert(std::uint32_t sentinel, std::uint32_t node, LfKey key, LfValue value, bool unique);
    Taken Remove(std::uint32_t sentinel, Mode mode, LfKey key, LfValue* value);
    bool HasEntries(std::uint32_t sentinel);
    LfResult Enumerate(std::uint32_t sentinel, void* context, LfEnumCallback callback);

private:
    struct Position
    {
        std::uint32_t previous = 0;
        std::uint64_t previousNext = 0;
        std::uint32_t current = 0;
        std::uint64_t currentNext = 0;
        bool found = false;
        bool sawNodes = false;
    };

    void Search(std::uint32_t sentinel, Mode mode, LfKey key, Position& position);
    bool Decide(Mode mode, LfKey key, LfKey nodeKey, Position& position) const;
    LfListNode& At(std::uint32_t index) const { return m_pool->At(index); }
    void Free(std::uint32_t index);

    LfNodePool<LfListNode>* m_pool = nullptr;
    LfWaitState* m_wait = nullptr;
    LfCompareCallback m_compare = &LfCompareKeys;
};

} // namespace lockfree
