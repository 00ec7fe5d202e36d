#include "coreengine/ThreadWork/ShareCountdown.h"

void CShareCountdown::Arrive()
{
    if (m_nLeft.fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_nLeft.notify_all();
}

void CShareCountdown::Wait()
{
    for (uint32_t nLeft = m_nLeft.load(std::memory_order_acquire); nLeft != 0;
         nLeft = m_nLeft.load(std::memory_order_acquire))
        m_nLeft.wait(nLeft, std::memory_order_acquire);
}
