/*
 * Holds the small steps that acquire and release share: the spin hint, the wake-ups and the sleep
 * itself. Sleepers and wakers meet at the wait record whose index is in the state word.
 */
#include "lockfree/detail/LfLockSteps.h"

#include "lockfree/LfWait.h"

namespace lockfree
{

using namespace lockbits;

std::uint64_t LfWithSpinHint(std::uint64_t s, bool spins)
{
    if (!spins)
    {
        return s & ~kSpinHint;
    }
    // On a lock in use the hint stays as it was.
    return Holders(s) == 0 && (s & kExclusive) == 0 ? s | kSpinHint : s;
}

LfLockWaitRecord& LfAttachedRecord(const LfLockContext& c)
{
    return c.pool.WaitRecord(RecordOf(c.lock.state.load(std::memory_order_acquire)));
}

void LfWakeReaders(const LfLockContext& c, std::uint64_t s)
{
    if (Readers(s) > 0 && RecordOf(s) != 0)
    {
        // Three waiting readers get three units, so that each of them can wake.
        LfReleaseSemaphore(c.pool.WaitRecord(RecordOf(s)).semaphore, static_cast<std::int32_t>(Readers(s)));
    }
}

void LfWakeWriter(const LfLockContext& c, std::uint64_t s)
{
    if (Writers(s) > 0 && RecordOf(s) != 0)
    {
        c.pool.WaitRecord(RecordOf(s)).event->Set();
    }
}

bool LfLockMayWaitNow(const LfLockContext& c)
{
    if (c.tryOnly || !c.pool.MayWait())
    {
        return false;
    }
    const bool zeroTimeout = c.pool.copy.dwWaitTimeout == 0 && c.pool.copy.pfnWait == nullptr;
    // With a zero time-out, enlisting is allowed only while the hint is set, since an enlisted
    // waiter may then spin before it waits.
    return !zeroTimeout || (c.lock.state.load(std::memory_order_relaxed) & kSpinHint) != 0;
}

LfResult LfLockWaitOn(const LfLockContext& c, LfWaitObject* object)
{
    const LF_LOCK_ATTRIBUTES& copy = c.pool.copy;
    const int alertable = (copy.dwFlags & LF_LOCK_ALERTABLE) != 0 ? 1 : 0;
    if (copy.pfnWait != nullptr)
    {
        return copy.pfnWait(copy.pWaitContext, object, copy.dwWaitTimeout, alertable);
    }
    return LfWaitForObject(object, copy.dwWaitTimeout, alertable);
}

} // namespace lockfree
