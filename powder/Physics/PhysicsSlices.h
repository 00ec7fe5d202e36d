#pragma once

#include "coreengine/ThreadWork/FloatingPointMode.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"

#include <cstdint>

// Runs work(k) for every slice k of [0, nSlices) on the pool's free workers and the calling thread
// (all on the caller, in order, when the pool is not running), and returns once all have run. Each
// slice first restores the game's floating-point mode: results must not depend on the thread.
template <typename Work> void RunPhysicsSlices(CThreadWorkManager& pool, std::uint32_t nSlices, Work& work)
{
    pool.RunSlices(
        [](std::uint32_t nSlice, std::uint32_t, void* pWork)
        {
            RestoreFloatingPointControlMode();
            (*static_cast<Work*>(pWork))(nSlice);
            return 1;
        },
        nSlices, &work);
}

// Slices of at most nPerSlice items covering nItems.
inline std::uint32_t SlicesOf(std::uint32_t nItems, std::uint32_t nPerSlice)
{
    return (nItems + nPerSlice - 1) / nPerSlice;
}
