/*
 * Copies a pool's free and used run lists into vectors, so that tests can compare two pools by
 * value. Runs are noted by position, because the addresses of two pools differ.
 */
#pragma once

#include "coreengine/Templates/BlockPool.h"

#include <utility>
#include <vector>

// A pool's run lists as (first record, length) pairs, in list order.
using PoolRange = std::pair<int, int>;

template <typename T> std::vector<PoolRange> FreeRuns(const CBlockPool<T>& pool)
{
    std::vector<PoolRange> runs;
    // An empty list, with a null head, gives an empty vector.
    for (auto* pRun = pool.GetFreeRuns(); pRun; pRun = pRun->pNext)
        runs.emplace_back(pool.RunStart(pRun), pRun->nLength);
    return runs;
}

template <typename T> std::vector<PoolRange> UsedRuns(const CBlockPool<T>& pool)
{
    std::vector<PoolRange> runs;
    for (auto* pRun = pool.GetUsedRuns(); pRun; pRun = pRun->pNext)
        runs.emplace_back(pool.RunStart(pRun), pRun->nLength);
    return runs;
}
