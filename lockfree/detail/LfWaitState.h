#pragma once

// The waiting part of the node containers: the copy of the attribute block's wait fields, the room
// count with its semaphore (bounded containers whose adds may wait) and the entry semaphore with
// the count of removers asleep on it.
//
// Room is counted as entries that may still be added: an add claims one before it takes a node and
// waits (or gives the claim back) when the count goes negative; a remove gives one back and wakes
// one waiting adder when its new count is not positive. Removers retry after every wake-up, so an
// extra release only costs a retry.

#include "lockfree/LfTypes.h"
#include "lockfree/detail/LfProcessor.h"
#include "lockfree/detail/LfWaitObject.h"

#include <atomic>
#include <cstdint>

namespace lockfree
{

struct LfWaitOptions
{
    bool alwaysKeepCopy = false; // the priority queue and hash table keep it whatever it holds
    bool bounded = false;
    std::int64_t roomLimit = 0;  // entries a bounded container may hold
    bool forceRoomCount = false; // count room even without a room semaphore
    // The container gives room back itself when a node is really freed (lists, whose removed
    // nodes may be unlinked by another thread later); otherwise every successful remove does.
    bool roomReturnedOnFree = false;
};

// True when the attribute block holds any wait setting beyond the two semaphore flags.
bool LfHasExtendedAttributes(const LF_ATTRIBUTES* attributes);

class LfWaitState
{
public:
    static constexpr int kSpinAttempts = 1000;

    // Creates the semaphores the attributes ask for; false when one cannot be made.
    bool Create(const LF_ATTRIBUTES* attributes, const LfWaitOptions& options);
    void Destroy();

    bool HasCopy() const { return m_hasCopy; }
    const LF_ATTRIBUTES& Copy() const { return m_copy; }
    bool CountsRoom() const { return m_countsRoom; }
    bool AddsMayWait() const;
    bool RemovesMayWait() const;
    LfWaitObject* EntrySemaphore() const { return m_entrySemaphore; }

    // An add: `tryPlace` returns 0 when it placed the entry, 258 when there was no node or room, or an
    // error. Returns the internal result.
    template <class TryPlace> LfResult Add(TryPlace&& tryPlace);
    // A remove: `tryTake` returns 0, 258 when there was nothing to take, or an error. `afterEmptyWake`
    // runs when a woken remover still found nothing.
    template <class TryTake, class AfterEmptyWake>
    LfResult Remove(TryTake&& tryTake, AfterEmptyWake&& afterEmptyWake);
    template <class TryTake> LfResult Remove(TryTake&& tryTake)
    {
        return Remove(tryTake, [] {});
    }

    // Bookkeeping for containers that take or give back nodes outside Add and Remove.
    void ReturnRoom();
    void NotifyEntry();
    void ReleaseEntryOnce();
    std::int32_t WaitingRemovers() const { return m_waitingRemovers.load(std::memory_order_seq_cst); }

private:
    bool ClaimRoom();
    void UndoClaim() { m_room.fetch_add(1, std::memory_order_acq_rel); }
    LfResult WaitForRoom();
    LfResult WaitForEntry();
    bool SpinsBeforeAdd() const;
    bool SpinsBeforeRemove() const;
    template <class TryPlace> LfResult PlaceAfterRoomWait(TryPlace& tryPlace);

    LF_ATTRIBUTES m_copy{};
    bool m_hasCopy = false;
    bool m_countsRoom = false;
    bool m_roomReturnedOnFree = false;
    std::atomic<std::int64_t> m_room{0};
    LfWaitObject* m_roomSemaphore = nullptr;
    std::atomic<std::int32_t> m_waitingRemovers{0};
    LfWaitObject* m_entrySemaphore = nullptr;
};

template <class TryPlace> LfResult LfWaitState::Add(TryPlace&& tryPlace)
{
    if (!m_countsRoom)
    {
        const LfResult result = tryPlace();
        if (result == 0)
        {
            NotifyEntry();
        }
        return result;
    }
    LfResult result = ClaimRoom() ? tryPlace() : LF_WAIT_TIMEOUT;
    if (result == LF_WAIT_TIMEOUT && AddsMayWait())
    {
        result = PlaceAfterRoomWait(tryPlace);
    }
    if (result != 0)
    {
        UndoClaim();
        return result;
    }
    NotifyEntry();
    return 0;
}

template <class TryPlace> LfResult LfWaitState::PlaceAfterRoomWait(TryPlace& tryPlace)
{
    std::uint32_t mask = 0;
    if (SpinsBeforeAdd())
    {
        for (int attempt = 0; attempt < kSpinAttempts; ++attempt)
        {
            mask = LfBackoff(mask);
            const LfResult result = tryPlace();
            if (result != LF_WAIT_TIMEOUT)
            {
                return result;
            }
        }
    }
    for (;;)
    {
        if (LfMaySpin())
        {
            mask = LfBackoff(mask);
        }
        const LfResult waited = WaitForRoom();
        if (waited != 0)
        {
            return waited;
        }
        const LfResult result = tryPlace();
        if (result != LF_WAIT_TIMEOUT)
        {
            return result;
        }
    }
}

template <class TryTake, class AfterEmptyWake>
LfResult LfWaitState::Remove(TryTake&& tryTake, AfterEmptyWake&& afterEmptyWake)
{
    LfResult result = tryTake();
    if (result == LF_WAIT_TIMEOUT && RemovesMayWait())
    {
        std::uint32_t mask = 0;
        if (SpinsBeforeRemove())
        {
            for (int attempt = 0; attempt < kSpinAttempts && result == LF_WAIT_TIMEOUT; ++attempt)
            {
                mask = LfBackoff(mask);
                result = tryTake();
            }
        }
        if (result == LF_WAIT_TIMEOUT)
        {
            m_waitingRemovers.fetch_add(1, std::memory_order_seq_cst);
            result = tryTake();
            while (result == LF_WAIT_TIMEOUT)
            {
                if (LfMaySpin())
                {
                    mask = LfBackoff(mask);
                }
                const LfResult waited = WaitForEntry();
                if (waited != 0)
                {
                    result = waited;
                    break;
                }
                result = tryTake();
                if (result == LF_WAIT_TIMEOUT)
                {
                    afterEmptyWake();
                }
            }
            m_waitingRemovers.fetch_sub(1, std::memory_order_seq_cst);
        }
    }
    if (result == 0 && !m_roomReturnedOnFree)
    {
        ReturnRoom();
    }
    return result;
}

} // namespace lockfree
