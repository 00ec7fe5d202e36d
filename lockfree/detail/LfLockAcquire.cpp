// The lock operations of the lock pool: acquire in its five modes and release.

#include "lockfree/LfLockPool.h"
#include "lockfree/detail/LfHandleTable.h"
#include "lockfree/detail/LfLockSteps.h"

#include <optional>

namespace lockfree
{

namespace
{

using namespace lockbits;
using Outcome = LfLockOutcome;
using Context = LfLockContext;

// Takes a shared hold at once or waits, counted as a reader. The exclusive owner is handled first,
// since it would otherwise wait for itself.
LfResult AcquireShared(const Context& c)
{
    const bool spins = c.pool.Spins();
    if (c.pool.TracksOwner() && c.lock.dwOwnerThread.load(std::memory_order_relaxed) == LfCurrentThreadId())
    {
        if (!c.pool.Recursive())
        {
            return LF_E_RECURSION;
        }
        // The owner's shared hold sits beside the exclusive bit and leaves nRecursion alone, so it
        // needs its own shared release.
        c.lock.state.fetch_add(kHolderOne, std::memory_order_acq_rel);
        return 0;
    }
    const auto never = [](std::uint64_t) { return false; };
    // Queued writers keep new readers out, so a stream of readers cannot starve them. A pending
    // upgrade needs no test here because it is counted as a writer too.
    const auto canTake = [](std::uint64_t s) { return (s & (kExclusive | kWriters)) == 0; };
    const auto take = [spins](std::uint64_t s) { return LfWithSpinHint(s, spins) + kHolderOne; };
    const auto enlist = [](std::uint64_t s) { return s + kReaderOne; };
    switch (LfTakeOrEnlist(c, never, canTake, take, enlist, LfLockMayWaitNow(c)))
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
    // The retry reuses canTake, so a woken reader still yields to writers. Adding the hold and
    // dropping the reader count is one change, so no thread sees the caller as both or neither.
    return LfWaitAsEnlisted(
        c, true,
        [&] { return LfApplyAsWaiter(c, canTake, [&](std::uint64_t s) { return take(s) - kReaderOne; }); },
        [&]
        {
            LfApplyAsWaiter(
                c, [](std::uint64_t) { return true; }, [](std::uint64_t s) { return s - kReaderOne; });
        },
        [] {});
}

// nRecursion is not atomic; it may be written here because the caller already has the exclusive
// bit.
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
    // extraChange lets a failed upgrade get its shared hold back: one writer with the pending bit
    // and no holders becomes one holder with no writers, in a single change.
    std::uint64_t after = 0;
    LfApplyAsWaiter(
        c, [](std::uint64_t) { return true; },
        [&](std::uint64_t s)
        { return ((clearUpgrade ? s & ~kUpgradePending : s) - kWriterOne) + extraChange; },
        &after);
    if (Writers(after) == 0 && (after & kExclusive) == 0)
    {
        LfWakeReaders(c, after);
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
        // With the spin hint set, a newcomer may pass queued writers if nobody holds the lock.
        // Without it any of the low 32 bits, the writer count included, blocks the caller; waiting
        // readers are counted above those bits and do not.
        const bool barging =
            (s & kSpinHint) != 0 && Holders(s) == 0 && (s & (kExclusive | kUpgradePending)) == 0;
        return (s & kLockWord) == 0 || barging;
    };
    const auto take = [spins](std::uint64_t s) { return LfWithSpinHint(s, spins) | kExclusive; };
    const auto enlist = [](std::uint64_t s) { return s + kWriterOne; };
    // Writers are not tested here, since an enlisted caller is itself one of them.
    const auto free = [](std::uint64_t s)
    { return Holders(s) == 0 && (s & (kExclusive | kUpgradePending)) == 0; };
    LfResult result = 0;
    switch (LfTakeOrEnlist(c, never, canTake, take, enlist, LfLockMayWaitNow(c)))
    {
    case Outcome::Taken:
        break;
    case Outcome::NoWaitRecord:
        return E_OUTOFMEMORY;
    case Outcome::Refused:
        return LF_WAIT_TIMEOUT;
    case Outcome::Enlisted:
        result = LfWaitAsEnlisted(
            c, false,
            [&] { return LfApplyAsWaiter(c, free, [&](std::uint64_t s) { return take(s) - kWriterOne; }); },
            [&] { WithdrawWriter(c, 0, false); },
            [&]
            {
                // While an upgrade is pending the wake-up belongs to the upgrader: pass it on.
                const std::uint64_t s = c.lock.state.load(std::memory_order_acquire);
                if ((s & kUpgradePending) != 0 && Holders(s) == 0)
                {
                    // The event is auto-reset, so this wake-up used up the signal and the upgrader
                    // would sleep on without a new one.
                    LfWakeWriter(c, s);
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

// An owner-tracking pool's exclusive hold belongs to one thread and may be taken recursively: the
// call's result when it ends at this level (another thread's lock, or one recursion given back),
// nothing when the hold itself is to go.
std::optional<LfResult> DropOwnedLevel(const Context& c)
{
    if (!c.pool.TracksOwner())
    {
        return std::nullopt;
    }
    if (c.lock.dwOwnerThread.load(std::memory_order_relaxed) != LfCurrentThreadId())
    {
        return LF_E_NOT_HELD;
    }
    // With nRecursion at 2, two releases only count down and the third drops the hold.
    if (c.lock.nRecursion > 0)
    {
        --c.lock.nRecursion;
        return 0;
    }
    // Cleared while the exclusive bit is still set; done later, it could wipe the id of the next
    // owner.
    c.lock.dwOwnerThread.store(0, std::memory_order_relaxed);
    return std::nullopt;
}

// Ends the exclusive hold, adding `holders` shared holds in the same step: the state after, or
// nothing when the lock was not held exclusively.
std::optional<std::uint64_t> ClearExclusive(const Context& c, std::uint64_t holders)
{
    std::uint64_t s = c.lock.state.load(std::memory_order_acquire);
    std::uint64_t next = 0;
    do
    {
        if ((s & kExclusive) == 0)
        {
            return std::nullopt;
        }
        // Adding the holders in the same exchange leaves no moment in which a writer could take
        // the lock during a downgrade.
        next = (s & ~kExclusive) + holders;
    } while (
        !c.lock.state.compare_exchange_weak(s, next, std::memory_order_acq_rel, std::memory_order_acquire));
    return next;
}

LfResult Downgrade(const Context& c)
{
    if (const auto ended = DropOwnedLevel(c))
    {
        return *ended;
    }
    const std::optional<std::uint64_t> after = ClearExclusive(c, kHolderOne);
    if (!after)
    {
        return LF_E_NOT_HELD;
    }
    const std::uint64_t next = *after;
    // Readers may join the new shared hold, but with writers queued they could not get in; a
    // writer is woken when the last shared hold goes.
    if (Writers(next) == 0)
    {
        LfWakeReaders(c, next);
    }
    return 0;
}

// Turns the caller's shared hold into the exclusive one. If others hold the lock too, the caller
// gives up its hold and waits as a writer with kUpgradePending set, which keeps every other writer
// out; so after a failed wait the shared hold can be put back at once.
LfResult Upgrade(const Context& c, bool refuseWhenWritersWait)
{
    LfResult refusal = 0;
    const auto refuse = [&](std::uint64_t s)
    {
        // Worked out anew on each pass, so the last state seen decides. A 0 here together with
        // Refused means that the caller may not wait, which becomes LF_WAIT_TIMEOUT.
        refusal = Holders(s) == 0                           ? LF_E_NOT_HELD
                  : (s & kUpgradePending) != 0              ? LF_E_UPGRADE_PENDING
                  : refuseWhenWritersWait && Writers(s) > 0 ? LF_E_WRITER_WAITING
                                                            : 0;
        return refusal != 0;
    };
    // The one holder is taken to be the caller; queued writers do not stop it.
    const auto canTake = [](std::uint64_t s) { return Holders(s) == 1 && (s & kExclusive) == 0; };
    const auto take = [](std::uint64_t s) { return (s - kHolderOne) | kExclusive; };
    // With 3 holders and no writers the state becomes 2 holders, 1 writer and the pending bit.
    const auto enlist = [](std::uint64_t s) { return ((s - kHolderOne) | kUpgradePending) + kWriterOne; };
    const auto free = [](std::uint64_t s) { return Holders(s) == 0 && (s & kExclusive) == 0; };
    LfResult result = 0;
    switch (LfTakeOrEnlist(c, refuse, canTake, take, enlist, LfLockMayWaitNow(c)))
    {
    case Outcome::Taken:
        break;
    case Outcome::NoWaitRecord:
        return E_OUTOFMEMORY;
    case Outcome::Refused:
        return refusal != 0 ? refusal : LF_WAIT_TIMEOUT;
    case Outcome::Enlisted:
        result = LfWaitAsEnlisted(
            c, false,
            [&]
            {
                return LfApplyAsWaiter(c, free,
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
        // Subtracting from a count of 0 would borrow from the bits above it.
        if (Holders(s) == 0)
        {
            return LF_E_NOT_HELD;
        }
        next = s - kHolderOne;
    } while (
        !c.lock.state.compare_exchange_weak(s, next, std::memory_order_acq_rel, std::memory_order_acquire));
    // An upgrader waits on the same event as the writers, so the last shared release wakes it as
    // well.
    if (Holders(next) == 0)
    {
        LfWakeWriter(c, next);
    }
    return 0;
}

LfResult ReleaseExclusive(const Context& c)
{
    if (const auto ended = DropOwnedLevel(c))
    {
        return *ended;
    }
    const std::optional<std::uint64_t> after = ClearExclusive(c, 0);
    if (!after)
    {
        return LF_E_NOT_HELD;
    }
    const std::uint64_t next = *after;
    // Queued writers go first. If shared holds that the owner took inside its exclusive hold
    // remain, nobody is woken here and the last ReleaseShared wakes the writer.
    if (Writers(next) == 0)
    {
        LfWakeReaders(c, next);
    }
    else if (Holders(next) == 0)
    {
        LfWakeWriter(c, next);
    }
    return 0;
}

LfResult PublicResult(LfResult internal)
{
    return LfHresultFromWin32(static_cast<std::uint32_t>(internal));
}

bool IsUsableRecord(const LF_LOCK* lock)
{
    return lock != nullptr &&
           reinterpret_cast<std::uintptr_t>(lock) % alignof(std::atomic<std::uint64_t>) == 0;
}

} // namespace

LfResult LfLockAcquire(LF_HANDLE pool, std::uint32_t mode, LF_LOCK* lock)
{
    auto* header = LfFind<LfLockPoolHeader>(pool, LF_TAG_LOCKS);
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
    // The mode names the hold as it is now: an upgraded lock is released as exclusive and a
    // downgraded one as shared.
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
