#pragma once

// A lock-free LIFO of element indices whose head is a tagged reference: a pop fails its exchange
// when the head element was popped and pushed back in between. The link of each element lives in
// the element (an atomic 32-bit index reached through `linkOf`).

#include "lockfree/detail/LfTagged.h"

#include <atomic>
#include <cstdint>

namespace lockfree
{

class LfIndexFreeList
{
public:
    template <class LinkOf> void Push(std::uint32_t index, LinkOf&& linkOf)
    {
        std::uint64_t head = m_head.load(std::memory_order_relaxed);
        do
        {
            linkOf(index).store(LfIndexOf(head), std::memory_order_relaxed);
        } while (!m_head.compare_exchange_weak(head, LfPack(index, LfCountOf(head) + 1),
                                               std::memory_order_release, std::memory_order_relaxed));
    }

    // 0 when the list is empty.
    template <class LinkOf> std::uint32_t Pop(LinkOf&& linkOf)
    {
        std::uint64_t head = m_head.load(std::memory_order_acquire);
        while (LfIndexOf(head) != 0)
        {
            const std::uint32_t next = linkOf(LfIndexOf(head)).load(std::memory_order_relaxed);
            if (m_head.compare_exchange_weak(head, LfPack(next, LfCountOf(head) + 1),
                                             std::memory_order_acquire, std::memory_order_acquire))
            {
                return LfIndexOf(head);
            }
        }
        return 0;
    }

    // Pushes a chain first ... last, already linked through the elements, in one exchange.
    template <class LinkOf> void PushChain(std::uint32_t first, std::uint32_t last, LinkOf&& linkOf)
    {
        std::uint64_t head = m_head.load(std::memory_order_relaxed);
        do
        {
            linkOf(last).store(LfIndexOf(head), std::memory_order_relaxed);
        } while (!m_head.compare_exchange_weak(head, LfPack(first, LfCountOf(head) + 1),
                                               std::memory_order_release, std::memory_order_relaxed));
    }

    // Takes the whole list in one exchange; returns its first element (0 when empty).
    std::uint32_t TakeAll()
    {
        std::uint64_t head = m_head.load(std::memory_order_acquire);
        while (LfIndexOf(head) != 0)
        {
            if (m_head.compare_exchange_weak(head, LfPack(0, LfCountOf(head) + 1), std::memory_order_acquire,
                                             std::memory_order_acquire))
            {
                return LfIndexOf(head);
            }
        }
        return 0;
    }

    bool IsEmpty() const { return LfIndexOf(m_head.load(std::memory_order_acquire)) == 0; }

private:
    std::atomic<std::uint64_t> m_head{0};
};

} // namespace lockfree
