#pragma once

// The steps the lock operations are made of. Every change of a lock is one compare-exchange of its
// state word. A thread that has to wait is counted as a waiter in the same exchange that found the
// lock busy, so the thread that frees the lock sees it and signals the wait record; waiters re-check
// the state after every wake-up, so an extra signal only costs a retry.

#include "lockfree/LfLockPool.h"
#include "lockfree/detail/LfLockPoolState.h"
#include "lockfree/detail/LfProcessor.h"

#include <cstdint>

namespace lockfree
{

enum class LfLockOutcome
{
    Taken,
    Enlisted,
    Refused,
    NoWaitRecord,
};

struct LfLockContext
{
    LfLockPoolHeader& pool;
    LF_LOCK& lock;
    bool tryOnly;
};

inline constexpr int kLfLockSpinPasses = 1000;

// Sets the spin hint when the pool spins and the lock had no holder; clears it when it does not.
std::uint64_t LfWithSpinHint(std::uint64_t s, bool spins);
LfLockWaitRecord& LfAttachedRecord(const LfLockContext& c);
void LfWakeReaders(const LfLockContext& c, std::uint64_t s);
void LfWakeWriter(const LfLockContext& c, std::uint64_t s);
// Waiting needs a wait copy with "may wait", no try, and a time-out that can be waited for.
bool LfLockMayWaitNow(const LfLockContext& c);
LfResult LfLockWaitOn(const LfLockContext& c, LfWaitObject* object);

// Takes the lock when `canTake`, else counts the caller as a waiter (`enlist`), attaching a wait
// record when the lock has none; `refuse` ends the attempt without a change.
template <class Refuse, class CanTake, class Take, class Enlist>
LfLockOutcome LfTakeOrEnlist(const LfLockContext& c, Refuse refuse, CanTake canTake, Take take, Enlist enlist,
                             bool mayEnlist)
{
    using namespace lockbits;
    LfLockWaitRecord* spare = nullptr;
    std::uint64_t s = c.lock.state.load(std::memory_order_acquire);
    for (;;)
    {
        if (refuse(s))
        {
            break;
        }
        const bool taking = canTake(s);
        if (!taking && !mayEnlist)
        {
            break;
        }
        std::uint64_t next = taking ? take(s) : enlist(s);
        if (!taking && RecordOf(s) == 0)
        {
            spare = spare != nullptr ? spare : LfTakeWaitRecord(c.pool);
            if (spare == nullptr)
            {
                return LfLockOutcome::NoWaitRecord;
            }
            next = WithRecord(next, spare->index);
        }
        if (c.lock.state.compare_exchange_weak(s, next, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            if (spare != nullptr && (taking || RecordOf(s) != 0))
            {
                LfGiveBackWaitRecord(c.pool, spare->index);
            }
            return taking ? LfLockOutcome::Taken : LfLockOutcome::Enlisted;
        }
    }
    if (spare != nullptr)
    {
        LfGiveBackWaitRecord(c.pool, spare->index);
    }
    return LfLockOutcome::Refused;
}

// Applies `change` while `allowed`, detaching the wait record when nobody waits afterwards.
// Returns the new state in *after.
template <class Allowed, class Change>
bool LfApplyAsWaiter(const LfLockContext& c, Allowed allowed, Change change, std::uint64_t* after = nullptr)
{
    using namespace lockbits;
    std::uint64_t s = c.lock.state.load(std::memory_order_acquire);
    for (;;)
    {
        if (!allowed(s))
        {
            return false;
        }
        std::uint64_t next = change(s);
        const std::uint32_t detached = AnyoneWaits(next) ? 0 : RecordOf(next);
        next = WithRecord(next, AnyoneWaits(next) ? RecordOf(next) : 0);
        if (c.lock.state.compare_exchange_weak(s, next, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            if (detached != 0)
            {
                LfGiveBackWaitRecord(c.pool, detached);
            }
            if (after != nullptr)
            {
                *after = next;
            }
            return true;
        }
    }
}

// The wait loop of an enlisted waiter: spins first while the spin hint is set, then sleeps on the
// record's semaphore (shared waiters) or event (exclusive waiters) and tries `tryTake` after every
// wake-up; `giveUp` undoes the enlisting after a failed wait.
template <class TryTake, class GiveUp, class OnBusyWake>
LfResult LfWaitAsEnlisted(const LfLockContext& c, bool onSemaphore, TryTake tryTake, GiveUp giveUp,
                          OnBusyWake onBusyWake)
{
    if ((c.lock.state.load(std::memory_order_relaxed) & lockbits::kSpinHint) != 0 && LfMaySpin())
    {
        std::uint32_t mask = 0;
        for (int pass = 0; pass < kLfLockSpinPasses; ++pass)
        {
            mask = LfBackoff(mask);
            if (tryTake())
            {
                return 0;
            }
        }
    }
    for (;;)
    {
        LfLockWaitRecord& record = LfAttachedRecord(c);
        const LfResult waited = LfLockWaitOn(c, onSemaphore ? record.semaphore : record.event);
        if (waited != 0)
        {
            giveUp();
            return waited;
        }
        if (tryTake())
        {
            return 0;
        }
        onBusyWake();
    }
}

} // namespace lockfree
