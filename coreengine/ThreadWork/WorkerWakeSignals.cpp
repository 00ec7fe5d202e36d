#include "coreengine/ThreadWork/WorkerWakeSignals.h"

#include "coreengine/ThreadWork/SpinWait.h"

#include <algorithm>

void CWorkerWakeSignals::Release(uint32_t nSignals)
{
    if (nSignals == 0)
        return;
    const int32_t nBefore = m_nBalance.fetch_add(static_cast<int32_t>(nSignals), std::memory_order_acq_rel);
    // Pollers take what is left from the balance itself; only sleepers need the kernel.
    if (nBefore < 0)
        WakeSleepers(static_cast<uint32_t>(std::min(static_cast<int32_t>(nSignals), -nBefore)));
}

void CWorkerWakeSignals::WakeSleepers(uint32_t nSleepers)
{
    {
        std::lock_guard<std::mutex> lock(m_SleepLock);
        m_nSleeperSignals += nSleepers;
    }
    for (uint32_t i = 0; i < nSleepers; ++i)
        m_SleeperWoken.notify_one();
}

void CWorkerWakeSignals::Acquire(std::chrono::nanoseconds poll)
{
    if (SpinUntil([this] { return TryTake(); }, poll))
        return;
    Sleep();
}

void CWorkerWakeSignals::Sleep()
{
    // Taking a signal on credit: when none was left, whoever releases the next one sees the debt
    // and hands it over through the sleepers' count, so no release between the poll and the sleep is lost.
    if (m_nBalance.fetch_sub(1, std::memory_order_acq_rel) > 0)
        return;
    std::unique_lock<std::mutex> lock(m_SleepLock);
    m_SleeperWoken.wait(lock, [this] { return m_nSleeperSignals > 0; });
    --m_nSleeperSignals;
}

bool CWorkerWakeSignals::TryTake()
{
    // A plain read first: pollers do not fight over the cache line while there is nothing to take.
    int32_t nBalance = m_nBalance.load(std::memory_order_relaxed);
    while (nBalance > 0)
    {
        if (m_nBalance.compare_exchange_weak(nBalance, nBalance - 1, std::memory_order_acquire,
                                             std::memory_order_relaxed))
            return true;
    }
    return false;
}

void CWorkerWakeSignals::Discard()
{
    m_nBalance.store(0, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(m_SleepLock);
    m_nSleeperSignals = 0;
}

uint32_t CWorkerWakeSignals::Sleepers() const
{
    const int32_t nBalance = m_nBalance.load(std::memory_order_acquire);
    return nBalance < 0 ? static_cast<uint32_t>(-nBalance) : 0;
}
