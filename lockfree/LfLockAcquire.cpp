// The lock operations of the lock pool: acquire in its five modes and release.
//
// Every change of a lock is one compare-exchange of its state word. A thread that has to wait is
// counted as a waiter in the same exchange that found the lock busy, so the thread that frees the
// lock sees it and signals the wait record; waiters re-check the state after every wake-up, so an
// extra signal only costs a retry.

#include "lockfree/LfLockPool.h"
#include "lockfree/LfWait.h"
#include "lockfree/detail/LfHandleTable.h"
#include "lockfree/detail/LfLockPoolState.h"
#include "lockfree/detail/LfProcessor.h"

namespace lockfree
{

namespace
{

using namespace lockbits;

// Upper limit of tries a waiter makes before it goes to sleep on its wait object.
constexpr int kSpinPasses = 1000;

// How one pass of TakeOrEnlist ended. Only Enlisted leaves the caller counted as a waiter, so it
// alone obliges the caller to go on to WaitAsEnlisted, which either takes the lock or removes the
// count.
enum class Outcome
{
    Taken,
    Enlisted,
    Refused,
    NoWaitRecord,
};

// What one call works on. It holds references, so the pool header and the lock must outlive the
// call, including any sleep in it.
struct Context
{
    LfLockPoolHeader& pool;
    LF_LOCK& lock;
    bool tryOnly;
};

// The hint is switched on only by a taker that finds the lock without holders and without an
// exclusive owner; a reader joining other readers leaves it as it was. Callers pass the state from
// before their own change, otherwise the lock would never look free here.
std::uint64_t WithSpinHint(std::uint64_t s, bool spins)
{
    if (!spins)
    {
        return s & ~kSpinHint;
    }
    return Holders(s) == 0 && (s & kExclusive) == 0 ? s | kSpinHint : s;
}

// Call only while counted as a waiter: ApplyAsWaiter keeps the record attached as long as anyone
// waits, so the index read here is that of a real record.
LfLockWaitRecord& AttachedRecord(const Context& c)
{
    return c.pool.WaitRecord(RecordOf(c.lock.state.load(std::memory_order_acquire)));
}

// Gives the semaphore one count per waiting reader, so with three readers queued all three can
// wake and retry. Record index 0 means that none is attached.
void WakeReaders(const Context& c, std::uint64_t s)
{
    if (Readers(s) > 0 && RecordOf(s) != 0)
    {
        LfReleaseSemaphore(c.pool.WaitRecord(RecordOf(s)).semaphore, static_cast<std::int32_t>(Readers(s)));
    }
}

// Upgraders are counted as writers and sleep on the same event, so this call serves both.
void WakeWriter(const Context& c, std::uint64_t s)
{
    if (Writers(s) > 0 && RecordOf(s) != 0)
    {
        c.pool.WaitRecord(RecordOf(s)).event->Set();
    }
}

// Waiting needs a wait copy with "may wait", no try, and a time-out that can be waited for.
bool MayWaitNow(const Context& c)
{
    if (c.tryOnly || !c.pool.MayWait())
    {
        return false;
    }
    // A zero time-out normally makes the call behave like a try. With the spin hint set it may
    // still enlist, because WaitAsEnlisted then has a spin phase before the wait. A caller's own
    // wait function judges the time-out itself.
    const bool zeroTimeout = c.pool.copy.dwWaitTimeout == 0 && c.pool.copy.pfnWait == nullptr;
    return !zeroTimeout || (c.lock.state.load(std::memory_order_relaxed) & kSpinHint) != 0;
}

// Returns 0 when the object was signalled; the wait loop treats any other value as the end of the
// waiting.
LfResult WaitOn(const Context& c, LfWaitObject* object)
{
    const LF_LOCK_ATTRIBUTES& copy = c.pool.copy;
    const int alertable = (copy.dwFlags & LF_LOCK_ALERTABLE) != 0 ? 1 : 0;
    if (copy.pfnWait != nullptr)
    {
        return copy.pfnWait(copy.pWaitContext, object, copy.dwWaitTimeout, alertable);
    }
    return LfWaitForObject(object, copy.dwWaitTimeout, alertable);
}

// Takes the lock when `canTake`, else counts the caller as a waiter (`enlist`), attaching a wait
// record when the lock has none; `refuse` ends the attempt without a change.
template <class Refuse, class CanTake, class Take, class Enlist>
Outcome TakeOrEnlist(const Context& c, Refuse refuse, CanTake canTake, Take take, Enlist enlist,
                     bool mayEnlist)
{
    // A record taken for a failed exchange is kept here for the next pass, so that a contended
    // lock does not draw a new one from the pool each time.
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
                // Nothing has been changed yet and no spare is held, so there is nothing to undo.
                return Outcome::NoWaitRecord;
            }
            next = WithRecord(next, spare->index);
        }
        // A failed exchange reloads s, so refusal, taking and enlisting are all decided again from
        // the new state.
        if (c.lock.state.compare_exchange_weak(s, next, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            // On success s still holds the old state. The spare went into the lock only if the
            // caller enlisted and the old state had no record; in the other cases it goes back to
            // the pool.
            if (spare != nullptr && (taking || RecordOf(s) != 0))
            {
                LfGiveBackWaitRecord(c.pool, spare->index);
            }
            return taking ? Outcome::Taken : Outcome::Enlisted;
        }
    }
    if (spare != nullptr)
    {
        LfGiveBackWaitRecord(c.pool, spare->index);
    }
    return Outcome::Refused;
}

// Applies `change` while `allowed`, detaching the wait record when nobody waits afterwards.
// Returns the new state in *after.
template <class Allowed, class Change>
bool ApplyAsWaiter(const Context& c, Allowed allowed, Change change, std::uint64_t* after = nullptr)
{
    std::uint64_t s = c.lock.state.load(std::memory_order_acquire);
    for (;;)
    {
        if (!allowed(s))
        {
            return false;
        }
        std::uint64_t next = change(s);
        // The index is cleared in the same exchange that removes the last waiter, and only then is
        // the record given back. With one waiter left and record 5 attached, the new state has
        // index 0 and record 5 returns to the pool.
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

// The wait loop of an enlisted waiter: spins first while the spin hint is set, then sleeps on
// `object` and tries `tryTake` after every wake-up; `giveUp` undoes the enlisting after a failed wait.
template <class TryTake, class GiveUp, class OnBusyWake>
LfResult WaitAsEnlisted(const Context& c, bool onSemaphore, TryTake tryTake, GiveUp giveUp,
                        OnBusyWake onBusyWake)
{
    // The caller is already counted while it spins, so a successful tryTake must also remove that
    // count.
    if ((c.lock.state.load(std::memory_order_relaxed) & kSpinHint) != 0 && LfMaySpin())
    {
        std::uint32_t mask = 0;
        for (int pass = 0; pass < kSpinPasses; ++pass)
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
        // Looked up again for every sleep, through the state as it is now. Readers sleep on the
        // semaphore, writers and upgraders on the event.
        LfLockWaitRecord& record = AttachedRecord(c);
        const LfResult waited = WaitOn(c, onSemaphore ? record.semaphore : record.event);
        if (waited != 0)
        {
            // The count has to be withdrawn before returning, or the lock would go on treating
            // this thread as a waiter and keep its record attached.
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

LfResult AcquireShared(const Context& c)
{
    const bool spins = c.pool.Spins();
    // A relaxed load is enough: only this thread ever stores its own id, so a match can only come
    // from its own earlier acquire.
    if (c.pool.TracksOwner() && c.lock.dwOwnerThread.load(std::memory_order_relaxed) == LfCurrentThreadId())
    {
        if (!c.pool.Recursive())
        {
            return LF_E_RECURSION;
        }
        // The exclusive owner may add shared holds on top of its own, so a state can have holders
        // and kExclusive at once.
        c.lock.state.fetch_add(kHolderOne, std::memory_order_acq_rel);
        return 0;
    }
    const auto never = [](std::uint64_t) { return false; };
    // Waiting writers keep new readers out, and woken readers too, as the same test is used for
    // the retry. A steady stream of readers therefore cannot starve a writer.
    const auto canTake = [](std::uint64_t s) { return (s & (kExclusive | kWriters)) == 0; };
    const auto take = [spins](std::uint64_t s) { return WithSpinHint(s, spins) + kHolderOne; };
    const auto enlist = [](std::uint64_t s) { return s + kReaderOne; };
    switch (TakeOrEnlist(c, never, canTake, take, enlist, MayWaitNow(c)))
    {
    case Outcome::Taken:
        return 0;
    case Outcome::NoWaitRecord:
        return E_OUTOFMEMORY;
    case Outcome::Refused:
        return LF_WAIT_TIMEOUT;
    case Outcome::Enlisted:
        break;
    }
    return WaitAsEnlisted(
        c, true,
        [&] { return ApplyAsWaiter(c, canTake, [&](std::uint64_t s) { return take(s) - kReaderOne; }); },
        [&]
        {
            ApplyAsWaiter(
                c, [](std::uint64_t) { return true; }, [](std::uint64_t s) { return s - kReaderOne; });
        },
        [] {});
}

// Call only after the exclusive bit has been won. nRecursion counts the acquires beyond the first:
// three nested acquires leave it at 2, and the third release frees the lock.
void TakeOwnership(const Context& c)
{
    if (c.pool.TracksOwner())
    {
        c.lock.dwOwnerThread.store(LfCurrentThreadId(), std::memory_order_relaxed);
        c.lock.nRecursion = 0;
    }
}

// A writer that stops waiting may have been the last one holding back waiting readers.
void WithdrawWriter(const Context& c, std::uint64_t extraChange, bool clearUpgrade)
{
    // Readers queue behind waiting writers even when the lock is only shared. If the last writer
    // times out with two readers queued, no release need follow to wake them, so both are woken
    // here. While kExclusive is set, that owner's release does it.
    std::uint64_t after = 0;
    ApplyAsWaiter(
        c, [](std::uint64_t) { return true; },
        [&](std::uint64_t s)
        { return ((clearUpgrade ? s & ~kUpgradePending : s) - kWriterOne) + extraChange; },
        &after);
    if (Writers(after) == 0 && (after & kExclusive) == 0)
    {
        WakeReaders(c, after);
    }
}

LfResult AcquireExclusive(const Context& c)
{
    const bool spins = c.pool.Spins();
    if (c.pool.TracksOwner() && c.lock.dwOwnerThread.load(std::memory_order_relaxed) == LfCurrentThreadId())
    {
        if (!c.pool.Recursive())
        {
            return LF_E_RECURSION;
        }
        ++c.lock.nRecursion;
        return 0;
    }
    const auto never = [](std::uint64_t) { return false; };
    const auto canTake = [](std::uint64_t s)
    {
        // With the spin hint a newcomer may take a lock that is free even though others are
        // queued, but not one reserved for an upgrader.
        const bool barging =
            (s & kSpinHint) != 0 && Holders(s) == 0 && (s & (kExclusive | kUpgradePending)) == 0;
        return (s & kLockWord) == 0 || barging;
    };
    const auto take = [spins](std::uint64_t s) { return WithSpinHint(s, spins) | kExclusive; };
    const auto enlist = [](std::uint64_t s) { return s + kWriterOne; };
    // The test for a writer already queued. It must ignore the count of waiting writers, since the
    // caller is part of that count and would block itself.
    const auto free = [](std::uint64_t s)
    { return Holders(s) == 0 && (s & (kExclusive | kUpgradePending)) == 0; };
    LfResult result = 0;
    switch (TakeOrEnlist(c, never, canTake, take, enlist, MayWaitNow(c)))
    {
    case Outcome::Taken:
        break;
    case Outcome::NoWaitRecord:
        return E_OUTOFMEMORY;
    case Outcome::Refused:
        return LF_WAIT_TIMEOUT;
    case Outcome::Enlisted:
        result = WaitAsEnlisted(
            c, false,
            [&] { return ApplyAsWaiter(c, free, [&](std::uint64_t s) { return take(s) - kWriterOne; }); },
            [&] { WithdrawWriter(c, 0, false); },
            [&]
            {
                // While an upgrade is pending the wake-up belongs to the upgrader: pass it on.
                const std::uint64_t s = c.lock.state.load(std::memory_order_acquire);
                if ((s & kUpgradePending) != 0 && Holders(s) == 0)
                {
                    WakeWriter(c, s);
                }
            });
        break;
    }
    if (result == 0)
    {
        TakeOwnership(c);
    }
    return result;
}

// Swaps the exclusive bit for one shared hold in a single exchange, so no writer can get in
// between. A nested acquire only loses one level and the lock stays exclusive.
LfResult Downgrade(const Context& c)
{
    if (c.pool.TracksOwner())
    {
        if (c.lock.dwOwnerThread.load(std::memory_order_relaxed) != LfCurrentThreadId())
        {
            return LF_E_NOT_HELD;
        }
        if (c.lock.nRecursion > 0)
        {
            --c.lock.nRecursion;
            return 0;
        }
        c.lock.dwOwnerThread.store(0, std::memory_order_relaxed);
    }
    std::uint64_t s = c.lock.state.load(std::memory_order_acquire);
    std::uint64_t next = 0;
    do
    {
        if ((s & kExclusive) == 0)
        {
            return LF_E_NOT_HELD;
        }
        next = (s & ~kExclusive) + kHolderOne;
    } while (
        !c.lock.state.compare_exchange_weak(s, next, std::memory_order_acq_rel, std::memory_order_acquire));
    // Queued readers can join the new shared hold unless a writer waits; in that case they would
    // be refused anyway.
    if (Writers(next) == 0)
    {
        WakeReaders(c, next);
    }
    return 0;
}

LfResult Upgrade(const Context& c, bool refuseWhenWritersWait)
{
    LfResult refusal = 0;
    const auto refuse = [&](std::uint64_t s)
    {
        // Worked out anew for each state tried, so the reason returned below belongs to the last
        // state seen. With 0 the attempt failed only because the caller may not wait.
        refusal = Holders(s) == 0                           ? LF_E_NOT_HELD
                  : (s & kUpgradePending) != 0              ? LF_E_UPGRADE_PENDING
                  : refuseWhenWritersWait && Writers(s) > 0 ? LF_E_WRITER_WAITING
                                                            : 0;
        return refusal != 0;
    };
    // The one remaining holder is taken to be the caller, whose shared hold becomes the exclusive
    // one.
    const auto canTake = [](std::uint64_t s) { return Holders(s) == 1 && (s & kExclusive) == 0; };
    const auto take = [](std::uint64_t s) { return (s - kHolderOne) | kExclusive; };
    // The caller gives up its shared hold while it waits. With three holders this leaves two, one
    // waiting writer and the pending bit, and the last of the two to release wakes the upgrader.
    const auto enlist = [](std::uint64_t s) { return ((s - kHolderOne) | kUpgradePending) + kWriterOne; };
    // Unlike the writers' test this ignores kUpgradePending, because the bit is the caller's own;
    // a second upgrader is refused while it is set.
    const auto free = [](std::uint64_t s) { return Holders(s) == 0 && (s & kExclusive) == 0; };
    LfResult result = 0;
    switch (TakeOrEnlist(c, refuse, canTake, take, enlist, MayWaitNow(c)))
    {
    case Outcome::Taken:
        break;
    case Outcome::NoWaitRecord:
        return E_OUTOFMEMORY;
    case Outcome::Refused:
        return refusal != 0 ? refusal : LF_WAIT_TIMEOUT;
    case Outcome::Enlisted:
        result = WaitAsEnlisted(
            c, false,
            [&]
            {
                return ApplyAsWaiter(c, free,
                                     [](std::uint64_t s)
                                     { return ((s | kExclusive) & ~kUpgradePending) - kWriterOne; });
            },
            [&] { WithdrawWriter(c, kHolderOne, true); }, [] {});
        break;
    }
    if (result == 0)
    {
        TakeOwnership(c);
    }
    return result;
}

LfResult ReleaseShared(const Context& c)
{
    std::uint64_t s = c.lock.state.load(std::memory_order_acquire);
    std::uint64_t next = 0;
    do
    {
        if (Holders(s) == 0)
        {
            return LF_E_NOT_HELD;
        }
        next = s - kHolderOne;
    } while (
        !c.lock.state.compare_exchange_weak(s, next, std::memory_order_acq_rel, std::memory_order_acquire));
    // Only writers need a wake-up here, since what holds readers back is a waiting writer or an
    // exclusive owner, not other holders.
    if (Holders(next) == 0)
    {
        WakeWriter(c, next);
    }
    return 0;
}

LfResult ReleaseExclusive(const Context& c)
{
    if (c.pool.TracksOwner())
    {
        if (c.lock.dwOwnerThread.load(std::memory_order_relaxed) != LfCurrentThreadId())
        {
            return LF_E_NOT_HELD;
        }
        if (c.lock.nRecursion > 0)
        {
            --c.lock.nRecursion;
            return 0;
        }
        // Cleared before the lock is freed; done afterwards, it could wipe out the id that the
        // next owner has just stored.
        c.lock.dwOwnerThread.store(0, std::memory_order_relaxed);
    }
    std::uint64_t s = c.lock.state.load(std::memory_order_acquire);
    std::uint64_t next = 0;
    do
    {
        if ((s & kExclusive) == 0)
        {
            return LF_E_NOT_HELD;
        }
        next = s & ~kExclusive;
    } while (
        !c.lock.state.compare_exchange_weak(s, next, std::memory_order_acq_rel, std::memory_order_acquire));
    // Waiting writers go before waiting readers. If the owner also has shared holds left, nobody
    // is woken yet and the last ReleaseShared wakes the writer.
    if (Writers(next) == 0)
    {
        WakeReaders(c, next);
    }
    else if (Holders(next) == 0)
    {
        WakeWriter(c, next);
    }
    return 0;
}

LfResult PublicResult(LfResult internal)
{
    return LfHresultFromWin32(static_cast<std::uint32_t>(internal));
}

// The state word is changed atomically and needs its natural alignment; where that is 8, an
// address ending in 4 is refused.
bool IsUsableRecord(const LF_LOCK* lock)
{
    return lock != nullptr &&
           reinterpret_cast<std::uintptr_t>(lock) % alignof(std::atomic<std::uint64_t>) == 0;
}

} // namespace

LfResult LfLockAcquire(LF_HANDLE pool, std::uint32_t mode, LF_LOCK* lock)
{
    auto* header = LfFind<LfLockPoolHeader>(pool, LF_TAG_LOCKS);
    // The try flag is split off first, so that the range check and the switch see the bare mode.
    const std::uint32_t base = mode & ~LF_LOCK_TRY;
    if (header == nullptr || !IsUsableRecord(lock) || base > LF_LOCK_UPGRADE ||
        mode > (LF_LOCK_TRY | LF_LOCK_UPGRADE))
    {
        return E_INVALIDARG;
    }
    const Context c{*header, *lock, (mode & LF_LOCK_TRY) != 0};
    switch (base)
    {
    case LF_LOCK_SHARED:
        return PublicResult(AcquireShared(c));
    case LF_LOCK_EXCLUSIVE:
        return PublicResult(AcquireExclusive(c));
    case LF_LOCK_DOWNGRADE:
        return PublicResult(Downgrade(c));
    case LF_LOCK_UPGRADE_UNLESS_WRITERS:
        return PublicResult(Upgrade(c, true));
    default:
        return PublicResult(Upgrade(c, false));
    }
}

LfResult LfLockRelease(LF_HANDLE pool, std::uint32_t mode, LF_LOCK* lock)
{
    auto* header = LfFind<LfLockPoolHeader>(pool, LF_TAG_LOCKS);
    if (header == nullptr || !IsUsableRecord(lock))
    {
        return E_INVALIDARG;
    }
    const Context c{*header, *lock, false};
    // The mode names how the lock is held now: shared after a downgrade, exclusive after an
    // upgrade. The try flag is not stripped here, so a mode carrying it ends in LF_E_BADMODE.
    if (mode == LF_LOCK_SHARED)
    {
        return PublicResult(ReleaseShared(c));
    }
    if (mode == LF_LOCK_EXCLUSIVE)
    {
        return PublicResult(ReleaseExclusive(c));
    }
    return LF_E_BADMODE;
}

} // namespace lockfree
