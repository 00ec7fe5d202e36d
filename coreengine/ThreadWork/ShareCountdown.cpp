#include "coreengine/ThreadWork/ShareCountdown.h"

#include "coreengine/ThreadWork/SpinWait.h"

void CShareCountdown::Arrive()
{
    if (m_nLeft.fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_nLeft.notify_all();
}

void CShareCountdown::Wait()
{
    // The caller's own share usually ends just before the workers' shares do: polling for their end
    // spares the caller a sleep and the last worker a wake-up call, both trips into the kernel.
    if (SpinUntil([this] { return m_nLeft.load(std::memory_order_acquire) == 0; }, kPoll))
        return;
    for (uint32_t nLeft = m_nLeft.load(std::memory_order_acquire); nLeft != 0;
         nLeft = m_nLeft.load(std::memory_order_acquire))
        m_nLeft.wait(nLeft, std::memory_order_acquire);
}
