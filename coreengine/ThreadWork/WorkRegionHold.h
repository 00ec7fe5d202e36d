#pragma once

#include "coreengine/ThreadWork/ThreadWorkManager.h"

// Holds the pool's stage region for the calling thread while it lives, when wanted, the pool runs and
// no thread holds the region yet; a hold made while this thread already holds the region does nothing,
// so an outer hold (one game update's physics steps) serves the inner ones (each step).
class CWorkRegionHold
{
public:
    CWorkRegionHold(CThreadWorkManager& pool, bool bWanted)
        : m_pPool(bWanted && pool.EnterRegion() ? &pool : nullptr)
    {
    }
    ~CWorkRegionHold()
    {
        if (m_pPool)
            m_pPool->LeaveRegion();
    }
    CWorkRegionHold(const CWorkRegionHold&) = delete;
    CWorkRegionHold& operator=(const CWorkRegionHold&) = delete;

private:
    CThreadWorkManager* m_pPool;
};
